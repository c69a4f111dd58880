#include "people/userstablequeries.h"

#include "session/dbconnections.h"

#include <QDate>
#include <QLocale>

using vessar::db::Params;
using vessar::db::Session;
using vessar::session::DbQuery;
using vessar::session::DbScalar;

namespace vessar::people {

namespace {

const QString kJoins = QStringLiteral(
    "FROM fb_usr a left join fb_dol b  on (a.dolz=b.id) left join fb_pod c  on (a.podr=c.id)");

QString text(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
    return v.toString();
}

// The conditions followed by one more condition.
QString whereAnd(const SqlConditions& cond, const QString& more)
{
    return cond.where.isEmpty() ? QStringLiteral("WHERE ") + more : cond.where + QStringLiteral(" AND ") + more;
}

Params withParam(const SqlConditions& cond, const QString& name, const QVariant& value)
{
    Params p = cond.params;
    p.set(name, value);
    return p;
}

// Whether the sort needs the position or department rows (the conditions never do).
bool sortNeedsJoins(const UserSortList& sort)
{
    for (const SortTerm& t : sort.terms())
        if (!t.expression.startsWith(QLatin1String("a.")))
            return true;
    return false;
}

// The people rows, joined only where the sort needs it.
QString sortSource(const UserSortList& sort)
{
    return sortNeedsJoins(sort) ? kJoins : QStringLiteral("FROM fb_usr a");
}

// "term sorts strictly before (after) key" under the database's order, where NULL comes first in
// an ascending and last in a descending sort.
QString beyond(const SortTerm& t, const QString& key, bool after)
{
    if (t.descending != after)
        return QStringLiteral("(%1 > %2 OR (%1 IS NOT NULL AND %2 IS NULL))").arg(t.expression, key);
    return QStringLiteral("(%1 < %2 OR (%1 IS NULL AND %2 IS NOT NULL))").arg(t.expression, key);
}

// The sort keys of one person as the derived table p (k0, k1, ...), and the condition that a row
// sorts before (after) that person. The last key is the unique id, so no row ties with the person.
struct PersonOrder {
    QString source;    // " CROSS JOIN (SELECT ... WHERE a.id=:jperson) p"
    QString condition; // "((..) OR (.. AND ..))"
};
PersonOrder personOrder(const UserSortList& sort, bool after)
{
    const QVector<SortTerm> terms = sort.terms();
    QStringList keys;
    QStringList alternatives;
    QStringList equalSoFar;
    for (int i = 0; i < terms.size(); ++i) {
        const QString key = QStringLiteral("p.k%1").arg(i);
        keys << QStringLiteral("%1 AS k%2").arg(terms[i].expression).arg(i);
        QStringList conj = equalSoFar;
        conj << beyond(terms[i], key, after);
        alternatives << QLatin1Char('(') + conj.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        equalSoFar << QStringLiteral("%1 IS NOT DISTINCT FROM %2").arg(terms[i].expression, key);
    }
    return {QStringLiteral(" CROSS JOIN (SELECT ") + keys.join(QLatin1Char(',')) + QLatin1Char(' ') + sortSource(sort)
                + QStringLiteral(" WHERE a.id=:jperson) p "),
            QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')')};
}

} // namespace

QString BalanceText(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("0");
    QLocale ru(QLocale::Russian, QLocale::Russia);
    ru.setNumberOptions(QLocale::OmitGroupSeparator);
    return ru.toString(value.toDouble(), 'g', 15);
}

int CountUsers(Session& db, const SqlConditions& cond)
{
    const QString sql = QStringLiteral("SELECT count(id) FROM fb_usr a ") + cond.where;
    return DbScalar(db, sql, cond.params, 0).toInt();
}

