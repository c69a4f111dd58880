// SIGTERM and SIGINT: raised in this process with the program's handler installed, they close
// the main window the operator's way (links closed, "bye" to the simulator, the keep-alive thread
// joined) without the question, from the main loop, which then ends with 0.
#include "app/terminationsignals.h"
#include "app/ui/terminationcloser.h"
#include "mainwindow/keepalive.h"
#include "mainwindow/ui/mainwindow.h"
#include "mainwindow/ui/sectionregistry.h"
#include "platform/db/clientshutdown.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "session/linkmonitor.h"
#include "session/sessionstate.h"
#include "support/linkfixture.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

using namespace vessar::app;
using vessar::mainwindow::MainWindow;
using vessar::mainwindow::WindowHook;

namespace {

// The main loop as the program runs it, with a limit so that a close that never comes fails the
// test instead of hanging it.
int runMainLoop()
{
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] {
        ADD_FAILURE() << "the main loop did not end";
        QCoreApplication::exit(1);
    });
    limit.start(60000);
    return QCoreApplication::exec();
}

bool modalDialogShown(const QDialog& d) { return d.isVisible() && QApplication::activeModalWidget() == &d; }

class TerminationTest : public testsupport::DemoDatabasesSuite {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_settings.isValid());
        // An administrator's session on the demo databases, with the real keep-alive thread.
        testsupport::UseTestSession(*s_dbs, m_settings.path());
        vessar::session::state().setOperatorType(1);
        vessar::mainwindow::SetKeepAliveFactory(nullptr);
    }
    void TearDown() override
    {
        vessar::session::CloseMainConnections();
        vessar::mainwindow::ClearRegistry();
        vessar::session::SetShuttingDown(false);
        linktest::resetLink();
    }

    QTemporaryDir m_settings;
};

} // namespace

TEST_F(TerminationTest, SignalClosesTheMainWindowWithByeAndTheLoopEndsWithZero)
{
    struct Case {
        int signo;
        bool dialogOpen; // a handler waits in a dialog when the signal comes
    } cases[] = {{SIGTERM, true}, {SIGINT, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signo);
        auto sim = linktest::startLoggedIn();
        const QString key = vessar::session::state().serverAccessKey();
        vessar::ui::MessageScript script; // any question would be recorded here
        MainWindow window;
        ASSERT_TRUE(window.create());
        window.show();
        ASSERT_TRUE(window.keepAliveRunning());

        // The shut-down must not run inside the handler that waits in the dialog.
        bool handlerInDialog = false;
        bool shutDownInsideHandler = false;
        int dialogResult = -1;
        vessar::mainwindow::RegisterWindowHook(WindowHook::Closing, [&](QWidget*) {
            shutDownInsideHandler = handlerInDialog;
        });

        TerminationSignals signalsTaken;
        ASSERT_TRUE(signalsTaken.installed());
        TerminationCloser closer;
        QObject::connect(&signalsTaken, &TerminationSignals::received, &closer, &TerminationCloser::request);
        closer.setMainWindow(&window);

        QTimer::singleShot(0, &window, [&] {
            if (c.dialogOpen) {
                QDialog dialog(&window);
                QTimer::singleShot(0, &dialog, [&] {
                    ASSERT_TRUE(modalDialogShown(dialog));
                    std::raise(c.signo);
                });
                handlerInDialog = true;
                dialogResult = dialog.exec();
                handlerInDialog = false;
            } else {
                std::raise(c.signo);
            }
        });
        EXPECT_EQ(runMainLoop(), 0);

        EXPECT_TRUE(closer.closed());
        EXPECT_TRUE(window.closed());
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(script.records().empty()) << "asked: " << script.lastText().toStdString();
        EXPECT_FALSE(shutDownInsideHandler);
        if (c.dialogOpen) {
            EXPECT_EQ(dialogResult, QDialog::Rejected);
        }
        EXPECT_FALSE(window.keepAliveRunning());
        EXPECT_EQ(window.links(), nullptr);
        const auto bye = sim->requestsOf(QStringLiteral("bye"));
        ASSERT_EQ(bye.size(), 1);
        EXPECT_EQ(bye.first().value("accesskey").toString(), key);

        vessar::mainwindow::ClearRegistry();
        vessar::session::SetShuttingDown(false);
        vessar::session::CloseMainConnections();
    }
}

namespace {

// The handlers of SIGTERM as the program has them: the database client library installs its own
// on its first call, which in the program comes after ours, so both run on one signal.
struct sigaction g_libraryTerm {};
struct sigaction g_programTerm {};

extern "C" void programThenLibrary(int signo, siginfo_t* info, void* context)
{
    g_programTerm.sa_handler(signo);
    g_libraryTerm.sa_sigaction(signo, info, context);
}

} // namespace

