#pragma once
// The time form of the Trassir server's archive commands: YYYYMMDD "T" HHMMSS.
#include <QDateTime>
#include <QString>

namespace vessar::video {

// 13 May 2021 08:05:09 gives "20210513T080509".
QString FormatTrassirTime(const QDateTime& when);

} // namespace vessar::video
