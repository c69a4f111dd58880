// The database link breaking under the running program - the database shut down, or the TCP link
// reset on both sides (a relay in the test) - while a journal write, the layout save and a live
// event use it: each fails visibly (a lost-link error, a dropped event), nothing ends the process,
// and the connections work again once the link is back. A link lost and recovered again and again
// leaves no statements behind on the server and no memory in the process.
#include "livefixture.h"

#include "monitoring/eventlookups.h"
#include "monitoring/monitoringlayout.h"
#include "session/journal.h"
#include "session/linkmonitor.h"
#include "platform/dialogs/messages.h"
#include "support/dblinkproxy.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace vessar::session;
using namespace vessar::monitoring;

namespace db = vessar::db;

namespace {

enum class Break { Shutdown, Reset };

class BrokenLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state().setDbLost(false);
        SetShuttingDown(false); // a main window closed by an earlier test leaves the process closing
        state().setOperatorType(1);
        state().setOperatorLogin(QStringLiteral("admin"));
        connectFor(Break::Reset);
    }

    // A reset needs the relay; a shutdown is met as the program meets it, on a direct link.
    void connectFor(Break kind)
    {
        CloseEventsDB();
        auto& dbs = livetest::liveDatabases();
        if (kind == Break::Reset)
            OpenMainConnections(proxy.through(dbs.mainParams()), proxy.through(dbs.imageParams()));
        else
            OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    }
    void TearDown() override
    {
        if (shut)
            mend();
        livetest::resetState();
        state().setDbLost(false);
    }

    void breakLink(Break kind)
    {
        if (kind == Break::Shutdown) {
            testsupport::runGfix({QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"),
                                  QStringLiteral("0")},
                                 livetest::liveDatabases().mainParams());
            shut = true;
        } else {
            proxy.resetAll();
        }
    }

    void mend()
    {
        if (shut)
            testsupport::runGfix({QStringLiteral("-online")}, livetest::liveDatabases().mainParams());
        shut = false;
    }

    // Lets the monitor's reconnect tick bring the main pair back.
    void recover(LinkMonitor& mon)
    {
        QSignalSpy attempts(&mon, &LinkMonitor::reconnectAttemptFinished);
        mon.dbreconnectTimer();
        ASSERT_TRUE(attempts.wait(30000));
        EXPECT_EQ(attempts.at(0).at(0).value<LinkMonitor::ReconnectOutcome>(), LinkMonitor::ReconnectOutcome::Connected);
        EXPECT_FALSE(state().dbLost());
        ASSERT_TRUE(pFIBDatabase1().isOpen());
    }

    testsupport::DbLinkProxy proxy;
    vessar::ui::MessageScript messages; // the event side's failed reconnect says so
    bool shut = false;
};

// Statements the server holds for this process's attachments.
int serverStatements()
{
    db::Session mon;
    mon.open(livetest::liveDatabases().mainParams());
    return mon
        .scalar(QStringLiteral("select count(*) from mon$statements s join mon$attachments a "
                               "on a.mon$attachment_id = s.mon$attachment_id "
                               "where a.mon$remote_pid = :pid and a.mon$attachment_id <> current_connection"),
                {{QStringLiteral("pid"), static_cast<qint64>(::getpid())}})
        .toInt();
}

// The memory the process holds. Under the sanitizers freed memory is held back before reuse (and
// the resident size grows with it), so their allocator's count of live allocations is taken
// there; that count leaves out the client library's own pools, which the server's count of the
// connection's statements stands for.
long memoryKb()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
#endif
}

} // namespace

TEST_F(BrokenLinkTest, AWriteTheLayoutSaveAndALiveEventMeetABreakWithoutAnAbortAndRecover)
{
    LinkTimings t;
    t.probeConnectTimeoutSec = 5;
    LinkMonitor mon(t);
    const QString event = livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey);

    struct Work {
        const char* name;
        std::function<void()> run; // fails on the broken link
        bool shutdownToo; // a series of shutdowns in a row has been seen to stall the server
    };
    const Work works[] = {
        {"journal write", [] { LogOperatorAction(QStringLiteral("запись при обрыве"), 0); }, true},
        {"layout save",
         [] { WithLinkHook([] { return StoreLayoutText(pFIBDatabase1(), QStringLiteral("admin"), QStringLiteral("x")); }); },
         false},
    };
    for (Break kind : {Break::Shutdown, Break::Reset}) {
        for (const Work& w : works) {
            if (kind == Break::Shutdown && !w.shutdownToo)
                continue;
            SCOPED_TRACE(std::string(w.name) + (kind == Break::Shutdown ? " / shutdown" : " / reset"));
            connectFor(kind);
            ASSERT_TRUE(ReceiveEvent(event)); // the event side holds its prepared look-ups
            QCoreApplication::processEvents(); // the read transaction of the pass ends
            breakLink(kind);
            try {
                w.run();
                ADD_FAILURE() << "the work reported success on a broken link";
            } catch (const db::DbError& e) {
                EXPECT_TRUE(e.lostLink()) << e.message().toStdString();
            }
            EXPECT_TRUE(state().dbLost());
            EXPECT_FALSE(pFIBDatabase1().isOpen()); // closed by the hook, without an abort
            // The next live event meets the broken event-side connection: dropped, not fatal.
            EXPECT_FALSE(ReceiveEvent(event));
            QCoreApplication::processEvents();
            mend();
            recover(mon);
            const std::optional<ReceivedEvent> after = ReceiveEvent(event);
            ASSERT_TRUE(after);
            EXPECT_EQ(after->controllerName, QStringLiteral("Главный вход"));
            EXPECT_NO_THROW(w.run());
        }
    }
}

TEST_F(BrokenLinkTest, LinkLostAndRecoveredFiftyTimesLeavesNoStatementsNorMemoryBehind)
{
    const QString event = livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey);
    auto cycle = [&] {
        ASSERT_TRUE(ReceiveEvent(event));
        QCoreApplication::processEvents(); // the read transaction of the pass ends
        proxy.resetAll();
        EXPECT_FALSE(ReceiveEvent(event)); // meets the reset: the lost-link recovery starts
        QCoreApplication::processEvents();
        // The recovery's end as the link monitor reports it; the next event then rebuilds the
        // event-side connection.
        state().setDbLost(false);
    };
    for (int i = 0; i < 5; ++i)
        cycle();
    const int statementsBefore = serverStatements();
    const long memoryBefore = memoryKb();
    for (int i = 0; i < 50; ++i)
        cycle();
    EXPECT_LE(serverStatements(), statementsBefore);
    // Each cycle once kept two statement objects and a connection: well over a few kB a cycle.
    EXPECT_LT(memoryKb() - memoryBefore, 2048);
}
