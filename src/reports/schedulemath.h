#pragma once
// The minute arithmetic of the timesheets and the lateness reports, shared by every builder that
// weighs presence against a report time mode: a report time mode's `fork` as a day of minutes, the
// report time modes of a run looked up by `id2`, the minute of a time, "h:mm:ss" texts as seconds
// and the seconds of a span that fall on scheduled minutes.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTime>

#include <bitset>


namespace vessar::reports {

inline constexpr int kDayMinutes = 1440;

// One bit per minute of a day, bit i for minute i after midnight.
using MinuteMap = std::bitset<kDayMinutes>;

// hour * 60 + minute (0 to 1439); seconds are ignored.
int MinuteOfDay(const QTime& time);

// "h:mm:ss" -> h * 3600 + m * 60 + s. Throws text::ConversionError when the text is not three
// integers separated by ":".
qint64 HmsToSeconds(const QString& text);

// The scheduled minutes of a `fork`: of every hour's 16 hexadecimal digits the first 15 give four
// minutes each, most significant bit first; the 16th (minute slots 60-63) is skipped. A digit
// missing at the end, or a character that is no hexadecimal digit, schedules nothing. The empty
// text schedules nothing.
MinuteMap ForkMinuteMap(const QString& fork);

// Seconds of the span from start to end that fall on scheduled minutes of `fork`, the time mode
// of the start's day, counted to the second: every scheduled minute of the span counts with the
// seconds of it that the span covers (the start's minute from the start's second on, the end's
// minute up to the end's second), an unscheduled one not at all. An end on a later day counts as
// the midnight that ends the start's day (24:00); an end of the same day is read as it stands, so
// 00:30 is half past midnight, never 24:30. 0 for an empty fork or an end not after the start.
qint64 ScheduledSeconds(const QString& fork, const QDateTime& start, const QDateTime& end);
// The same within one day over the scheduled minutes already mapped: from start to end of that
// day, or to the midnight that ends it when end is the null time.
qint64 ScheduledSeconds(const MinuteMap& scheduled, const QTime& start, const QTime& end);

// The report time modes of a run, read once and looked up by `id2`. A code that names no mode
// (a day off "00", a mode deleted since) reads as a mode with no scheduled minute.
class ReportTimeModes {
public:
    void add(int id2, const QString& fork);
    bool contains(int id2) const { return forks_.contains(id2); }
    // The mode's `fork`; empty when the code names no mode.
    QString fork(int id2) const { return forks_.value(id2); }
    // The mode's scheduled minutes; none when the code names no mode.
    const MinuteMap& minutes(int id2) const;
    // The number of scheduled minutes of the mode.
    int scheduledMinutes(int id2) const { return int(minutes(id2).count()); }

private:
    QHash<int, QString> forks_;
    QHash<int, MinuteMap> maps_;
};

} // namespace vessar::reports
