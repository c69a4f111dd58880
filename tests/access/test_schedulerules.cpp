// The schedule rules without a database: day codes, the leap rule, "Повторить", "Заполнить",
// "Заменить" and the statistics of a period.
#include "access/schedulerules.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace vessar::access;

namespace {

// Takes year, month, day in that order, while ProstPosition and ProstDayCode below take month then
// day without a year.
QDate d(int y, int m, int day) { return QDate(y, m, day); }

} // namespace

TEST(ProstTest, PositionsAndCodes)
{
    // Positions count from 1 and every month takes 31 slots of two characters: 1 February is 31 *
    // 2 + 1 = 63, and 31 December is 11 * 62 + 30 * 2 + 1 = 743.
    const std::vector<std::tuple<int, int, int>> positions{{1, 1, 1}, {1, 2, 3}, {2, 1, 63}, {12, 31, 743}, {1, 31, 61}};
    for (const auto& [m, day, pos] : positions)
        EXPECT_EQ(ProstPosition(m, day), pos) << m << "." << day;

    // Only 2 January with code 10.
    QString p = BuildProst({{d(2025, 1, 2), 10}});
    EXPECT_EQ(p.size(), kProstLength);
    // QString::mid counts from 0, so position 3 is index 2. Codes are two uppercase hex digits,
    // padded with a zero: 10 gives "0A".
    EXPECT_EQ(p.mid(2, 2), QStringLiteral("0A"));
    // Blanking that one slot must give the empty string back, which proves no other slot was
    // written. The copy is needed because replace edits in place.
    EXPECT_EQ(QString(p).replace(2, 2, QStringLiteral("00")), EmptyProst());

    // 31 January with code 200 at positions 61-62; the slots of 30 and 31 February stay "00".
    p = BuildProst({{d(2024, 1, 31), 200}, {d(2024, 2, 29), 255}, {d(2024, 12, 31), 1}});
    // 200 = 12 * 16 + 8, hence "C8".
    EXPECT_EQ(p.mid(60, 2), QStringLiteral("C8"));
    EXPECT_EQ(p.mid(ProstPosition(2, 29) - 1, 2), QStringLiteral("FF"));
    // Four characters cover both slots, at positions 121 to 124.
    EXPECT_EQ(p.mid(ProstPosition(2, 30) - 1, 4), QStringLiteral("0000"));
    EXPECT_EQ(ProstDayCode(p, 1, 31), 200);
    EXPECT_EQ(ProstDayCode(p, 12, 31), 1);
    EXPECT_EQ(ProstDayCode(p, 3, 1), 0);
    // A string too short to hold the slot reads as code 0.
    EXPECT_EQ(ProstDayCode(QStringLiteral("0"), 12, 31), 0);
}

TEST(ProstTest, LeapYears)
{
    // 1900 and 2100 divide by 100 but not by 400, so they are common years; 2000 divides by 400
    // and is leap.
    const std::vector<std::pair<int, bool>> years{{2024, true}, {2023, false}, {1900, false}, {2000, true}, {2100, false}};
    for (const auto& [y, leap] : years)
        EXPECT_EQ(IsLeapYear(y), leap) << y;
}

TEST(RepeatTest, WritesThePrecedingDaysAgainAndAgain)
{
    DayAssignments days{{d(2025, 1, 7), 1}, {d(2025, 1, 9), 2}, {d(2025, 1, 12), 3}};
    // The third argument is the length of the block before the start date, the fourth the number
    // of copies. 8 January has no entry, so 11 and 14 January get none either, not an entry with
    // mode 0.
    EXPECT_EQ(RepeatPreviousDays(days, d(2025, 1, 10), 3, 2), RepeatOutcome::Done);
    // 7, 8, 9 January (1, none, 2) copied to 10-12 and 13-15; the old 12 January is replaced.
    const DayAssignments expected{{d(2025, 1, 7), 1},  {d(2025, 1, 9), 2},  {d(2025, 1, 10), 1},
                                  {d(2025, 1, 12), 2}, {d(2025, 1, 13), 1}, {d(2025, 1, 15), 2}};
    EXPECT_EQ(days, expected);

    // Cut at the end of the year.
    DayAssignments end;
    // Modes 1 to 7 stand on 23 to 29 December, so each copied day shows which source day it came
    // from.
    for (int day = 23; day <= 29; ++day)
        end.insert(d(2025, 12, day), day - 22);
    RepeatPreviousDays(end, d(2025, 12, 30), 7, 1);
    EXPECT_EQ(end.value(d(2025, 12, 30)), 1);
    EXPECT_EQ(end.value(d(2025, 12, 31)), 2);
    // Seven source days plus 30 and 31 December; the five copies that would fall in January 2026
    // are not stored.
    EXPECT_EQ(end.size(), 9);

    // Refusals change nothing.
    DayAssignments early{{d(2025, 1, 1), 1}};
    const DayAssignments before = early;
    // Two days before 2 January would begin on 31 December of the previous year, so the block does
    // not fit.
    EXPECT_EQ(RepeatPreviousDays(early, d(2025, 1, 2), 2, 1), RepeatOutcome::BeforeYearStart);
    EXPECT_EQ(RepeatPreviousDays(early, d(2025, 1, 1), 1, 1), RepeatOutcome::BeforeYearStart);
    // The one-day block, 4 January, does fit here, so the zero count alone causes the refusal.
    EXPECT_EQ(RepeatPreviousDays(early, d(2025, 1, 5), 1, 0), RepeatOutcome::NoRepeats);
    EXPECT_EQ(early, before);
    EXPECT_EQ(RepeatMessage(RepeatOutcome::BeforeYearStart), QStringLiteral("Выбранный интервал выходит за 1 января"));
}

