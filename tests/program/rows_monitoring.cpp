// The monitoring section's live windows in the assembled program, fed by the simulator's event
// link: the passage confirmations, the live plans with their icon menus and hints, the camera
// menus of the tool bar, the controller-update wait and the warnings of the status bar.
#include "programfixture.h"

#include "monitoring/planmodel.h"
#include "monitoring/ui/cameratoolbarmenus.h"
#include "monitoring/ui/confirmdialog.h"
#include "monitoring/ui/liveplanpager.h"
#include "monitoring/ui/monitoringpanel.h"
#include "monitoring/ui/photoview.h"
#include "monitoring/ui/planeditorpanel.h"
#include "platform/db/db.h"
#include "platform/report/reportengine.h"
#include "platform/report/ui/previewpanel.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/ui/filejob.h"
#include "platform/ui/grid.h"
#include "platform/ui/statusbar.h"
#include "serversim/eventlink.h"
#include "serversim/unitronik_behaviour.h"
#include "session/linkmonitor.h"
#include "session/ui/controllerupdatedialog.h"
#include "support/virtualdisplay.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

using namespace wholeprogram;

namespace {

constexpr char kMainEntrance[] = "00003A1B2C01";  // "Главный вход"
constexpr char kServiceEntrance[] = "00003B1B2C02"; // "Служебный вход"
constexpr char kServerRoom[] = "00003D1B2C04";      // "Серверная"

// Starts monitoring with the tool bar's button and waits until the event link is logged in.
void startMonitoring()
{
    ASSERT_TRUE(g_program->open(Section::Monitoring));
    auto* panel = vessar::monitoring::MonitoringPanel::of(g_program->window.get());
    ASSERT_NE(panel, nullptr);
    const int links = g_program->sim->events().welcomesSent();
    clickButton(QStringLiteral("AdvToolBarButton5"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return g_program->sim->events().welcomesSent() > links; }, 10000))
        << "the monitoring's event link was not let in";
    ASSERT_TRUE(testsupport::waitUntil([&] { return panel->monitoringImage() == vessar::monitoring::kMonitoringRunningImage; }, 10000));
}

// The item of `menu` (or of one of its submenus) whose text is `text`.
QAction* menuItem(QMenu* menu, const QString& text)
{
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (QAction* inner = menuItem(a->menu(), text))
            return inner;
    }
    return nullptr;
}

// A right click on a live icon and the item `text` of the menu that opens.
void chooseFromIconMenu(QLabel* icon, QMenu* menu, const QString& text)
{
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->contextMenuPolicy(), Qt::CustomContextMenu) << icon->objectName().toStdString() << " has no menu";
    emit icon->customContextMenuRequested(QPoint(4, 4));
    ASSERT_TRUE(testsupport::waitUntil([&] { return menu->isVisible(); }, 3000))
        << menu->objectName().toStdString() << " did not open on " << icon->objectName().toStdString();
    QAction* item = menuItem(menu, text);
    menu->close();
    ASSERT_NE(item, nullptr) << text.toStdString() << " is not in " << menu->objectName().toStdString();
    ASSERT_TRUE(item->isEnabled()) << text.toStdString();
    item->trigger();
}

// A pass of `key` at `dvs` as the server pushes it now.
QString passFrame(const char* dvs, const char* key)
{
    serversim::EventFrameFields e;
    e.time = QDateTime::currentDateTime();
    e.dvs = QString::fromLatin1(dvs);
    e.ev1 = 0;
    e.ev2 = 3;
    e.key = QString::fromLatin1(key);
    e.id = QDateTime::currentMSecsSinceEpoch();
    return serversim::EventLinkServer::eventFrame(e);
}

// The server asks the observers to confirm the entry of `key` at `dvs` (request `cid`, a minute
// to answer).
void pushEntryConfirm(const char* dvs, const char* key, const char* cid)
{
    serversim::ConfirmFrameFields c;
    c.time = QDateTime::currentDateTime();
    c.dvs = QString::fromLatin1(dvs);
    c.wait = 60;
    c.oldwait = 0;
    c.key = QString::fromLatin1(key);
    c.direction = 1;
    c.reader = 1;
    c.cid = QString::fromLatin1(cid);
    g_program->sim->events().pushConfirm(serversim::EventLinkServer::confirmFrame(c));
}

