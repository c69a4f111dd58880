// Main window creation: what the creation steps read from the databases and the settings file.
#include "platform/db/db.h"
#include "session/sessionstate.h"
#include "mainwindow/mainwindowcreation.h"
#include "session/sessionstate.h"
#include "session/settings.h"
#include "support/shellfixture.h"
#include "support/fbfixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vessar::mainwindow;
using vessar::db::Session;

namespace {

// Departments: 10 -> 11 -> 12, 10 -> 13; 20 alone; 30 <-> 31 a loop of parent links;
// 9000000000001 with a 64-bit id under 20.
const char* kCreationSql = R"SQL(
INSERT INTO FB_INM (PAR, VAL) VALUES ('sv1', 'Группа крови');
INSERT INTO FB_INM (PAR, VAL) VALUES ('sv2', '');
INSERT INTO FB_INM (PAR, VAL) VALUES ('sv9', 'Чужое');
ALTER TABLE FB_USR ADD DOP5 VARCHAR(254);
ALTER TABLE FB_USR ADD DOP6 VARCHAR(254);
ALTER TABLE FB_USR ADD DOPX VARCHAR(254);
ALTER TABLE FB_USR ADD DOP7 VARCHAR(254);
ALTER TABLE FB_USR ADD DOP8 VARCHAR(254);
ALTER TABLE FB_USR ADD DOP9 VARCHAR(254);
ALTER TABLE FB_USR ADD DOP10 VARCHAR(254);
ALTER TABLE FB_USR ADD DOP11 VARCHAR(254);
INSERT INTO FB_MIN (NAME, ACT, DOP1) VALUES ('abbyy', 1, '');
INSERT INTO FB_MIN (NAME, ACT, DOP1) VALUES ('dahua', 1, '');
INSERT INTO FB_MIN (NAME, ACT, DOP1) VALUES ('tank', 0, '');
INSERT INTO FB_MIN (NAME, ACT, DOP1) VALUES ('trassir', NULL, '');
INSERT INTO FB_MIN (NAME, ACT, DOP1) VALUES ('unitronik496', 1, '');
INSERT INTO FB_DVS (ID, NAME, STAT) VALUES ('00003A000001', 'A', 0);
INSERT INTO FB_DVS (ID, NAME, STAT) VALUES ('00003A000002', 'B', 0);
INSERT INTO FB_DVS (ID, NAME, STAT) VALUES ('00003A000003', 'C', 0);
INSERT INTO FB_ODO2 (OB, KONT) VALUES (1000000000001, '00003A000001');
INSERT INTO FB_ODO2 (OB, KONT) VALUES (1000000000001, '00003A000002');
INSERT INTO FB_ODO2 (OB, KONT) VALUES (1000000000002, '00003A000001');
INSERT INTO FB_ODO2 (OB, KONT) VALUES (1000000000002, '00003A000003');
INSERT INTO FB_ODO2 (OB, KONT) VALUES (1000000000002, '00003A000009');
INSERT INTO FB_POD (ID, PARENT, NAME) VALUES (10, 1001, 'P');
INSERT INTO FB_POD (ID, PARENT, NAME) VALUES (11, 10, 'C1');
INSERT INTO FB_POD (ID, PARENT, NAME) VALUES (12, 11, 'G1');
INSERT INTO FB_POD (ID, PARENT, NAME) VALUES (13, 10, 'C2');
INSERT INTO FB_POD (ID, PARENT, NAME) VALUES (20, 1001, 'Q');
INSERT INTO FB_POD (ID, PARENT, NAME) VALUES (9000000000001, 20, 'Q1');
INSERT INTO FB_POD (ID, PARENT, NAME) VALUES (30, 31, 'L1');
INSERT INTO FB_POD (ID, PARENT, NAME) VALUES (31, 30, 'L2');
INSERT INTO FB_UZP (U_LOGIN, U_PASS, U_TYPE, U_SET, U_SET2, U_SET3, U_DLIST)
  VALUES ('clerk', '', 2, '0', '10,', '2|', '00003A000001,00003A000002,00003A0000FF,');
INSERT INTO FB_UZP (U_LOGIN, U_PASS, U_TYPE, U_SET, U_SET2, U_SET3, U_DLIST)
  VALUES ('gone', '', 2, '0', '', '', '00003A0000FE,');
INSERT INTO FB_UZP (U_LOGIN, U_PASS, U_TYPE, U_SET, U_DVSR)
  VALUES ('watch', '', 3, '0000', x'00003A000001003F00003A0000020000AABBCCDD');
)SQL";

