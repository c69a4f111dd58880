// The controller model: ids, texts, key capacity, the overfull check, temperatures.
#include "devices/controllers.h"
#include "session/dbconnections.h"
#include "support/fbfixture.h"

#include <gtest/gtest.h>

using namespace vessar::devices;

namespace db = vessar::db;

// Capacity is settled in steps: a kcap above 0 wins, then the CAN rule if the caller asks for it,
// then the model code, and 10000 for an unknown code. With a tpn other than 0, the 3A, 3B, 3D,
// 3BF0 and 3DF0 rows give half the single value, whereas 3C still gives 10000.
TEST(Controllers, KeyCapacityOfEveryModel)
{
    struct Case {
        const char* id;
        int kcap, tpn;
        bool can;
        int expected;
    };
    const Case cases[] = {
        {"00113BF00001", 0, 1, false, 5000},  {"00113BF00001", 0, 0, false, 10000}, // before "3B"
        {"00113B000001", 0, 1, false, 1000},  {"00113B000001", 0, 0, false, 2000},
        {"00113DF00001", 0, 2, false, 5000},  {"00113DF00001", 0, 0, false, 10000},
        {"00113D000001", 0, 1, false, 1000},  {"00113D000001", 0, 0, false, 2000},
        {"00113A000001", 0, 1, false, 250},   {"00113A000001", 0, 0, false, 500},
        {"00113C000001", 0, 1, false, 10000}, {"00113C000001", 300, 0, false, 300}, // kcap first
        {"001177000001", 0, 0, false, 10000},                                      // unknown code
        {"00CA3A000001", 0, 0, true, 15000},  {"00CA3A000001", 0, 0, false, 500},   // CAN only with the CAN step
        {"00CA99000001", 0, 0, false, 10000}, {"00CA3A000001", 40, 0, true, 40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ControllerKeyCapacity(QString::fromLatin1(c.id), c.kcap, c.tpn, c.can), c.expected)
            << c.id << " kcap " << c.kcap << " tpn " << c.tpn << " can " << c.can;
}

TEST(Controllers, IdRules)
{
    // An id is twelve hex digits in upper case; a lower-case one or one of eleven digits is
    // refused.
    EXPECT_TRUE(IsValidControllerId(QStringLiteral("0012CA3B0001")));
    EXPECT_FALSE(IsValidControllerId(QStringLiteral("0012ca3b0001")));
    EXPECT_FALSE(IsValidControllerId(QStringLiteral("0012CA3B001")));
    EXPECT_TRUE(IsCanController(QStringLiteral("00CA3B000001")));
    // CA marks a CAN controller only as the third and fourth characters; here it stands further
    // back.
    EXPECT_FALSE(IsCanController(QStringLiteral("00123BCA0001")));
    EXPECT_TRUE(IsVirtualController(QStringLiteral("000BFC000001")));
    EXPECT_TRUE(IsLeftOutOfLoadState(QStringLiteral("000BFC000001")));
    // In the same way, FC counts as the fifth and sixth characters, not as the third and fourth.
    EXPECT_FALSE(IsLeftOutOfLoadState(QStringLiteral("00FC3A000001")));
    EXPECT_EQ(ControllerModelCode(QStringLiteral("00113BF00001")), QStringLiteral("3BF0"));
    EXPECT_EQ(ControllerModelCode(QStringLiteral("00113B000001")), QStringLiteral("3B"));
    EXPECT_EQ(ControllerModelCode(QStringLiteral("001177000001")), QString());
}

TEST(Controllers, SecondPointIdIsAlwaysAControllerId)
{
    // The second id is the first plus one in hex. It stays empty when the first is not a valid id
    // or when adding one would need a thirteenth digit.
    const struct {
        const char* first;
        const char* second; // empty: no second point
    } cases[] = {
        {"00113A000009", "00113A00000A"},
        {"00113A00000A", "00113A00000B"}, // the first 10 characters unchanged
        {"00113A0000FE", "00113A0000FF"},
        {"00113A0000FF", "00113A000100"}, // the carry keeps 12 digits
        {"FFFFFFFFFFFF", ""},             // no id follows
        {"00113a000009", ""},             // not a controller id
        {"00113A00009", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const QString second = SecondPointId(QString::fromLatin1(c.first));
        EXPECT_EQ(second, QString::fromLatin1(c.second)) << c.first;
        // An empty result means that there is no second point, and it would fail the id check, so
        // it is left out.
        if (!second.isEmpty()) {
            EXPECT_TRUE(IsValidControllerId(second)) << c.first;
        }
    }
}

TEST(Controllers, Texts)
{
    const QStringList states = {"контроль", "открыт", "закрыт", "отключен", "геркон разомкнут", "включен"};
    // The position in the list is the state code; a code past the end, such as 6, gives an empty
    // text.
    for (int i = 0; i < states.size(); ++i)
        EXPECT_EQ(ControllerStateText(i), states[i]);
    EXPECT_EQ(ControllerStateText(6), QString());
    EXPECT_EQ(PassagePointTypeText(3), QStringLiteral("турникет"));
    EXPECT_EQ(PassagePointTypeText(14), QStringLiteral("шлагбаум шлюз"));
    EXPECT_EQ(PassagePointTypeListTexts().size(), 13);
    EXPECT_FALSE(PassagePointTypeListTexts().contains(PassagePointTypeText(9)));
    // The access point types are no simple range: 11 is not one, but 12 is.
    EXPECT_FALSE(IsAccessPointType(9));
    EXPECT_FALSE(IsAccessPointType(11));
    EXPECT_TRUE(IsAccessPointType(12));
    for (int s : {0, 1, 2, 5})
        EXPECT_TRUE(IsActiveForLoadState(s));
    for (int s : {3, 4})
        EXPECT_FALSE(IsActiveForLoadState(s));

    // 137 is 0x89. An input that is not reported keeps a blank slot of the same width, so the
    // positions do not shift. The last argument only switches the label names.
    EXPECT_EQ(ControllerInputLabels(0, 137, false), QStringLiteral("[ВХ1][   ][   ][   ][ВХ5] контроль"));
    EXPECT_EQ(ControllerInputLabels(0, 137, true), QStringLiteral("[КНП][   ][   ][   ][ОХР] контроль"));
    EXPECT_EQ(ControllerInputLabels(0, 0x100, false), QString()); // only the low byte counts
    EXPECT_EQ(ControllerInputLabels(3, 137, false), QString());   // no link: ctr not read
    // 0x08 is a single bit, and 0x07 sets all the bits below it, so only that bit may raise the
    // alarm.
    EXPECT_TRUE(ControllerAlarm(0x08));
    EXPECT_FALSE(ControllerAlarm(0x07));
    EXPECT_TRUE(ControllerGuardOn(1));
}

TEST(Controllers, Temperature)
{
    struct Case {
        const char* hex;
        int degrees;
    };
    // The text is a signed 16-bit number in sixteenths of a degree: 0190 is 400, and 400 / 16 =
    // 25; FEC0 is -320, which gives -20. A missing leading zero and lower case are accepted, and
    // an empty text gives 0.
    const Case cases[] = {{"0190", 25}, {"FEC0", -20}, {"190", 25}, {"", 0}, {"F000", -256}, {"07F0", 127}, {"fec0", -20}};
    for (const Case& c : cases)
        EXPECT_EQ(HexToTemperature(QString::fromLatin1(c.hex)), c.degrees) << c.hex;
}

namespace {

// Controllers, schemes, people and keys for the overfull check.
class Overfull : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The databases are shared between tests, so the tables counted here are emptied before
        // each one.
        testsupport::TestDatabases& dbs = testsupport::TestDatabases::shared();
        s.open(dbs.mainParams());
        for (const char* t : {"fb_dvs", "fb_odo2", "fb_tdg", "fb_key", "fb_gkey_odo"})
            s.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // A: "3A" single point (500) in scheme 10; B: "3A" two-point (250) in schemes 10 and 11;
        // C: "3C" (10000) in scheme 12.
        addController("00113A000001", 0);
        addController("00113A000002", 1);
        addController("00113C000003", 0);
        // Person 1 reaches A and B through scheme 10 and person 2 reaches only B through scheme
        // 11, so C holds no keys in these tests.
        for (auto [ob, kont] : {std::pair{10, "00113A000001"}, {10, "00113A000002"}, {11, "00113A000002"}, {12, "00113C000003"}})
            s.exec(QStringLiteral("insert into fb_odo2 (ob,kont) values (:ob,:k)"), {{"ob", ob}, {"k", QString::fromLatin1(kont)}});
        // Person 1 holds access 1 on scheme 10, person 2 access 2 on scheme 11.
        s.exec(QStringLiteral("insert into fb_tdg (userid,td,flag1) values (1,10,1)"));
        s.exec(QStringLiteral("insert into fb_tdg (userid,td,flag1) values (2,11,2)"));
    }

    void addController(const char* id, int tpn)
    {
        // kcap is 0, so the capacity comes from the model and tpn.
        s.exec(QStringLiteral("insert into fb_dvs (id,name,stat,vtype,tpn,kcap,rel) values (:id,:name,0,1,:tpn,0,0)"),
               {{"id", QString::fromLatin1(id)}, {"name", QString::fromLatin1(id)}, {"tpn", tpn}});
    }

    // `count` keys of the person at access dn, numbered from `first`.
    void addKeys(int person, int dn, int count, int first, int guest = 0)
    {
        // One statement adds the whole series, with ids from first to first + count - 1. The
        // starting row is always produced, so count must be at least 1, and Firebird's limit on
        // recursion depth rules out very large counts. Callers keep their id ranges apart.
        s.exec(QStringLiteral("insert into fb_key (id,guid,dn,flag3) "
                              "with recursive n(i) as (select 0 from rdb$database union all select i + 1 from n where i < %3 - 1) "
                              "select %4 + i, %1, %2, %5 from n")
                   .arg(person).arg(dn).arg(count).arg(first).arg(guest));
    }

    void addGuestKeys(int scheme, int count, int first)
    {
        // These rows are counted by themselves; the tests add no fb_key rows for their key ids.
        for (int i = 0; i < count; ++i)
            s.exec(QStringLiteral("insert into fb_gkey_odo (odo,keyid) values (:o,:k)"), {{"o", scheme}, {"k", first + i}});
    }

    db::Session s;
};

} // namespace