// Rows of the main database put in for one case and taken out again at its end, whatever failed.
struct CaseRows {
    vessar::db::Session db;
    QStringList undo;
    explicit CaseRows(const QStringList& sql, QStringList undoSql) : undo(std::move(undoSql))
    {
        db.open(g_program->dbs.mainParams());
        for (const QString& s : sql)
            db.exec(s);
    }
    ~CaseRows()
    {
        for (const QString& s : undo)
            db.exec(s);
    }
};

} // namespace

// Two passage requests at two points open two windows at once; each answer, given in either
// order, reaches the server for its own point and request, and its outcome comes back to the grid.
TEST_F(WholeProgram, TwoConfirmationsAreAnsweredInEitherOrderEachForItsOwnPoint)
{
    MainWindow* w = p().login(kAccounts[2]); // the observer takes confirmations
    ASSERT_NE(w, nullptr);
    startMonitoring();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !p().sim->events().receivedOf(QStringLiteral("waitconfirm")).isEmpty(); }, 10000))
        << "the observer's event link never asked for confirmations";
    // The filter's controller list, which names the points of the windows, filled by "Настроить фильтр".
    clickButton(QStringLiteral("AdvToolBarButton7"));
    p().script.clear();
    auto* panel = vessar::monitoring::MonitoringPanel::of(w);
    ASSERT_NE(panel, nullptr);
    struct Request {
        const char* dvs;
        const char* name;
        const char* cid;
        const char* key;
    };
    // First round: the later window answered first; second round: the earlier one first.
    const std::vector<std::vector<Request>> rounds{
        {{kMainEntrance, "Главный вход", "77001", "1000001"}, {kServerRoom, "Серверная", "77002", "1000002"}},
        {{kServerRoom, "Серверная", "77003", "1000002"}, {kMainEntrance, "Главный вход", "77004", "1000001"}},
    };
    for (size_t round = 0; round < rounds.size(); ++round) {
        SCOPED_TRACE(round);
        const std::vector<Request>& requests = rounds[round];
        p().sim->events().clearReceived();
        ASSERT_TRUE(vessar::monitoring::OpenConfirmDialogs().isEmpty());
        const int rowsBefore = panel->eventGrid->RowCount();
        for (const Request& r : requests) {
            pushEntryConfirm(r.dvs, r.key, r.cid);
        }
        ASSERT_TRUE(testsupport::waitUntil([] { return vessar::monitoring::OpenConfirmDialogs().size() == 2; }, 10000))
            << "open confirmation windows: " << vessar::monitoring::OpenConfirmDialogs().size();
        // Each window names its own point, under a name of its own.
        QList<vessar::monitoring::ConfirmDialog*> windows;
        for (const Request& r : requests)
            for (vessar::monitoring::ConfirmDialog* d : vessar::monitoring::OpenConfirmDialogs())
                if (d->cid() == QLatin1String(r.cid))
                    windows << d;
        ASSERT_EQ(windows.size(), 2);
        EXPECT_NE(windows[0]->objectName(), windows[1]->objectName());
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(windows[i]->objectName().startsWith(QStringLiteral("f_"))) << windows[i]->objectName().toStdString();
            EXPECT_TRUE(windows[i]->isVisible());
            EXPECT_EQ(windows[i]->windowTitle(), QStringLiteral("вход"));
            EXPECT_TRUE(windows[i]->controllerNameLabel->text().contains(QString::fromUtf8(requests[size_t(i)].name)))
                << windows[i]->controllerNameLabel->text().toStdString();
            expectWholeTexts(windows[i]);
        }
        // The later window is answered first (deny, then allow); the earlier stays open meanwhile.
        windows[1]->denyButton->click();
        EXPECT_TRUE(windows[0]->isVisible()) << "the other window went with the first answer";
        windows[0]->allowButton->click();
        ASSERT_TRUE(testsupport::waitUntil([&] { return p().sim->events().receivedOf(QStringLiteral("confirm")).size() == 2; }, 10000));
        const QList<QJsonObject> answers = p().sim->events().receivedOf(QStringLiteral("confirm"));
        EXPECT_EQ(answers[0].value(QStringLiteral("param1")).toString(), QString::fromLatin1(requests[1].dvs));
        EXPECT_EQ(answers[0].value(QStringLiteral("param2")).toString(), QStringLiteral("2"));
        EXPECT_EQ(answers[0].value(QStringLiteral("param3")).toString(), QString::fromLatin1(requests[1].cid));
        EXPECT_EQ(answers[1].value(QStringLiteral("param1")).toString(), QString::fromLatin1(requests[0].dvs));
        EXPECT_EQ(answers[1].value(QStringLiteral("param2")).toString(), QStringLiteral("1"));
        EXPECT_EQ(answers[1].value(QStringLiteral("param3")).toString(), QString::fromLatin1(requests[0].cid));
        EXPECT_TRUE(testsupport::waitUntil([] { return vessar::monitoring::OpenConfirmDialogs().isEmpty(); }, 3000));
        // The controllers carry the answers out: the refusal at the denied point, then the passage
        // at the allowed one, each a row of the grid.
        ASSERT_TRUE(testsupport::waitUntil([&] { return panel->eventGrid->RowCount() == rowsBefore + 2; }, 10000))
            << "rows: " << panel->eventGrid->RowCount() - rowsBefore;
        EXPECT_EQ(panel->eventGrid->Cells(1, rowsBefore), QString::fromUtf8(requests[1].name));
        EXPECT_EQ(panel->eventGrid->Cells(3, rowsBefore), QStringLiteral("не подтвержден программно"));
        EXPECT_EQ(panel->eventGrid->Cells(1, rowsBefore + 1), QString::fromUtf8(requests[0].name));
        EXPECT_EQ(panel->eventGrid->Cells(3, rowsBefore + 1), QStringLiteral("проход"));
    }
    EXPECT_TRUE(messagesWere({}));
    clickButton(QStringLiteral("AdvToolBarButton5"));
}

