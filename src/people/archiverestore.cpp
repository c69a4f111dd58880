/*
 * Puts an archived person back among the current ones, across two databases that share no
 * transaction. RestoreArchived first looks for another holder of the tab number, then moves the
 * rows kept in the image database, then copies the person's row in the main database and deletes
 * the archived one. The steps test what is already there, so a run that stopped between the two
 * commits can be repeated. ResolveArchivedId and ExistingIds serve the caller, who settles the
 * position and department ids beforehand.
 */
#include "people/archiverestore.h"

#include "platform/db/db.h"
#include "session/dbconnections.h"

using vessar::db::Session;
using vessar::db::Transaction;
using vessar::session::DbExec;
using vessar::session::DbQuery;
using vessar::session::DbScalar;

namespace vessar::people {

namespace {

QStringList ColumnsOf(Session& db, const QString& table)
{
    // The catalogue pads names with blanks; without TRIM the comparisons with DOLZ and PODR in
    // RestoreArchived would fail. The table name must come in upper case, as unquoted names are
    // stored that way.
    const auto r = DbQuery(db, QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                              "WHERE RDB$RELATION_NAME=:t ORDER BY RDB$FIELD_POSITION"),
                           {{QStringLiteral("t"), table}});
    QStringList out;
    for (const auto& row : r.rows)
        out << row.value(0).toString();
    return out;
}

QString Quoted(const QString& identifier)
{
    QString q = identifier;
    return QLatin1Char('"') + q.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Moves the rows of one archive table of the image database back, when there are any left.
void MoveBack(Session& image, const QString& table, const QString& archive, qint64 id)
{
    const vessar::db::Params p{{QStringLiteral("user"), id}};
    // An empty archive may mean that an earlier run already committed this side; going on would
    // delete the live rows and put nothing in their place.
    if (DbScalar(image, QStringLiteral("SELECT COUNT(*) FROM ") + archive + QStringLiteral(" WHERE userid=:user"), p).toInt() == 0)
        return;
    DbExec(image, QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE userid=:user"), p);
    // SELECT * pairs columns by position, so both tables need the same columns in the same order.
    DbExec(image, QStringLiteral("INSERT INTO ") + table + QStringLiteral(" SELECT * FROM ") + archive
                      + QStringLiteral(" WHERE userid=:user"),
           p);
    DbExec(image, QStringLiteral("DELETE FROM ") + archive + QStringLiteral(" WHERE userid=:user"), p);
}

} // namespace

QStringList RestorableColumns(Session& db)
{
    const QStringList archived = ColumnsOf(db, QStringLiteral("FB_USR_DEL"));
    QStringList out;
    for (const QString& c : ColumnsOf(db, QStringLiteral("FB_USR")))
        if (archived.contains(c))
            out << c;
    return out;
}

RestoreOutcome RestoreArchived(Session& main, Session& image, qint64 id, qint64 dolz, qint64 podr)
{
    const vessar::db::Params byId{{QStringLiteral("id"), id}};
    const QString tabnum = DbScalar(main, QStringLiteral("SELECT tabnum FROM fb_usr_del WHERE id=:id"), byId).toString();
    if (!tabnum.trimmed().isEmpty()) {
        // The person's own id is excluded, so a row of theirs already in fb_usr is no conflict.
        const auto holder = DbQuery(main, QStringLiteral("SELECT lname,fname,sname FROM fb_usr WHERE tabnum=:t AND id<>:id"),
                                    {{QStringLiteral("t"), tabnum}, {QStringLiteral("id"), id}});
        if (!holder.isEmpty()) {
            QStringList name;
            for (const QVariant& v : holder.rows.first())
                if (!v.toString().isEmpty())
                    name << v.toString();
            return {false, name.join(QLatin1Char(' '))};
        }
    }

    {
        Transaction t(image);
        MoveBack(image, QStringLiteral("uph"), QStringLiteral("uph_del"), id);
        MoveBack(image, QStringLiteral("udc"), QStringLiteral("udc_del"), id);
        t.commit();
    }

    Transaction t(main);
    // When fb_usr already has the id, that row stays as it is, dolz and podr included, and just
    // the archived row goes.
    if (DbScalar(main, QStringLiteral("SELECT COUNT(*) FROM fb_usr WHERE id=:id"), byId).toInt() == 0) {
        QStringList target, source;
        for (const QString& c : RestorableColumns(main)) {
            target << Quoted(c);
            if (c == QStringLiteral("DOLZ"))
                source << QStringLiteral("CAST(:dolz AS BIGINT)");
            else if (c == QStringLiteral("PODR"))
                source << QStringLiteral("CAST(:podr AS BIGINT)");
            else
                source << Quoted(c);
        }
        DbExec(main,
               QStringLiteral("INSERT INTO fb_usr (") + target.join(QLatin1Char(',')) + QStringLiteral(") SELECT ")
                   + source.join(QLatin1Char(',')) + QStringLiteral(" FROM fb_usr_del WHERE id=:id"),
               {{QStringLiteral("dolz"), dolz}, {QStringLiteral("podr"), podr}, {QStringLiteral("id"), id}});
    }
    DbExec(main, QStringLiteral("DELETE FROM fb_usr_del WHERE id=:id"), byId);
    t.commit();
    return {true, {}};
}

qint64 ResolveArchivedId(qint64 archived, const QSet<qint64>& existing, QHash<qint64, qint64>& memory,
                         const std::function<std::pair<qint64, bool>()>& ask)
{
    // Say 7 no longer exists and has no mapping: if ask gives (12, true), the next person with 7
    // gets 12 unasked; after (12, false) the question comes again. The chosen id is not checked
    // against `existing`.
    if (archived == 0 || existing.contains(archived))
        return archived;
    if (memory.contains(archived))
        return memory.value(archived);
    const auto [chosen, remember] = ask();
    if (remember)
        memory.insert(archived, chosen);
    return chosen;
}

QSet<qint64> ExistingIds(Session& db, bool departments)
{
    QSet<qint64> out;
    for (const auto& row :
         DbQuery(db, departments ? QStringLiteral("SELECT id FROM fb_pod") : QStringLiteral("SELECT id FROM fb_dol")).rows)
        out.insert(row.value(0).toLongLong());
    return out;
}

} // namespace vessar::people
