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

// "term sorts strictly before key" and "term equals key" under the database's order, where NULL
// comes first in an ascending and last in a descending sort.
QString before(const SortTerm& t, const QString& key)
{
    if (t.descending)
        return QStringLiteral("(%1 > %2 OR (%1 IS NOT NULL AND %2 IS NULL))").arg(t.expression, key);
    return QStringLiteral("(%1 < %2 OR (%1 IS NULL AND %2 IS NOT NULL))").arg(t.expression, key);
}
QString same(const SortTerm& t, const QString& key)
{
    return QStringLiteral("%1 IS NOT DISTINCT FROM %2").arg(t.expression, key);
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
    const QString sql =
        QStringLiteral("SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id,a.dop1,a.dop2,a.dop3,"
                       "a.dop4,a.guest,a.web_login,a.web_pass,a.balance,a.DIST_DES,a.DIST_DAT,c.sname,a.phone,a.email ")
        + kJoins + QLatin1Char(' ') + cond.where + QStringLiteral(" ORDER BY ") + sort.orderBy()
        + QStringLiteral(" ROWS %1 TO %2").arg(first).arg(last);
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
    const QVector<SortTerm> terms = sort.terms();
    QStringList keys;
    QStringList alternatives;
    QStringList equalSoFar;
    for (int i = 0; i < terms.size(); ++i) {
        const QString key = QStringLiteral("p.k%1").arg(i);
        keys << QStringLiteral("%1 AS k%2").arg(terms[i].expression).arg(i);
        QStringList conj = equalSoFar;
        conj << before(terms[i], key);
        alternatives << QLatin1Char('(') + conj.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        equalSoFar << same(terms[i], key);
    }
    const QString sql = QStringLiteral("SELECT count(*) ") + kJoins + QStringLiteral(" CROSS JOIN (SELECT ")
                        + keys.join(QLatin1Char(',')) + QLatin1Char(' ') + kJoins
                        + QStringLiteral(" WHERE a.id=:jperson) p ")
                        + whereAnd(cond, QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    return DbScalar(db, sql, withParam(cond, QStringLiteral("jperson"), personId), 0).toInt() + 1;
}

bool IsSearchColumn(int col)
{
    return (col >= 1 && col <= 5) || col == 7;
}

QVector<UserMatch> UserMatches(Session& db, const SqlConditions& cond, const UserSortList& sort, int searchColumn,
                            const QString& text)
{
    static const char* const kColumns[] = {"", "tabnum", "lname", "fname", "sname", "dolz", "", "podr"};
    if (!IsSearchColumn(searchColumn) || text.isEmpty())
        return {};
    // The text is found literally: the LIKE signs in it are escaped.
    QString needle = text.toUpper().left(kMaxPatternLength / 2 - 2);
    needle.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    needle.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    needle.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    needle = QLatin1Char('%') + needle + QLatin1Char('%');
    const QString sql = QStringLiteral("SELECT num,id FROM (SELECT ROW_NUMBER() OVER(ORDER BY ") + sort.orderBy()
                        + QStringLiteral(") AS num, a.lname,a.tabnum,a.id,a.fname,a.sname,b.name as dolz,c.name as podr ")
                        + kJoins + QLatin1Char(' ') + cond.where + QStringLiteral(") WHERE UPPER(")
                        + QLatin1String(kColumns[searchColumn])
                        + QStringLiteral(") LIKE CAST(:needle AS VARCHAR(%1)) ESCAPE '\\' ORDER BY num").arg(kMaxPatternLength);
    const auto r = DbQuery(db, sql, withParam(cond, QStringLiteral("needle"), needle));
    QVector<UserMatch> out;
    out.reserve(r.size());
    for (const auto& row : r.rows)
        out.push_back({row.value(0).toInt(), row.value(1).toLongLong()});
    return out;
}

} // namespace vessar::people