QVector<QStringList> LoadUsersPage(Session& db, const SqlConditions& cond, const UserSortList& sort, int first,
                                   int last)
{
    // The window of ids is chosen on the sort keys alone (a narrow sort of the whole list); only
    // the rows of the page are then read in full.
    const QString sql =
        QStringLiteral("SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id,a.dop1,a.dop2,a.dop3,"
                       "a.dop4,a.guest,a.web_login,a.web_pass,a.balance,a.DIST_DES,a.DIST_DAT,c.sname,a.phone,a.email "
                       "FROM (SELECT a.id AS pid ")
        + sortSource(sort) + QLatin1Char(' ') + cond.where + QStringLiteral(" ORDER BY ") + sort.orderBy()
        + QStringLiteral(" ROWS %1 TO %2) w JOIN fb_usr a ON (a.id=w.pid) left join fb_dol b  on (a.dolz=b.id) "
                         "left join fb_pod c  on (a.podr=c.id) ORDER BY ")
              .arg(first)
              .arg(last)
        + sort.orderBy();
    const auto r = DbQuery(db, sql, cond.params);
    QVector<QStringList> rows;
    rows.reserve(r.size());
    for (const auto& row : r.rows) {
        QStringList cells;
        cells.reserve(kUserColumnCount);
        for (int c = 0; c <= ColGuest - 1; ++c)
            cells << text(row.value(c));
        cells << (row.value(ColGuest).toInt() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
        cells << text(row.value(ColWebLogin)) << text(row.value(ColWebPass));
        cells << BalanceText(row.value(ColBalance));
        const QString mailTo = text(row.value(ColMailTo));
        cells << mailTo << (mailTo.isEmpty() ? QString() : text(row.value(ColMailUntil)));
        cells << text(row.value(ColDepartmentShort)) << text(row.value(ColPhone)) << text(row.value(ColEmail));
        rows.push_back(cells);
    }
    return rows;
}

int UserListNumber(Session& db, const SqlConditions& cond, const UserSortList& sort, qint64 personId)
{
    // Whether the person exists and passes the conditions: one look-up by the key.
    const QVariant inList = DbScalar(db, QStringLiteral("SELECT a.id FROM fb_usr a ") + whereAnd(cond, QStringLiteral("a.id=:juser")),
                                     withParam(cond, QStringLiteral("juser"), personId));
    if (inList.isNull())
        return -1;
    // The list number is one more than the number of people that sort before the person. This
    // counts with the sort keys alone instead of numbering the whole sorted list.
    const PersonOrder order = personOrder(sort, false);
    const QString sql = QStringLiteral("SELECT count(*) ") + sortSource(sort) + order.source
                        + whereAnd(cond, order.condition);
    return DbScalar(db, sql, withParam(cond, QStringLiteral("jperson"), personId), 0).toInt() + 1;
}

bool IsSearchColumn(int col)
{
    return (col >= 1 && col <= 5) || col == 7;
}

UserMatchWalk FindUserMatches(Session& db, const SqlConditions& cond, const UserSortList& sort, int searchColumn,
                              const QString& text, qint64 afterId)
{
    UserMatchWalk walk;
    if (!IsSearchColumn(searchColumn) || text.isEmpty())
        return walk;
    // The text is found literally: the LIKE signs in it are escaped.
    QString needle = text.toUpper().left(kMaxPatternLength / 2 - 2);
    needle.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    needle.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    needle.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    needle = QLatin1Char('%') + needle + QLatin1Char('%');
    const QString match = QStringLiteral("UPPER(%1) LIKE CAST(:needle AS VARCHAR(%2)) ESCAPE '\\'")
                              .arg(UserSortList::columnTerm(searchColumn)) // the search columns sort by the same values
                              .arg(kMaxPatternLength);
    const Params params = withParam(cond, QStringLiteral("needle"), needle);
    auto firstOf = [&](const QString& from, const QString& condition, const Params& p) -> std::optional<UserMatch> {
        const QVariant id = DbScalar(db, QStringLiteral("SELECT FIRST 1 a.id ") + from + whereAnd(cond, condition)
                                             + QStringLiteral(" ORDER BY ") + sort.orderBy(),
                                     p);
        if (id.isNull())
            return std::nullopt;
        const int number = UserListNumber(db, cond, sort, id.toLongLong());
        if (number < 1)
            return std::nullopt;
        return UserMatch{number, id.toLongLong()};
    };
    walk.first = firstOf(kJoins + QLatin1Char(' '), match, params);
    if (walk.first && afterId != 0) {
        const PersonOrder order = personOrder(sort, true);
        Params p = params;
        p.set(QStringLiteral("jperson"), afterId);
        walk.next = firstOf(kJoins + order.source, match + QStringLiteral(" AND ") + order.condition, p);
    }
    return walk;
}

QVector<UserMatch> UserMatches(Session& db, const SqlConditions& cond, const UserSortList& sort, int searchColumn,
                               const QString& text)
{
    QVector<UserMatch> out;
    UserMatchWalk walk = FindUserMatches(db, cond, sort, searchColumn, text, 0);
    while (walk.first) {
        const UserMatch m = walk.next ? *walk.next : *walk.first;
        if (!out.isEmpty() && m.id == out.front().id)
            break;
        out.push_back(m);
        walk.next = FindUserMatches(db, cond, sort, searchColumn, text, m.id).next;
    }
    return out;
}

} // namespace vessar::people
