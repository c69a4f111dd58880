// The backup schedule in fb_bkp against the real Firebird fixture, and the immediate backup as a
// server task against the simulator: ending well (the server writes lastr), failing, timing out.
#include "support/linkfixture.h"

#include "serversim/archive_behaviour.h"
#include "platform/dialogs/messages.h"
#include "database/ui/databasesectionpanel.h"
#include "database/ui/databaseregister.h"
#include "database/backupschedule.h"
#include "mainwindow/ui/sectionregistry.h"
#include "session/ui/servertaskdialog.h"
#include "support/fbfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace vessar::session;

using vessar::db::Session;
using namespace vessar::database;

namespace {

// Schedule tests call the load, ensure and apply functions directly and read the result back with
// LoadBackupSettings. Forced backup tests add a simulator whose ArchiveBehaviour works on the same
// database, so a time written by the simulated server is seen through the test's own session. Page
// tests set the panel's widgets, call its handlers, then check the scripted messages and the
// stored row. The database is shared by the tests, so each starts by emptying fb_bkp. Task timing,
// the link and the section registry outlive a test, so the tests that change them put them back.
testsupport::TestDatabases& backupDb()
{
    // Built on the first call and kept until the process ends, so the databases are created once.
    static testsupport::TestDatabases dbs;
    return dbs;
}

// gtest makes a new fixture object for each test, so every test opens its own session on the
// shared database.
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
    // The trip through the weekday set gives seven digits whatever text days holds when there is
    // no row.
    EXPECT_EQ(BackupDaysText(BackupWeekdaysFromText(st.days)), "0000000");

    EnsureBackupRow(s);
    // The second call must find the row made by the first and add nothing, hence the count of 1.
    EnsureBackupRow(s);
    EXPECT_EQ(rows(), 1);
    st = LoadBackupSettings(s);
    EXPECT_TRUE(st.exists);
    EXPECT_EQ(st.period, BackupPeriod::Daily);
    EXPECT_EQ(st.days, "0000000");
    EXPECT_EQ(st.dmonth, 1);
    EXPECT_EQ(st.hour, 0);
    EXPECT_EQ(st.minute, 0);
    EXPECT_FALSE(st.active);
    EXPECT_EQ(LastBackupText(st.lastr), QString()); // never set
}

TEST_F(BackupTest, ApplyStoresTheSchedule)
{
    // today is passed in rather than read from the clock, so the stored day of the month can be
    // checked for chosen dates.
    struct Case {
        BackupPeriod period;
        const char* days;
        QDate today;
        bool active;
        BackupApplyResult result;
    };
    const std::vector<Case> cases = {
        {BackupPeriod::Weekly, "1000001", QDate(2024, 5, 10), true, BackupApplyResult::Saved},
        {BackupPeriod::Monthly, "0000000", QDate(2024, 1, 31), true, BackupApplyResult::Saved},  // dmonth 31
        {BackupPeriod::Daily, "0110000", QDate(2024, 2, 29), false, BackupApplyResult::Saved},   // ticks kept
        {BackupPeriod::Weekly, "0000000", QDate(2024, 3, 3), true, BackupApplyResult::NoWeekdays},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty table, so the row read back after a refusal is the
        // default one and not an earlier case's schedule.
        s.exec("delete from fb_bkp");
        EXPECT_EQ(ApplyBackupSchedule(s, c.period, days(c.days), 23, 59, c.active, c.today), c.result) << c.days;
        EXPECT_EQ(rows(), 1); // the default row is made first, also when the schedule is refused
        const BackupSettings st = LoadBackupSettings(s);
        if (c.result == BackupApplyResult::Saved) {
            EXPECT_EQ(st.period, c.period);
            EXPECT_EQ(st.days, c.days);
            // The day of applying is stored whatever the period: the weekly case gives 10 and the
            // daily one 29.
            EXPECT_EQ(st.dmonth, c.today.day());
            EXPECT_EQ(st.hour, 23);
            EXPECT_EQ(st.minute, 59);
            EXPECT_EQ(st.active, c.active);
        } else {
            // The refused case asked for Weekly and active; neither may reach the row.
            EXPECT_EQ(st.period, BackupPeriod::Daily);
            EXPECT_FALSE(st.active);
        }
    }
    EXPECT_EQ(MonthlyBackupDayNote(QDate(2024, 1, 31)),
              "Ежемесячное резервирование будет выполняться 31-го числа (день применения настроек)");
}

