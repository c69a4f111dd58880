// The passage-point type rules, the door-sensor rule and the small load mappings of the pages.
#include "devices/controllerpagerules.h"

#include <gtest/gtest.h>

using namespace vessar::devices;

namespace {
const QString k3B = QStringLiteral("00113B000001");
const QString k3C = QStringLiteral("00113C000001");
} // namespace

TEST(PassagePointTypes, ListsAndStoredTypeSelection)
{
    EXPECT_EQ(PassagePointTypeValues(2, 0), (QVector<int>{0, 1, 6, 2, 5, 9, 13, 4, 3, 7, 10, 11, 12}));
    EXPECT_EQ(PassagePointTypeValues(4, 1), (QVector<int>{0, 1, 6, 2, 10, 11, 12}));
    EXPECT_EQ(PassagePointTypeValues(3, 2), (QVector<int>{0, 1, 6, 10, 11, 12}));
    EXPECT_EQ(PassagePointTypeValues(1, 2), (QVector<int>{0, 1, 6, 2, 5, 4, 3, 7}));
    EXPECT_TRUE(PassagePointTypeValues(5, 0).isEmpty());
    // The control board (vtype 9) is offered by no list: the first entry.
    EXPECT_EQ(SelectComboByObject(PassagePointTypeValues(2, 0), 9), 0);
    EXPECT_EQ(SelectComboByObject(PassagePointTypeValues(2, 0), 14), 6);
}

TEST(PassagePointTypes, RulesOfPickedTypes)
{
    // Electromagnetic airlock: exit button "используется", orientation first entry, both locked.
    TypeRuleEffects e = PassagePointTypeRules({3, k3B, 0, 0, false});
    EXPECT_EQ(e.exitButton, 1);
    EXPECT_EQ(e.orientation, 0);
    EXPECT_FALSE(e.exitButtonOn || e.orientationOn || e.peopleOn || e.impulseOn || e.closeWaitOn);
    EXPECT_EQ(e.doorSensor, 1);

    // Turnstile: forced to "не используется" except on 3C.
    EXPECT_EQ(PassagePointTypeRules({2, k3B, 1, 0, false}).exitButton, 0);
    EXPECT_FALSE(PassagePointTypeRules({2, k3C, 1, 0, false}).exitButton.has_value());
    EXPECT_TRUE(PassagePointTypeRules({2, k3C, 1, 0, false}).exitButtonOn);

    // Counter: door sensor "нормально-замкнутый" and enabled; thermo sensor: none and locked.
    e = PassagePointTypeRules({10, k3B, 0, 0, false});
    EXPECT_EQ(e.doorSensor, 1);
    EXPECT_TRUE(e.doorSensorOn);
    EXPECT_EQ(e.readersTab, false);
    e = PassagePointTypeRules({12, k3B, 2, 0, false});
    EXPECT_EQ(e.doorSensor, 0);
    EXPECT_FALSE(e.doorSensorOn);
    EXPECT_EQ(e.thermoTab, true);

    // Locks: the close wait only without a door sensor; passes at an open door locked on 3C
    // without a sensor; at load class 1 needs a sensor for them.
    struct { int value; const char* id; int sensor; bool atLoad; bool closeWait; bool passesOpen; } locks[] = {
        {0, "00113B000001", 0, false, true, true},  {0, "00113C000001", 0, false, true, false},
        {1, "00113C000001", 1, false, false, true}, {6, "00113E000001", 0, true, true, false},
        {6, "00113D000001", 0, true, true, true},
    };
    for (const auto& l : locks) {
        e = PassagePointTypeRules({l.value, QLatin1String(l.id), l.sensor, 0, l.atLoad});
        EXPECT_EQ(e.closeWaitOn, l.closeWait) << l.value << l.id;
        EXPECT_EQ(e.passesOpenOn, l.passesOpen) << l.value << l.id;
    }
    // Barrier at load: the sensor always from flag2.
    EXPECT_EQ(PassagePointTypeRules({5, k3B, 1, 1, true}).doorSensor, 2);
    EXPECT_FALSE(PassagePointTypeRules({5, k3B, 1, 1, false}).doorSensor.has_value());
}

TEST(PassagePointTypes, PartnerRefusesLeavingAnAuxiliaryType)
{
    PartnerPoint partner{true, QStringLiteral("00113B00000B"), QStringLiteral("Турникет"),
                         QStringLiteral("00030018010000000003001801000000"), 1};
    EXPECT_EQ(PartnerRefusal(11, 0, partner),
              QStringLiteral("Необходимо сменить тип считывателей на контроллере\r\nТурникет (MAC=00:11:3B:00:00:0B)"));
    EXPECT_TRUE(PartnerRefusal(11, 10, partner).isEmpty()); // stays auxiliary
    EXPECT_TRUE(PartnerRefusal(1, 0, partner).isEmpty());   // was no auxiliary type
    partner.rfid = QStringLiteral("01000830010000000003001801000000");
    EXPECT_TRUE(PartnerRefusal(11, 0, partner).isEmpty());  // one Dallas reader
    EXPECT_EQ(PartnerPointId(QStringLiteral("00113B0000FF"), 1), QStringLiteral("00113B000100"));
    EXPECT_EQ(PartnerPointId(QStringLiteral("00113B000100"), 2), QStringLiteral("00113B0000FF"));
}

TEST(PagesLoad, DoorSensorAndUdpPorts)
{
    struct { int t, sensor, flag2; bool m3C; int shown; std::optional<bool> closeWait, passesOn; } rules[] = {
        {5, 0, 1, false, 2, false, std::nullopt},  // barriers always use a sensor
        {5, 0, 0, false, 1, false, std::nullopt},
        {6, 0, 0, false, 1, true, false},          // set to normally closed, then the no-sensor rule
        {1, 0, 0, false, 0, true, true},
        {1, 0, 0, true, 0, true, false},
        {3, 0, 0, false, 0, false, false},
        {2, 2, 0, false, 2, false, true},
    };
    for (const auto& r : rules) {
        const DoorSensorEffects e = DoorSensorRule(r.t, r.sensor, r.flag2, r.m3C);
        EXPECT_EQ(e.doorSensor, r.shown) << r.t;
        EXPECT_EQ(e.closeWaitOn, r.closeWait) << r.t;
        EXPECT_EQ(e.passesOpenOn, r.passesOn) << r.t;
    }
    struct { int stored, cls, port; bool ticked; } ports[] = {
        {0, 2, 7714, false}, {-7000, 2, 7000, false}, {7000, 4, 7000, true}, {7000, 1, 7714, false}};
    for (const auto& p : ports) {
        const UdpPortView v = UdpPortFromColumn(p.stored, p.cls);
        EXPECT_EQ(v.port, p.port);
        EXPECT_EQ(v.ticked, p.ticked);
    }
    EXPECT_EQ(DoorSensorEntry(1, 1), 2);
    EXPECT_EQ(DoorSensorEntry(1, 0), 1);
    EXPECT_EQ(DoorSensorEntry(0, 1), 0);
}