// A passage request that comes while a long report is exported from its preview is shown at once
// and answered before the export ends: the export runs on a worker, the window's loop and the
// event link go on, and the PDF is then written whole.
TEST_F(WholeProgram, AConfirmationDuringAReportsExportIsAnsweredBeforeTheExportEnds)
{
    MainWindow* w = p().login(kAccounts[2]); // the observer takes confirmations
    ASSERT_NE(w, nullptr);
    startMonitoring();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !p().sim->events().receivedOf(QStringLiteral("waitconfirm")).isEmpty(); }, 10000))
        << "the observer's event link never asked for confirmations";
    // A list of some thousand pages: its PDF takes seconds (more in a sanitizer's build).
    vessar::report::Report list;
    vessar::report::Band& rows = list.addPage(QStringLiteral("Page1"), {210, 297})
                                     .addBand(vessar::report::BandType::MasterData, QStringLiteral("MasterData1"), 6);
    rows.rowCount = 40000;
    rows.add<vessar::report::Memo>(QStringLiteral("Row"), {0, 0, 190, 6}).text = QStringLiteral("Проход сотрудника номер [Line#]");
    auto prepared = std::make_shared<vessar::report::PreparedReport>(vessar::report::PrepareReport(list));
    const int pages = prepared->pageCount();
    vessar::report::PreviewWindow* preview = vessar::report::PreviewWindow::show(prepared, QStringLiteral("Отчет \"события\""), w);
    ASSERT_NE(preview, nullptr);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("события.pdf"));
    p().script.clear();
    p().sim->events().clearReceived();
    p().script.file(pdf);
    preview->onExportPdf();
    vessar::ui::FileJob* job = preview->panel()->exportJob();
    ASSERT_NE(job, nullptr);
    QElapsedTimer exportClock;
    exportClock.start();
    ASSERT_NE(job->panel(), nullptr);
    EXPECT_TRUE(job->panel()->isVisible());
    expectWholeTexts(job->panel());

    pushEntryConfirm(kServerRoom, "1000002", "79001");
    ASSERT_TRUE(testsupport::waitUntil([] { return vessar::monitoring::OpenConfirmDialogs().size() == 1; }, 10000))
        << "no confirmation window during the export";
    EXPECT_TRUE(preview->panel()->exporting()) << "the export ended before the window came: make the report longer";
    vessar::monitoring::ConfirmDialog* dialog = vessar::monitoring::OpenConfirmDialogs().constFirst();
    EXPECT_TRUE(dialog->isVisible());
    QTest::mouseClick(dialog->allowButton, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !p().sim->events().receivedOf(QStringLiteral("confirm")).isEmpty(); }, 10000))
        << "the answer did not reach the server";
    const int pagesAtAnswer = job->control().done();
    EXPECT_TRUE(preview->panel()->exporting()) << "answered only after the export";
    EXPECT_LT(pagesAtAnswer, pages);
    const QJsonObject answer = p().sim->events().receivedOf(QStringLiteral("confirm")).constFirst();
    EXPECT_EQ(answer.value(QStringLiteral("param2")).toString(), QStringLiteral("1"));
    EXPECT_EQ(answer.value(QStringLiteral("param3")).toString(), QStringLiteral("79001"));

    // The export goes on to its end: the file is whole, every page in it.
    const qint64 answeredMs = exportClock.elapsed();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !preview->panel()->exporting(); }, 600000));
    std::printf("answered %lld ms into the export, at page %d of %d; the export took %lld ms\n",
                static_cast<long long>(answeredMs), pagesAtAnswer, pages, static_cast<long long>(exportClock.elapsed()));
    EXPECT_TRUE(messagesWere({}));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF")) << "the PDF is not closed";
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), pages);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("события.pdf")});
    preview->close();
    clickButton(QStringLiteral("AdvToolBarButton5"));
}