TEST(CopyTest, LeapYearsAndOffsets)
{
    const QVector<SourceDay> leapSource{{d(2024, 2, 28), 1}, {d(2024, 2, 29), 2}, {d(2024, 3, 1), 3}, {d(2024, 12, 31), 4}};
    // The shift is in days and is added on top of the leap correction; the text in "what" is
    // printed when a case fails.
    struct Case {
        const char* what;
        QVector<SourceDay> source;
        int sourceYear, targetYear, shift;
        DayAssignments expected;
    };
    // The correction is one day, from the first source day in March onwards: 1 March 2024 lands on
    // 2 March 2025, and 1 March 2025 on 29 February 2024. Without a March day it never starts, so
    // 1 April 2024 with shift 1 becomes 2 April, not 3 April. A March day with mode 0 still starts
    // it, though it stores nothing itself. Results outside the target year are dropped.
    const std::vector<Case> cases{
        {"leap into common, no offset: 29 February dropped, from March one day later, 31 December leaves",
         leapSource, 2024, 2025, 0, {{d(2025, 2, 28), 1}, {d(2025, 3, 2), 3}}},
        {"common into leap: from March one day earlier",
         {{d(2025, 3, 1), 3}, {d(2025, 1, 10), 1}}, 2025, 2024, 0, {{d(2024, 2, 29), 3}, {d(2024, 1, 10), 1}}},
        {"same kind of year with an offset; a day shifted before the year is dropped",
         {{d(2023, 1, 1), 1}, {d(2023, 1, 2), 2}, {d(2023, 6, 1), 3}}, 2023, 2025, -1,
         {{d(2025, 1, 1), 2}, {d(2025, 5, 31), 3}}},
        {"leap into common, no March day in the source: the later months keep the plain offset",
         {{d(2024, 1, 5), 1}, {d(2024, 2, 29), 2}, {d(2024, 4, 1), 3}, {d(2024, 12, 30), 4}}, 2024, 2025, 1,
         {{d(2025, 1, 6), 1}, {d(2025, 4, 2), 3}, {d(2025, 12, 31), 4}}},
        {"common into leap, no March day in the source: the plain offset",
         {{d(2025, 2, 28), 1}, {d(2025, 4, 1), 2}}, 2025, 2024, 0, {{d(2024, 2, 28), 1}, {d(2024, 4, 1), 2}}},
        {"common into leap, the March day has no mode: the later days still move one day earlier",
         {{d(2025, 3, 5), 0}, {d(2025, 4, 1), 2}}, 2025, 2024, 0, {{d(2024, 3, 31), 2}}},
        {"leap into common, given out of order: the correction starts at the first March day by date",
         {{d(2024, 5, 1), 2}, {d(2024, 3, 1), 1}, {d(2024, 2, 1), 3}}, 2024, 2025, 0,
         {{d(2025, 2, 1), 3}, {d(2025, 3, 2), 1}, {d(2025, 5, 2), 2}}},
        {"leap into leap keeps 29 February", leapSource, 2024, 2028, 0,
         {{d(2028, 2, 28), 1}, {d(2028, 2, 29), 2}, {d(2028, 3, 1), 3}, {d(2028, 12, 31), 4}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CopyScheduleDays(c.source, c.sourceYear, c.targetYear, c.shift), c.expected) << c.what;
}

TEST(ReplaceTest, FromAndToEmpty)
{
    DayAssignments days;
    // Mode 0 stands for days without an entry, so replacing 0 on an empty map fills the whole
    // year, 366 days in 2024.
    ReplaceMode(days, 2024, 0, 2);
    EXPECT_EQ(days.size(), 366);
    DayAssignments common;
    ReplaceMode(common, 2025, 0, 1);
    EXPECT_EQ(common.size(), 365);

    DayAssignments mixed{{d(2025, 1, 1), 1}, {d(2025, 1, 2), 2}, {d(2025, 5, 5), 1}};
    ReplaceMode(mixed, 2025, 1, 3);
    EXPECT_EQ(mixed, (DayAssignments{{d(2025, 1, 1), 3}, {d(2025, 1, 2), 2}, {d(2025, 5, 5), 3}}));
    // Replacing with 0 removes the entries instead of storing zeros, so only 2 January remains.
    ReplaceMode(mixed, 2025, 3, 0);
    EXPECT_EQ(mixed, (DayAssignments{{d(2025, 1, 2), 2}}));
    const DayAssignments before = mixed;
    ReplaceMode(mixed, 2025, 2, 2);
    EXPECT_EQ(mixed, before);
}

TEST(StatisticsTest, PeriodsOfTheYear)
{
    // The expected hour texts use the Russian decimal comma. The default locale is shared by the
    // whole process, so the test sets it to C at its end.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    DayAssignments days;
    for (int day = 1; day <= 23; ++day)
        days.insert(d(2024, 1, day), 1);
    days.insert(d(2024, 2, 1), 2);
    const QMap<int, int> minutes{{1, 480}, {2, 60}};

    // Period 0 is the year, 1 to 4 are the quarters and 5 to 16 the months, so 5 is January.
    const PeriodStatistics jan = ComputePeriodStatistics(days, 2024, 5, minutes);
    EXPECT_EQ(jan.workDays, 23);
    // 23 * 480 = 11040 minutes, which is 184 hours.
    EXPECT_EQ(HoursText(jan.workMinutes), QStringLiteral("184,00"));
    EXPECT_EQ(jan.freeDays, 8);
    // Free time also counts the rest of each working day: 31 * 24 = 744 hours less 184 gives 560,
    // far more than the 8 free days alone.
    EXPECT_EQ(HoursText(jan.freeMinutes), QStringLiteral("560,00"));

    struct Case {
        int year, period, workDays, freeDays;
    };
    // The first quarter of 2024 has 31 + 29 + 31 = 91 days, less 24 working days leaves 67; the
    // same quarter of 2023 has 90.
    const std::vector<Case> cases{
        {2024, 0, 24, 342}, {2024, 1, 24, 67}, {2023, 1, 0, 90}, {2024, 2, 0, 91},
        {2024, 3, 0, 92},   {2024, 4, 0, 92},  {2024, 6, 1, 28}, {2023, 6, 0, 28}, {2024, 16, 0, 31}};
    for (const Case& c : cases) {
        const PeriodStatistics s = ComputePeriodStatistics(c.year == 2024 ? days : DayAssignments{}, c.year, c.period, minutes);
        EXPECT_EQ(s.workDays, c.workDays) << c.year << " " << c.period;
        EXPECT_EQ(s.freeDays, c.freeDays) << c.year << " " << c.period;
    }
    EXPECT_EQ(ComputePeriodStatistics(days, 2024, 0, minutes).workMinutes, 23 * 480 + 60);
    EXPECT_EQ(StatisticsPeriodNames().size(), 17);

    // Hours above a thousand print without the locale's grouping: a leap February left free, and
    // a common year of 480-minute days.
    const PeriodStatistics february = ComputePeriodStatistics({}, 2024, 6, minutes);
    EXPECT_EQ(HoursText(february.workMinutes), QStringLiteral("0,00"));
    EXPECT_EQ(february.freeDays, 29);
    EXPECT_EQ(HoursText(february.freeMinutes), QStringLiteral("696,00"));
    DayAssignments everyDay;
    // Stops when adding a day to 31 December moves into 2026.
    for (QDate x(2025, 1, 1); x.year() == 2025; x = x.addDays(1))
        everyDay.insert(x, 1);
    const PeriodStatistics year = ComputePeriodStatistics(everyDay, 2025, 0, minutes);
    EXPECT_EQ(year.workDays, 365);
    EXPECT_EQ(HoursText(year.workMinutes), QStringLiteral("2920,00"));
    EXPECT_EQ(year.freeDays, 0);
    // 365 * 24 = 8760 hours less 2920 worked, although no day is free.
    EXPECT_EQ(HoursText(year.freeMinutes), QStringLiteral("5840,00"));
    QLocale::setDefault(QLocale::c());
}

TEST(ScheduleListTest, SectionsAndPanelWidths)
{
    // The sections start at flat indexes 0, 3 and 4 and end at 5; an index outside 0 to 5 gives
    // -1.
    const QVector<int> sizes{3, 1, 2};
    const std::vector<std::pair<int, int>> items{{0, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 2}, {6, -1}, {-1, -1}};
    for (const auto& [flat, section] : items)
        EXPECT_EQ(SectionOfItem(sizes, flat), section) << flat;
    // For a page of 1000 both limits, 247 and 460, are accepted. The page width matters too: 300
    // lies between them but is refused on a page of 700.
    const std::vector<std::tuple<int, int, bool>> widths{
        {246, 1000, false}, {247, 1000, true}, {460, 1000, true}, {461, 1000, false}, {300, 700, false}};
    for (const auto& [w, page, ok] : widths)
        EXPECT_EQ(ScheduleListWidthAccepted(w, page), ok) << w << " of " << page;
}
