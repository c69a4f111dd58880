/*
 * Filters, lists and purges the archived people in fb_usr_del. BuildArchiveConditions turns the
 * filter into a WHERE text plus named parameters, and LoadArchive puts that text behind its SELECT
 * and passes the parameters along. The typed patterns, dates and authors travel as parameters,
 * while column names are written into the SQL itself. PurgeArchived works on two database
 * sessions, and its order of deletion matters.
 */
#include "people/archivefilter.h"
#include "platform/db/russianorder.h"

#include "platform/db/db.h"
#include "session/dbconnections.h"

using vessar::db::Params;
using vessar::db::Session;
using vessar::db::Transaction;
using vessar::session::DbExec;
using vessar::session::DbQuery;

namespace vessar::people {

// '^' separates alternatives and '&' joins terms that must all match; '*' and '?' become the LIKE
// wildcards. For column lname and prefix l, "Iv*^Pe?&*ov" gives ((lname LIKE :l1) OR (lname LIKE
// :l2 AND lname LIKE :l3)) with the values "Iv%", "Pe_" and "%ov".
QString ArchivePatternCondition(const QString& column, const QString& text, const QString& prefix, Params& params)
{
    // An empty text is a search of its own: it finds the rows where the column has no value.
    if (text.isEmpty())
        return QStringLiteral("(") + column + QStringLiteral(" = '' OR ") + column + QStringLiteral(" IS NULL)");
    QStringList alternatives;
    bool matchesAll = false;
    int n = 0;
    for (const QString& alternative : text.split(QLatin1Char('^'), Qt::SkipEmptyParts)) {
        QStringList terms;
        for (const QString& term : alternative.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            // The counter runs on across alternatives, so names stay unique within one call. Calls
            // that share the same params need different prefixes, or they would overwrite each
            // other's values.
            const QString name = prefix + QString::number(++n);
            QString like = term.left(kMaxPatternLength);
            like.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
            params.set(name, like);
            terms << column + QStringLiteral(" LIKE :") + name;
        }
        // An alternative made only of '&' has no terms and so restricts nothing; joined by OR, it
        // lifts the whole condition.
        if (terms.isEmpty())
            matchesAll = true;
        else
            alternatives << QStringLiteral("(") + terms.join(QStringLiteral(" AND ")) + QStringLiteral(")");
    }
    if (alternatives.isEmpty() || matchesAll)
        return {};
    return QStringLiteral("(") + alternatives.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

SqlConditions BuildArchiveConditions(const ArchiveFilter& f, const QString& departmentFilter)
{
    SqlConditions out;
    QStringList parts;
    if (f.byTime) {
        parts << QStringLiteral("deldate BETWEEN :d1 and :d2");
        out.params.set(QStringLiteral("d1"), QDateTime(f.from, QTime(0, 0)));
        // The end is the last millisecond of the day, so deletions made during the final day are
        // included.
        out.params.set(QStringLiteral("d2"), QDateTime(f.to, QTime(23, 59, 59, 999)));
    }
    // No author ticked, or all of them, means no restriction. Two ticked of five give (delauthor =
    // :a1 OR delauthor = :a2).
    if (f.byAuthor && !f.ticked.isEmpty() && f.ticked.size() < f.authors.size()) {
        QStringList eq;
        for (int i = 0; i < f.ticked.size(); ++i) {
            const QString name = QStringLiteral("a") + QString::number(i + 1);
            out.params.set(name, f.ticked.at(i));
            eq << QStringLiteral("delauthor = :") + name;
        }
        parts << QStringLiteral("(") + eq.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    }
    const auto text = [&](bool on, const char* column, const QString& value, const char* prefix) {
        if (!on)
            return;
        const QString c = ArchivePatternCondition(QString::fromLatin1(column), value, QString::fromLatin1(prefix), out.params);
        if (!c.isEmpty())
            parts << c;
    };
    text(f.bySurname, "lname", f.surname, "l");
    text(f.byPosition, "dolztxt", f.position, "p");
    text(f.byDepartment, "podrtxt", f.department, "s");
    // A limited operator sees only the archived people of the departments allowed.
    const QString limit = DepartmentCondition(QStringLiteral("podr"), departmentFilter);
    if (!limit.isEmpty())
        parts << limit;
    // The text carries its own leading " WHERE " and stays empty without conditions, so
    // LoadArchive can append it as it is.
    if (!parts.isEmpty())
        out.where = QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    return out;
}

std::optional<std::pair<QDateTime, QDateTime>> ArchiveDeletionSpan(Session& db)
{
    const auto range = DbQuery(db, QStringLiteral("SELECT max(deldate),min(deldate) FROM fb_usr_del"));
    // An aggregate query returns one row even for an empty table, so the null value is what shows
    // an empty archive.
    if (range.isEmpty() || range.value(0, 0).isNull())
        return std::nullopt;
    // The latest deletion comes first in the pair and the earliest second.
    return std::pair{range.value(0, 0).toDateTime(), range.value(0, 1).toDateTime()};
}

QStringList ArchiveAuthors(Session& db)
{
    QStringList out;
    for (const auto& row : DbQuery(db, QStringLiteral("SELECT distinct delauthor FROM fb_usr_del ORDER by delauthor")).rows)
        out << row.value(0).toString();
    return out;
}

QVector<ArchivedPerson> LoadArchive(Session& db, const SqlConditions& where, int sortColumn, bool descending)
{
    static const char* const columns[] = {"deldate", "tabnum", "lname", "fname", "sname",
                                          "dolztxt", "podrtxt", "deldate", "delauthor"};
    // ORDER BY takes a column name, not a bound value, so the number only selects from the fixed
    // list; anything outside 1 to 8 sorts by deldate.
    const int col = sortColumn >= 1 && sortColumn <= 8 ? sortColumn : 0;
    QString order = QString::fromLatin1(columns[col]);
    // Names and texts in the Russian reader's order; dates and tab numbers as stored.
    if (col >= 2 && col != 7)
        order = vessar::db::RussianOrder(order);
    if (descending)
        order += QStringLiteral(" DESC");
    // The result is read by position: this list and the row.value() indexes below must change
    // together. It has fname before lname, unlike the sort columns above.
    const auto r = DbQuery(db,
                           QStringLiteral("SELECT id,tabnum,fname,lname,sname,dolztxt,podrtxt,deldate,delauthor,dolz,podr "
                                          "FROM fb_usr_del")
                               + where.where + QStringLiteral(" ORDER BY ") + order,
                           where.params);
    QVector<ArchivedPerson> out;
    out.reserve(r.size());
    for (const auto& row : r.rows)
        out.push_back({row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(),
                       row.value(3).toString(), row.value(4).toString(), row.value(5).toString(),
                       row.value(6).toString(), row.value(7).toDateTime(), row.value(8).toString(),
                       row.value(9).toLongLong(), row.value(10).toLongLong()});
    return out;
}

// The image rows go first, both deletes in one transaction, and the main row last. The two
// sessions share no transaction: if the image part throws, the person is still listed and the
// purge can be repeated.
void PurgeArchived(Session& main, Session& image, qint64 id)
{
    {
        Transaction t(image);
        DbExec(image, QStringLiteral("DELETE FROM uph_del WHERE userid=:user"), {{QStringLiteral("user"), id}});
        DbExec(image, QStringLiteral("DELETE FROM udc_del WHERE userid=:user"), {{QStringLiteral("user"), id}});
        t.commit();
    }
    DbExec(main, QStringLiteral("DELETE FROM fb_usr_del WHERE id=:id"), {{QStringLiteral("id"), id}});
}

} // namespace vessar::people
