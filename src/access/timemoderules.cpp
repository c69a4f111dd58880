/*
 * Converts the minute intervals of a day into a bitmap of hexadecimal digits, counts the minutes
 * in such a bitmap, and checks what is typed into the interval editor. No function keeps state;
 * each result depends on its arguments alone. Editor lines are written by IntervalLine and read
 * back by ParseIntervalLine, so midnight as an end has to travel as 24:00 for the total and the
 * order check to work.
 */
#include "access/timemoderules.h"

#include "platform/text/digits.h"

#include <QSet>
#include <QStringList>

#include <array>
#include <bitset>

namespace vessar::access {

QString EmptyFork() { return QString(kForkLength, QLatin1Char('0')); }

QString ForkFromIntervals(const QVector<MinuteInterval>& intervals)
{
    // One pass over the intervals into a day of minutes, so any number of intervals is taken.
    std::bitset<kMinutesPerDay> allowed;
    for (const MinuteInterval& i : intervals) {
        // An end of 0 means the midnight that closes the day: {1320, 0} sets minutes 1320 to 1439,
        // and {0, 0} sets the whole day, while {480, 480} sets nothing.
        const int end = i.end == 0 ? kMinutesPerDay : i.end;
        if (i.start == end)
            continue;
        // The bounds keep each index within 0 to 1439; bitset::set throws on an index outside its
        // size.
        for (int m = qMax(0, i.start); m < qMin(end, kMinutesPerDay); ++m)
            allowed.set(size_t(m));
    }
    static const char* const kHex = "0123456789ABCDEF";
    QString fork;
    fork.reserve(kForkLength);
    for (int h = 0; h < 24; ++h)
        for (int k = 0; k < 16; ++k) {
            // The earliest minute is the highest bit of its digit: 08:00 to 08:03 sets slots 0, 1
            // and 2 of hour 8, so that hour's first digit is binary 1110, E.
            int digit = 0;
            for (int b = 0; b < 4; ++b) {
                const int slot = 4 * k + b;
                digit <<= 1;
                // The slot test has to come first. Slots 60 to 63 would otherwise read the first
                // minutes of the next hour, and in hour 23 they would run past the bitset.
                if (slot < 60 && allowed.test(size_t(h * 60 + slot)))
                    digit |= 1;
            }
            fork.append(QLatin1Char(kHex[digit]));
        }
    return fork;
}

int ForkMinutes(const QString& fork)
{
    int count = 0;
    for (QChar c : fork) {
        const int d = text::HexDigitValue(c.toUpper());
        // Only a positive value can add bits: E adds 3 and F adds 4.
        if (d > 0)
            count += std::bitset<4>(unsigned(d)).count();
    }
    return count;
}

QString MinutesToHm(int minutes)
{
    const int m = qMax(0, minutes);
    return QStringLiteral("%1:%2").arg(m / 60).arg(m % 60, 2, 10, QLatin1Char('0'));
}

QString IntervalLine(const MinuteInterval& interval)
{
    auto hhmm = [](int m) {
        return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
    };
    const int end = interval.end == 0 ? kMinutesPerDay : interval.end;
    return hhmm(interval.start) + QStringLiteral(" - ") + hhmm(end);
}

namespace {

std::optional<int> parseHm(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    bool okH = false, okM = false;
    const int h = parts[0].toInt(&okH);
    const int m = parts[1].toInt(&okM);
    // The sum is limited as well as the minutes, so 24:00 is accepted as 1440 while 24:01 is
    // refused.
    if (!okH || !okM || h < 0 || m < 0 || m > 59 || h * 60 + m > kMinutesPerDay)
        return std::nullopt;
    return h * 60 + m;
}

} // namespace

std::optional<MinuteInterval> ParseIntervalLine(const QString& line)
{
    QString t = line;
    t.remove(QLatin1Char(' '));
    const QStringList sides = t.split(QLatin1Char('-'));
    if (sides.size() != 2)
        return std::nullopt;
    const auto s = parseHm(sides[0]);
    const auto e = parseHm(sides[1]);
    if (!s || !e)
        return std::nullopt;
    // The order of the two ends is not checked here, so a caller can get an end before the start;
    // CheckNewInterval is what rejects it.
    return MinuteInterval{*s, *e};
}

int IntervalLinesTotal(const QStringList& lines)
{
    int total = 0;
    for (const QString& line : lines)
        if (const auto i = ParseIntervalLine(line))
            total += i->end - i->start;
    return total;
}

IntervalCheck CheckNewInterval(const MinuteInterval& added, const QVector<MinuteInterval>& listed)
{
    if (added.end == added.start)
        return IntervalCheck::EndEqualsStart;
    // The new end is compared as it stands, so midnight must arrive as 1440; with 0, an interval
    // from 22:00 counts as ending before its start.
    if (added.end < added.start)
        return IntervalCheck::EndBeforeStart;
    for (const MinuteInterval& i : listed) {
        const int end = i.end == 0 ? kMinutesPerDay : i.end;
        // Both comparisons are strict because intervals are half-open: with 480 to 720 listed, 720
        // to 780 passes, but 719 to 780 intersects.
        if (i.start < added.end && end > added.start)
            return IntervalCheck::Intersects;
    }
    return IntervalCheck::Ok;
}

QString IntervalCheckMessage(IntervalCheck check)
{
    switch (check) {
    case IntervalCheck::Ok:
        return {};
    case IntervalCheck::EndEqualsStart:
        return QStringLiteral("Время \"конец\" не должно быть равно времени \"начало\".");
    case IntervalCheck::EndBeforeStart:
        return QStringLiteral("Время \"конец\" не должно быть меньше времени \"начало\".");
    case IntervalCheck::Intersects:
        return QStringLiteral("Добавляемый временной интервал пересекается с существующими интервалами.");
    }
    return {};
}

bool TimeEditAcceptsKey(QChar key, bool backspace, int textLength, bool hasSelection)
{
    if (backspace)
        return true;
    // QChar::isDigit also accepts the digits of other scripts; the upper bound leaves only 0 to 9.
    if (!key.isDigit() || key.unicode() > '9')
        return false;
    return textLength < 2 || hasSelection;
}

int TimeEditValue(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString ClampTimeEdit(TimeEdit edit, const QString& text)
{
    const int limit = edit == TimeEdit::StartHour ? 23 : edit == TimeEdit::EndHour ? 24 : 59;
    // Text within the limit comes back untouched, so a leading zero as in "07" survives; "75" in a
    // minute edit becomes "59".
    return TimeEditValue(text) > limit ? QString::number(limit) : text;
}

int SmallestFreeCode(const QVector<int>& used, int maxCode)
{
    // Codes start at 1, which leaves 0 free to mean none; with 1, 2 and 4 used the result is 3.
    const QSet<int> taken(used.begin(), used.end());
    for (int code = 1; code <= maxCode; ++code)
        if (!taken.contains(code))
            return code;
    return 0;
}

} // namespace vessar::access
