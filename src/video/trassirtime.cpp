/*
 * Formats the time as it stands, without zone conversion; an invalid time gives an empty string.
 */
#include "video/trassirtime.h"

namespace vessar::video {

QString FormatTrassirTime(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
}

} // namespace vessar::video
