#pragma once
// The event archive tables: the server moves old journal rows into tables named "ARCH_FB_EVN_"
// followed by their creation time as 14 digits (YYYYMMDDhhmmss), with the columns of fb_evn.
// Their names come from the database (the system catalogue or the server's registry) and go
// into SQL text as identifiers, so every module checks and quotes them here, and nowhere else.
#include "platform/db/db.h"

#include <QString>
#include <QStringList>

namespace vessar::session {

// True for "ARCH_FB_EVN_" followed by exactly 14 digits, upper case as the catalogue holds it.
bool IsArchiveTableName(const QString& name);
// The name as a quoted identifier ("\"ARCH_FB_EVN_20240301000000\""), or an empty text for a name
// that is not an archive table's.
QString QuotedArchiveTable(const QString& name);

// The catalogue query of the archive tables.
inline constexpr char kArchiveTablesSql[] =
    "SELECT RDB$RELATION_NAME from RDB$RELATIONS where (RDB$SYSTEM_FLAG = 0) AND "
    "(RDB$RELATION_NAME LIKE 'ARCH_FB_EVN_%') order by RDB$RELATION_NAME";
// The archive tables of the database in name order; a table named otherwise (the LIKE also takes
// "ARCH_FB_EVN_x") is left out with a log line. Throws DbError.
QStringList ReadArchiveTables(vessar::db::Session& db);

} // namespace vessar::session
