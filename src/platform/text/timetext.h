#pragma once
// Times in texts: the server's time texts, durations as h:mm:ss, milliseconds since 2000.
#include <QDateTime>
#include <QString>

namespace vessar::text {

// "YYYY-MM-DD hh:mm:ss" (local time). A part that is missing or not a number takes 1900, 1, 1,
// 0, 0, 0; an impossible date or time throws ConversionError.
QDateTime ParseServerTime(const QString& text);
// Hours (unpadded, any size) ":" minutes (2 digits) ":" seconds (2 digits). Negative -> "0:00:00".
QString secondstohms(qint64 seconds);
// The time texts of the reports. Minutes as hours (unpadded) ":" two-digit minutes (65 -> "1:05").
QString minutestohm(qint64 minutes);
// "h:mm" -> minutes; a part that is no number counts 0, a text without ":" gives 0.
int hmtominutes(const QString& text);
// Seconds as "h:mm", more than 30 left-over seconds rounding the minute up (5431 -> "1:31",
// 3590 -> "1:00"). Negative -> "0:00".
QString secondstohm(qint64 seconds);
// "dd.MM.yyyy hh:mm:ss", the same text as QDateTime::toString with that format, without reading
// the format for every value (long lists write one per row). Invalid -> empty.
QString DayTimeText(const QDateTime& time);
// Milliseconds from 2000-01-01 00:00 local time to now.
qint64 MillisSince2000();

} // namespace vessar::text