TEST_F(BackupTest, LastBackupText)
{
    EXPECT_EQ(LastBackupText(QDateTime()), QString());
    // 1899-12-30 00:00 is the zero of OLE date-times and counts as no backup yet, like a null
    // date.
    EXPECT_EQ(LastBackupText(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), QString());
    // The hour has no leading zero, while day, month, minutes and seconds are padded to two
    // digits.
    EXPECT_EQ(LastBackupText(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7))), "05.03.2024 9:05:07");
    // The same zero date, this time read back from the table rather than built in memory.
    s.exec("insert into fb_bkp (period, days, dmonth, time_h, time_m, act, lastr) values "
           "(2, '0000000', 5, 3, 4, 1, cast('1899-12-30 00:00:00' as timestamp))");
    EXPECT_EQ(LastBackupText(LoadBackupSettings(s).lastr), QString());
}

// ---- The immediate backup through the task window -------------------------------------------

namespace {

// Message boxes raised during a test are answered and recorded by the messages member, so no test
// waits for an operator.
class ForcedBackupTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        sim = linktest::startLoggedIn();
        server = std::make_unique<serversim::ArchiveBehaviour>(*sim, backupDb().mainParams());
        // These tests never call process() themselves, so the behaviour must pick up requests on
        // its own while the task window waits.
        server->startWatching(1);
        // 1 "second" = 2 ms: the 600 s time-out lasts 1.2 s.
        SetTaskTiming({1, 2, 2, 2});
    }
    void TearDown() override
    {
        SetTaskTiming({});
        // The behaviour was built on *sim, so it goes before the simulator.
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
    // One second of slack, in case the stored time is coarser than the clock's milliseconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const TaskOutcome out = RunForcedBackup(s, ServerTaskDialog::run);
    EXPECT_TRUE(out.ok());
    ASSERT_EQ(sim->requestsOf("backup_now").size(), 1);
    EXPECT_EQ(sim->requestsOf("backup_now")[0].value("accesskey").toString(), vessar::session::state().serverAccessKey());
    EXPECT_EQ(rows(), 1); // the default row was made before the task
    const BackupSettings st = LoadBackupSettings(s);
    EXPECT_GE(st.lastr, before);
    EXPECT_FALSE(LastBackupText(st.lastr).isEmpty());
}

TEST_F(ForcedBackupTest, FailsWithTheServersCodeOrByTimeOut)
{
    // The server's code is hexadecimal text: "0A" arrives in the outcome as 10.
    server->setBackupEnd(serversim::ArchiveBehaviour::BackupEnd::Failed, "0A");
    TaskOutcome out = RunForcedBackup(s, ServerTaskDialog::run);
    EXPECT_EQ(out.kind, TaskOutcome::Kind::Failed);
    EXPECT_EQ(out.code, 10);

    server->setBackupEnd(serversim::ArchiveBehaviour::BackupEnd::Never);
    out = RunForcedBackup(s, ServerTaskDialog::run);
    EXPECT_EQ(out.kind, TaskOutcome::Kind::TimedOut);
    // Neither the failed run nor the timed-out one may leave a backup time in the row.
    EXPECT_TRUE(LoadBackupSettings(s).lastr.isNull());
}

// ---- The page " Резервирование базы данных " -------------------------------------------------

