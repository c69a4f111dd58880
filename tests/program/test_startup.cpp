// The program's start-up as main() runs it: the login window, the windows made beside it, the
// progress window while the main window and the print windows are built, the main window; the
// administrator recovery window from the login window; the login journalled only by a complete
// window.
#include "programfixture.h"
#include "wholetexts.h"

#include "mainwindow/ui/sectionregistry.h"
#include "platform/ui/statusbar.h"
#include "session/ui/adminrecoverydialog.h"
#include "session/sessionstate.h"
#include "session/ui/logindialog.h"
#include "support/childprogram.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QStandardPaths>

#include <stdexcept>

namespace wholeprogram {
namespace {

bool topLevelExists(const char* name, bool visibleOnly = false)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String(name) && (!visibleOnly || top->isVisible()))
            return true;
    return false;
}

// Watches the windows of the program as they show, and what stood beside each when it showed.
class StartupSpy : public QObject {
public:
    QStringList shown;                    // objectNames of the windows in the order they showed
    bool peopleWindowsBeforeLogin = false; // TForm75 and TForm89 made when the login window showed
    bool mainWindowBeforeLogin = false;
    QString loginCaption;
    bool loginGoneBeforeProgress = false; // the login window closed when the progress window showed
    bool mainWindowBeforeProgress = false;
    int progressMaximum = 0;
    QList<int> progress;                  // the bar's positions as the windows were built
    QStringList cut;                      // texts of the login and progress windows cut short

    StartupSpy() { qApp->installEventFilter(this); }
    ~StartupSpy() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType() || !static_cast<QWidget*>(o)->isWindow())
            return false;
        auto* w = static_cast<QWidget*>(o);
        shown << w->objectName();
        if (w->objectName() == QLatin1String("TForm2")) {
            peopleWindowsBeforeLogin = topLevelExists("TForm75") && topLevelExists("TForm89");
            mainWindowBeforeLogin = topLevelExists("Form1");
            loginCaption = w->windowTitle();
            QTimer::singleShot(0, w, [this, w] { cut += testsupport::CutTexts(w); });
        } else if (w->objectName() == QLatin1String("TForm36")) {
            loginGoneBeforeProgress = !topLevelExists("TForm2");
            mainWindowBeforeProgress = topLevelExists("Form1");
            if (auto* bar = w->findChild<QProgressBar*>(QStringLiteral("ProgressBar"))) {
                progressMaximum = bar->maximum();
                connect(bar, &QProgressBar::valueChanged, this, [this](int v) { progress << v; });
            }
        }
        return false;
    }
};

} // namespace

