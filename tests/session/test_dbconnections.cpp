// The connections of the process: standard parameters, DbConnectLock around every connect, the
// main pair, worker sessions and the event-side pair.
#include "session/dbconnections.h"
#include "session/linkmonitor.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"

#include "platform/dialogs/messages.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vessar::session;

namespace db = vessar::db;

namespace {

// The lost-link flag and the connections belong to the process. TearDown() drops the event pair
// and the main pair and clears the flag, because a flag left set would keep the next test's event
// connections from being tried at all.
class DbConnections : public ::testing::Test {
protected:
    void SetUp() override { vessar::session::state().setDbLost(false); }
    void TearDown() override
    {
        CloseEventsDB();
        CloseEventsGDB();
        CloseMainConnections();
        vessar::session::state().setDbLost(false);
    }
};

} // namespace

TEST(DbParams, StandardParametersComeFromTheSessionState)
{
    // This test has no fixture, so it saves and restores the state itself. Only EXPECT checks are
    // used between the two: an ASSERT would leave the function early and skip the restoring lines.
    const QString oldLoc = vessar::session::state().dbLocation();
    const bool oldSlash = vessar::session::state().dbPathSlash();
    const QString oldPass = vessar::session::state().dbPassword();
    vessar::session::state().setDbLocation(QStringLiteral("10.0.0.5:/srv/vessar"));
    vessar::session::state().setDbPassword(QStringLiteral("secret"));
    vessar::session::state().setDbPathSlash(true);
    EXPECT_EQ(StandardMainParams().databasePath(), QStringLiteral("10.0.0.5:/srv/vessar/CBASE.FDB"));
    EXPECT_EQ(StandardImageParams().databasePath(), QStringLiteral("10.0.0.5:/srv/vessar/GBASE.FDB"));
    // A Windows location has a second colon after the drive letter, and with the slash flag off
    // the file name is joined with a backslash.
    vessar::session::state().setDbLocation(QStringLiteral("10.0.0.5:C:\\Vessar"));
    vessar::session::state().setDbPathSlash(false);
    EXPECT_EQ(StandardMainParams().databasePath(), QStringLiteral("10.0.0.5:C:\\Vessar\\CBASE.FDB"));
    const db::ConnectionParams p = StandardMainParams();
    EXPECT_EQ(p.user, QStringLiteral("SYSDBA"));
    EXPECT_EQ(p.password, QStringLiteral("secret"));
    EXPECT_EQ(p.charset, QStringLiteral("UTF8"));
    vessar::session::state().setDbLocation(oldLoc);
    vessar::session::state().setDbPathSlash(oldSlash);
    vessar::session::state().setDbPassword(oldPass);
}

TEST_F(DbConnections, EveryConnectWaitsForDbConnectLock)
{
    testsupport::TestDatabases& dbs = testsupport::TestDatabases::shared();
    std::atomic<bool> connected{false};
    // This thread takes the lock before the worker starts, so the worker has to find it taken.
    std::unique_lock<vessar::session::ConnectLock> held(DbConnectLock());
    std::thread worker([&] {
        std::unique_ptr<db::Session> s = OpenWorkerSession(dbs.mainParams());
        connected = s->isOpen();
    });
    // Gives the worker time to reach the lock. A slow machine can only make this check less
    // telling, not make it fail wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(connected.load()); // still waiting for the lock
    // Must come before join(): the worker ends only after it has had the lock, so joining first
    // would wait for ever.
    held.unlock();
    worker.join();
    EXPECT_TRUE(connected.load());

    // A bounded connect gives up while the lock is taken elsewhere.
    held.lock();
    db::Session s;
    QElapsedTimer t;
    t.start();
    // The connect runs in another thread, so it really competes for the lock this thread holds. It
    // may wait 200 ms; the 2000 ms checked afterwards leave a wide margin for a loaded machine.
    std::thread other([&] {
        EXPECT_THROW(ConnectSessionWithin(s, dbs.mainParams(), std::chrono::milliseconds(200)), db::DbError);
    });
    other.join();
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(s.isOpen());
    held.unlock();
}

