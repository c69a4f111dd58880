#pragma once
// The rules of a time mode that need no database: its minute bitmap `fork` (384 hexadecimal
// digits, one block of 16 per hour, slots 60-63 of every hour always 0), the scheduled time as
// h:mm, the interval lines of the editor ("08:00 - 17:00") and the checks on a new interval, the
// typing rules of the four time edits, and the choice of a free `id2`.
#include <QChar>
#include <QString>
#include <QVector>

#include <optional>

namespace vessar::access {

inline constexpr int kForkLength = 384;
inline constexpr int kMinutesPerDay = 1440;
inline constexpr int kMaxTimeModes = 200;
inline constexpr int kMaxTimeModeCode = 255;

// Half-open [start, end) in minutes of the day; an end of 1440 is midnight (stored as 00:00).
struct MinuteInterval {
    int start = 0;
    int end = 0;
    bool operator==(const MinuteInterval&) const = default;
};

// 384 "0": a mode without passage minutes.
QString EmptyFork();
// The bitmap of every interval given (as many as there are): a minute is 1 when some interval
// with start != end holds it. An end of 0 counts as 1440.
QString ForkFromIntervals(const QVector<MinuteInterval>& intervals);
// Minutes allowed by a bitmap (its 1 bits); characters that are no hexadecimal digit count 0.
int ForkMinutes(const QString& fork);
// Minutes as h:mm ("8:00", "0:45", "24:00"); negative values count as 0.
QString MinutesToHm(int minutes);

// "08:00 - 24:00" (two-digit hours and minutes; an end of 1440 shows as 24:00).
QString IntervalLine(const MinuteInterval& interval);
// The interval of an editor line: split at "-", spaces dropped, each side "h:mm". Nothing when the
// line is no interval.
std::optional<MinuteInterval> ParseIntervalLine(const QString& line);
// Sum of end - start over the lines (the total under the list).
int IntervalLinesTotal(const QStringList& lines);

enum class IntervalCheck { Ok, EndEqualsStart, EndBeforeStart, Intersects };
// The new interval against the intervals already listed (touching is allowed).
IntervalCheck CheckNewInterval(const MinuteInterval& added, const QVector<MinuteInterval>& listed);
// The operator's message for a refused check (empty for Ok).
QString IntervalCheckMessage(IntervalCheck check);

// The four edits of a new interval.
enum class TimeEdit { StartHour, StartMinute, EndHour, EndMinute };
// Whether a typed key reaches an edit: digits and backspace only; with two characters already
// there only backspace, unless part of the text is selected.
bool TimeEditAcceptsKey(QChar key, bool backspace, int textLength, bool hasSelection);
// The text an edit keeps after a key release: hours above 23 (start) or 24 (end) and minutes
// above 59 are brought down to the limit; other texts stay.
QString ClampTimeEdit(TimeEdit edit, const QString& text);
// An edit's number; an empty or unreadable edit reads as 0.
int TimeEditValue(const QString& text);

// The smallest code from 1 to maxCode that is not used, or 0 when all are.
int SmallestFreeCode(const QVector<int>& used, int maxCode);

} // namespace vessar::access
