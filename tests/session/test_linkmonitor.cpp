// Link-loss recovery against a real database that is shut down under the open connections: the
// hook, the reconnect tick with its bounded probe, the banner, the watchdog and the warning tick.
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/journal.h"
#include "session/linkmonitor.h"
#include "support/fbfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <thread>

using namespace vessar::session;

namespace db = vessar::db;

namespace {

bool g_shut = false;

void shutDown(const db::ConnectionParams& p)
{
    testsupport::ShutDownDatabase(p.databasePath());
    g_shut = true;
}

void bringOnline(const db::ConnectionParams& p)
{
    testsupport::BringDatabaseOnline(p.databasePath());
    g_shut = false;
}

// The databases the link-loss tests shut down and bring back (one pair, created on first use).
testsupport::TestDatabases& lossDbs()
{
    static testsupport::TestDatabases dbs;
    return dbs;
}

// Every test starts with both links up, no recovery running and no window closing.
class LinkRecovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        vessar::session::state().setDbLost(false);
        vessar::session::state().setServerOffline(false);
        SetShuttingDown(false);
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
    }
    void TearDown() override
    {
        CloseMainConnections();
        if (g_shut)
            bringOnline(lossDbs().mainParams());
        vessar::session::state().setDbLost(false);
        vessar::session::state().setServerOffline(false);
        SetShuttingDown(false);
    }
};

// Waits (processing events) for the monitor's attempt to end; returns its outcome or -1.
// How the next reconnect attempt ended; nothing when none ended in time.
std::optional<LinkMonitor::ReconnectOutcome> waitAttempt(QSignalSpy& spy, int ms = 30000)
{
    if (spy.isEmpty() && !spy.wait(ms))
        return std::nullopt;
    return spy.takeFirst().at(0).value<LinkMonitor::ReconnectOutcome>();
}

} // namespace

TEST(Banner, FollowsTheTwoFlags)
{
    const QString both = QString::fromUtf8(kBannerBothLostText);
    const QString dbOnly = QString::fromUtf8(kBannerDbLostText);
    const QString server = QString::fromUtf8(kBannerServerLostText);
    struct Case {
        bool visible;
        bool dbLost;
        bool offline;
        BannerState expected;
    };
    const Case cases[] = {
        {false, false, false, {false, QString(), true}},
        {false, true, true, {true, both, false}},
        {false, true, false, {true, dbOnly, false}},
        {false, false, true, {true, server, true}},
        {true, true, false, {true, dbOnly, false}},
        {true, false, true, {true, server, true}},
    };
    for (const Case& c : cases) {
        BannerState cur;
        cur.visible = c.visible;
        EXPECT_EQ(NextBannerState(cur, c.dbLost, c.offline), c.expected) << c.visible << c.dbLost << c.offline;
    }
    // Hiding keeps the last text and enables the working area again.
    const BannerState hidden = NextBannerState({true, dbOnly, false}, false, false);
    EXPECT_FALSE(hidden.visible);
    EXPECT_TRUE(hidden.mainPanelEnabled);
}

TEST_F(LinkRecovery, BannerTickSignalsOnlyChanges)
{
    LinkMonitor mon;
    QSignalSpy spy(&mon, &LinkMonitor::bannerChanged);
    mon.offpantimerTimer();
    EXPECT_EQ(spy.count(), 0);

    vessar::session::state().setDbLost(true);
    vessar::session::state().setServerOffline(true);
    mon.offpantimerTimer();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QString::fromUtf8(kBannerBothLostText));
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_FALSE(spy.at(0).at(2).toBool());
    mon.offpantimerTimer();
    EXPECT_EQ(spy.count(), 1); // nothing changed

    vessar::session::state().setServerOffline(false); // only the server came back: the area stays locked
    mon.offpantimerTimer();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toString(), QString::fromUtf8(kBannerDbLostText));
    EXPECT_FALSE(spy.at(1).at(2).toBool());

    vessar::session::state().setDbLost(false);
    vessar::session::state().setServerOffline(true); // the server alone: banner, area usable
    mon.offpantimerTimer();
    EXPECT_EQ(mon.banner().text, QString::fromUtf8(kBannerServerLostText));
    EXPECT_TRUE(mon.banner().mainPanelEnabled);

    vessar::session::state().setServerOffline(false);
    mon.offpantimerTimer();
    EXPECT_FALSE(mon.banner().visible);
    EXPECT_TRUE(spy.last().at(2).toBool());
}