TEST_F(DbConnections, MainPairOpensClosesAndReconnects)
{
    testsupport::TestDatabases& dbs = testsupport::TestDatabases::shared();
    OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    ASSERT_TRUE(pFIBDatabase1().isOpen());
    ASSERT_TRUE(pFIBDatabase2().isOpen());
    // The parameters given to the open call must be kept, since ReconnectMainConnections() below
    // is called without any and still has to find both databases.
    EXPECT_EQ(MainConnectionParams().databasePath(), dbs.mainParams().databasePath());
    EXPECT_EQ(ImageConnectionParams().databasePath(), dbs.imageParams().databasePath());
    // Each connection is on its own database.
    EXPECT_EQ(DbScalar(pFIBDatabase1(), QStringLiteral("select count(*) from rdb$relations where rdb$relation_name='FB_DVS'")).toInt(), 1);
    // Only the main database has the table FB_DVS. Two sessions on the same file would give equal
    // counts, and a swapped pair 0 and 1.
    EXPECT_EQ(DbScalar(pFIBDatabase2(), QStringLiteral("select count(*) from rdb$relations where rdb$relation_name='FB_DVS'")).toInt(), 0);

    CloseMainConnections();
    EXPECT_FALSE(pFIBDatabase1().isOpen());
    EXPECT_FALSE(pFIBDatabase2().isOpen());
    // A statement on a closed connection is an error, not a lost link.
    try {
        DbExec(pFIBDatabase1(), QStringLiteral("delete from fb_syl"));
        // Reached only if the statement did not throw. The distinction checked below matters
        // because a lost link starts the recovery, while a connection closed on purpose must not.
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_FALSE(e.lostLink());
    }
    EXPECT_FALSE(vessar::session::state().dbLost());

    ReconnectMainConnections();
    EXPECT_TRUE(pFIBDatabase1().isOpen());
    EXPECT_TRUE(pFIBDatabase2().isOpen());
}

