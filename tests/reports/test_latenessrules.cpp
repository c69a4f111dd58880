// The lateness rules without a database: the range rule, the schedule rule with its markers, the
// texts and the basis lines.
#include "weekfixture.h"

#include "reports/latenessrules.h"

#include <gtest/gtest.h>

using namespace vessar::reports;

namespace {

// The day defaults to Monday 4 March 2024. The time text must be full HH:mm:ss, since QDateTime
// takes midnight when the time does not parse.
QDateTime at(const char* time, QDate day = QDate(2024, 3, 4))
{
    return QDateTime(day, QTime::fromString(QString::fromLatin1(time), QStringLiteral("HH:mm:ss")));
}

// Schedule "S" gives mode 1 (09:00-18:00) on weekdays, "B" mode 2 (08:00-12:00, 13:00-17:00),
// "E" mode 3 (no minute set), "H" mode 4 (ending 17:30); weekends and 8 March are "00".
LatenessTables tables()
{
    LatenessTables t;
    // A day holds a two-character code with a leading zero, while the modes below are keyed
    // without it: "01" has to lead to mode "1".
    t.schedules.insert("S", weekfixture::YearDayCodes(2024, "01"));
    t.schedules.insert("B", weekfixture::YearDayCodes(2024, "02"));
    t.schedules.insert("E", weekfixture::YearDayCodes(2024, "03"));
    t.schedules.insert("H", weekfixture::YearDayCodes(2024, "04"));
    // Each pair is a start and an end in minutes from midnight, the end itself excluded: 18 * 60
    // leaves 17:59 as the last minute set.
    t.modes.insert("1", weekfixture::Fork({{9 * 60, 18 * 60}}));
    t.modes.insert("2", weekfixture::Fork({{8 * 60, 12 * 60}, {13 * 60, 17 * 60}}));
    t.modes.insert("3", weekfixture::Fork({}));
    t.modes.insert("4", weekfixture::Fork({{9 * 60, 17 * 60 + 30}}));
    return t;
}

} // namespace