// Keys of access number 1, the usual case, count: 499 keys and one more fit a 500-key controller,
// 500 keys and one more do not.
TEST_F(Overfull, CountsEveryKeyTheControllerMustHold)
{
    addKeys(1, 1, 249, 1000);
    EXPECT_EQ(ControllerKeyCount(s, QStringLiteral("00113A000001")), 249);
    // The last argument is the number of keys about to be added: 249 + 1 = 250 just fits B.
    EXPECT_EQ(FindOverfullControllers(s, QStringLiteral("10"), 1), QString());
    addKeys(1, 1, 1, 2000); // B (250, two-point) now holds 250
    EXPECT_EQ(FindOverfullControllers(s, QStringLiteral("10"), 1), QStringLiteral("00113A000002"));
    addKeys(1, 1, 249, 3000); // 499
    // Scheme 12 holds only C, so the overfull B is not reported for it.
    EXPECT_EQ(FindOverfullControllers(s, QStringLiteral("12"), 1), QString());
    EXPECT_EQ(FindOverfullControllers(s, QStringLiteral("10"), 1), QStringLiteral("00113A000002"));
    // B would be reported from here on, so it is taken out to leave only A's limit of 500 in
    // question.
    s.exec(QStringLiteral("delete from fb_odo2 where kont='00113A000002'"));
    EXPECT_EQ(FindOverfullControllers(s, QStringLiteral("10"), 1), QString()); // 499 + 1 is not above 500
    addKeys(1, 1, 1, 4000);
    EXPECT_EQ(FindOverfullControllers(s, QStringLiteral("10"), 1), QStringLiteral("00113A000001"));
}

