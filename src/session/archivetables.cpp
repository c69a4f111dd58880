/*
 * Recognises archive table names by their shape and turns them into quoted SQL identifiers; the
 * catalogue reader applies the same check, so the names it returns can be quoted.
 */
#include "session/archivetables.h"

#include "session/log.h"

namespace vessar::session {

bool IsArchiveTableName(const QString& name)
{
    static const QLatin1String prefix("ARCH_FB_EVN_");
    // 12 characters of prefix and 14 digits make 26 in all; a bare prefix stops here.
    if (name.size() != prefix.size() + 14 || !name.startsWith(prefix))
        return false;
    for (int i = prefix.size(); i < name.size(); ++i)
        if (name[i] < QLatin1Char('0') || name[i] > QLatin1Char('9'))
            return false;
    return true;
}

QString QuotedArchiveTable(const QString& name)
{
    return IsArchiveTableName(name) ? QLatin1Char('"') + name + QLatin1Char('"') : QString();
}

QStringList ReadArchiveTables(vessar::db::Session& db)
{
    QStringList out;
    const vessar::db::Result r = db.query(QString::fromLatin1(kArchiveTablesSql));
    for (const vessar::db::Row& row : r.rows) {
        // Firebird pads catalogue names with blanks, which would fail the length check.
        const QString name = row.value(0).toString().trimmed();
        if (IsArchiveTableName(name))
            out << name;
        else
            qCWarning(lcSession) << "a table named like an archive table is left out:" << name;
    }
    return out;
}

} // namespace vessar::session