namespace {

// The window `id` as the window manager shows it once it has mapped and framed it and left it in
// place (the same frame over a few reads in a row); nothing within `ms` milliseconds.
std::optional<testsupport::ManagedWindow> settledWindow(const QString& display, WId id, int ms = 10000)
{
    std::optional<testsupport::ManagedWindow> settled;
    QRect last;
    int same = 0;
    QString error;
    const bool ok = testsupport::waitUntil(
        [&] {
            const testsupport::ManagedWindow now = testsupport::ReadManagedWindow(display, id, &error);
            same = now.viewable && now.framed && now.frame() == last ? same + 1 : 0;
            last = now.frame();
            if (same < 3) {
                QTest::qWait(30);
                return false;
            }
            settled = now;
            return true;
        },
        ms);
    if (!ok)
        ADD_FAILURE() << "the window manager did not settle window " << id << " " << error.toStdString();
    return settled;
}

std::string describe(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," + std::to_string(r.y());
}

// The frame of `window` lies centred over the frame of `main` (within 3 pixels), as the window
// manager shows both.
void expectCentredOver(const QString& display, QWidget* window, const testsupport::ManagedWindow& main)
{
    const std::optional<testsupport::ManagedWindow> shown = settledWindow(display, window->winId());
    ASSERT_TRUE(shown) << window->objectName().toStdString();
    const QRect outer = main.frame();
    const QRect inner = shown->frame();
    // Centres in half pixels: the two frames' sizes may differ by an odd number.
    const QPoint offset = (inner.topLeft() * 2 + QPoint(inner.width(), inner.height()))
                        - (outer.topLeft() * 2 + QPoint(outer.width(), outer.height()));
    EXPECT_TRUE(std::abs(offset.x()) <= 6 && std::abs(offset.y()) <= 6)
        << window->objectName().toStdString() << ": frame " << describe(inner) << ", main window frame " << describe(outer);
}

} // namespace