// Fixture for the tests that need the seeded databases. The databases are built once and shared by
// the whole suite, while each test gets its own settings directory and database session. The
// session state is reached through the global state(), so whatever one test leaves there, or
// writes to the databases, would be visible to the next one.
class MainWindowCreation : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dbs = new testsupport::TestDatabases(false, QString::fromUtf8(kCreationSql));
    }
    static void TearDownTestSuite()
    {
        delete s_dbs;
        s_dbs = nullptr;
    }
    // Points the global state at an empty settings directory and puts back the values that the
    // creation steps overwrite. The default captions matter because an empty FB_INM value is
    // expected to leave the caption as it was. Clearing the workstation keeps device lists and the
    // Created flag of an earlier test from satisfying a later one.
    void SetUp() override
    {
        ASSERT_TRUE(m_settings.isValid());
        vessar::session::state().setSettingsDir(m_settings.path());
        vessar::session::state().setPropCaption1(QStringLiteral("Свойство #1"));
        vessar::session::state().setPropCaption2(QStringLiteral("Свойство #2"));
        vessar::session::state().workstation() = {};
        m_db.open(s_dbs->mainParams());
    }
    // Counts only login events journalled with sync 1 under this exact spelling of the login; rows
    // with another event or sync value do not count.
    int journalRows(const QString& login)
    {
        return m_db.scalar(QStringLiteral("SELECT count(*) FROM fb_syl WHERE usr=:u AND evnt='Вход в систему' AND sync=1"),
                           {{QStringLiteral("u"), login}})
            .toInt();
    }

    // Shared by all tests of the fixture, so changes such as journal rows or a newly created table
    // outlast the test that made them.
    static testsupport::TestDatabases* s_dbs;
    QTemporaryDir m_settings;
    Session m_db;
};
testsupport::TestDatabases* MainWindowCreation::s_dbs = nullptr;

} // namespace