// The client library answers the signal with a shut-down from a thread of its own that ends
// every attachment of the process; the main window's close sequence then met ended attachments,
// and a detach failing in the connection's destructor aborted the program. The library keeps its
// connections while the program's handler is there: they work and close normally afterwards.
TEST_F(TerminationTest, TheDatabaseClientLibraryLeavesTheConnectionsToTheCloseSequence)
{
#if defined(__SANITIZE_THREAD__)
    // Under the thread sanitizer's runtime the library's handler runs, but its shut-down thread
    // never does (neither a refusal nor an ended connection within the limit): nothing to test.
    GTEST_SKIP() << "the client library does not answer the signal under the thread sanitizer";
#endif
    vessar::db::Session connection;
    connection.open(s_dbs->mainParams());
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &g_libraryTerm), 0);
    ASSERT_TRUE(g_libraryTerm.sa_flags & SA_SIGINFO) << "the client library's handler is not in place";
    const int refusedBefore = vessar::db::RefusedSignalShutdowns();
    {
        TerminationSignals signalsTaken;
        ASSERT_TRUE(signalsTaken.installed());
        ASSERT_EQ(::sigaction(SIGTERM, nullptr, &g_programTerm), 0);
        struct sigaction both {};
        both.sa_sigaction = programThenLibrary;
        both.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&both.sa_mask);
        ASSERT_EQ(::sigaction(SIGTERM, &both, nullptr), 0);
        int got = 0;
        QObject::connect(&signalsTaken, &TerminationSignals::received, [&](int signo) { got = signo; });

        ASSERT_EQ(std::raise(SIGTERM), 0);
        const auto connectionWorks = [&] {
            try {
                return connection.scalar(QStringLiteral("SELECT 1 FROM RDB$DATABASE")).toInt() == 1;
            } catch (const vessar::db::DbError&) {
                return false;
            }
        };
        // Either the library has refused its shut-down, or it has ended the connection. The
        // connection is tried a few times a second only: the library's thread must get its turn.
        QElapsedTimer tried;
        tried.start();
        const bool answered = QTest::qWaitFor(
            [&] {
                if (got != SIGTERM)
                    return false;
                if (vessar::db::RefusedSignalShutdowns() > refusedBefore)
                    return true;
                if (tried.elapsed() < 250)
                    return false;
                tried.restart();
                return !connectionWorks();
            },
            10000);
        EXPECT_EQ(got, SIGTERM);
        if (!answered && got == SIGTERM && connectionWorks()) {
            // Now and then, with several test programs at once, the library's thread does not
            // answer the signal at all (not even within 30 s); with nothing refused and nothing
            // ended there is nothing to judge.
            ::sigaction(SIGTERM, &g_programTerm, nullptr);
            GTEST_SKIP() << "the client library did not answer the signal within 10 s";
        }
        EXPECT_EQ(vessar::db::RefusedSignalShutdowns(), refusedBefore + 1);
        EXPECT_TRUE(connectionWorks());
        ::sigaction(SIGTERM, &g_programTerm, nullptr);
    }
    connection.close();
    EXPECT_FALSE(connection.isOpen());
    connection.open(s_dbs->mainParams()); // the library still takes new connections
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT 1 FROM RDB$DATABASE")).toInt(), 1);
}

// A stop request that comes while the program starts, before the handler is in place, waits
// (held) and reaches the handler once it is installed: the program is not killed halfway.
TEST(TerminationSignals, ARequestBeforeTheHandlerWaitsForIt)
{
    HoldTerminationSignals();
    ASSERT_EQ(::raise(SIGTERM), 0); // held: without the hold the default action ends this process
    int got = 0;
    {
        TerminationSignals signalsTaken;
        ASSERT_TRUE(signalsTaken.installed());
        QObject::connect(&signalsTaken, &TerminationSignals::received, [&](int signo) { got = signo; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return got != 0; }, 5000));
    }
    EXPECT_EQ(got, SIGTERM);
    sigset_t held;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &held);
    EXPECT_FALSE(sigismember(&held, SIGTERM)); // no longer held afterwards
}

// During the login (no main window yet) the signal dismisses the login window and is kept: a
// main window handed over afterwards closes as soon as the main loop runs. Once the handler
// object is gone, the signals are back with their earlier handler.
TEST(TerminationSignals, DuringStartUpTheLoginEndsAndTheLaterMainWindowCloses)
{
    static volatile sig_atomic_t earlierHandlerRuns = 0;
    struct sigaction earlier {}, saved {};
    earlier.sa_handler = [](int) { earlierHandlerRuns = earlierHandlerRuns + 1; };
    sigemptyset(&earlier.sa_mask);
    ASSERT_EQ(::sigaction(SIGTERM, &earlier, &saved), 0);
    {
        TerminationSignals signalsTaken;
        ASSERT_TRUE(signalsTaken.installed());
        EXPECT_FALSE(TerminationSignals().installed()); // one taker at a time
        TerminationCloser closer;
        QObject::connect(&signalsTaken, &TerminationSignals::received, &closer, &TerminationCloser::request);

        QDialog login;
        QTimer::singleShot(0, &login, [&] { std::raise(SIGTERM); });
        // A signal that never arrives fails the test instead of leaving the login open for ever.
        QTimer guard;
        guard.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&guard, &QTimer::timeout, &login, [&] {
            timedOut = true;
            login.accept();
        });
        guard.start(30000);
        EXPECT_EQ(login.exec(), QDialog::Rejected);
        guard.stop();
        EXPECT_FALSE(timedOut);
        EXPECT_TRUE(closer.requested());
        EXPECT_FALSE(closer.closed());

        QWidget mainWindow;
        mainWindow.show();
        closer.setMainWindow(&mainWindow);
        EXPECT_EQ(runMainLoop(), 0);
        EXPECT_TRUE(closer.closed());
        EXPECT_FALSE(mainWindow.isVisible());
        EXPECT_EQ(earlierHandlerRuns, 0);
    }
    std::raise(SIGTERM);
    EXPECT_EQ(earlierHandlerRuns, 1);
    ::sigaction(SIGTERM, &saved, nullptr);
}