// On the real window system, with a window manager's frames (test_program --window-manager): the
// observer's confirmation window and a dialog of the main window (the sound settings, opened a
// second time) open with their frames centred over the main window's frame, as the window manager
// shows them: over the main window where it opened, and over the main window the operator moved
// and made smaller.
TEST_F(WholeProgram, UnderAWindowManagerTheConfirmationOpensCentredOverTheMainWindow)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "runs on a window manager's display only (test_program --window-manager)";
    const QString display = qEnvironmentVariable("DISPLAY");
    MainWindow* w = p().login(kAccounts[2]); // the observer takes confirmations
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(settledWindow(display, w->winId())) << "the main window was not shown";
    startMonitoring();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !p().sim->events().receivedOf(QStringLiteral("waitconfirm")).isEmpty(); }, 10000))
        << "the observer's event link never asked for confirmations";
    struct Case {
        const char* mainWindow;
        QRect moveTo; // the main window's new place and size; empty: where it is
        const char* cid;
    };
    const Case cases[] = {
        {"where it opened", {}, "78001"},
        {"moved and made smaller", QRect(230, 140, 1000, 720), "78002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mainWindow);
        if (!c.moveTo.isEmpty())
            w->setGeometry(c.moveTo);
        const std::optional<testsupport::ManagedWindow> main = settledWindow(display, w->winId());
        ASSERT_TRUE(main);
        if (!c.moveTo.isEmpty()) {
            ASSERT_EQ(main->client.topLeft(), c.moveTo.topLeft()) << "the window manager put the main window elsewhere";
        }
        pushEntryConfirm(kServerRoom, "1000002", c.cid);
        ASSERT_TRUE(testsupport::waitUntil([] { return vessar::monitoring::OpenConfirmDialogs().size() == 1; }, 10000))
            << "open confirmation windows: " << vessar::monitoring::OpenConfirmDialogs().size();
        vessar::monitoring::ConfirmDialog* dialog = vessar::monitoring::OpenConfirmDialogs().constFirst();
        expectCentredOver(display, dialog, *main);
        dialog->denyButton->click();
        ASSERT_TRUE(testsupport::waitUntil([] { return vessar::monitoring::OpenConfirmDialogs().isEmpty(); }, 3000));

        EXPECT_TRUE(expectWindow([] { clickButton(QStringLiteral("AdvToolBarButton62")); }, QStringLiteral("Form44"),
                                 [&](QWidget* sounds) { expectCentredOver(display, sounds, *main); }));
    }
    clickButton(QStringLiteral("AdvToolBarButton5"));
}

