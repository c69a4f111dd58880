// Pictures of every section of the assembled program as an administrator sees it on the demo
// data, the main window filling the screen (run it on a 1280 x 1024 screen, e.g. under
// `xvfb-run -s "-screen 0 1280x1024x24"` with QT_QPA_PLATFORM=xcb), then the person card on each
// of its pages, and each report of the report page built over the demo month into its preview
// (or the window it asks its options in).
#include "shots.h"
#include "app/modules.h"
#include "app/ui/startupwindows.h"
#include "mainwindow/section.h"
#include "mainwindow/ui/mainwindow.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/menubar.h"
#include "reports/ui/reportpagepanel.h"
#include "serversim/serversim.h"
#include "session/clientconfig.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"
#include "support/programsession.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using vessar::mainwindow::MainWindow;
using vessar::mainwindow::Section;

namespace {

// The condition never holds, so the full time passes, while waitUntil keeps events running for
// timers and repaints.
void settle(int ms) { testsupport::waitUntil([] { return false; }, ms); }

QString demoSectionData()
{
    // The files are joined in this order, each after a line break, so that a last line without one
    // cannot run into the next file.
    QString sql;
    for (const char* file : {"demo.d/20-report-schedules.sql", "demo.d/30-report-passes.sql", "demo.d/40-deviation-docs.sql"})
        sql += QLatin1Char('\n') + testsupport::readSchemaFile(QString::fromLatin1(file));
    return sql;
}

QString fileWord(QString text)
{
    // Letters of any alphabet stay, so "Кто внутри" gives "Кто_внутри". Percent signs become
    // underscores too, which matters because a report's name is later passed through arg(), where
    // a leftover %2 would be taken for a place marker. Shortened captions may coincide; callers
    // put an index in front.
    text = text.trimmed();
    for (QChar& c : text)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    return text.left(40);
}

// The top-level window shown now that is none of `known` (the wait panel of a build is passed over).
QWidget* newWindow(const QList<QWidget*>& known)
{
    auto wanted = [&](QWidget* w) {
        return w && w->isVisible() && !known.contains(w) && w->objectName() != QLatin1String("TForm19")
               && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
    };
    // The active modal window comes first, as it blocks the others and has to be answered before
    // anything behind it.
    if (QWidget* m = QApplication::activeModalWidget(); wanted(m))
        return m;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isWindow() && wanted(top))
            return top;
    return nullptr;
}

QList<QWidget*> shownWindows()
{
    // Holds plain pointers for comparing identity only; a window in the list may be gone later and
    // must not be used through it.
    QList<QWidget*> out;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            out << top;
    return out;
}