TEST_F(MainWindowCreation, FillsTheDocumentedStateForAPersonnelOfficer)
{
    // The settings must be written before RunCreationSteps, which reads them while it fills the
    // state.
    testsupport::writeSetting(QStringLiteral("dops"), QStringLiteral("keyview3b"), QStringLiteral("1"));
    testsupport::writeSetting(QStringLiteral("dops"), QStringLiteral("nullkey"), QStringLiteral("01")); // not exactly "1"
    testsupport::writeSetting(QStringLiteral("dops"), QStringLiteral("tarvelprom"), QStringLiteral("1"));
    testsupport::writeSetting(QStringLiteral("setup"), QStringLiteral("photosize"), QStringLiteral("7"));
    testsupport::writeSetting(QStringLiteral("linia"), QStringLiteral("observer"), QStringLiteral("/opt/observer"));

    vessar::session::WorkstationState& s = vessar::session::state().workstation();
    // The account is seeded as 'clerk'. The device limits expected below are found under "Clerk"
    // too, so the lookup has to ignore case.
    CreationInput in{QStringLiteral("Clerk"), 2, QStringLiteral("10,"), QStringLiteral("2|"), QDateTime::currentDateTime()};
    // The count is compared with a starting value, not with zero, because the databases are shared
    // with the other tests.
    const int before = journalRows(QStringLiteral("Clerk"));
    // JournalLogin takes only the session as argument, so the operator's login is placed in the
    // shared state beforehand.
    vessar::session::state().setOperatorLogin(QStringLiteral("Clerk"));
    RunCreationSteps(m_db, in, s);

    EXPECT_TRUE(s.Created);
    EXPECT_EQ(vessar::session::state().propCaption1(), "Группа крови");
    EXPECT_EQ(vessar::session::state().propCaption2(), "Свойство #2"); // empty val keeps the default
    // Further person columns: DOPX is no number and is skipped.
    EXPECT_EQ(s.UserDopColumns, "DOP5,DOP6,DOP7,DOP8,DOP9,DOP10,DOP11");
    // Edit names carry the number of their column, so the first is 5, not 0 or 1. The seven edits
    // match DOP5 to DOP11; DOPX, which stands between DOP6 and DOP7 in the table, leaves no gap.
    EXPECT_EQ(s.UserDopEdits.first(), "dopsvvoedit5");
    EXPECT_EQ(s.UserDopEdits.size(), 7);
    // Module switches: act = 1 only; a missing or null row is off.
    EXPECT_TRUE(s.ModuleAbbyy);
    EXPECT_TRUE(s.ModuleDahua);
    EXPECT_TRUE(s.ModuleUnitronik);
    EXPECT_FALSE(s.ModuleTank);
    EXPECT_FALSE(s.ModuleTrassir);
    EXPECT_FALSE(s.ModuleHikvision);
    // The Dahua switch is on here and this flag is still false, so the two must not be treated as
    // one.
    EXPECT_FALSE(s.DahuaEventsExists);
    EXPECT_EQ(s.LiniaObserverPath, "/opt/observer");
    // This test writes no setting for the image host or port; these are the values in force
    // without one.
    EXPECT_EQ(vessar::session::state().eventImageHost(), "127.0.0.1");
    EXPECT_EQ(vessar::session::state().eventImagePort(), "8044");
    // Options: exactly "1" is on.
    EXPECT_TRUE(s.WiegandKeyView);
    EXPECT_FALSE(s.NullKeyColumn);
    EXPECT_TRUE(s.TarvelpromMode);
    EXPECT_EQ(vessar::session::state().photoSizeFactor(), 3);
    // Limits: the controller that no longer exists is dropped; scheme 2 holds a controller
    // outside the list and is restricted once.
    EXPECT_EQ(s.AllowedDevices, "00003A000001,00003A000002,");
    // Scheme 1000000000001 holds only controllers ending in 1 and 2, both allowed, so it stays
    // out. Scheme 1000000000002 has two controllers outside the list, ending in 3 and 9, and still
    // appears a single time.
    EXPECT_EQ(s.RestrictedSchemes, "1000000000002,");
    EXPECT_TRUE(s.ObserverDeviceLists.isEmpty());
    EXPECT_EQ(s.DeleteArchiveMode, 2);
    // Department 10 brings its whole subtree: children 11 and 13, and 12 through 11.
    EXPECT_EQ(s.DepartmentFilter, "10,11,12,13");
    // DeviceAllowed gets no list; it answers from the shared workstation state that the steps have
    // just filled.
    EXPECT_TRUE(vessar::session::DeviceAllowed(QStringLiteral("00003A000002")));
    EXPECT_FALSE(vessar::session::DeviceAllowed(QStringLiteral("00003A000003")));
    // The login is journalled by the window once it is complete, not by the steps; then once,
    // with sync 1.
    EXPECT_EQ(journalRows(QStringLiteral("Clerk")), before);
    JournalLogin(m_db);
    EXPECT_EQ(journalRows(QStringLiteral("Clerk")), before + 1);
    // The device section table exists afterwards with its columns in order.
    const auto cols = m_db.query(QStringLiteral(
        "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='FB_DVS_TREE' ORDER BY RDB$FIELD_POSITION"));
    // System table names are blank-padded in Firebird, hence the TRIM in the query; without it the
    // joined names would not match.
    QStringList names;
    for (int i = 0; i < cols.size(); ++i)
        names << cols.value(i, 0).toString();
    EXPECT_EQ(names.join(','), "NAME,HINT,ID,PARENT,DTYPE,HASDVS,HASDIR,FLAG");
    // A second creation does not create it again.
    EXPECT_FALSE(EnsureDeviceTreeTable(m_db));
}

