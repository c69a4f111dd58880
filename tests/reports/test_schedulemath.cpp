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
    const QString fork = nineToSix();
    struct Case {
        QTime start, end;
        qint64 seconds;
    } cases[] = {
        {QTime(9, 0), QTime(18, 0), 480 * 60},
        {QTime(8, 0), QTime(19, 0), 480 * 60},                  // presence around the mode
        {QTime(9, 0, 30), QTime(10, 0, 15), 60 * 60 - 30 + 15}, // seconds of both ends
        {QTime(12, 30), QTime(14, 30), 60 * 60},                // across the break
        {QTime(13, 0), QTime(14, 0), 0},                        // the break only
        {QTime(18, 0), QTime(0, 0), 0},                         // up to midnight, nothing scheduled
        {QTime(17, 0), QTime(0, 0, 20), 60 * 60 + 20},          // an end hour of 0 is midnight
        {QTime(10, 0), QTime(10, 0), 0},                        // empty span
        {QTime(17, 0), QTime(9, 0), 0},                         // end before start
        {QTime(9, 0, 10), QTime(9, 0, 50), 0},                  // inside one minute: no whole minute
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScheduledSeconds(fork, c.start, c.end), c.seconds)
            << c.start.toString().toStdString() << "-" << c.end.toString().toStdString();

    // A whole day of a mode running to midnight.
    EXPECT_EQ(ScheduledSeconds(ForkFromIntervals({{0, 1440}}), QTime(0, 0), QTime(0, 0)), 86400); // midnight to midnight
    EXPECT_EQ(ScheduledSeconds(ForkFromIntervals({{0, 1440}}), QTime(0, 0), QTime(23, 59, 59)), 1439 * 60 + 59);
    EXPECT_EQ(ScheduledSeconds(ForkFromIntervals({{1320, 1440}}), QTime(22, 0), QTime(0, 0)), 7200);
    // No mode (a day code naming none) has no scheduled second.
    EXPECT_EQ(ScheduledSeconds(QString(), QTime(9, 0), QTime(18, 0)), 0);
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