TEST(LatenessRules, RangeRule)
{
    // Positions are steps of five minutes: 108 is 540 minutes, 09:00, and 216 is 18:00. Seconds
    // are dropped before comparing, so 09:00:59 is not late and 17:00:30 is a full hour early.
    // "min" measures time after the position, "max" time before it, and another kind gives no
    // text.
    const struct { int position; const char* kind; const char* time; const char* expected; } cases[] = {
        {108, "min", "09:00:59", ""},        {108, "min", "09:01:00", "(00:01)"}, {108, "min", "08:00:00", ""},
        {216, "max", "17:00:30", "(01:00)"}, {216, "max", "18:00:00", ""},        {216, "max", "18:30:00", ""},
        {0, "min", "00:00:59", ""},          {0, "min", "00:01:00", "(00:01)"},   {0, "min", "13:05:00", "(13:05)"},
        {288, "max", "00:00:00", "(24:00)"}, {288, "max", "23:59:00", "(00:01)"}, {108, "other", "12:00:00", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rangelateness(c.position, c.kind, at(c.time)), QString::fromUtf8(c.expected)) << c.position << c.time;
}

TEST(LatenessRules, ScheduleRule)
{
    const LatenessTables t = tables();
    const QDate saturday(2024, 3, 9);
    // "min" compares with the first minute of the day's mode, "max" with the end of its last span;
    // the break in "B" is ignored, so leaving at 12:30 is 4:30 before 17:00. The markers tell the
    // failures apart: (?2) an unknown schedule, (?3) a day coded "00", (?4) and (?5) a mode with
    // no minute set, for "min" and "max".
    const struct { const char* id; const char* kind; const char* time; QDate day; const char* expected; } cases[] = {
        {"S", "min", "10:15:00", {2024, 3, 4}, "(01:15)"}, {"S", "min", "09:00:59", {2024, 3, 4}, ""},
        {"S", "max", "17:45:00", {2024, 3, 4}, "(00:15)"}, {"S", "max", "18:30:00", {2024, 3, 4}, ""},
        {"S", "max", "18:00:00", {2024, 3, 4}, ""},        {"S", "max", "17:59:00", {2024, 3, 4}, "(00:01)"},
        {"B", "max", "12:30:00", {2024, 3, 4}, "(04:30)"}, {"B", "min", "08:10:00", {2024, 3, 4}, "(00:10)"},
        {"S", "min", "10:00:00", saturday, "(?3)"},         {"S", "min", "10:00:00", {2024, 3, 8}, "(?3)"},
        {"X", "min", "10:00:00", {2024, 3, 4}, "(?2)"},     {"E", "min", "10:00:00", {2024, 3, 4}, "(?4)"},
        {"E", "max", "10:00:00", {2024, 3, 4}, "(?5)"},     {"H", "max", "17:29:00", {2024, 3, 4}, "(00:01)"},
        {"H", "max", "17:30:00", {2024, 3, 4}, ""},         {"S", "min", "09:30:00", {2024, 2, 29}, "(00:30)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(schedulelateness(t, c.id, c.kind, at(c.time, c.day)), QString::fromUtf8(c.expected))
            << c.id << " " << c.kind << " " << c.time;
    // With both tables empty the marker is (?1), not the (?2) of an id missing from filled tables.
    EXPECT_EQ(schedulelateness(LatenessTables{}, "S", "min", at("10:00:00")), "(?1)");
    // 29 February is read from position 119 of prost.
    LatenessTables leap = t;
    QString prost = QString(744, QLatin1Char('0'));
    // Every month takes 31 two-character slots, 744 in all. 29 February is slot 31 + 28 = 59, so
    // its code starts at index 118 counted from zero.
    prost.replace(118, 2, "01");
    leap.schedules.insert("L", prost);
    EXPECT_EQ(schedulelateness(leap, "L", "min", at("09:05:00", QDate(2024, 2, 29))), "(00:05)");
    // 1 March is slot 62, index 124, still "00": the unused slots after 29 February are not closed
    // up.
    EXPECT_EQ(schedulelateness(leap, "L", "min", at("09:05:00", QDate(2024, 3, 1))), "(?3)");
}

TEST(LatenessRules, TextsPositionsAndBasisLines)
{
    EXPECT_EQ(LatenessText(65), "(01:05)");
    EXPECT_EQ(LatenessText(1440), "(24:00)");
    EXPECT_EQ(LatenessMinutes("(01:05)"), 65);
    // Markers and empty text give no value rather than 0, so they can't pass for a lateness of
    // zero minutes.
    EXPECT_EQ(LatenessMinutes("(?3)"), std::nullopt);
    EXPECT_EQ(LatenessMinutes(""), std::nullopt);
    // The result counts from 1, which leaves 0 free to mean not found.
    EXPECT_EQ(LastPos("1", "01011000"), 5);
    EXPECT_EQ(LastPos("1", "00000000"), 0);
    EXPECT_EQ(LastPos("1", "10000000"), 1);
    EXPECT_EQ(FirstScheduledMinute(weekfixture::Fork({{9 * 60 + 3, 10 * 60}})), 9 * 60 + 3);
    // This is the last minute set, not the end: 17:29 for a span to 17:30. The schedule rule's
    // "max" counts to the minute after it.
    EXPECT_EQ(LastScheduledMinute(weekfixture::Fork({{9 * 60, 17 * 60 + 30}})), 17 * 60 + 29);
    EXPECT_EQ(FirstScheduledMinute(weekfixture::Fork({})), std::nullopt);
    EXPECT_EQ(LatenessBasisLine(1, 0, 0), "Для расчета времени опоздания/раннего ухода используются графики доступа.");
    EXPECT_EQ(LatenessBasisLine(3, 0, 0), "Для расчета времени опоздания/раннего ухода используются графики для отчетов.");
    // Only this basis prints its positions: 105 * 5 = 525 minutes is 08:45, 217 * 5 = 1085 is
    // 18:05.
    EXPECT_EQ(LatenessBasisLine(2, 105, 217),
              "Для расчета времени опоздания/раннего ухода используется диапазон времени с 08:45 по 18:05.");
    EXPECT_EQ(LatenessBasisLine(0, 1, 2), "");
    EXPECT_EQ(PositionTime(0), "00:00");
    // The end of the day stays 24:00 and does not wrap to 00:00.
    EXPECT_EQ(PositionTime(288), "24:00");
}