bool run(const QDir& out)
{
    // Locals are destroyed in reverse order: the main window goes first, then the settings folder,
    // the simulator and last the databases it works on. Keep the declarations in this order.
    testsupport::TestDatabases dbs(true, demoSectionData());
    serversim::Options o;
    o.dbLocation = dbs.location();
    o.dbPassword = testsupport::fbPassword();
    serversim::ServerSim sim(o);
    QString error;
    if (!sim.start(&error))
        return shots::fail(QStringLiteral("simulator: ") + error);
    QTemporaryDir settings;
    vessar::ui::MessageScript answers; // questions: yes; the version warning: go on
    // Answers without a user, who would otherwise have to close each message; records that match
    // neither test get Button::None.
    answers.onMessage = [](const vessar::ui::MessageRecord& r) {
        return r.caption.startsWith(QStringLiteral("ВНИМАНИЕ!")) || r.kind == QLatin1String("message")
                   ? vessar::ui::Button::Yes
                   : vessar::ui::Button::None;
    };
    vessar::app::RegisterModules();
    auto& s = vessar::session::state();
    s.setClientIdent(vessar::session::clientConfig().clientIdent);
    s.setDbPassword(vessar::session::clientConfig().defaultDbPassword);
    s.setSettingsDir(settings.path());
    // The port is known only once the simulator has started, and the login below needs it.
    s.setServerPort(sim.cmdPort());
    testsupport::writeSetting(QStringLiteral("trespass"), QStringLiteral("bad_resolution"), QStringLiteral("1"));
    vessar::session::SetJsonRequestTimeoutMs(15000);
    QString status;
    if (!testsupport::LogInThroughTheWindow(QStringLiteral("admin"), QStringLiteral("admin"), &status))
        return shots::fail(QStringLiteral("login: ") + status);
    s.setEventPort(sim.eventPort());
    // The cast gives null for a window of another class as well as for none, and both end the run
    // with the last message's text.
    std::unique_ptr<MainWindow> w(qobject_cast<MainWindow*>(vessar::app::CreateStartupWindow(vessar::app::StartupWindow::MainWindow)));
    if (!w)
        return shots::fail(QStringLiteral("main window: ") + answers.lastText());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTextStream(stdout) << "screen " << screen.width() << 'x' << screen.height() << '\n';
    w->setGeometry(screen);
    w->show();
    settle(500);

    // Every section of the menu.
    vessar::ui::MenuBar* menu = w->sectionMenu();
    for (int g = 0; g < menu->GroupCount(); ++g)
        for (int i = 0; i < menu->ItemCount(g); ++i) {
            // Hidden entries are skipped but keep their index, so the numbers in the file names
            // can have gaps.
            if (!menu->IsGroupVisible(g) || !menu->IsItemVisible(g, i))
                continue;
            menu->OpenGroup(g);
            // Calls the click handler directly with the entry's section and position; the group is
            // opened first so that the picture shows the menu at that entry.
            w->onMenuItemClicked(menu->ItemSection(g, i), g, i);
            settle(1500);
            shots::saveTo(w.get(), out,
                 QStringLiteral("section_%1_%2_%3.png").arg(g).arg(i, 2, 10, QLatin1Char('0')).arg(fileWord(menu->ItemCaption(g, i))));
        }

    // The person card on each of its pages.
    testsupport::OpenSectionByMenu(w.get(), Section::People);
    auto* users = qobject_cast<vessar::people::UsersSectionPanel*>(w->sectionPanel(Section::People));
    // The button is a toggle: clicking it when already checked would switch it off again.
    if (auto* edit = users->findChild<QToolButton*>(QStringLiteral("AdvToolBarButton24")); edit && !edit->isChecked())
        edit->click();
    users->table()->jumpTo(QStringLiteral("1700000000001"));
    // The result is not checked; after five seconds the pictures are taken with whatever the card
    // shows.
    testsupport::waitUntil([&] { return !users->cardHost().caption->text().isEmpty(); }, 5000);
    QTabWidget* pager = users->cardHost().pager;
    for (int page = 0; page < pager->count(); ++page) {
        if (!pager->isTabVisible(page))
            continue;
        pager->setCurrentIndex(page);
        settle(400);
        shots::saveTo(w.get(), out, QStringLiteral("card_%1_%2.png").arg(page, 2, 10, QLatin1Char('0')).arg(fileWord(pager->tabText(page))));
    }
    pager->setCurrentIndex(0);

    // Each report of the report page over the demo month.
    testsupport::OpenSectionByMenu(w.get(), Section::Reports);
    auto* reports = qobject_cast<vessar::reports::ReportPagePanel*>(w->sectionPanel(Section::Reports));
    if (!reports)
        return shots::fail(QStringLiteral("no report page"));
    settle(1500);
    for (int r = 0; r < reports->reportList->count(); ++r) {
        // Period and ticks are set anew for each report, so none depends on what the previous one
        // left on the page.
        reports->startDate->setDate(QDate::currentDate().addDays(-40));
        reports->endDate->setDate(QDate::currentDate());
        reports->reportList->setCurrentIndex(r);
        reports->onTickAllPeople();
        reports->onTickAllControllers();
        const QString name = QStringLiteral("report_%1_%2").arg(r, 2, 10, QLatin1Char('0')).arg(fileWord(reports->reportList->itemText(r)));
        // Taken before the build button is clicked, so that a window not in this list belongs to
        // this report.
        const QList<QWidget*> before = shownWindows();
        // What the report opens (a preview, or first a window of options) is pictured and closed;
        // an options window is built from once.
        int step = 0;
        // The timer does the work because the click on the build button may not return while a
        // modal window is open; the timer still fires in that window's event loop. step counts the
        // pictures of this report, and 100 means the preview was reached.
        QTimer poll;
        poll.setInterval(200);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* shown = newWindow(before);
            // At most four windows are pictured, as steps 0 to 3. For options followed by a
            // preview, the options get step 0 and the preview step 1.
            if (!shown || step > 3)
                return;
            // settle() runs events, so a timer left running would call this handler again for the
            // same window.
            poll.stop();
            settle(1200);
            shots::saveTo(shown, out, QStringLiteral("%1_%2_%3.png").arg(name).arg(step).arg(shown->objectName()));
            ++step;
            if (shown->objectName() == QLatin1String("ReportPreviewWindow")) {
                shown->close();
                // Ends the wait below; the timer stays stopped.
                step = 100;
                return;
            }
            QPushButton* go = nullptr;
            // Goes by caption, with "OK" in both Latin and Cyrillic letters. Without a break, the
            // last matching button wins.
            for (QPushButton* b : shown->findChildren<QPushButton*>())
                if (b->isVisible() && b->isEnabled()
                    && (b->text().contains(QStringLiteral("Построить")) || b->text().contains(QStringLiteral("Сформировать"))
                        || b->text() == QStringLiteral("OK") || b->text() == QStringLiteral("ОК")))
                    go = b;
            // step is already raised here, so the first two windows can be built from; a later
            // one, or one without such a button, is dismissed.
            if (go && step < 3) {
                go->click();
            } else if (auto* d = qobject_cast<QDialog*>(shown)) {
                d->reject();
            } else {
                shown->close();
            }
            poll.start();
        });
        // Has to start before the click, which may block until the handler has dealt with the
        // window.
        poll.start();
        reports->buildButton->click();
        // A report that never shows a preview uses up the full minute, then the loop goes on with
        // the next one.
        testsupport::waitUntil([&] { return step >= 100; }, 60000);
        poll.stop();
        // Closes what the handler left open, so that it does not count as known in the next
        // round's list.
        for (QWidget* top : shownWindows())
            if (!before.contains(top))
                top->close();
        settle(300);
    }

    w->shutDown();
    return true;
}

} // namespace

TEST(Sections, EverySectionCardPageAndReport)
{
    // An unset variable gives an empty path, which QDir takes as the current folder.
    EXPECT_TRUE(run(QDir(qEnvironmentVariable("VESSAR_SCREENSHOT_DIR"))));
}