// Each record is 16 hex characters: 12 for the controller id and 4 for its rights bits. A
// controller goes into the list of every right it lacks, so 00003A000002 with 0000 is in all six
// and 00003A000001 with 003F in none.
TEST_F(MainWindowCreation, ObserverRightsBecomeSixDeniedLists)
{
    vessar::session::WorkstationState& s = vessar::session::state().workstation();
    RunCreationSteps(m_db, {QStringLiteral("watch"), 3, QString(), QString(), QDateTime::currentDateTime()}, s);
    // 40 hex characters: two records (003F = every right, 0000 = none); the last 8 are ignored.
    ASSERT_EQ(s.ObserverDeviceLists.size(), 6);
    // The "B," prefix opens every list, even one that denies nothing, so a list is never an empty
    // string.
    for (const QString& l : s.ObserverDeviceLists)
        EXPECT_EQ(l, "B,00003A000002,");
    // For type 3 the allowed list stays empty, which means no limit from that side; the denied
    // lists do the restricting.
    EXPECT_TRUE(s.AllowedDevices.isEmpty());
    EXPECT_TRUE(vessar::session::ObserverDenied(0, QStringLiteral("00003A000002")));
    EXPECT_FALSE(vessar::session::ObserverDenied(0, QStringLiteral("00003A000001")));
    EXPECT_EQ(s.DeleteArchiveMode, 0);
    EXPECT_TRUE(s.DepartmentFilter.isEmpty());
}

// The only controller of 'gone' has no FB_DVS row and is dropped. The list must then hold
// something that matches no controller, and both schemes become restricted because none of their
// controllers is allowed.
TEST_F(MainWindowCreation, AnOperatorWhoseControllersAreAllGoneSeesNone)
{
    // An empty list would mean "all controllers"; the limited operator must not gain them.
    vessar::session::WorkstationState& s = vessar::session::state().workstation();
    ReadDeviceLimits(m_db, QStringLiteral("gone"), 2, s);
    EXPECT_FALSE(s.AllowedDevices.isEmpty());
    EXPECT_FALSE(vessar::session::DeviceAllowed(QStringLiteral("00003A000001")));
    EXPECT_EQ(s.RestrictedSchemes, "1000000000001,1000000000002,");
}

// The account's departments and the setting are each expanded to subtrees and then intersected:
// account 10 gives 10,11,12,13, setting 11 gives 11,12, and the result is 11,12. An empty filter
// means unlimited, so when nothing is shared, as with setting 20, the account's own departments
// stay instead of an empty result.
TEST_F(MainWindowCreation, DepartmentSettingOnlyNarrowsTheAccountsDepartments)
{
    EXPECT_EQ(DepartmentSubtreeIds(m_db, 10), "10,11,12,13");
    EXPECT_EQ(DepartmentSubtreeIds(m_db, 30), "30,31"); // a loop of parent links ends
    struct Case {
        int type;
        const char* account;
        const char* sdo;
        const char* filter;
    } cases[] = {
        {2, "10,", "", "10,11,12,13"},
        {2, "10,", "11", "11,12"},                    // inside the account's departments
        {2, "10,", "20", "10,11,12,13"},              // outside: ignored, never widened
        {4, "10,", "11,20", "11,12"},                 // the part outside is dropped
        {2, "10,", "abc,0", "10,11,12,13"},          // no department named
        {2, "", "20", "20,9000000000001"},            // the account sees everyone: the setting narrows
        {2, "0,", "", ""},                            // no department: not limited
        {4, "9000000000001", "", "9000000000001"},    // 64-bit ids
        {1, "10,", "11", ""},                         // only types 2 and 4 are limited
        {3, "10,", "", ""},
    };
    // The inputs are added to the failure message, since the line number is the same for every row
    // of the table.
    for (const auto& c : cases)
        EXPECT_EQ(DepartmentFilterFor(m_db, c.type, QString::fromUtf8(c.account), QString::fromUtf8(c.sdo)),
                  QString::fromUtf8(c.filter))
            << c.type << " " << c.account << " / " << c.sdo;
}