TEST_F(ForcedBackupTest, BackupPage)
{
    DatabaseSectionPanel panel;
    panel.SetDatabase([this]() -> Session& { return s; }, [] { return backupDb().mainParams(); });
    // The fixed clock makes the day of applying 31, which the monthly note and dmonth depend on
    // below.
    panel.SetClock([] { return QDateTime(QDate(2024, 1, 31), QTime(10, 0)); });

    // Opening the section on an empty table: the backup page, every weekday clear, no last backup.
    panel.OpenSection();
    EXPECT_EQ(panel.pager->currentIndex(), static_cast<int>(DatabasePage::Backup));
    EXPECT_EQ(panel.lastBackupLabel->text(), QString());
    // The default period is Daily; the weekday list is enabled once Weekly is chosen.
    EXPECT_FALSE(panel.weekdayList->isEnabled());

    // Weekly without a weekday is refused.
    panel.periodCombo->setCurrentIndex(static_cast<int>(BackupPeriod::Weekly));
    EXPECT_TRUE(panel.weekdayList->isEnabled());
    panel.onApplySchedule();
    EXPECT_EQ(messages.lastText(), "Укажите необходимые дни");
    EXPECT_EQ(messages.records().back().caption, "Ошибка");

    // Monthly: the page says which day of the month will be used, and that day is stored.
    panel.periodCombo->setCurrentIndex(static_cast<int>(BackupPeriod::Monthly));
    // isHidden() is used because the panel is never shown: isVisible() would be false for the
    // label in either case.
    EXPECT_FALSE(panel.monthlyDayLabel->isHidden());
    EXPECT_EQ(panel.monthlyDayLabel->text(),
              "Ежемесячное резервирование будет выполняться 31-го числа (день применения настроек)");
    // Item 2 is the third digit of the stored text, giving "0010000"; ticks are saved under a
    // monthly period too.
    panel.weekdayList->item(2)->setCheckState(Qt::Checked);
    panel.hourSpin->setValue(3);
    panel.minuteSpin->setValue(45);
    panel.scheduleActiveCheck->setChecked(true);
    panel.onApplySchedule();
    EXPECT_EQ(messages.lastText(), "Изменения успешно сохранены!");
    EXPECT_EQ(messages.records().back().caption, "Настройка резервирования");
    const BackupSettings st = LoadBackupSettings(s);
    EXPECT_EQ(st.period, BackupPeriod::Monthly);
    EXPECT_EQ(st.days, "0010000");
    EXPECT_EQ(st.dmonth, 31);
    EXPECT_EQ(st.hour, 3);
    EXPECT_EQ(st.minute, 45);
    EXPECT_TRUE(st.active);

    // A fresh page shows what was stored.
    DatabaseSectionPanel other;
    other.SetDatabase([this]() -> Session& { return s; }, [] { return backupDb().mainParams(); });
    other.OpenSection();
    EXPECT_EQ(other.periodCombo->currentIndex(), static_cast<int>(BackupPeriod::Monthly));
    EXPECT_EQ(other.weekdayList->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(other.weekdayList->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(other.hourSpin->value(), 3);
    EXPECT_EQ(other.minuteSpin->value(), 45);
    EXPECT_TRUE(other.scheduleActiveCheck->isChecked());

    // The immediate backup ends well: the page shows the time the server wrote.
    panel.onBackupNow();
    EXPECT_EQ(messages.lastText(), "Резервирование БД выполнено");
    EXPECT_EQ(messages.records().back().caption, "Выполнено");
    // The label is compared with the row read afresh, so it must have been refreshed after the
    // task ended.
    EXPECT_EQ(panel.lastBackupLabel->text(), LastBackupText(LoadBackupSettings(s).lastr));
    EXPECT_FALSE(panel.lastBackupLabel->text().isEmpty());

    // ... and fails.
    server->setBackupEnd(serversim::ArchiveBehaviour::BackupEnd::Failed, "0A");
    panel.onBackupNow();
    EXPECT_EQ(messages.lastText(), "Резервирование БД не выполнено!");
    EXPECT_EQ(messages.records().back().caption, "Ошибка");
}

TEST_F(ForcedBackupTest, BackupRefusedByTheServerShowsItsReason)
{
    // Here the request itself is refused, unlike BackupEnd::Failed, where the task starts and then
    // ends badly. The operator therefore sees two messages: the reason, then the general failure.
    sim->queueReply("backup_now", serversim::Reply::fail("backup in progress"));
    DatabaseSectionPanel panel;
    panel.SetDatabase([this]() -> Session& { return s; }, [] { return backupDb().mainParams(); });
    panel.onBackupNow();
    EXPECT_EQ(messages.texts(), (QStringList{"Ошибка: Резервирование уже выполняется", "Резервирование БД не выполнено!"}));
}

TEST_F(BackupTest, RegisteredAsSection16)
{
    // The registry is shared by the whole process; clearing it first ensures that the handlers
    // found below come from this registration.
    vessar::mainwindow::ClearRegistry();
    RegisterDatabaseSection();
    const vessar::mainwindow::SectionHandlers* def = vessar::mainwindow::RegisteredSection(vessar::mainwindow::Section::Database);
    ASSERT_TRUE(def && def->createPanel && def->load);
    QWidget host;
    auto* panel = qobject_cast<DatabaseSectionPanel*>(def->createPanel(&host));
    ASSERT_NE(panel, nullptr);
    panel->SetDatabase([this]() -> Session& { return s; }, [] { return backupDb().mainParams(); });
    // Moved to another page first, so the check after load() proves that loading returns to the
    // backup page.
    panel->pager->setCurrentIndex(static_cast<int>(DatabasePage::EventArchive));
    def->load(panel);
    EXPECT_EQ(panel->pager->currentIndex(), static_cast<int>(DatabasePage::Backup));
    vessar::mainwindow::ClearRegistry();
}