// The whole recovery on a database shut down under the open connections.
TEST_F(LinkRecovery, LostLinkFailsTheWriteAndTheReconnectRestoresBothConnections)
{
    testsupport::TestDatabases& own = lossDbs();
    OpenMainConnections(own.mainParams(), own.imageParams());
    std::unique_ptr<db::Session> other = OpenWorkerSession(own.mainParams());
    LinkTimings t;
    t.probeConnectTimeoutSec = 5;
    LinkMonitor mon(t);
    QSignalSpy lost(&mon, &LinkMonitor::dbLinkLost);
    QSignalSpy restored(&mon, &LinkMonitor::dbLinkRestored);
    QSignalSpy attempts(&mon, &LinkMonitor::reconnectAttemptFinished);

    pFIBDatabase1().exec(QStringLiteral("delete from fb_syl"));
    LogOperatorAction(QStringLiteral("до обрыва"), 0);
    shutDown(own.mainParams());

    // The write that meets the lost link fails; the recovery starts.
    try {
        LogOperatorAction(QStringLiteral("во время обрыва"), 0);
        FAIL() << "the journal write reported success on a lost link";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.lostLink()) << e.message().toStdString();
    }
    EXPECT_TRUE(vessar::session::state().dbLost());
    EXPECT_FALSE(pFIBDatabase1().isOpen());
    EXPECT_FALSE(pFIBDatabase2().isOpen());
    EXPECT_TRUE(mon.dbreconnect()->isActive());
    EXPECT_EQ(lost.count(), 1);

    mon.offpantimerTimer();
    EXPECT_EQ(mon.banner().text, QString::fromUtf8(kBannerDbLostText));
    EXPECT_FALSE(mon.banner().mainPanelEnabled);

    // A second lost link while DbLost is set is raised and starts nothing.
    try {
        DbQuery(*other, QStringLiteral("select count(*) from fb_syl"));
        FAIL() << "no error on the second connection";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.lostLink());
        EXPECT_FALSE(pFibErrorHandler1FIBErrorEvent(e));
    }
    EXPECT_EQ(lost.count(), 1);

    // The database is still down: the probe fails and the timer is on again.
    QElapsedTimer tickTime;
    tickTime.start();
    mon.dbreconnectTimer();
    EXPECT_LT(tickTime.elapsed(), 1000); // the tick never waits for the probe
    EXPECT_FALSE(mon.dbreconnect()->isActive());
    EXPECT_EQ(waitAttempt(attempts), LinkMonitor::ReconnectOutcome::Failed);
    EXPECT_TRUE(vessar::session::state().dbLost());
    EXPECT_TRUE(mon.dbreconnect()->isActive());

    // Back again: the next tick reconnects both and clears DbLost.
    bringOnline(own.mainParams());
    mon.dbreconnectTimer();
    EXPECT_EQ(waitAttempt(attempts), LinkMonitor::ReconnectOutcome::Connected);
    EXPECT_FALSE(vessar::session::state().dbLost());
    EXPECT_FALSE(mon.dbreconnect()->isActive());
    EXPECT_EQ(restored.count(), 1);
    ASSERT_TRUE(pFIBDatabase1().isOpen());
    ASSERT_TRUE(pFIBDatabase2().isOpen());
    EXPECT_EQ(pFIBDatabase2().scalar(QStringLiteral("select 1 from rdb$database")).toInt(), 1);

    // Nothing was written by the failed call.
    const db::Result rows = pFIBDatabase1().query(QStringLiteral("select evnt from fb_syl order by ev_t"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.value(0, 0).toString(), QStringLiteral("до обрыва"));

    mon.offpantimerTimer();
    EXPECT_FALSE(mon.banner().visible);
    EXPECT_TRUE(mon.banner().mainPanelEnabled);
}

