/*
 * Builds the SQL that reads passes from the journal and its archive tables, and runs it.
 * BuildPassStatement writes one SELECT per table, joins them with UNION and records in the
 * PassStatement which filters went into the SQL and which were left out. ReadJournalRows applies a
 * left-out controller filter to each row through keepsRow, whereas a left-out people filter is the
 * caller's task. ReadPasses and ReadPassesByPerson turn the remaining rows into PassRow values.
 */
#include "reports/passquery.h"

#include "reports/log.h"
#include "session/archivetables.h"

namespace vessar::reports {

bool PassIsEntry(int evn, int vor)
{
    // With vor 2 the two event codes swap their meaning: 5 is then the entry, while for any other
    // value 3 is.
    return vor == 2 ? evn == 5 : evn == 3;
}

void PassStatement::setPerson(qint64 personId)
{
    // Each SELECT has its own person parameter: usr for the journal, then usr1, usr2 and so on for
    // the archives. A statement of scope One is built with person 0, so this has to run before it
    // is read.
    for (int b = 0; b < branches; ++b)
        params.set(b == 0 ? QStringLiteral("usr") : QStringLiteral("usr%1").arg(b), personId);
}

bool PassStatement::keepsRow(const vessar::db::Row& row) const
{
    // Tests the controller only when the ids did not go into the SQL. Without an a.dvs column
    // there is nothing to test and every row passes, so a query with a controller choice should
    // select a.dvs.
    return controllersBound || controllerColumn < 0
        || controllers.contains(row.value(controllerColumn).toString().trimmed());
}

QDateTime ThroughItsLastSecond(const QDateTime& end)
{
    const QTime t = end.time();
    // The end is compared with <=, so 18:30:15 becomes 18:30:15.999 and passes within that last
    // second still count.
    return QDateTime(end.date(), QTime(t.hour(), t.minute(), t.second(), 999));
}

PassStatement BuildPassStatement(const PassQuery& query, const ReportSelection& selection,
                                 const QStringList& archiveTables)
{
    PassStatement out;
    QStringList tables{QStringLiteral("fb_evn")};
    for (const QString& name : archiveTables) {
        const QString quoted = vessar::session::QuotedArchiveTable(name);
        if (quoted.isEmpty())
            qCWarning(lcReports) << "not an archive table, left out:" << name;
        else
            tables << quoted;
    }
    out.branches = int(tables.size());
    for (const QString& id : selection.controllerIds)
        out.controllers.insert(id);
    // Every SELECT binds the whole list again, so the limit applies to ids times tables: 200
    // controllers over 3 tables need 600 parameters. Above the limit the SQL names no controller
    // and keepsRow filters instead.
    out.controllersBound = selection.controllerIds.size() * out.branches <= kMaxBoundControllers;
    QList<qint64> people;
    // People are bound once each even if listed twice. The set out.people is filled whether or not
    // they are bound, so that callers can filter by it.
    if (query.person == PersonScope::Listed) {
        for (const ReportPerson& p : selection.people)
            if (!out.people.contains(p.id())) {
                out.people.insert(p.id());
                people << p.id();
            }
        out.peopleBound = !people.isEmpty() && people.size() * out.branches <= kMaxBoundPeople;
    }
    const QStringList columns = query.columns.split(QLatin1Char(','));
    // The index is found by splitting at commas, so an expression with a comma of its own placed
    // before a.dvs would shift it.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].trimmed() == QLatin1String("a.dvs"))
            out.controllerColumn = i;

    QStringList parts;
    for (int b = 0; b < out.branches; ++b) {
        const QString s = b == 0 ? QString() : QString::number(b);
        // The underscore keeps list parameters apart: person 1 in table 2 is u1_2, while plain u12
        // is already person 12 in the journal.
        const QString k = b == 0 ? QString() : QStringLiteral("_") + s;
        QString sql = QStringLiteral("SELECT ") + query.columns + QStringLiteral(" FROM ") + tables[b] + query.joins
            + (query.wholeDays ? QStringLiteral(" WHERE a.dt>=:st%1 AND a.dt<:et%1")
                               : QStringLiteral(" WHERE a.dt>=:st%1 AND a.dt<=:et%1"))
                  .arg(s);
        // Whole days use a half-open range, from midnight of the first day to just before midnight
        // after the last, so the last day counts in full whatever the time of the selection's end.
        out.params.set(QStringLiteral("st") + s,
                       query.wholeDays ? QDateTime(selection.start.date(), QTime(0, 0)) : selection.start);
        out.params.set(QStringLiteral("et") + s,
                       query.wholeDays ? QDateTime(selection.end.date().addDays(1), QTime(0, 0))
                                       : ThroughItsLastSecond(selection.end));
        if (query.person == PersonScope::One) {
            sql += QStringLiteral(" AND a.usr=:usr") + s;
            out.params.set(QStringLiteral("usr") + s, qint64(0));
        } else if (query.person == PersonScope::Any || (query.person == PersonScope::Listed && !out.peopleBound)) {
            // Also taken for a list too long to bind; the rows then include other people, and the
            // reader has to check them against out.people.
            sql += QStringLiteral(" AND a.usr>0");
        } else if (query.person == PersonScope::Listed) {
            QStringList names;
            for (int i = 0; i < people.size(); ++i) {
                const QString name = QStringLiteral("u%1%2").arg(i).arg(k);
                names << QLatin1Char(':') + name;
                out.params.set(name, people[i]);
            }
            sql += QStringLiteral(" AND a.usr in (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        if (out.controllersBound) {
            QStringList names;
            for (int i = 0; i < selection.controllerIds.size(); ++i) {
                const QString name = QStringLiteral("k%1%2").arg(i).arg(k);
                names << QLatin1Char(':') + name;
                out.params.set(name, selection.controllerIds[i]);
            }
            sql += QStringLiteral(" AND a.dvs in (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        // The condition is appended without parentheses, so one with an OR at its top level has to
        // bring its own.
        if (!query.events.isEmpty())
            sql += QStringLiteral(" AND ") + query.events;
        parts << sql;
    }
    // UNION merges rows that agree in every selected column, so a pass held in both the journal
    // and an archive is returned once. Adding or removing a column changes which rows count as
    // equal.
    out.sql = parts.join(QStringLiteral(" UNION "));
    // The order applies to the united result, which is why callers name columns by position,
    // counted from 1.
    if (!query.orderBy.isEmpty())
        out.sql += QStringLiteral(" ORDER BY ") + query.orderBy;
    return out;
}

void ReadJournalRows(vessar::db::Session& db, const PassStatement& statement,
                     const std::function<bool(const vessar::db::Row&)>& onRow)
{
    db.queryEach(statement.sql, statement.params, [&](const vessar::db::Row& row) {
        return statement.keepsRow(row) ? onRow(row) : true;
    });
}

namespace {

PassRow passOf(const vessar::db::Row& row)
{
    PassRow p;
    // The cells are read in place (a missing one reads as null).
    static const QVariant none;
    // The explicit reference return type avoids copying a cell on each access; none is static so
    // that the reference stays valid.
    auto at = [&](qsizetype i) -> const QVariant& { return i < row.size() ? row.at(i) : none; };
    p.dt = at(0).toDateTime();
    p.evn = at(1).toInt();
    p.evnh = at(2).toInt();
    p.uid = at(3).toString();
    p.dvs = at(4).toString().trimmed();
    p.controllerName = at(5).toString();
    p.vor = at(6).isNull() ? 0 : at(6).toInt();
    return p;
}

} // namespace

QVector<PassRow> ReadPasses(vessar::db::Session& db, const PassStatement& statement)
{
    QVector<PassRow> out;
    ReadJournalRows(db, statement, [&](const vessar::db::Row& row) {
        out.push_back(passOf(row));
        return true;
    });
    return out;
}

PassesByPerson ReadPassesByPerson(vessar::db::Session& db, const ReportSelection& selection,
                                  const QStringList& archiveTables)
{
    PassesByPerson out;
    if (selection.people.isEmpty())
        return out;
    PassQuery q;
    // The person goes last, so the pass columns keep their places (and the UNION compares the
    // same columns as a person's own statement, plus the person).
    q.columns += QStringLiteral(",a.usr");
    q.person = PersonScope::Listed;
    // Position 8 is the appended a.usr, read below as index 7. Having it first keeps each person's
    // passes together, in time order.
    q.orderBy = QStringLiteral("8, 1, 2");
    const PassStatement st = BuildPassStatement(q, selection, archiveTables);
    qint64 current = 0;
    QVector<PassRow>* passes = nullptr;
    ReadJournalRows(db, st, [&](const vessar::db::Row& row) {
        const qint64 usr = row.value(7).toLongLong();
        if (!passes || usr != current) {
            current = usr;
            // The pointer leads into the hash and could dangle after an insertion, so it is
            // fetched anew at each change of person, and nothing is inserted in between. It is
            // null for people outside the list, whose rows are dropped; a listed person without
            // passes gets no entry.
            passes = st.people.contains(usr) ? &out[usr] : nullptr;
        }
        if (passes)
            passes->push_back(passOf(row));
        return true;
    });
    return out;
}

} // namespace vessar::reports
