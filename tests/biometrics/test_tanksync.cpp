// The Tank family's own rules: the capacity its terminals report, its single block of load
// counters, and the per-person synchronisation that visits every Tank terminal.
#include "tankfixture.h"
#include "support/qstringprint.h"

#include "biometrics/tanksync.h"
#include "biometrics/terminalrunner.h"
#include "platform/text/keynumbers.h"

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using namespace tanktest;

// Two kinds of bad answer are kept apart. If the exact tags are missing the result is nullopt,
// meaning that no capacity was found; if they are there but hold no number, it is 0, a capacity
// that is too small for any load.
TEST(TankRules, CapacityIsReadOnlyBetweenTheExactTags)
{
    struct Case {
        const char* xml;
        std::optional<int> capacity;
    };
    const QList<Case> cases{
        {"<FaceLib><MaxFaceDatabaseNumber type=\"uint32\">1500</MaxFaceDatabaseNumber></FaceLib>", 1500},
        {"<MaxFaceDatabaseNumber type=\"uint32\">abc</MaxFaceDatabaseNumber>", 0},
        {"<MaxFaceDatabaseNumber type=\"uint32\"></MaxFaceDatabaseNumber>", 0},
        // Without the attribute, with other spacing or quoting, or without a closing tag: not found.
        {"<MaxFaceDatabaseNumber>1500</MaxFaceDatabaseNumber>", std::nullopt},
        {"<MaxFaceDatabaseNumber  type=\"uint32\">1500</MaxFaceDatabaseNumber>", std::nullopt},
        {"<MaxFaceDatabaseNumber type = \"uint32\">1500</MaxFaceDatabaseNumber>", std::nullopt},
        {"<MaxFaceDatabaseNumber type='uint32'>1500</MaxFaceDatabaseNumber>", std::nullopt},
        {"<MaxFaceDatabaseNumber type=\"uint32\">1500", std::nullopt},
        {"<maxCardNum>1500</maxCardNum>", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TankFaceCapacity(QString::fromUtf8(c.xml)), c.capacity) << c.xml;
    // Pins the length of the opening tag, which is the distance from its start to the number: 1
    // for the bracket, 21 for the name, 1 for the space, 13 for the attribute and 1 for the
    // closing bracket.
    EXPECT_EQ(QStringLiteral("<MaxFaceDatabaseNumber type=\"uint32\">").size(), 37);
}

TEST(TankRules, LoadCountersAreExactlyTwelveDigits)
{
    // Three groups of four hex digits: 000A is 10 in total, 0005 is 5 loaded, 0001 is 1 failed.
    // The sum need not match the total, as a load can still be under way.
    EXPECT_EQ(TankLoadCounters(QStringLiteral("000A00050001")), (LoadCounters{10, 5, 1}));
    // The lengths are 0, 11, 13, 24 and 36. The last one is three whole blocks, which the general
    // ParseLoadCounters accepts and the Tank rule must refuse.
    for (const char* bad : {"", "000A0005000", "000A000500010", "000A00050001000A00050001", "000A00050001000A00050001000A00050001"})
        EXPECT_FALSE(TankLoadCounters(QString::fromLatin1(bad))) << bad;
}

// Tests the planning alone, so it needs databases but neither simulator nor runner. The databases
// are built once for the suite; the test that needs other tables makes a fixture of its own.
class TankPersonSync : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_fx = new TankFixture; }
    static void TearDownTestSuite()
    {
        delete s_fx;
        s_fx = nullptr;
    }
    static inline TankFixture* s_fx = nullptr;

    static QString key(qint64 id) { return vessar::text::UidToText(id); }
    // "ip key port" of each task line.
    static QStringList brief(const QStringList& lines)
    {
        QStringList out;
        for (const QString& l : lines) {
            const auto t = ParseTaskLine(l);
            out << (t ? t->ip + QLatin1Char(' ') + t->keyNumber + QLatin1Char(' ') + t->port : QStringLiteral("?"));
        }
        return out;
    }
};

