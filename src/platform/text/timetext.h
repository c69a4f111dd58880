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
// "dd.MM.yyyy hh:mm:ss", the same text as QDateTime::toString with that format, without reading
// the format for every value (long lists write one per row). Invalid -> empty.
QString DayTimeText(const QDateTime& time);
// Milliseconds from 2000-01-01 00:00 local time to now.
qint64 MillisSince2000();

} // namespace vessar::text