TEST_F(Overfull, CountsAccessKeysAndGuestKeysOfTheRightAccess)
{
    addKeys(1, 1, 5, 100);
    addKeys(1, 2, 3, 200);    // person 1's access 2 has no row on scheme 10: not counted
    addKeys(1, 1, 4, 300, 1); // guest keys of the person: counted through fb_gkey_odo only
    addGuestKeys(10, 5, 900);
    // 5 keys of access 1 and 5 guest keys of scheme 10 make 10.
    EXPECT_EQ(ControllerKeyCount(s, QStringLiteral("00113A000001")), 10);
    addKeys(2, 2, 7, 400); // access 2 of person 2 on scheme 11 reaches B only
    // B is in scheme 10 as well, so it holds those 10 and the 7 of person 2.
    EXPECT_EQ(ControllerKeyCount(s, QStringLiteral("00113A000002")), 17);
    EXPECT_EQ(ControllerKeyCount(s, QStringLiteral("00113C000003")), 0);
}

TEST_F(Overfull, ReportsEachControllerOnceInQueryOrder)
{
    addKeys(1, 1, 240, 1000);
    addKeys(2, 2, 10, 5000);
    // B is in schemes 10 and 11 and holds 250; A holds 240 of 500.
    EXPECT_EQ(FindOverfullControllers(s, QStringLiteral("10,11"), 1), QStringLiteral("00113A000002"));
    // 240 + 261 = 501 is just above A's 500, and B is far over its 250. B is named once although
    // two of the schemes contain it, and spaces around the numbers do not matter.
    EXPECT_EQ(FindOverfullControllers(s, QStringLiteral(" 10 , 11 ,12"), 261), QStringLiteral("00113A000001, 00113A000002"));
    EXPECT_EQ(FindOverfullControllers(s, QString(), 1), QString());
}

TEST_F(Overfull, SchemeListValuesAreCheckedAndBound)
{
    // Each entry of the list must be a plain number; anything else throws before a query can run
    // with it.
    for (const char* list : {"10);delete from fb_dvs;--", "10,abc", "10 or 1=1"})
        EXPECT_THROW(FindOverfullControllers(s, QString::fromLatin1(list), 1), db::DbError) << list;
    // All three controllers are still there, so the delete inside the first text was not carried
    // out.
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from fb_dvs")).toInt(), 3);
}