TEST_F(TankPersonSync, EveryTerminalOfAnExistingControllerGetsALineAndEachOfThePersonsControllersTheKey)
{
    const TankPersonSyncPlan plan =
        PlanTankPersonSync(s_fx->main, {terminaltest::kPerson1, true, false, true});
    // The lines below take the first task line, which must not be tried on an empty list.
    ASSERT_TRUE(plan.run);
    // Both terminals of the first controller carry the key; the terminal of the vanished controller has no line.
    EXPECT_EQ(brief(plan.taskLines), (QStringList{kTankIp1 + " " + key(101) + " 80", kTankIp2 + " " + key(101) + " 8080",
                                                   kTankIp3 + " " + key(102) + " 80"}));
    const auto first = ParseTaskLine(plan.taskLines.first());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->controllerName, QStringLiteral("Проходная"));
    EXPECT_EQ(first->personId, terminaltest::kPerson1);
    EXPECT_EQ(first->kind, QStringLiteral("2"));
    EXPECT_EQ(first->terminalName, QStringLiteral("Tank вход"));
}

// The terminal without a key keeps its line. The line is what makes the runner remove the person
// there; leaving it out would let an old entry stay on the terminal.
TEST_F(TankPersonSync, APersonReachingOneControllerIsOnlyRemovedFromTheOthers)
{
    const TankPersonSyncPlan plan = PlanTankPersonSync(s_fx->main, {terminaltest::kPerson2, true, false, true});
    EXPECT_EQ(brief(plan.taskLines), (QStringList{kTankIp1 + " " + key(201) + " 80", kTankIp2 + " " + key(201) + " 8080",
                                                   kTankIp3 + "  80"}));
}

TEST_F(TankPersonSync, WithoutAPhotoUsedForAccessThePersonIsRemovedEverywhere)
{
    // Person 1 has keys for both controllers, yet the last flag empties the key in all three
    // lines.
    const TankPersonSyncPlan plan = PlanTankPersonSync(s_fx->main, {terminaltest::kPerson1, true, false, false});
    EXPECT_EQ(brief(plan.taskLines), (QStringList{kTankIp1 + "  80", kTankIp2 + "  8080", kTankIp3 + "  80"}));
    // The empty key is a field of its own: the line still splits into seven.
    EXPECT_TRUE(ParseTaskLine(plan.taskLines.first()));
}

TEST_F(TankPersonSync, RefusalsAndNothingToDo)
{
    // Switched off and unsaved at once: being switched off is decided first, so the plan is
    // refused without a message. The same input with synchronising on gives the message about
    // saving.
    const TankPersonSyncPlan off = PlanTankPersonSync(s_fx->main, {terminaltest::kPerson1, false, true, true});
    EXPECT_FALSE(off.run);
    EXPECT_TRUE(off.message.isEmpty());
    const TankPersonSyncPlan unsaved = PlanTankPersonSync(s_fx->main, {terminaltest::kPerson1, true, true, true});
    EXPECT_FALSE(unsaved.run);
    EXPECT_EQ(unsaved.message, QStringLiteral("Необходимо сохранить изменения перед началом синхронизации"));
    EXPECT_EQ(unsaved.caption, QStringLiteral("Внимание"));

    terminaltest::AccessFixture bare; // no Tank table at all
    const TankPersonSyncPlan none = PlanTankPersonSync(bare.main, {terminaltest::kPerson1, true, false, true});
    EXPECT_FALSE(none.run);
    EXPECT_EQ(none.message, QStringLiteral("Отсутствуют терминалы для синхронизации"));
    EXPECT_EQ(none.caption, QStringLiteral("Ошибка"));
    // Now the table exists and has a row, but its controller does not. The planner counts just
    // terminals whose controller is found, so the outcome is the same as without a table.
    CreateTankTables(bare.main, bare.image);
    AddTankRow(bare.main, kTankIp4, 80, QStringLiteral("Tank старый"), kGoneCtrl);
    EXPECT_EQ(PlanTankPersonSync(bare.main, {terminaltest::kPerson1, true, false, true}).message,
              QStringLiteral("Отсутствуют терминалы для синхронизации"));
}
