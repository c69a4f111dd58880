#include "reports/schedulemath.h"

#include "platform/text/conversionerror.h"
#include "platform/text/digits.h"
#include "platform/text/numbers.h"

#include <QStringList>

namespace vessar::reports {

int MinuteOfDay(const QTime& time) { return time.hour() * 60 + time.minute(); }

qint64 HmsToSeconds(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        throw vessar::text::ConversionError(QStringLiteral("«%1» не является временем ч:мм:сс").arg(text));
    // TextToInt64 reads the empty text as 0; a time part must be a number.
    for (const QString& p : parts)
        if (p.trimmed().isEmpty())
            throw vessar::text::ConversionError(QStringLiteral("«%1» не является временем ч:мм:сс").arg(text));
    return vessar::text::TextToInt64(parts[0].trimmed()) * 3600 + vessar::text::TextToInt64(parts[1].trimmed()) * 60
        + vessar::text::TextToInt64(parts[2].trimmed());
}

MinuteMap ForkMinuteMap(const QString& fork)
{
    MinuteMap map;
    const qsizetype n = fork.size();
    for (int h = 0; h < 24; ++h)
        for (int k = 0; k < 15; ++k) {
            const qsizetype at = qsizetype(h) * 16 + k;
            if (at >= n)
                return map;
            const int d = vessar::text::HexDigitValue(fork.at(at));
            if (d <= 0)
                continue;
            for (int b = 0; b < 4; ++b)
                if (d & (8 >> b))
                    map.set(size_t(h * 60 + k * 4 + b));
        }
    return map;
}

qint64 ScheduledSeconds(const QString& fork, const QDateTime& start, const QDateTime& end)
{
    if (!start.isValid() || !end.isValid() || end <= start)
        return 0;
    return ScheduledSeconds(ForkMinuteMap(fork), start.time(), end.date() > start.date() ? QTime() : end.time());
}

qint64 ScheduledSeconds(const MinuteMap& scheduled, const QTime& start, const QTime& end)
{
    const bool toMidnight = !end.isValid();
    if (!start.isValid() || (!toMidnight && end <= start))
        return 0;
    const int from = MinuteOfDay(start);
    const int to = toMidnight ? kDayMinutes : MinuteOfDay(end);
    // The minutes [from, to) shifted down to the bottom of the map, the rest shifted out.
    const qint64 m = from == to ? 0 : qint64(((scheduled >> size_t(from)) << size_t(kDayMinutes - (to - from))).count());
    // The span begins start's seconds into its first minute and ends end's seconds into its last:
    // those parts count only where their own minute is scheduled.
    qint64 seconds = m * 60;
    if (scheduled.test(size_t(from)))
        seconds -= start.second();
    if (!toMidnight && scheduled.test(size_t(to)))
        seconds += end.second();
    return seconds;
}

void ReportTimeModes::add(int id2, const QString& fork)
{
    forks_.insert(id2, fork);
    maps_.insert(id2, ForkMinuteMap(fork));
}

const MinuteMap& ReportTimeModes::minutes(int id2) const
{
    static const MinuteMap kNone;
    const auto it = maps_.constFind(id2);
    return it == maps_.constEnd() ? kNone : *it;
}

} // namespace vessar::reports
