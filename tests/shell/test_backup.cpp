// The backup schedule in fb_bkp against the real Firebird fixture, and the immediate backup as a
// server task against the simulator: ending well (the server writes lastr), failing, timing out.
#include "test_linkfixture.h"

#include "serversim/archive_behaviour.h"
#include "platform/ui/messages.h"
#include "shell/backup.h"
#include "support/fbfixture.h"

#include <gtest/gtest.h>

using vessar::db::Session;

namespace {

// Drives the schedule functions directly on the fb_bkp table and the immediate backup from end to
// end. Both go through one Session, and results are read back with LoadBackupSettings. In
// ForcedBackupTest the request made by RunForcedBackup goes to the simulator, whose
// ArchiveBehaviour works on the same database. Since these databases are shared by the tests,
// BackupTest::SetUp empties the table before each one.
testsupport::TestDatabases& backupDb()
{
    // Built on the first call and kept until the program ends, so rows written by one test are
    // still there for the next.
    static testsupport::TestDatabases dbs;
    return dbs;
}

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.open(backupDb().mainParams());
        s.exec("delete from fb_bkp");
    }
    int rows() { return s.scalar("select count(*) from fb_bkp").toInt(); }

    Session s;
};

BackupWeekdays days(const char* text) { return BackupWeekdaysFromText(QString::fromLatin1(text)); }

} // namespace

TEST_F(BackupTest, EmptyTableReadsAsNoRowAndGetsTheDefaultRow)
{
    BackupSettings st = LoadBackupSettings(s);
    EXPECT_FALSE(st.exists);
    // With no row the days text must still parse, giving seven unticked days.
    EXPECT_EQ(BackupDaysText(BackupWeekdaysFromText(st.days)), "0000000");

    EnsureBackupRow(s);
    // The second call must find the row of the first and add nothing, which the count of 1 below
    // proves.
    EnsureBackupRow(s);
    EXPECT_EQ(rows(), 1);
    st = LoadBackupSettings(s);
    EXPECT_TRUE(st.exists);
    EXPECT_EQ(st.period, BackupDaily);
    EXPECT_EQ(st.days, "0000000");
    EXPECT_EQ(st.dmonth, 1);
    EXPECT_EQ(st.hour, 0);
    EXPECT_EQ(st.minute, 0);
    EXPECT_FALSE(st.active);
    EXPECT_EQ(LastBackupText(st.lastr), QString()); // never set
}

TEST_F(BackupTest, ApplyStoresTheSchedule)
{
    struct Case {
        int period;
        const char* days;
        QDate today;
        bool active;
        BackupApplyResult result;
    };
    const std::vector<Case> cases = {
        {BackupWeekly, "1000001", QDate(2024, 5, 10), true, BackupApplyResult::Saved},
        {BackupMonthly, "0000000", QDate(2024, 1, 31), true, BackupApplyResult::Saved},  // dmonth 31
        {BackupDaily, "0110000", QDate(2024, 2, 29), false, BackupApplyResult::Saved},   // ticks kept
        {BackupWeekly, "0000000", QDate(2024, 3, 3), true, BackupApplyResult::NoWeekdays},
    };
    for (const Case& c : cases) {
        // Each case starts without a row, so the refused one is compared with the defaults and not
        // with what the case before it saved.
        s.exec("delete from fb_bkp");
        EXPECT_EQ(ApplyBackupSchedule(s, c.period, days(c.days), 23, 59, c.active, c.today), c.result) << c.days;
        EXPECT_EQ(rows(), 1); // the default row is made first, also when the schedule is refused
        const BackupSettings st = LoadBackupSettings(s);
        if (c.result == BackupApplyResult::Saved) {
            EXPECT_EQ(st.period, c.period);
            EXPECT_EQ(st.days, c.days);
            // The day of applying is stored whatever the period is: 10 for the weekly case, 29 for
            // the daily one.
            EXPECT_EQ(st.dmonth, c.today.day());
            EXPECT_EQ(st.hour, 23);
            EXPECT_EQ(st.minute, 59);
            EXPECT_EQ(st.active, c.active);
        } else {
            // The refused case asked for weekly and active; the default row must still say daily
            // and inactive.
            EXPECT_EQ(st.period, BackupDaily);
            EXPECT_FALSE(st.active);
        }
    }
    EXPECT_EQ(MonthlyBackupDayNote(QDate(2024, 1, 31)),
              "Ежемесячное резервирование будет выполняться 31-го числа (день применения настроек)");
}

TEST_F(BackupTest, LastBackupText)
{
    EXPECT_EQ(LastBackupText(QDateTime()), QString());
    // Day zero of OLE-style dates counts as never set, just like an invalid QDateTime.
    EXPECT_EQ(LastBackupText(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), QString());
    // The hour has no leading zero, while minutes and seconds keep two digits.
    EXPECT_EQ(LastBackupText(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7))), "05.03.2024 9:05:07");
    s.exec("insert into fb_bkp (period, days, dmonth, time_h, time_m, act, lastr) values "
           "(2, '0000000', 5, 3, 4, 1, cast('1899-12-30 00:00:00' as timestamp))");
    EXPECT_EQ(LastBackupText(LoadBackupSettings(s).lastr), QString());
}

// ---- The immediate backup through the task window -------------------------------------------

namespace {

class ForcedBackupTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        sim = linktest::startLoggedIn();
        server = std::make_unique<serversim::ArchiveBehaviour>(*sim, backupDb().mainParams());
        server->startWatching(1);
        // 1 "second" = 2 ms: the 600 s time-out lasts 1.2 s.
        SetTaskTiming({1, 2, 2, 2});
    }
    void TearDown() override
    {
        SetTaskTiming({});
        // The behaviour was built on a reference to the simulator, so it goes first.
        server.reset();
        sim.reset();
        linktest::resetLink();
    }

    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<serversim::ArchiveBehaviour> server;
    vessar::ui::MessageScript messages;
};

} // namespace

TEST_F(ForcedBackupTest, EndsWellAndTheServerWritesTheTime)
{
    // One second of slack allows for a stored time without fractions: a start at 12:00:00.7 and a
    // stored 12:00:00 still compare well against 11:59:59.7.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const TaskOutcome out = RunForcedBackup(s);
    EXPECT_TRUE(out.ok());
    ASSERT_EQ(sim->requestsOf("backup_now").size(), 1);
    EXPECT_EQ(sim->requestsOf("backup_now")[0].value("accesskey").toString(), gvars::ServerAccessKey());
    EXPECT_EQ(rows(), 1); // the default row was made before the task
    const BackupSettings st = LoadBackupSettings(s);
    EXPECT_GE(st.lastr, before);
    EXPECT_FALSE(LastBackupText(st.lastr).isEmpty());
}

TEST_F(ForcedBackupTest, FailsWithTheServersCodeOrByTimeOut)
{
    // The server's code is hexadecimal text, so "0A" must come out as 10.
    server->setBackupEnd(serversim::ArchiveBehaviour::BackupEnd::Failed, "0A");
    TaskOutcome out = RunForcedBackup(s);
    EXPECT_EQ(out.kind, TaskOutcome::Kind::Failed);
    EXPECT_EQ(out.code, 10);

    server->setBackupEnd(serversim::ArchiveBehaviour::BackupEnd::Never);
    out = RunForcedBackup(s);
    EXPECT_EQ(out.kind, TaskOutcome::Kind::TimedOut);
    // Covers both runs: SetUp emptied the table, and neither the failed nor the timed-out backup
    // may leave a time.
    EXPECT_TRUE(LoadBackupSettings(s).lastr.isNull());
}
