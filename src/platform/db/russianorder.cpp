/*
 * Wraps an SQL expression, inserted as it stands, in a cast and collation.
 */
#include "platform/db/russianorder.h"

namespace vessar::db {

QString RussianOrder(const QString& expression, int length)
{
    return QStringLiteral("CAST(%1 AS VARCHAR(%2) CHARACTER SET UTF8) COLLATE UNICODE_CI").arg(expression).arg(length);
}

} // namespace vessar::db