// The live plans above the event grid: a page per plan with its controllers, a hint per
// controller for its live pass, the photo of the last holder beside the grid, the icon menus of a controller (its mode, under the
// controller-update wait), of a Linia camera (its live window) and of a fire-panel object, and
// the tool bar's camera menus with an item per camera; the plan editor shows the same plan.
TEST_F(WholeProgram, LivePassesReachThePlansAndThePhotoAndThePlansIconMenusReachTheirTargets)
{
    const CaseRows rows{
        {QStringLiteral("INSERT INTO FB_PLM (POS, NAME, FILENAME) VALUES (0, 'Первый этаж', 'DEMOPLAN1')"),
         QStringLiteral("INSERT INTO FB_PLD (ID, TOP_POS, LEFT_POS, PLAN_ID) VALUES ('00003A1B2C01', 60, 80, 0)"),
         QStringLiteral("INSERT INTO FB_PLD (ID, TOP_POS, LEFT_POS, PLAN_ID) VALUES ('00003B1B2C02', 60, 260, 0)"),
         QStringLiteral("INSERT INTO LINIA_CAMS (ID, NAME, SERVER, VIDEOURI, POSX, POSY, PLAN_ID, ROTATE) "
                        "VALUES (1, 'Камера у входа', '127.0.0.1', 'rtsp://127.0.0.1:8554/entrance', 160, 40, 0, 90)"),
         QStringLiteral("INSERT INTO LINIA_CAMS (ID, NAME, SERVER, POSX, POSY, PLAN_ID, ROTATE) VALUES (2, 'Камера склада', '127.0.0.1', 0, 0, -1, 0)"),
         QStringLiteral("INSERT INTO TRASSIR_CAMS (ID, NAME, GUID, SERVER, POSX, POSY, PLAN_ID, ROTATE) "
                        "VALUES (1, 'Коридор', 'demo-guid-1', '127.0.0.1', 160, 140, 0, 225)"),
         QStringLiteral("INSERT INTO UNITRONIK (ID, NAME, PARENT_ID, TIP, POSX, POSY, PLAN_ID) VALUES (1, 'ППК-1', 0, 2, 360, 60, 0)"),
         QStringLiteral("UPDATE FB_MIN SET ACT=1 WHERE NAME IN ('linia', 'trassir')"),
         QStringLiteral("UPDATE FB_USR SET PHT=1 WHERE ID=1700000000002")},
        {QStringLiteral("DELETE FROM FB_PLD WHERE PLAN_ID=0"), QStringLiteral("DELETE FROM FB_PLM WHERE POS=0"),
         QStringLiteral("DELETE FROM LINIA_CAMS WHERE ID IN (1, 2)"), QStringLiteral("DELETE FROM TRASSIR_CAMS WHERE ID=1"),
         QStringLiteral("DELETE FROM UNITRONIK WHERE ID=1"), QStringLiteral("UPDATE FB_MIN SET ACT=0 WHERE NAME IN ('linia', 'trassir')"),
         QStringLiteral("UPDATE FB_DVS SET STAT=0 WHERE ID='00003A1B2C01'"), QStringLiteral("UPDATE FB_USR SET PHT=0 WHERE ID=1700000000002")}};
    // Морозова's photo, of a size of its own.
    QImage photo(97, 61, QImage::Format_RGB32);
    photo.fill(QColor(200, 60, 60));
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "JPG");
    }
    vessar::db::Session images;
    images.open(p().dbs.imageParams());
    images.exec(QStringLiteral("INSERT INTO UPH (USERID, PHOTO) VALUES (1700000000002, :p)"), {{QStringLiteral("p"), jpeg}});
    struct DropPhoto {
        vessar::db::Session& db;
        ~DropPhoto() { db.exec(QStringLiteral("DELETE FROM UPH WHERE USERID=1700000000002")); }
    } dropPhoto{images};
    serversim::UnitronikPanel firePanel(*p().sim);
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    startMonitoring();
    auto* panel = vessar::monitoring::MonitoringPanel::of(w);
    vessar::monitoring::LivePlanPager* plans = panel->livePlans;
    ASSERT_NE(plans, nullptr);
    EXPECT_EQ(plans->objectName(), QStringLiteral("AdvOfficePager_Monitor"));
    ASSERT_EQ(plans->count(), 1);
    EXPECT_TRUE(plans->tabText(0).startsWith(QStringLiteral("Первый этаж"))) << plans->tabText(0).toStdString();
    EXPECT_EQ(plans->controllerCount(0), 2);
    expectWholeTexts(w);

    // The operator widens the photo beside the event grid.
    QSplitter* split = panel->gridSplitter;
    split->setSizes({split->width() - 200, 200});
    ASSERT_GT(panel->photoView->width(), 20);
    EXPECT_EQ(panel->photoView->objectName(), QStringLiteral("ImageEnView1"));

    // One hint per controller, with the holder who passed there.
    p().sim->events().push(QStringList{passFrame(kMainEntrance, "1000001"), passFrame(kServiceEntrance, "1000002")});
    auto hint = [&](const char* dvs) { return plans->findChild<QLabel*>(QStringLiteral("monitor_hint") + QLatin1String(dvs)); };
    ASSERT_TRUE(testsupport::waitUntil([&] { return hint(kMainEntrance) && hint(kServiceEntrance); }, 10000))
        << "the live passes left no hint on the plan";
    EXPECT_TRUE(hint(kMainEntrance)->text().contains(QStringLiteral("Соколов"))) << hint(kMainEntrance)->text().toStdString();
    EXPECT_TRUE(hint(kServiceEntrance)->text().contains(QStringLiteral("Морозова"))) << hint(kServiceEntrance)->text().toStdString();
    // The photo of the last holder who passed.
    EXPECT_TRUE(testsupport::waitUntil([&] { return panel->photoView->shownId() == QLatin1String("1700000000002"); }, 10000))
        << "shown: " << panel->photoView->shownId().toStdString();
    EXPECT_EQ(panel->photoView->picture().size(), QSize(97, 61));

    // The monitoring's own buttons: "Очистить таблицу" empties the grid and the photo; the layout
    // is remembered in the operator's account and forgotten again by "Сбросить".
    EXPECT_GE(panel->eventGrid->DataRowCount(), 2);
    p().script.clear();
    clickButton(QStringLiteral("AdvToolBarButton6"));
    EXPECT_EQ(panel->eventGrid->DataRowCount(), 0);
    EXPECT_TRUE(panel->photoView->shownId().isEmpty());
    vessar::db::Session accounts;
    accounts.open(p().dbs.mainParams());
    auto layout = [&] { return accounts.scalar(QStringLiteral("SELECT u_fav FROM fb_uzp WHERE u_login='admin'")).toString(); };
    clickButton(QStringLiteral("AdvToolBarButton51"));
    EXPECT_FALSE(layout().isEmpty());
    auto* remember = find<QToolButton>(QStringLiteral("AdvToolBarButton51"));
    ASSERT_NE(remember->menu(), nullptr);
    EXPECT_EQ(remember->menu()->objectName(), QStringLiteral("PopupMenu3"));
    QAction* reset = menuItem(remember->menu(), QStringLiteral("Сбросить"));
    ASSERT_NE(reset, nullptr);
    reset->trigger();
    EXPECT_TRUE(layout().isEmpty()) << layout().toStdString();
    EXPECT_TRUE(messagesWere({"Расположение элементов и настройка фильтра сохранены.", "Расположение элементов сброшено к первоначальному виду."}));

    // The controller's menu: "открыт" waits in "Обновление контроллера" for the controller's
    // pending row, then tells the new mode.
    p().script.clear();
    QLabel* entrance = plans->icon(vessar::monitoring::IconKind::Controller, QString::fromLatin1(kMainEntrance));
    vessar::db::Session db;
    db.open(p().dbs.mainParams());
    EXPECT_TRUE(expectWindow([&] { chooseFromIconMenu(entrance, plans->iconMenu, QStringLiteral("открыт")); }, QStringLiteral("TForm6"),
                             [&](QWidget* wait) {
                                 auto* d = qobject_cast<vessar::session::ControllerUpdateDialog*>(wait);
                                 ASSERT_NE(d, nullptr);
                                 EXPECT_EQ(d->windowTitle(), QStringLiteral("Обновление контроллера"));
                                 const qint64 pending = db.scalar(QStringLiteral("SELECT MAX(id) FROM fb_wtt WHERE dev=:d"),
                                                                  {{QStringLiteral("d"), QString::fromLatin1(kMainEntrance)}})
                                                            .toLongLong();
                                 EXPECT_EQ(d->id, pending);
                             }));
    EXPECT_TRUE(messagesWere({"Режим успешно изменен!"}));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT stat FROM fb_dvs WHERE id=:d"), {{QStringLiteral("d"), QString::fromLatin1(kMainEntrance)}}).toInt(), 1);

    // The Linia camera's menu opens its live window, named after the camera.
    p().script.clear();
    QLabel* camera = plans->icon(vessar::monitoring::IconKind::Linia, QStringLiteral("1"));
    EXPECT_TRUE(expectWindow([&] { chooseFromIconMenu(camera, plans->cameraMenu, QStringLiteral("Просмотр в режиме реального времени")); },
                             QStringLiteral("lwind_1"),
                             [](QWidget* live) { EXPECT_EQ(live->windowTitle(), QStringLiteral("Камера у входа")); }));

    // The fire-panel object's menu: the reset goes to the panel, whose answer is told.
    QLabel* object = plans->icon(vessar::monitoring::IconKind::Unitronik, QStringLiteral("1"));
    chooseFromIconMenu(object, plans->firePanelMenu, QStringLiteral("Сброс пожаров, тревог и отмена пусков"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !p().script.records().empty(); }, 10000)) << "the panel's answer was not told";
    EXPECT_TRUE(messagesWere({"Успешно"}));
    EXPECT_FALSE(firePanel.lines().isEmpty());
    auto* commands = w->findChild<QObject*>(QStringLiteral("unitronikPlanCommands"));
    EXPECT_NE(commands, nullptr);

    // The tool bar's camera menus: an item per camera of each system; the Linia item opens the
    // camera's live window.
    auto* menus = vessar::monitoring::CameraToolbarMenus::of(panel);
    ASSERT_NE(menus, nullptr);
    EXPECT_EQ(menus->liniaButton->objectName(), QStringLiteral("AdvToolBarMenuButton1"));
    EXPECT_EQ(menus->trassirButton->objectName(), QStringLiteral("AdvToolBarMenuButton2"));
    ASSERT_TRUE(menus->liniaButton->isVisible());
    ASSERT_TRUE(menus->trassirButton->isVisible());
    QStringList liniaItems;
    for (QAction* a : menus->liniaMenu->actions())
        liniaItems << a->text();
    EXPECT_EQ(liniaItems.size(), 2) << liniaItems.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(liniaItems.join(QLatin1Char('|')).contains(QStringLiteral("Камера склада")));
    QStringList trassirItems;
    for (QAction* a : menus->trassirMenu->actions())
        trassirItems << a->text();
    EXPECT_EQ(trassirItems.size(), 1);
    EXPECT_TRUE(trassirItems.join(QLatin1Char('|')).contains(QStringLiteral("Коридор")));
    p().script.clear();
    EXPECT_TRUE(expectWindow([&] { menuItem(menus->liniaMenu, liniaItems.filter(QStringLiteral("склада")).value(0))->trigger(); },
                             QStringLiteral("lwind_2"),
                             [](QWidget* live) { EXPECT_EQ(live->windowTitle(), QStringLiteral("Камера склада")); }));
    EXPECT_TRUE(messagesWere({}));
    clickButton(QStringLiteral("AdvToolBarButton5"));

    // The plan editor shows the same plan with its controllers and cameras placed.
    ASSERT_TRUE(p().open(Section::PlanEditor));
    auto* editor = qobject_cast<vessar::monitoring::PlanEditorPanel*>(sectionPanel(Section::PlanEditor));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->objectName(), QStringLiteral("panel1_3"));
    ASSERT_GE(editor->pager->count(), 1);
    EXPECT_TRUE(editor->pager->tabText(0).contains(QStringLiteral("Первый этаж"))) << editor->pager->tabText(0).toStdString();
    EXPECT_NE(editor->icon(vessar::monitoring::IconKind::Controller, QString::fromLatin1(kMainEntrance)), nullptr);
    EXPECT_NE(editor->icon(vessar::monitoring::IconKind::Controller, QString::fromLatin1(kServiceEntrance)), nullptr);
    EXPECT_NE(editor->icon(vessar::monitoring::IconKind::Linia, QStringLiteral("1")), nullptr);
    EXPECT_EQ(editor->icon(vessar::monitoring::IconKind::Linia, QStringLiteral("2")), nullptr) << "a camera on no plan is placed";
    expectWholeTexts(w);
    EXPECT_TRUE(messagesWere({}));
}

