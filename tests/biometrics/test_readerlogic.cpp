// Fingerprint readers without windows: identity and record texts, the provider loader, the
// register and binding saves, the reader load on both paths and the person sync, each checked in
// the simulated reader's stores.
#include "biometrics/bulkreaderlibrary.h"
#include "biometrics/readerdevice.h"
#include "biometrics/readerload.h"
#include "biometrics/readerrecords.h"
#include "biometrics/readersync.h"
#include "biometrics/smartecreaders.h"
#include "test_readersuite.h"

using namespace vessar::biometrics;
using namespace readertest;

namespace {

// These texts are compared character for character, tabs and trailing commas included, so a change
// in field order or separator fails here before any reader is involved.
TEST(ReaderRecords, IdentityAndRecordTexts)
{
    // The reader number drops the first five characters instead of taking the last eight. Both
    // agree for a 13-digit id, but the nine-character id on the next line gives four digits.
    EXPECT_EQ(ReaderPin(QStringLiteral("1234567890123")), QStringLiteral("67890123"));
    EXPECT_EQ(ReaderPin(QStringLiteral("123456789")), QStringLiteral("6789")); // shorter id: what is there
    // GuestKeyId pads a key number with zeros to the 13 digits of a person id, so 4711 becomes
    // 0000000004711 and ReaderPin can treat guests and persons alike.
    EXPECT_EQ(ReaderPin(GuestKeyId(QStringLiteral("4711"))), QStringLiteral("00004711"));
    EXPECT_EQ(UserRecord("00000001", "500"), QStringLiteral("Pin=00000001\tCardNo=500\tPassword="));
    EXPECT_EQ(AuthorizeRecord("00000001"), QStringLiteral("Pin=00000001\tAuthorizeTimezoneId=1\tAuthorizeDoorId=1"));
    EXPECT_EQ(TemplateRecord("00000001", 3, "ABC"), QStringLiteral("Pin=00000001\tFingerID=3\tValid=1\tTemplate=ABC"));
    // The argument is the load mode: 0 gives verify type 1 and mode 1 gives type 6. The bulk load
    // tests read the same two values back from the reader's parameters.
    EXPECT_EQ(DoorVerifyParam(0), QStringLiteral("Door1VerifyType=1"));
    EXPECT_EQ(DoorVerifyParam(1), QStringLiteral("Door1VerifyType=6"));
    // The argument changes the second value of the list and nothing else.
    EXPECT_EQ(ExpectedSettings(true), QStringLiteral("9,PEEEEEEEEOOOOOOOOOOOOOOOOP,100,900,1,0,-1,"));
    EXPECT_EQ(ExpectedSettings(false), QStringLiteral("9,26,100,900,1,0,-1,"));
    EXPECT_EQ(JudgeSettings("9,26,100,900,1,0,-1,", false), SettingsVerdict::Correct);
    // A list that differs from the expected one in its first value alone, even when that value is
    // blank as on the next line, gets a verdict of its own.
    EXPECT_EQ(JudgeSettings("8,26,100,900,1,0,-1,", false), SettingsVerdict::PinWidthOnly);
    EXPECT_EQ(JudgeSettings(",26,100,900,1,0,-1,", false), SettingsVerdict::PinWidthOnly);
    // The list that is correct for false fails for true, because the mismatch is now in the second
    // value, beyond the first one that PinWidthOnly covers.
    EXPECT_EQ(JudgeSettings("9,26,100,900,1,0,-1,", true), SettingsVerdict::NeedsConfiguration);
}

TEST(ReaderProvider, MissingProviderOrEntryPointIsRefused)
{
    // The device object reports a provider it cannot use by throwing from its constructor, while
    // the bulk library reports it through a false return value. Callers have to handle each in its
    // own way.
    EXPECT_THROW(ReaderDevice{QString()}, ReaderError);
    EXPECT_THROW(ReaderDevice{SimPath("libnothere.so")}, ReaderError);
    BulkReaderLibrary lib;
    EXPECT_FALSE(lib.LoadPullSdk(SimPath("libnothere.so")));
    // A library without "ControlDevice" is refused although the program never calls it.
    EXPECT_FALSE(lib.LoadPullSdk(SimPath("libreadersim_partial.so")));
    // A refused load must not leave the object half loaded, and the same object must still accept
    // a good library afterwards.
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_TRUE(lib.LoadPullSdk(SimPath()));
    EXPECT_TRUE(lib.isLoaded());
}

// Fixture for the database and reader tests. A test fills the tables, plans from them, runs the
// plan against the simulated readers and then inspects what those readers hold.
class ReaderData : public ReaderSuite {
protected:
    void SetUp() override
    {
        OpenReaders({"FB_MIN", "SMARTEC_RDS", "SMARTEC_DVS", "SMARTEC_USR", "FB_DVS", "FB_ODO2", "FB_TDG", "FB_KEY", "FB_USR"});
    }
    // Two controllers: FF (scheme 100) bound to the OV9 reader 11 and the bulk reader 12, and 00
    // (scheme 200) bound to reader 12 as its reader No. 2 only.
    void MakeInstallation()
    {
        // The two readers stand for the two write paths: ov9 = 1 goes through the device object,
        // ov9 = 0 through the bulk library. The addresses must match the simulated readers added
        // at the end of this method and those used in Load.
        Exec("INSERT INTO smartec_rds (id,name,server,port,flag,ov9) VALUES (11,'OV9','10.0.0.1',4370,0,1)");
        Exec("INSERT INTO smartec_rds (id,name,server,port,flag,ov9) VALUES (12,'Bulk','10.0.0.2',4370,1,0)");
        Exec("INSERT INTO fb_dvs (id,name) VALUES ('AABBCCDDEEFF','Вход')");
        Exec("INSERT INTO fb_dvs (id,name) VALUES ('AABBCCDDEE00','Склад')");
        Exec("INSERT INTO smartec_dvs (dvs,rd1,rd2) VALUES ('AABBCCDDEEFF',11,12)");
        Exec("INSERT INTO smartec_dvs (dvs,rd1,rd2) VALUES ('AABBCCDDEE00',0,12)");
        // This binding has no row in fb_dvs. It names both readers, yet the plan for reader 12
        // must still count two controllers.
        Exec("INSERT INTO smartec_dvs (dvs,rd1,rd2) VALUES ('000000000000',11,12)"); // controller gone
        // A person reaches a reader in three steps: fb_tdg gives the scheme, fb_odo2 the
        // controller of that scheme, smartec_dvs the controller's readers. Person 2 is in scheme
        // 200 and so reaches reader 12 but not 11.
        Exec("INSERT INTO fb_odo2 (ob,kont) VALUES (100,'AABBCCDDEEFF')");
        Exec("INSERT INTO fb_odo2 (ob,kont) VALUES (200,'AABBCCDDEE00')");
        // flag1 is the access number that a key's dn has to match. Ids 1000000000001 and
        // 2000000000001 differ only in the digits ReaderPin drops, so both become 00000001 and
        // collide on the bulk reader.
        struct P { qint64 id; qint64 td; int flag1; };
        for (const P& p : {P{1000000000001, 100, 1}, P{1000000000002, 200, 1}, P{1000000000003, 100, 1}, P{2000000000001, 100, 1},
                           P{1000000000006, 100, 1}, P{1000000000007, 100, 1}, P{1000000000008, 100, 2}})
            Exec("INSERT INTO fb_tdg (userid,td,flag1) VALUES (:u,:td,:f)", {{"u", p.id}, {"td", p.td}, {"f", p.flag1}});
        // Keys 16777215 and 16777216 sit on either side of the bulk reader's limit: the first is
        // the largest one accepted, the second is refused.
        struct K { qint64 id; qint64 guid; int dn; int flag3; qint64 odo; };
        // Person 1 holds key 400 on access number 2 and key 500 on number 1: its access row is number 1.
        for (const K& k : {K{400, 1000000000001, 2, 0, 0}, K{500, 1000000000001, 1, 0, 0}, K{600, 1000000000002, 1, 0, 0},
                           K{700, 1000000000003, 1, 0, 0}, K{800, 2000000000001, 1, 0, 0}, K{16777216, 1000000000006, 1, 0, 0},
                           K{16777215, 1000000000007, 1, 0, 0}, K{900, 0, 0, 1, 100}, K{950, 1000000000008, 2, 1, 100}})
            Exec("INSERT INTO fb_key (id,guid,dn,flag3,odo) VALUES (:id,:g,:dn,:f3,:odo)",
                 {{"id", k.id}, {"g", k.guid}, {"dn", k.dn}, {"f3", k.flag3}, {"odo", k.odo}});
        // Person 3 has no row here on purpose, to exercise the option for persons without prints.
        // Person 2 has two rows, to exercise the second template.
        struct F { qint64 usr; const char* t; int fdx; };
        for (const F& f : {F{1000000000001, "T1a", 3}, F{1000000000002, "T2a", 0}, F{1000000000002, "T2b", 9}, F{2000000000001, "T4", 5},
                           F{1000000000006, "T6", 1}, F{1000000000007, "T7", 2}, F{1000000000008, "T8", 2}})
            Exec("INSERT INTO smartec_usr (usr,fpr,fdx) VALUES (:u,:t,:f)", {{"u", f.usr}, {"t", QString::fromLatin1(f.t)}, {"f", f.fdx}});
        AddReader("10.0.0.1");
        AddReader("10.0.0.2");
    }
    struct Run {
        LoadResult result;
        QStringList log;
        int steps = 0;
    };
    // Plans from the current tables and runs the load at once, so rows or simulated failures must
    // be set up before the call. ov9 has to agree with the reader id, since it picks both the
    // address and the write path.
    Run Load(qint64 reader, bool ov9, int mode, LoadOptions options)
    {
        Run run;
        const LoadPlan plan = PlanReaderLoad(Db(), reader, options);
        ReaderDevice dev;
        BulkReaderLibrary bulk;
        LoadReader r{reader, "r", ov9 ? "10.0.0.1" : "10.0.0.2", 4370, mode, ov9};
        // The callbacks write into run by reference: log lines are collected in order and steps
        // counts the calls of the last one.
        run.result = RunReaderLoad(plan, r, &dev, &bulk, SimPath(),
                                   {[&](const QString& l) { run.log << l; }, [](int) {}, [&] { ++run.steps; }});
        return run;
    }
};

// Checks the plan alone, without a reader, so a wrong choice of key or person shows up apart from
// any write error.
TEST_F(ReaderData, PlanMatchesKeysByAccessNumberAndTakesEveryBoundController)
{
    MakeInstallation();
    const LoadPlan plan = PlanReaderLoad(Db(), 12, {true, true});
    ASSERT_TRUE(plan.bound);
    EXPECT_EQ(plan.controllers.size(), 2);
    QStringList got;
    // Each entry is flattened to person/key/first finger, with + for entries to load and - for
    // those held back. Finger -1 marks a person without prints, -100 a guest key, and -10 a guest
    // key already used by a person.
    for (const LoadEntry& e : plan.entries)
        got << e.userId + "/" + e.key + "/" + QString::number(e.finger1) + (e.load ? "+" : "-");
    // Person 8's access row is number 2 and its only key (a guest key on number 2) matches it:
    // the guest key 950 is loaded as the person's key, and not a second time as a guest key.
    EXPECT_EQ(got, (QStringList{"1000000000001/500/3+", "1000000000002/600/0+", "1000000000003/700/-1+", "1000000000006/16777216/1+",
                                "1000000000007/16777215/2+", "1000000000008/950/2+", "2000000000001/800/5+",
                                "0000000000900/900/-100+", "0000000000950/950/-10-"}));
    // There are nine entries, but guest key 950 is held back, which leaves eight.
    EXPECT_EQ(plan.toLoad, 8);
    EXPECT_EQ(plan.entries[1].templ2, QStringLiteral("T2b"));
    EXPECT_EQ(plan.entries[1].finger2, 9);

    // Without the options: persons without prints and guest keys stay out.
    const LoadPlan bare = PlanReaderLoad(Db(), 12, {});
    // Of the eight, person 3 (no prints) and guest key 900 drop out.
    EXPECT_EQ(bare.toLoad, 6);
    EXPECT_FALSE(PlanReaderLoad(Db(), 99, {}).bound);
}

// The first option admits guest keys and the second persons without prints. With only the first
// set, key 900 is loaded and person 3's key 700 is not.
TEST_F(ReaderData, DeviceObjectLoadWritesUsersCardsAndTemplates)
{
    MakeInstallation();
    // A leftover user that must be gone after the load, which proves that the memory was cleared
    // first.
    Sim({{"op", "addUser"}, {"ip", "10.0.0.1"}, {"port", 4370}, {"user", 123}, {"name", "old"}});
    const Run run = Load(11, true, 0, {true, false});
    EXPECT_EQ(run.result.outcome, LoadOutcome::Done);
    const QJsonObject st = ReaderState("10.0.0.1");
    // Memory cleared; mode 0: persons with prints get card "0", a guest key its number.
    EXPECT_EQ(Users(st), (QStringList{"500:00000001:0", "800:00000001:0", "900:00000900:900", "950:00000008:0",
                                      "16777215:00000007:0", "16777216:00000006:0"}));
    EXPECT_EQ(st["templates"].toObject()["500/3"].toString(), QStringLiteral("T1a"));
    EXPECT_TRUE(st["enabled"].toBool());
    EXPECT_EQ(run.log.last(), QStringLiteral("Окончание загрузки. Загружено пользователей 6 из 6"));
    // One step is reported for each entry to load, so a progress display ends exactly at the
    // planned total.
    EXPECT_EQ(run.steps, 6);
    EXPECT_EQ(run.log.first(), QStringLiteral("Необходимо загрузить пользователей: 6"));
}

TEST_F(ReaderData, DeviceObjectLoadStopsOnPinWidthAndCountsOnlyWholeTemplateWrites)
{
    MakeInstallation();
    Sim({{"op", "setOption"}, {"ip", "10.0.0.1"}, {"port", 4370}, {"name", "~PIN2Width"}, {"value", "8"}});
    // Reader 11 without options has five entries: persons 1, 6, 7, 8 and 2000000000001. A wrong
    // PIN width has to stop the load with an outcome of its own.
    Run run = Load(11, true, 1, {});
    EXPECT_EQ(run.result.outcome, LoadOutcome::PinWidth);
    EXPECT_TRUE(run.log.contains(QStringLiteral("ОШИБКА: PINWidth=8. Настройте считыватель.")));

    Sim({{"op", "setOption"}, {"ip", "10.0.0.1"}, {"port", 4370}, {"name", "~PIN2Width"}, {"value", "9"}});
    Fail("10.0.0.1", "SetTemplate", 1); // the first template of the first person
    Fail("10.0.0.1", "SetUserInfo", 0);
    run = Load(11, true, 1, {});
    // A failed template makes the whole person count as not loaded, but the load goes on with the
    // next one, hence 4 of 5. Key 16777216 is among the four, as the key limit does not apply on
    // this path.
    EXPECT_TRUE(run.log.contains(QStringLiteral("Пользователь 1000000000001 не загружен. 1")));
    EXPECT_EQ(run.log.last(), QStringLiteral("Окончание загрузки. Загружено пользователей 4 из 5"));
    EXPECT_TRUE(Users(ReaderState("10.0.0.1")).contains(QStringLiteral("800:00000001:800"))); // mode 1: the key as card

    // Failing to clear the memory ends the load, whereas a failure for one person is only logged.
    Fail("10.0.0.1", "ClearData", 1);
    run = Load(11, true, 1, {});
    EXPECT_EQ(run.result.outcome, LoadOutcome::ClearFailed);
    Fail("10.0.0.1", "Connect", 1);
    run = Load(11, true, 1, {});
    EXPECT_EQ(run.result.outcome, LoadOutcome::NotConnected);
    EXPECT_EQ(run.log.last(), QStringLiteral("ОШИБКА: Не удается подключиться к считывателю."));
}

TEST_F(ReaderData, BulkLoadWritesTablesRefusesBigKeysAndSharedPins)
{
    MakeInstallation();
    const Run run = Load(12, false, 0, {true, true});
    ASSERT_EQ(run.result.outcome, LoadOutcome::Done);
    const QJsonObject st = ReaderState("10.0.0.2");
    // On this path the mode goes into the door parameter. The card number stays the real key even
    // in mode 0, where the OV9 reader gets card 0.
    EXPECT_EQ(st["params"].toObject()["Door1VerifyType"].toString(), QStringLiteral("1"));
    const QStringList users = TableRows(st, "user");
    // Persons 1 and 2000000000001 share the digits 00000001: neither is written, both are named.
    EXPECT_EQ(users, (QStringList{"CardNo=600;Password=;Pin=00000002", "CardNo=700;Password=;Pin=00000003",
                                  "CardNo=16777215;Password=;Pin=00000007", "CardNo=950;Password=;Pin=00000008",
                                  "CardNo=900;Password=;Pin=00000900"}));
    EXPECT_TRUE(run.log.contains(QStringLiteral("Пользователь 1000000000001 не загружен. Номер на считывателе 00000001 совпадает с 2000000000001.")));
    EXPECT_TRUE(run.log.contains(QStringLiteral("Пользователь 2000000000001 не загружен. Номер на считывателе 00000001 совпадает с 1000000000001.")));
    EXPECT_TRUE(run.log.contains(QStringLiteral("Пользователь 1000000000006 не загружен. Ключ слишком большой.")));
    EXPECT_TRUE(run.log.contains(QStringLiteral("Отпечатки для пользователя 1000000000002 загружены.")));
    EXPECT_TRUE(run.log.contains(QStringLiteral("Гостевой ключ 900 загружен.")));
    EXPECT_EQ(TableRows(st, "templatev10").size(), 4); // T2a, T2b, T7, T8
    // Each written user needs an authorisation row, the guest key included. Templates exist only
    // for those with prints.
    EXPECT_EQ(TableRows(st, "userauthorize").size(), 5);
    // Eight were planned; two are lost to the shared number and one to the key limit.
    EXPECT_EQ(run.log.last(), QStringLiteral("Окончание загрузки. Загружено пользователей 5 из 8"));
}

TEST_F(ReaderData, BulkLoadFailuresAreLogLines)
{
    MakeInstallation();
    Fail("10.0.0.2", "SetDeviceData:userauthorize", 1);
    Fail("10.0.0.2", "SetDeviceData:templatev10", 1); // person 2's first template
    Run run = Load(12, false, 1, {});
    EXPECT_TRUE(run.log.contains(QStringLiteral("Пользователь 1000000000002 не загружен. [userauthorize]")));
    // Person 2 has already dropped out at its authorisation, so the failing template write falls
    // to person 7, the next one written.
    EXPECT_TRUE(run.log.contains(QStringLiteral("Отпечатки для пользователя 1000000000007 не загружены.")));
    EXPECT_EQ(ReaderState("10.0.0.2")["params"].toObject()["Door1VerifyType"].toString(), QStringLiteral("6"));

    vessar::session::clientConfig().readerProvider = SimPath("libreadersim_partial.so");
    const LoadPlan plan = PlanReaderLoad(Db(), 12, {});
    BulkReaderLibrary bulk;
    // The bulk path does not need a device object, so null is passed for it. The refused library
    // must come back as an outcome, not as an exception.
    const LoadResult r = RunReaderLoad(plan, {12, "r", "10.0.0.2", 4370, 0, false}, nullptr, &bulk, SimPath("libreadersim_partial.so"),
                                       {[](const QString&) {}, [](int) {}, [] {}});
    EXPECT_EQ(r.outcome, LoadOutcome::LibraryMissing);
}

TEST_F(ReaderData, SyncWritesThePersonToTheReadersOfItsSchemes)
{
    MakeInstallation();
    // User 600 is person 2's key on a reader outside that person's set. The sync must visit this
    // reader too, to remove the entry.
    Sim({{"op", "addUser"}, {"ip", "10.0.0.1"}, {"port", 4370}, {"user", 600}, {"name", "stale"}});
    const SyncPlan plan = PlanPersonSync(Db(), "1000000000002");
    ASSERT_TRUE(plan.refusal.isEmpty());
    EXPECT_EQ(plan.key, QStringLiteral("600"));
    // Scheme 200's controller has rd1 0 (present): only reader No. 2 joins the set.
    EXPECT_EQ(plan.readerSet, (QSet<qint64>{12}));
    QStringList log;
    ReaderDevice dev;
    BulkReaderLibrary bulk;
    // Both readers are visited in turn, each with its own log lines. The OV9 reader logs one
    // template, the bulk reader both.
    EXPECT_EQ(RunPersonSync(plan, &dev, &bulk, SimPath(), [&](const QString& l) { log << l; }), SyncOutcome::Done);
    EXPECT_EQ(log, (QStringList{"] Начинаем синхронизацию.", "] Синхронизируем со считывателем: OV9", "] FPR= T2a", "] Выполнено",
                                "] Синхронизируем со считывателем: Bulk", "] FPR1=T2a", "] Успешно", "] FPR2=T2b", "] Успешно",
                                "] Синхронизация завершена."}));
    const QJsonObject ov9 = ReaderState("10.0.0.1");
    EXPECT_TRUE(Users(ov9).isEmpty()); // removed, not in the set
    EXPECT_TRUE(ov9["enabled"].toBool());
    EXPECT_EQ(TableRows(ReaderState("10.0.0.2"), "templatev10").size(), 2);
}

TEST_F(ReaderData, SyncRefusesWithoutUsableKeyBigKeyOrSharedPin)
{
    MakeInstallation();
    // The refusal for person 1 names the other holder of 00000001, so that person needs a name
    // row.
    Exec("INSERT INTO fb_usr (id,lname,fname) VALUES (2000000000001,'Петров','Иван')");
    // A person whose eight reader digits are those of the free guest key 900 of the bulk reader.
    Exec("INSERT INTO fb_key (id,guid,dn,flag3,odo) VALUES (1000,1000000000900,1,0,0)");
    struct Case { const char* person; const char* refusal; };
    // A refusal is decided while planning, before a reader is touched; an empty text means the
    // sync may go on. Person 8 is refused here although the reader load accepts guest key 950 as
    // that person's key.
    for (const Case& c : {Case{"1000000000006", "Ошибка. Ключ слишком большой."},
                          Case{"1000000000008", "Ошибка. За пользователем не закреплен ключ."}, // guest key on number 2 only
                          Case{"1000000000001", "Ошибка. Номер пользователя на считывателе совпадает с номером пользователя Петров Иван (2000000000001)."},
                          Case{"1000000000900", "Ошибка. Номер пользователя на считывателе совпадает с номером гостевого ключа 900."},
                          Case{"1000000000007", ""}})
        EXPECT_EQ(PlanPersonSync(Db(), c.person).refusal, QString::fromUtf8(c.refusal)) << c.person;

    // A write failure on the OV9 reader is reported, and the reader is enabled again.
    Exec("INSERT INTO smartec_dvs (dvs,rd1,rd2) VALUES ('AABBCCDDEE00',11,0)");
    // The binding just added puts reader 11 on the controller of scheme 200, so it now belongs to
    // person 2's readers, unlike in the previous test.
    Fail("10.0.0.1", "SetTemplate", 1);
    QStringList log;
    ReaderDevice dev;
    BulkReaderLibrary bulk;
    RunPersonSync(PlanPersonSync(Db(), "1000000000002"), &dev, &bulk, SimPath(), [&](const QString& l) { log << l; });
    EXPECT_TRUE(log.contains(QStringLiteral("] Ошибка загрузки данных в считыватель")));
    EXPECT_TRUE(ReaderState("10.0.0.1")["enabled"].toBool());
}

// Starts from empty tables, as MakeInstallation is not called; the row counts below depend on
// that.
TEST_F(ReaderData, RegisterAndBindingSavesAreWhole)
{
    // The fifth text of a row is its action: n adds, e edits, d deletes. Deleting the unknown id 3
    // must do no harm.
    SaveReaderRegister(Db(), true,
                       {{"1", "A", "10.0.0.1", "x", "n", "1", "1"}, {"2", "B", "10.0.0.2", "4000", "n", "z", "0"}, {"3", "C", "", "", "d", "", ""}});
    auto r = Db().query("SELECT id,port,flag,ov9 FROM smartec_rds ORDER BY id");
    ASSERT_EQ(r.size(), 2);
    // The port text x falls back to 4370 instead of failing the save.
    EXPECT_EQ(r.value(0, 1).toInt(), 4370); // not a number
    EXPECT_EQ(r.value(1, 2).toInt(), 0);
    EXPECT_EQ(Db().scalar("SELECT act FROM fb_min WHERE name='smartec'").toInt(), 1);
    SaveReaderRegister(Db(), false, {{"1", "A2", "10.0.0.9", "4371", "e", "0", "0"}, {"2", "", "", "", "d", "", ""}});
    r = Db().query("SELECT name,server,port FROM smartec_rds");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("A2"));
    // A failing row leaves the register and the switch as they were.
    EXPECT_THROW(SaveReaderRegister(Db(), true, {{"5", "X", "1", "1", "n", "0", "0"}, {"6", QString(300, 'y'), "1", "1", "n", "0", "0"},
                                                 {"1", "", "", "", "d", "", ""}}),
                 vessar::db::DbError);
    // Row 5 was valid and came before the failing 300-character name, yet it must not remain. The
    // rows and the switch therefore have to be saved in one transaction.
    EXPECT_EQ(Db().scalar("SELECT count(*) FROM smartec_rds").toInt(), 1);
    EXPECT_EQ(Db().scalar("SELECT act FROM fb_min WHERE name='smartec'").toInt(), 0);

    SaveReaderBinding(Db(), "AABBCCDDEEFF", {0, 7});
    EXPECT_EQ(ReadReaderBinding(Db(), "AABBCCDDEEFF").rd2, 7);
    EXPECT_EQ(ReadReaderBinding(Db(), "AABBCCDDEEFF").rd1, 0);
    // A binding with both positions 0 is stored as no row at all, while a single 0, as above, is
    // kept as a free position.
    SaveReaderBinding(Db(), "AABBCCDDEEFF", {0, 0});
    EXPECT_EQ(Db().scalar("SELECT count(*) FROM smartec_dvs").toInt(), 0);
}

} // namespace