TEST_F(LinkRecovery, OtherErrorsNeverSetDbLost)
{
    testsupport::TestDatabases& dbs = testsupport::TestDatabases::shared();
    OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    LinkMonitor mon;
    DbExec(pFIBDatabase1(), QStringLiteral("delete from fb_uzp where u_login='dup'"));
    DbExec(pFIBDatabase1(), QStringLiteral("insert into fb_uzp (u_login,u_type) values ('dup',1)"));
    const QString bad[] = {
        QStringLiteral("selec 1 from rdb$database"),                         // syntax
        QStringLiteral("select * from no_such_table"),                       // unknown table
        QStringLiteral("insert into fb_uzp (u_login,u_type) values ('dup',1)"), // key violation
    };
    for (const QString& sql : bad) {
        EXPECT_THROW(DbExec(pFIBDatabase1(), sql), db::DbError) << sql.toStdString();
        EXPECT_FALSE(vessar::session::state().dbLost()) << sql.toStdString();
        EXPECT_TRUE(pFIBDatabase1().isOpen());
        EXPECT_FALSE(mon.dbreconnect()->isActive());
    }
    DbExec(pFIBDatabase1(), QStringLiteral("delete from fb_uzp where u_login='dup'"));
}

TEST_F(LinkRecovery, DuringShutDownALostLinkIsRaisedAndNoRecoveryStarts)
{
    testsupport::TestDatabases& own = lossDbs();
    OpenMainConnections(own.mainParams(), own.imageParams());
    LinkMonitor mon;
    SetShuttingDown(true);
    shutDown(own.mainParams());
    EXPECT_THROW(LogOperatorAction(QStringLiteral("x"), 0), db::DbError);
    EXPECT_FALSE(vessar::session::state().dbLost());
    EXPECT_FALSE(mon.dbreconnect()->isActive());
    bringOnline(own.mainParams());
}

// A worker thread that meets the lost link never touches the main pair or the timer itself: both
// are handed to the user-interface thread.
TEST_F(LinkRecovery, WorkerThreadHandsTheRecoveryToTheUiThread)
{
    testsupport::TestDatabases& own = lossDbs();
    OpenMainConnections(own.mainParams(), own.imageParams());
    LinkMonitor mon;
    QThread* lostOn = nullptr;
    QObject::connect(&mon, &LinkMonitor::dbLinkLost, &mon, [&] { lostOn = QThread::currentThread(); });
    std::unique_ptr<db::Session> worker = OpenWorkerSession(own.mainParams());
    shutDown(own.mainParams());

    bool raised = false;
    std::thread th([&] {
        try {
            DbQuery(*worker, QStringLiteral("select count(*) from fb_dvs"));
        } catch (const db::DbError& e) {
            raised = e.lostLink();
        }
    });
    th.join();
    EXPECT_TRUE(raised);
    EXPECT_TRUE(vessar::session::state().dbLost());
    // Not yet done: the user-interface thread has not run its events.
    EXPECT_TRUE(pFIBDatabase1().isOpen());
    EXPECT_FALSE(mon.dbreconnect()->isActive());

    QCoreApplication::processEvents();
    EXPECT_FALSE(pFIBDatabase1().isOpen());
    EXPECT_TRUE(mon.dbreconnect()->isActive());
    EXPECT_EQ(lostOn, QCoreApplication::instance()->thread());
    mon.dbreconnect()->stop();
    bringOnline(own.mainParams());
}