// The warnings link of the status bar comes when a controller is in no access scheme; a click on
// it lists that controller in "Предупреждения".
TEST_F(WholeProgram, TheStatusBarsWarningsLinkListsTheControllerInNoScheme)
{
    const CaseRows rows{{QStringLiteral("UPDATE FB_ODO2 SET KONT='00003B1B2C6X' WHERE KONT='00003B1B2C06'")},
                        {QStringLiteral("UPDATE FB_ODO2 SET KONT='00003B1B2C06' WHERE KONT='00003B1B2C6X'")}};
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    // The check of the warnings comes every tenth of a second instead of every three seconds.
    auto* links = w->findChild<vessar::session::LinkMonitor*>();
    ASSERT_NE(links, nullptr);
    links->warnpantimer()->setInterval(100);
    vessar::ui::StatusBar* bar = w->statusPanels();
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar->HasPanelPixmap(10); }, 15000)) << "no warning picture in the status bar";
    p().script.clear();
    EXPECT_TRUE(expectWindow([&] { QTest::mouseClick(bar->Panel(10), Qt::LeftButton); }, QStringLiteral("Form71"),
                             [](QWidget* warnings) {
                                 EXPECT_EQ(warnings->windowTitle(), QStringLiteral("Предупреждения"));
                                 EXPECT_TRUE(shows(warnings, QStringLiteral("Контроллер \"Въезд на парковку\" не закреплен ни за одной схемой доступа.")));
                             }));
    EXPECT_TRUE(messagesWere({}));
}
