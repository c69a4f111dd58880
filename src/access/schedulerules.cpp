/*
 * Computes yearly schedules purely in memory, on two forms: a sorted map from date to mode index,
 * and a fixed text with two hexadecimal digits per day slot. Building and reading that text share
 * one position formula, so both agree on where a day lies. The repeat, copy and replace tools work
 * on the map, where a day without a mode has no entry, and the statistics count on that. The list
 * helpers at the end work on plain numbers.
 */
#include "access/schedulerules.h"

#include "platform/text/numbers.h"

#include <QLocale>

#include <algorithm>

namespace vessar::access {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Each month takes 31 slots of two characters, whatever its length. 1 January gives 62 + 2 - 63 =
// 1 and 31 December gives 744 + 62 - 63 = 743, the last pair of the 744 characters.
int ProstPosition(int month, int day) { return month * 62 + day * 2 - 63; }

QString EmptyProst() { return QString(kProstLength, QLatin1Char('0')); }

// The mask keeps the code at two digits, so replacing a pair never changes the text's length; 200
// gives "C8".
QString DayCode(int id2) { return QStringLiteral("%1").arg(id2 & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

QString BuildProst(const QMap<QDate, int>& dayCodes)
{
    QString prost = EmptyProst();
    for (auto it = dayCodes.begin(); it != dayCodes.end(); ++it) {
        if (!it.key().isValid() || it.value() <= 0)
            continue;
        // The position is 1-based and QString counts from 0, hence the - 1. Dates that differ only
        // in the year share a slot, and the later one wins.
        prost.replace(ProstPosition(it.key().month(), it.key().day()) - 1, 2, DayCode(it.value()));
    }
    return prost;
}

int ProstDayCode(const QString& prost, int month, int day)
{
    const int at = ProstPosition(month, day) - 1;
    if (at < 0 || at + 2 > prost.size())
        return 0;
    return int(text::HexToInt64(prost.mid(at, 2)));
}

RepeatOutcome RepeatPreviousDays(DayAssignments& days, const QDate& picked, int n, int r,
                                 const std::function<bool(int)>& offered)
{
    if (r <= 0)
        return RepeatOutcome::NoRepeats;
    const QDate yearStart(picked.year(), 1, 1);
    // The first test matters when n is 0: 1 January is refused even though no day before it is
    // asked for.
    if (picked == yearStart || picked.addDays(-n) < yearStart)
        return RepeatOutcome::BeforeYearStart;
    // With n = 2 and 10 January picked, the pattern is the modes of 8 and 9 January; r = 3 then
    // fills 10 to 15 January.
    QVector<int> pattern; // oldest first; 0 = no mode
    for (int i = n; i >= 1; --i) {
        const int mode = days.value(picked.addDays(-i), 0);
        pattern.append(mode > 0 && offered && !offered(mode) ? 0 : mode);
    }
    const QDate yearEnd(picked.year(), 12, 31);
    QDate c = picked;
    for (int round = 0; round < r && c <= yearEnd; ++round)
        for (int mode : pattern) {
            if (c > yearEnd)
                break;
            // Removing first lets a free day of the pattern clear whatever the target day held.
            days.remove(c);
            if (mode > 0)
                days.insert(c, mode);
            c = c.addDays(1);
        }
    return RepeatOutcome::Done;
}

QString RepeatMessage(RepeatOutcome outcome)
{
    switch (outcome) {
    case RepeatOutcome::Done:
        return {};
    case RepeatOutcome::NoRepeats:
        return QStringLiteral("Укажите число повторов");
    case RepeatOutcome::BeforeYearStart:
        return QStringLiteral("Выбранный интервал выходит за 1 января");
    }
    return {};
}

DayAssignments CopyScheduleDays(const QVector<SourceDay>& source, int sourceYear, int targetYear, int shift)
{
    const bool targetLeap = IsLeapYear(targetYear);
    const bool sourceLeap = IsLeapYear(sourceYear);
    // Keeps consecutive source days consecutive across the end of February. With shift 0 from 2023
    // to 2024, 28 February stays and 1 March lands on 29 February; from 2024 to 2023, 1 March
    // lands on 2 March.
    int springShift = shift;
    if (targetLeap && !sourceLeap)
        springShift = shift - 1;
    else if (sourceLeap && !targetLeap)
        springShift = shift + 1;
    // The source's days in date order: the correction for the leap day begins with the first
    // March day of the source and holds for every later day; a source without a March day keeps
    // the plain offset throughout. A day without a mode still counts as the source's March day.
    QVector<SourceDay> ordered = source;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SourceDay& a, const SourceDay& b) { return a.date < b.date; });
    int inUse = shift;
    DayAssignments result;
    for (const SourceDay& day : ordered) {
        if (!day.date.isValid())
            continue;
        const int m = day.date.month();
        const int d = day.date.day();
        if (m == 3)
            inUse = springShift;
        if (day.modeIndex <= 0)
            continue;
        // 29 February has no date to shift from in a common target year; between two leap years it
        // is copied like other days.
        if (!targetLeap && m == 2 && d == 29)
            continue;
        const QDate target = QDate(targetYear, m, d).addDays(inUse);
        if (!target.isValid() || target.year() != targetYear)
            continue;
        result.insert(target, day.modeIndex);
    }
    return result;
}

void ReplaceMode(DayAssignments& days, int year, int from, int to)
{
    if (from == to)
        return;
    // Walks the calendar rather than the map, because free days have no entry and could not be
    // found for filling.
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
        const auto it = days.find(d);
        if (it == days.end()) {
            if (from == 0 && to > 0)
                days.insert(d, to);
        } else if (it.value() == from) {
            // The erase invalidates the iterator, so the new mode is inserted by date. With to = 0
            // the day stays without an entry, which is how a free day is stored.
            days.erase(it);
            if (to > 0)
                days.insert(d, to);
        }
    }
}