TEST_F(DbConnections, ReconnectWaitsWithTheEventLoopRunning)
{
    testsupport::TestDatabases& dbs = testsupport::TestDatabases::shared();
    OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    CloseMainConnections();
    // Another thread is connecting: the reconnect waits for it, the window meanwhile goes on.
    std::atomic<bool> locked{false};
    std::thread other([&] {
        std::lock_guard<vessar::session::ConnectLock> l(DbConnectLock());
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    // Waits until the other thread owns the lock. Without this the reconnect could get it first,
    // return at once and leave `ticks` at 0.
    while (!locked)
        std::this_thread::yield();
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    // This timer fires only if ReconnectMainConnections() runs the event loop of this thread while
    // it waits. About 300 / 20 = 15 ticks fit into the wait; asking for 5 allows for a slow
    // machine.
    tick.start(20);
    ReconnectMainConnections();
    other.join();
    EXPECT_GE(ticks, 5);
    ASSERT_TRUE(pFIBDatabase1().isOpen());
    ASSERT_TRUE(pFIBDatabase2().isOpen());
    EXPECT_EQ(DbScalar(pFIBDatabase1(), QStringLiteral("select count(*) from rdb$relations where rdb$relation_name='FB_DVS'")).toInt(), 1);

    // The lock stays taken: the reconnect gives up and leaves both closed.
    CloseMainConnections();
    std::unique_lock<vessar::session::ConnectLock> held(DbConnectLock());
    // The lock is not released before the call, so the only way out is the 100 ms limit, reported
    // as an exception.
    EXPECT_THROW(ReconnectMainConnections(std::chrono::milliseconds(100)), db::DbError);
    EXPECT_FALSE(pFIBDatabase1().isOpen());
    EXPECT_FALSE(pFIBDatabase2().isOpen());
}

TEST_F(DbConnections, FailedMainConnectLeavesBothClosed)
{
    testsupport::TestDatabases& dbs = testsupport::TestDatabases::shared();
    db::ConnectionParams badImage = dbs.imageParams();
    // Only the image half is wrong, so the main half could be opened on its own. The pair must
    // stay all or nothing, and a file that cannot be opened must not count as a lost link.
    badImage.file = QStringLiteral("NO_SUCH.FDB");
    EXPECT_THROW(OpenMainConnections(dbs.mainParams(), badImage), db::DbError);
    EXPECT_FALSE(pFIBDatabase1().isOpen());
    EXPECT_FALSE(pFIBDatabase2().isOpen());
    EXPECT_FALSE(vessar::session::state().dbLost());
}

TEST_F(DbConnections, WorkerSessionsArePrivate)
{
    testsupport::TestDatabases& dbs = testsupport::TestDatabases::shared();
    OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    // Written by the worker and read only after join(), which makes a plain int enough. The value
    // -1 would show that the query never delivered a result.
    int seen = -1;
    std::thread worker([&] {
        std::unique_ptr<db::Session> s = OpenWorkerSession(MainConnectionParams());
        // rdb$database is Firebird's system table with exactly one row, so this gives the constant
        // once and needs no test data.
        seen = DbScalar(*s, QStringLiteral("select 7 from rdb$database")).toInt();
    });
    worker.join();
    EXPECT_EQ(seen, 7);
    EXPECT_TRUE(pFIBDatabase1().isOpen());
}

TEST_F(DbConnections, EventPairIsBuiltReplacedAndClosed)
{
    testsupport::TestDatabases& dbs = testsupport::TestDatabases::shared();
    OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    EXPECT_EQ(EventDatabase(), nullptr);
    CloseEventsDB(); // nothing to close
    CreateEventsDB();
    CreateEventsGDB();
    ASSERT_NE(EventDatabase(), nullptr);
    ASSERT_NE(EventImageDatabase(), nullptr);
    // The count itself is 0 in these databases; that the query runs at all shows the event
    // connection is on the main database, as the image database has no fb_dvs.
    EXPECT_EQ(DbScalar(*EventDatabase(), QStringLiteral("select count(*) from fb_dvs")).toInt(), 0);
    CreateEventsDB(); // rebuilt, as after a failed query
    ASSERT_NE(EventDatabase(), nullptr);
    EXPECT_TRUE(EventDatabase()->isOpen());
    CloseEventsDB();
    CloseEventsGDB();
    EXPECT_EQ(EventDatabase(), nullptr);
    EXPECT_EQ(EventImageDatabase(), nullptr);

    // The photo monitor's own pair.
    std::unique_ptr<db::Session> photo = OpenEventImageDatabase();
    EXPECT_TRUE(photo->isOpen());
}

TEST_F(DbConnections, EventConnectFailureStartsTheLinkRecoveryInsteadOfEndingTheProgram)
{
    testsupport::TestDatabases& dbs = testsupport::TestDatabases::shared();
    db::ConnectionParams missing = dbs.mainParams();
    missing.file = QStringLiteral("MISSING.FDB");
    OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    // An open event session must exist before the failure, so the test can show that the old one
    // is not kept when the new one cannot be opened.
    CreateEventsDB();
    ASSERT_NE(EventDatabase(), nullptr);
    // The main connection moves to a database that cannot be opened (not a lost-link error).
    CloseMainConnections();
    // The call throws, yet `missing` remains the remembered main database. CreateEventsDB() below
    // takes its parameters from there, and so its connect fails too.
    EXPECT_THROW(OpenMainConnections(missing, dbs.imageParams()), db::DbError);

    LinkMonitor monitor;
    // The monitor and the spy are created after the failed main connect, so the single signal
    // counted below belongs to CreateEventsDB().
    QSignalSpy lost(&monitor, &LinkMonitor::dbLinkLost);
    vessar::ui::MessageScript script;
    QEventLoop loop;
    // Runs the failing connect from inside an event loop, as a timer or event handler of the
    // running program would. No exception may leave it, and no message box may appear.
    QTimer::singleShot(0, &loop, [&] {
        CreateEventsDB();
        loop.exit(0);
    });
    EXPECT_EQ(loop.exec(), 0); // nothing told the program to end
    EXPECT_EQ(EventDatabase(), nullptr); // the old pair was closed, the new one is empty
    EXPECT_TRUE(script.records().empty());
    EXPECT_TRUE(vessar::session::state().dbLost());
    EXPECT_EQ(lost.count(), 1);
    EXPECT_TRUE(monitor.dbreconnect()->isActive());
    // Calls the timer's handler directly, so the banner is up to date without waiting for the
    // timer.
    monitor.offpantimerTimer();
    EXPECT_EQ(monitor.banner().text, QString::fromUtf8(kBannerDbLostText));

    // While the link is lost no connect is tried: the pair stays empty and nothing more starts.
    OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    CreateEventsDB();
    CreateEventsGDB();
    EXPECT_EQ(EventDatabase(), nullptr);
    EXPECT_EQ(EventImageDatabase(), nullptr);
    EXPECT_EQ(lost.count(), 1);

    // Once the link is back the pair opens again.
    vessar::session::state().setDbLost(false);
    CreateEventsDB();
    ASSERT_NE(EventDatabase(), nullptr);
    EXPECT_TRUE(EventDatabase()->isOpen());

    // A connect that fails still hands back the unconnected session.
    CloseEventsDB();
    CloseMainConnections();
    EXPECT_THROW(OpenMainConnections(missing, dbs.imageParams()), db::DbError);
    // Cleared so that the flag checked at the end can only have been set by OpenEventDatabase().
    vessar::session::state().setDbLost(false);
    // The pointer is valid even though the connect failed, so a caller has to test isOpen() and
    // not the pointer. The failure is reported through the flag, not through an exception or a
    // message.
    std::unique_ptr<db::Session> s = OpenEventDatabase();
    EXPECT_FALSE(s->isOpen());
    EXPECT_TRUE(vessar::session::state().dbLost());
    EXPECT_TRUE(script.records().empty());
}