TEST_F(MainWindowCreation, SettingsDepartmentListIsReadFromTheReportsSection)
{
    // 13 lies under the account's department 10 and has no children, so the filter narrows to that
    // single id.
    testsupport::writeSetting(QStringLiteral("reports"), QStringLiteral("sdo"), QStringLiteral("13"));
    vessar::session::WorkstationState& s = vessar::session::state().workstation();
    RunCreationSteps(m_db, {QStringLiteral("clerk"), 4, QStringLiteral("10"), QString(), QDateTime::currentDateTime()}, s);
    EXPECT_EQ(s.DepartmentFilter, "13");
}

// These rules are plain functions and need neither database nor fixture. In the scheme case at the
// end, the 14-digit id is expected back cut to its first 13 characters, and it is listed because
// controller B is not among A and C.
TEST(MainWindowCreationRules, SmallRules)
{
    // Deletion mode: type 2 only, first "|" part 0..3.
    EXPECT_EQ(DeleteArchiveModeFrom(2, QStringLiteral("2|abc")), 2);
    // A number outside 0..3 falls back to 0 and is not clamped to 3, unlike the photo size factor
    // below, where 7 becomes 3.
    EXPECT_EQ(DeleteArchiveModeFrom(2, QStringLiteral("5|")), 0);
    EXPECT_EQ(DeleteArchiveModeFrom(2, QStringLiteral("x")), 0);
    EXPECT_EQ(DeleteArchiveModeFrom(3, QStringLiteral("1")), 0);
    // Photo size factor.
    EXPECT_EQ(PhotoSizeFactorFrom(QStringLiteral("7")), 3);
    EXPECT_EQ(PhotoSizeFactorFrom(QStringLiteral("abc")), 1);
    EXPECT_EQ(PhotoSizeFactorFrom(QStringLiteral("")), 1);
    // The factor stays within 1..3: too small or unreadable text gives 1, too large gives 3.
    EXPECT_EQ(PhotoSizeFactorFrom(QStringLiteral("-2")), 1);
    EXPECT_EQ(PhotoSizeFactorFrom(QStringLiteral("2")), 2);
    // Observer rights shorter than one record give no lists.
    EXPECT_TRUE(ObserverListsFromHex(QStringLiteral("00003A000001003")).isEmpty());
    const QStringList one = ObserverListsFromHex(QStringLiteral("00003A0000010005"));
    // Rights 0005 have bits 0 and 2 set, and bit n belongs to list n. Lists 0 and 2 therefore hold
    // only the prefix, while 1, 3, 4 and 5 name the controller.
    EXPECT_EQ(one, (QStringList{"B,", "B,00003A000001,", "B,", "B,00003A000001,", "B,00003A000001,", "B,00003A000001,"}));
    // Further properties stand in columns of five, 228 pixels apart.
    EXPECT_EQ(DopEditPos(0), QPoint(924, 52));
    // Index 4 is the last row of the first column: 52 + 4 * 48 = 244. Index 5 starts the next
    // column at 924 + 228 = 1152.
    EXPECT_EQ(DopEditPos(4), QPoint(924, 244));
    EXPECT_EQ(DopEditPos(5), QPoint(1152, 52));
    // Index 6 is the second row of the second column. Its edit would stand at y = 52 + 48 = 100,
    // and the label 16 pixels above it.
    EXPECT_EQ(DopLabelPos(6), QPoint(1152, 84));
    // Schemes: grouped by id; null or empty controllers do not restrict.
    EXPECT_EQ(RestrictedSchemesFrom({{"11111111111119", "A"}, {"11111111111119", "B"}, {"2", ""}, {"3", "C"}},
                                    QStringLiteral("A,C,")),
              "1111111111111,");
}