TEST_F(WholeProgram, StartupShowsTheLoginWindowThenBuildsTheMainWindowBehindTheProgressWindow)
{
    p().logout();
    ASSERT_FALSE(topLevelExists("TForm2"));
    ASSERT_FALSE(topLevelExists("TForm36"));
    ASSERT_FALSE(topLevelExists("Form1"));
    p().script.clear();
    MainWindow* w = nullptr;
    {
        StartupSpy spy;
        w = p().login(kAccounts[0]);
        ASSERT_NE(w, nullptr);
        // The login window first, with the two windows of the people register made beside it and
        // no main window yet; then the progress window, the login window gone.
        ASSERT_GE(spy.shown.size(), 3) << spy.shown.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(spy.shown.first(), QStringLiteral("TForm2")) << spy.shown.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(spy.loginCaption, QStringLiteral("Вессар Контроль доступа - Клиент"));
        EXPECT_TRUE(spy.peopleWindowsBeforeLogin) << "TForm75 and TForm89 are made before the login window shows";
        EXPECT_FALSE(spy.mainWindowBeforeLogin);
        const qsizetype progressAt = spy.shown.indexOf(QStringLiteral("TForm36"));
        ASSERT_GT(progressAt, 0) << "no progress window: " << spy.shown.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(spy.loginGoneBeforeProgress);
        EXPECT_FALSE(spy.mainWindowBeforeProgress);
        // One step per window: the main window, then the four print windows.
        EXPECT_EQ(spy.progressMaximum, 5);
        EXPECT_EQ(spy.progress, (QList<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(spy.shown.lastIndexOf(QStringLiteral("Form1")), spy.shown.size() - 1) << "the main window shows last";
        EXPECT_TRUE(spy.cut.isEmpty()) << spy.cut.join(QLatin1Char('\n')).toStdString();
    }
    // The start-up prepared the process as the program's does: the Russian locale and Qt's own
    // texts in Russian, the application's name, the per-user settings folder, and the lock that
    // keeps a second copy from running.
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), QStringLiteral("1\u00A0234,5"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Вессар Контроль доступа - Клиент"));
    EXPECT_EQ(vessar::session::state().settingsDir(), p().settingsFolder);
    {
        testsupport::ChildProgram second;
        const QString lock = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/Vessar_access_control_program.lock");
        ASSERT_TRUE(second.start(QStringLiteral("flock"), {QStringLiteral("-n"), lock, QStringLiteral("true")})) << second.output().toStdString();
        ASSERT_TRUE(second.waitForFinished(5000));
        EXPECT_NE(second.exitCode(), 0) << "the single-instance lock is free while the program runs";
    }
    // The progress window is gone, the main window shows the operator who logged in.
    EXPECT_FALSE(topLevelExists("TForm36"));
    EXPECT_FALSE(topLevelExists("TForm2"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->objectName(), QStringLiteral("Form1"));
    ASSERT_NE(w->statusPanels(), nullptr);
    EXPECT_TRUE(shows(w->statusPanels(), QString::fromUtf8(kAccounts[0].login)));
    // The login's messages: at most the client library's version question, answered Yes.
    for (const auto& r : p().script.records())
        EXPECT_TRUE(r.caption.startsWith(QStringLiteral("ВНИМАНИЕ!"))) << r.caption.toStdString() << ": " << r.text.toStdString();
    const QStringList cut = testsupport::CutTextsOnceSettled(w);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    p().logout();
}

// "забыли пароль?" of the login window opens the administrator recovery window with a request code
// to send to the maker; closing it ends the start-up without a main window.
TEST_F(WholeProgram, TheLoginWindowsForgottenPasswordLinkOpensTheRecoveryWindow)
{
    p().logout();
    ASSERT_FALSE(topLevelExists("TForm48"));
    vessar::app::StartedWindows started;
    QTimer poll;
    poll.setInterval(10);
    bool clicked = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* login = qobject_cast<vessar::session::LoginDialog*>(QApplication::activeModalWidget());
        if (!login || clicked)
            return;
        clicked = true;
        login->serverBox->setEditText(QStringLiteral("127.0.0.1"));
        login->loginEdit->setText(QStringLiteral("admin"));
        ASSERT_TRUE(login->forgotPasswordLink->isVisible());
        emit login->forgotPasswordLink->linkActivated(QStringLiteral("#"));
    });
    vessar::session::state().reset();
    vessar::session::state().setSettingsDir(p().settingsFolder);
    vessar::session::state().setServerPort(p().sim->cmdPort());
    p().script.clear();
    vessar::app::StartupEnd end = vessar::app::StartupEnd::Running;
    EXPECT_TRUE(expectWindow(
        [&] {
            poll.start();
            end = vessar::app::StartProgram(started);
        },
        QStringLiteral("TForm48"),
        [](QWidget* recovery) {
            EXPECT_EQ(recovery->windowTitle(), QStringLiteral("Забыли пароль?"));
            auto* d = qobject_cast<vessar::session::AdminRecoveryDialog*>(recovery);
            ASSERT_NE(d, nullptr);
            EXPECT_FALSE(d->requestCodeEdit->text().trimmed().isEmpty()) << "no request code to send";
            const QStringList cut = testsupport::CutTexts(recovery);
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        }));
    EXPECT_EQ(end, vessar::app::StartupEnd::LoginEnded);
    EXPECT_EQ(started.mainWindow, nullptr);
    EXPECT_TRUE(p().script.records().empty()) << p().script.lastText().toStdString();
}

// The login goes into the operator journal only once the main window is complete: a part of the
// program that fails while the window is built leaves no "Вход в систему" behind (the journal
// entry used to be written with the database steps, before the sections and the modules' part).
TEST_F(WholeProgram, TheLoginIsJournalledOnlyByACompleteMainWindow)
{
    static bool failPart = false;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        vessar::mainwindow::RegisterWindowHook(vessar::mainwindow::WindowHook::Created, [](QWidget*) {
            if (failPart)
                throw std::runtime_error("часть программы не построена");
        });
    }
    const QString login = QString::fromUtf8(kAccounts[0].login);
    const QString entry = QStringLiteral("Вход в систему");
    const int before = p().journalRows(login, entry);
    failPart = true;
    p().script.clear();
    QString status;
    const vessar::app::StartupEnd end = p().start(kAccounts[0], &status);
    failPart = false;
    EXPECT_EQ(end, vessar::app::StartupEnd::NoMainWindow) << status.toStdString();
    EXPECT_EQ(p().window, nullptr);
    // The operator is told why the program ends.
    bool told = false;
    for (const auto& r : p().script.records())
        told = told || (r.caption == QStringLiteral("Ошибка") && r.text.contains(QStringLiteral("часть программы не построена")));
    EXPECT_TRUE(told) << p().script.lastText().toStdString();
    EXPECT_EQ(p().journalRows(login, entry), before) << "a window that was never complete journalled the login";

    // The complete window journals it once.
    ASSERT_NE(p().login(kAccounts[0]), nullptr);
    EXPECT_EQ(p().journalRows(login, entry), before + 1);
    p().logout();
}

} // namespace wholeprogram
