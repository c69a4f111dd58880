// The minute arithmetic shared by the timesheets and the lateness reports.
#include "access/timemoderules.h"
#include "platform/text/conversionerror.h"
#include "reports/schedulemath.h"

#include <gtest/gtest.h>

using namespace vessar::reports;
using vessar::access::ForkFromIntervals;
using vessar::access::MinuteInterval;

namespace {

QString nineToSix() { return ForkFromIntervals({{540, 780}, {840, 1080}}); } // 09-13, 14-18

} // namespace

TEST(ScheduleMath, MinuteOfDayAndHmsToSeconds)
{
    EXPECT_EQ(MinuteOfDay(QTime(0, 0, 59)), 0);
    EXPECT_EQ(MinuteOfDay(QTime(9, 5, 30)), 545);
    EXPECT_EQ(MinuteOfDay(QTime(23, 59, 59)), 1439);

    EXPECT_EQ(HmsToSeconds(QStringLiteral("0:00:00")), 0);
    EXPECT_EQ(HmsToSeconds(QStringLiteral("1:02:03")), 3723);
    EXPECT_EQ(HmsToSeconds(QStringLiteral("25:00:01")), 90001);
    for (const char* bad : {"", "1:02", "1:xx:03", "1::03", "a:b:c", "1:02:03:04"})
        EXPECT_THROW(HmsToSeconds(QString::fromLatin1(bad)), vessar::text::ConversionError) << bad;
}

TEST(ScheduleMath, ForkMinuteMapSkipsTheFourSlotsAfterEveryHour)
{
    const MinuteMap m = ForkMinuteMap(nineToSix());
    EXPECT_EQ(m.count(), 480u);
    EXPECT_FALSE(m.test(539));
    EXPECT_TRUE(m.test(540));
    EXPECT_TRUE(m.test(779));
    EXPECT_FALSE(m.test(780));
    EXPECT_TRUE(m.test(1079));
    EXPECT_FALSE(m.test(1080));

    // "F" in the 16th digit of an hour (slotMap 60-63) schedules nothing; "8" in the 15th is minute 56.
    QString fork(384, QLatin1Char('0'));
    fork[15] = QLatin1Char('F');
    fork[14] = QLatin1Char('8');
    const MinuteMap slotMap = ForkMinuteMap(fork);
    EXPECT_EQ(slotMap.count(), 1u);
    EXPECT_TRUE(slotMap.test(56));

    // Lower-case digits read; other characters, a short text and the empty text schedule nothing.
    EXPECT_EQ(ForkMinuteMap(QStringLiteral("f")).count(), 4u);
    EXPECT_EQ(ForkMinuteMap(QStringLiteral("Gz")).count(), 0u);
    EXPECT_EQ(ForkMinuteMap(QString()).count(), 0u);
    EXPECT_EQ(ForkMinuteMap(nineToSix().left(100)).count(), 0u);
}