// The arguments are the last backup time, the current time and an option that silences every
// reminder when it is not empty, whatever its text.
TEST(MainWindowCreationRules, Reminders)
{
    const QDateTime now(QDate(2024, 5, 20), QTime(10, 0));
    // Exactly 30 days is still in time; the reminder starts after that. 31 days before 20 May is
    // 19 April.
    EXPECT_EQ(ReminderText(now.addDays(-30), now, QString()), QString());
    EXPECT_EQ(ReminderText(now.addDays(-31), now, QString()),
              "Рекомендуется произвести резервирование базы данных. Последние резервирование выполнено 19.04.2024 10:00:00");
    // A backup time of exactly midnight is shown as a date alone.
    EXPECT_EQ(ReminderText(QDateTime(QDate(2024, 1, 2), QTime(0, 0)), now, QString()),
              "Рекомендуется произвести резервирование базы данных. Последние резервирование выполнено 02.01.2024");
    EXPECT_EQ(ReminderText(now.addDays(-400), now, QStringLiteral("1")), QString());
    const QDateTime december(QDate(2024, 12, 3), QTime(9, 0));
    // With no backup time there is no backup reminder, which leaves room for the December one.
    EXPECT_EQ(ReminderText(std::nullopt, december, QString()), "Не забудьте подготовить графики на следующий год.");
    EXPECT_EQ(ReminderText(december.addDays(-3), december, QString()), "Не забудьте подготовить графики на следующий год.");
    // An overdue backup takes precedence over the December reminder; only one text is returned.
    EXPECT_TRUE(ReminderText(december.addDays(-40), december, QString()).startsWith("Рекомендуется"));
    EXPECT_EQ(ReminderText(std::nullopt, december, QStringLiteral("x")), QString());
}

// Uses databases of its own, because dropping a table in the shared ones would break the other
// tests. The session is declared after them and so is destroyed first.
TEST(MainWindowCreationFailure, ADatabaseErrorStopsTheCreationAndNothingIsJournalled)
{
    // The server's schema lacks fb_min: the module step fails, the creation stops there.
    testsupport::TestDatabases dbs(false, QStringLiteral("DROP TABLE FB_MIN;"));
    QTemporaryDir settings;
    vessar::session::state().setSettingsDir(settings.path());
    Session db;
    db.open(dbs.mainParams());
    // An earlier test may have left Created true in the global state, which would spoil the check
    // at the end.
    vessar::session::state().workstation() = {};
    try {
        RunCreationSteps(db, {QStringLiteral("admin"), 1, QString(), QString(), QDateTime::currentDateTime()}, vessar::session::state().workstation());
        // Reached only if the steps did not throw; FAIL then leaves the test at once.
        FAIL() << "no error";
    } catch (const CreationError& e) {
        // The error names the failed step, and its text carries the server's message, recognisable
        // by the table name, followed by the notice that the application will close.
        EXPECT_EQ(e.step(), "модули");
        EXPECT_TRUE(e.text().endsWith("Приложение будет закрыто."));
        EXPECT_TRUE(e.text().contains("FB_MIN", Qt::CaseInsensitive)) << e.text().toStdString();
    }
    EXPECT_FALSE(vessar::session::state().workstation().Created);
    // These databases are new and used by this test alone, so the whole journal can be expected to
    // be empty.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM fb_syl")).toInt(), 0);
}