// A probe whose server never answers gives up within its connect time-out: the tick returns at
// once, the attempt counts as failed after probeLimitMs, and DbConnectLock is free again soon.
TEST_F(LinkRecovery, HungProbeIsBoundedAndHoldsNothing)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 8), 0); // accepts connections in the kernel, never answers
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);

    db::ConnectionParams silent;
    silent.location = QStringLiteral("127.0.0.1/%1:/nowhere").arg(ntohs(addr.sin_port));
    silent.file = QStringLiteral("CBASE.FDB");
    silent.password = QStringLiteral("x");

    LinkTimings t;
    t.probeLimitMs = 300;
    t.probeConnectTimeoutSec = 2;
    LinkMonitor mon(t);
    mon.setProbeParams([&] { return silent; });
    QSignalSpy attempts(&mon, &LinkMonitor::reconnectAttemptFinished);
    vessar::session::state().setDbLost(true);

    QElapsedTimer clock;
    clock.start();
    mon.dbreconnectTimer();
    EXPECT_LT(clock.elapsed(), 200);
    EXPECT_TRUE(mon.probeRunning());

    // Another connect waits at most the probe's connect time-out for the lock.
    std::unique_lock<vessar::session::ConnectLock> lock(DbConnectLock(), std::defer_lock);
    std::thread other([&] { EXPECT_TRUE(lock.try_lock_for(std::chrono::seconds(6))); });
    other.join();
    EXPECT_LT(clock.elapsed(), 6000);
    lock.unlock();

    EXPECT_EQ(waitAttempt(attempts), LinkMonitor::ReconnectOutcome::TimedOut); // counts as failed
    EXPECT_FALSE(mon.probeRunning());
    EXPECT_TRUE(mon.dbreconnect()->isActive());
    EXPECT_TRUE(vessar::session::state().dbLost());
    ::close(fd);
}

TEST_F(LinkRecovery, WatchdogReopensTheEventLinkOnlyWhenItIsDown)
{
    LinkMonitor mon;
    for (const bool connected : {false, true}) {
        int starts = 0;
        mon.setEventLink([&] { return connected; }, [&] { ++starts; });
        mon.wsconnectwdTimer();
        EXPECT_EQ(starts, connected ? 0 : 1);
    }
}

TEST_F(LinkRecovery, WarningTickShowsTheFlagsAndStartsOneCheck)
{
    LinkMonitor mon;
    PendingLoadBar& bar = PendingLoadBar::instance();
    bar.reset();
    ResetWarningFlags();
    int starts = 0;
    SetWarningCheckStarter([&] { ++starts; });
    QSignalSpy link(&mon, &LinkMonitor::warningsLinkChanged);

    struct Step {
        bool pending, full, warnings, running;
        bool bar, button;
        QString linkText;
        int starts;
    };
    const QString warn = QString::fromUtf8(kWarningsLinkText);
    const Step steps[] = {
        {true, true, true, false, true, true, warn, 1},
        {false, false, false, true, false, true, QString(), 1}, // hidden bar keeps the button; a check runs
        {true, false, false, false, true, false, QString(), 2},
    };
    for (const Step& s : steps) {
        SetWarningCheckResult(s.pending, s.full, s.warnings);
        if (s.running)
            TryStartWarningCheck();
        else
            FinishWarningCheck();
        mon.warnpantimerTimer();
        EXPECT_EQ(bar.barVisible(), s.bar);
        EXPECT_EQ(bar.buttonVisible(), s.button);
        EXPECT_EQ(mon.warningsLinkText(), s.linkText);
        EXPECT_EQ(starts, s.starts);
    }
    ASSERT_EQ(link.count(), 2);
    EXPECT_EQ(link.at(0).at(1).toInt(), 0);
    EXPECT_EQ(link.at(1).at(1).toInt(), -1);
    SetWarningCheckStarter({});
    ResetWarningFlags();
    bar.reset();
}