TEST(ScheduleMath, ScheduledSecondsTable)
{
    const QDate day(2024, 3, 4);
    const QDate next = day.addDays(1);
    const QString nine = nineToSix();
    const QString allDay = ForkFromIntervals({{0, 1440}});
    const QString lateEvening = ForkFromIntervals({{1320, 1440}});
    struct Case {
        const char* what;
        QString fork;
        QDateTime start, end;
        qint64 seconds;
    } cases[] = {
        {"the mode whole", nine, {day, QTime(9, 0)}, {day, QTime(18, 0)}, 480 * 60},
        {"presence around the mode", nine, {day, QTime(8, 0)}, {day, QTime(19, 0)}, 480 * 60},
        {"seconds of both ends", nine, {day, QTime(9, 0, 30)}, {day, QTime(10, 0, 15)}, 60 * 60 - 30 + 15},
        {"across the break", nine, {day, QTime(12, 30)}, {day, QTime(14, 30)}, 60 * 60},
        {"the break only", nine, {day, QTime(13, 0)}, {day, QTime(14, 0)}, 0},
        {"empty span", nine, {day, QTime(10, 0)}, {day, QTime(10, 0)}, 0},
        {"end before start", nine, {day, QTime(17, 0)}, {day, QTime(9, 0)}, 0},
        {"inside one scheduled minute", nine, {day, QTime(9, 0, 10)}, {day, QTime(9, 0, 50)}, 40},
        {"inside one minute of the break", nine, {day, QTime(13, 0, 10)}, {day, QTime(13, 0, 50)}, 0},
        // An end's seconds count only where the end's own minute is scheduled.
        {"08:30:45-18:30:30 against 09-13, 14-18", nine, {day, QTime(8, 30, 45)}, {day, QTime(18, 30, 30)}, 480 * 60},
        {"17:59:01-18:00:59", nine, {day, QTime(17, 59, 1)}, {day, QTime(18, 0, 59)}, 59},
        {"12:59:30-14:00:20 over the break", nine, {day, QTime(12, 59, 30)}, {day, QTime(14, 0, 20)}, 30 + 20},
        {"08:59:59-09:00:01", nine, {day, QTime(8, 59, 59)}, {day, QTime(9, 0, 1)}, 1},
        {"no mode", QString(), {day, QTime(9, 0)}, {day, QTime(18, 0)}, 0},
        // The first hour of a day is read as it stands, never as 24:00.
        {"00:05-00:30 against 09-18", nine, {day, QTime(0, 5)}, {day, QTime(0, 30)}, 0},
        {"00:00-00:30 against 09-18", nine, {day, QTime(0, 0)}, {day, QTime(0, 30)}, 0},
        {"00:00-00:30 against a whole-day mode", allDay, {day, QTime(0, 0)}, {day, QTime(0, 30)}, 1800},
        {"00:00:10-00:30:20, seconds of both ends", allDay, {day, QTime(0, 0, 10)}, {day, QTime(0, 30, 20)},
         1800 - 10 + 20},
        // Only an end on the next day is midnight (24:00) of the start's day.
        {"23:30 to the next midnight", allDay, {day, QTime(23, 30)}, {next, QTime(0, 0)}, 1800},
        {"23:30 to the next midnight against 09-18", nine, {day, QTime(23, 30)}, {next, QTime(0, 0)}, 0},
        {"22:00 to the next midnight against 22-24", lateEvening, {day, QTime(22, 0)}, {next, QTime(0, 0)}, 7200},
        {"18:00 to the next midnight against 09-18", nine, {day, QTime(18, 0)}, {next, QTime(0, 0)}, 0},
        {"midnight to the next midnight", allDay, {day, QTime(0, 0)}, {next, QTime(0, 0)}, 86400},
        {"midnight to 23:59:59", allDay, {day, QTime(0, 0)}, {day, QTime(23, 59, 59)}, 1439 * 60 + 59},
        {"23:59:59 to 00:00:01: the start's day only", allDay, {day, QTime(23, 59, 59)}, {next, QTime(0, 0, 1)}, 1},
        {"23:59:59 to 00:00:01 against 09-18", nine, {day, QTime(23, 59, 59)}, {next, QTime(0, 0, 1)}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScheduledSeconds(c.fork, c.start, c.end), c.seconds) << c.what;
}

TEST(ScheduleMath, ReportTimeModesLookUpById2)
{
    ReportTimeModes modes;
    modes.add(10, nineToSix());
    modes.add(11, QString(100, QLatin1Char('F')));
    EXPECT_TRUE(modes.contains(10));
    EXPECT_EQ(modes.scheduledMinutes(10), 480);
    EXPECT_EQ(modes.fork(10), nineToSix());
    // The first 100 digits: six whole hours of 60 and four more digits of the seventh.
    EXPECT_EQ(modes.scheduledMinutes(11), 6 * 60 + 4 * 4);
    // A code naming no mode counts as a mode with no scheduled minute.
    EXPECT_FALSE(modes.contains(0));
    EXPECT_EQ(modes.scheduledMinutes(0), 0);
    EXPECT_EQ(modes.scheduledMinutes(77), 0);
    EXPECT_TRUE(modes.fork(77).isEmpty());
}