QStringList StatisticsPeriodNames()
{
    return {QStringLiteral("за год"), QStringLiteral("за I квартал"), QStringLiteral("за II квартал"),
            QStringLiteral("за III квартал"), QStringLiteral("за IV квартал"), QStringLiteral("за январь"),
            QStringLiteral("за февраль"), QStringLiteral("за март"), QStringLiteral("за апрель"),
            QStringLiteral("за май"), QStringLiteral("за июнь"), QStringLiteral("за июль"),
            QStringLiteral("за август"), QStringLiteral("за сентябрь"), QStringLiteral("за октябрь"),
            QStringLiteral("за ноябрь"), QStringLiteral("за декабрь")};
}

PeriodStatistics ComputePeriodStatistics(const DayAssignments& days, int year, int period,
                                         const QMap<int, int>& minutesOfMode)
{
    // Periods 1 to 4 are quarters (2 gives months 4 to 6) and 5 to 16 are months (16 gives 12);
    // other values fall through to the whole year.
    int first = 1, last = 12;
    if (period >= 1 && period <= 4) {
        first = (period - 1) * 3 + 1;
        last = first + 2;
    } else if (period >= 5 && period <= 16) {
        first = last = period - 4;
    }
    const QDate from(year, first, 1);
    const QDate to = QDate(year, last, 1).addMonths(1).addDays(-1);
    PeriodStatistics s;
    for (auto it = days.lowerBound(from); it != days.end() && it.key() <= to; ++it) {
        // An entry counts as a work day even when its mode has no minutes.
        ++s.workDays;
        s.workMinutes += minutesOfMode.value(it.value(), 0);
    }
    const int periodDays = int(from.daysTo(to)) + 1;
    s.freeDays = periodDays - s.workDays;
    // Free time is the rest of the full 24-hour days: January with 20 days of 480 minutes has 9600
    // work minutes and 44640 - 9600 = 35040 free ones.
    s.freeMinutes = qint64(periodDays) * 1440 - s.workMinutes;
    return s;
}

QString HoursText(qint64 minutes)
{
    // The locale's decimal separator without its thousands grouping: "2920,00", not "2 920,00".
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(double(minutes) / 60.0, 'f', 2);
}

int SectionOfItem(const QVector<int>& sectionSizes, int flatIndex)
{
    int sum = 0;
    for (int i = 0; i < sectionSizes.size(); ++i) {
        sum += sectionSizes[i];
        // The strict comparison skips empty sections: with sizes 2, 0, 3, index 2 belongs to
        // section 2. A negative index satisfies it at once and gives -1.
        if (sum > flatIndex)
            return flatIndex >= 0 ? i : -1;
    }
    return -1;
}

// On a page 1000 wide, widths 247 to 460 are accepted.
bool ScheduleListWidthAccepted(int newWidth, int pageWidth) { return newWidth > 246 && pageWidth - newWidth >= 540; }

} // namespace vessar::access
