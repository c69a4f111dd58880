/*
 * Builds and runs the SELECTs behind the key table and turns their rows into cell texts.
 * BuildKeyCondition makes one WHERE text with bound values out of the type filter, search and
 * range; CountKeys and ReadKeys take that same condition, so total and pages agree. Keys are
 * unsigned but the id column is signed, so keys from 2^63 up are stored negative, and the search,
 * range and position code each allow for that. Conditions and orders name fb_key as a and fb_usr
 * as b, so every statement that uses them must keep these aliases.
 */
#include "keys/keytablequery.h"
#include "platform/db/russianorder.h"

#include "keys/keymodel.h"
#include "platform/text/conversionerror.h"
#include "platform/text/keynumbers.h"
#include "session/dbconnections.h"

#include <limits>

namespace vessar::keys {

using vessar::db::Params;
using vessar::db::Result;
using vessar::db::Session;
using vessar::session::DbQuery;
using vessar::session::DbScalar;

namespace {

constexpr qint64 kSmallest = std::numeric_limits<qint64>::min();

// The unsigned decimal text of a.id, built in SQL: the database renders the signed column, so a
// key from 2^63 up would read as a negative text. Its unsigned value is 2^63 + (id + 2^63), added
// in two decimal halves of ten digits so no step leaves the signed 64-bit range.
const char kUnsignedIdText[] =
    "(CASE WHEN a.id>=0 THEN CAST(a.id AS VARCHAR(20)) ELSE "
    "CAST((a.id+9223372036854775807+1)/10000000000+922337203"
    "+(MOD(a.id+9223372036854775807+1,10000000000)+6854775808)/10000000000 AS VARCHAR(20))"
    "||LPAD(CAST(MOD(MOD(a.id+9223372036854775807+1,10000000000)+6854775808,10000000000) AS VARCHAR(10)),10,'0') "
    "END)";

// Indexed by the type filter, in the order of KeyTypeFilterItems, so an entry added to one list
// needs its partner at the same place in the other. Entry 0 sets no condition. The others begin
// with WHERE, which lets addCondition go on with AND. Where a flag may be NULL, the ordinary-key
// conditions count it as 0.
const char* const kTypeConditions[] = {
    "",
    "WHERE ((a.flag3=0) or (a.flag3 is null)) AND ((a.flag2=0) or (a.flag2 is null))",
    "WHERE a.flag3=1",
    "WHERE a.flag2>0",
    "WHERE a.fblock=1",
    "WHERE a.fblock=0",
    "WHERE a.flag1<255 AND a.flag1 IS NOT NULL",
    "WHERE ((a.flag3=0) or (a.flag3 is null)) AND ((a.flag2=0) or (a.flag2 is null)) AND a.guid=0",
    "WHERE ((EXTRACT (YEAR FROM a.expd)>1900) AND (a.expd<CURRENT_DATE))",
};

// The first part opens the WHERE and later ones are joined with AND. AND binds tighter than OR, so
// a part containing OR must bring its own brackets, as the range parts do.
void addCondition(QString& where, const QString& part)
{
    if (where.isEmpty())
        where = QStringLiteral("WHERE ") + part;
    else
        where += QStringLiteral(" AND ") + part;
}


QString dateText(const QDate& d)
{
    // An invalid date and NoDate() both give an empty cell.
    if (!d.isValid() || d == NoDate())
        return {};
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

QString holderText(const KeyListRow& row)
{
    if (row.lname.isEmpty() && row.fname.isEmpty())
        return {};
    return row.lname + QLatin1Char(' ') + row.fname;
}

} // namespace

const QStringList& KeyTypeFilterItems()
{
    static const QStringList items = {
        QString::fromUtf8("все ключи"),
        QString::fromUtf8("обычные ключи"),
        QString::fromUtf8("гостевые ключи"),
        QString::fromUtf8("системные ключи"),
        QString::fromUtf8("заблокированные ключи"),
        QString::fromUtf8("не заблокированные ключи"),
        QString::fromUtf8("с установленным лимитом проходов"),
        QString::fromUtf8("обычные ключи не выданные"),
        QString::fromUtf8("с истекшим сроком действия"),
    };
    return items;
}

std::optional<KeyRange> ParseKeyRange(const QString& keyword)
{
    // The search starts at index 1, so a keyword with no lower bound, such as ",5", finds no comma
    // and gives no range. An empty keyword ends the same way.
    const qsizetype comma = keyword.indexOf(u',', 1);
    if (comma < 1)
        return std::nullopt;
    KeyRange r;
    try {
        r.t1 = text::TextToUid(keyword.left(comma));
        r.t2 = text::TextToUid(keyword.mid(comma + 1));
    } catch (const text::ConversionError&) {
        // The dialog stores only digits; anything else is no range rather than a broken read.
        return std::nullopt;
    }
    // From 1 to the largest key text is the whole directory, so it counts as no range and costs
    // the query no condition.
    if (r.t1 == 1 && text::UidToText(r.t2) == MaxKeyText())
        return std::nullopt;
    return r;
}

KeyCondition BuildKeyCondition(const KeyTableFilter& filter, bool withSearch, bool withRange)
{
    KeyCondition c;
    const int type = filter.typeFilter;
    // Type 0 and numbers outside the table leave the condition empty, so all types are listed.
    if (type > 0 && type < int(std::size(kTypeConditions)))
        c.where = QString::fromLatin1(kTypeConditions[type]);

    if (withSearch && filter.searchDown && !filter.keyword.isEmpty()) {
        switch (filter.field) {
        case KeySearchField::Key:
            // The typed digits are matched against the unsigned number, not the stored one. A
            // stored id of -1 is searched as 18446744073709551615: the upper half is
            // 922337203+922337203+1 = 1844674407, the lower half 3709551615.
            addCondition(c.where, QStringLiteral("POSITION(CAST(:kw AS VARCHAR(100)) IN ") + QLatin1String(kUnsignedIdText)
                                      + QStringLiteral(")>0"));
            break;
        case KeySearchField::Holder:
            addCondition(c.where, QStringLiteral("POSITION(UPPER(CAST(:kw AS VARCHAR(100))) IN UPPER(COALESCE(b.lname,'')"
                                                 "||' '||COALESCE(b.fname,'')))>0"));
            // This condition names b, so CountStatement has to join the holder table; ReadKeys
            // joins it in any case.
            c.holderJoin = true;
            break;
        case KeySearchField::Comment:
            addCondition(c.where, QStringLiteral("POSITION(UPPER(CAST(:kw AS VARCHAR(100))) IN UPPER(COALESCE(a.descr,'')))>0"));
            break;
        }
        c.params.set(QStringLiteral("kw"), filter.keyword);
        c.searchApplied = true;
    }

    if (withRange) {
        if (const std::optional<KeyRange> r = ParseKeyRange(filter.range)) {
            QString part;
            // In unsigned order the ids from 0 up come first, then the negative ones from the
            // smallest towards -1. Two bounds of one sign therefore form a plain interval, and
            // must come lower first or nothing matches. A range from 5 to 18446744073709551614 has
            // t1 = 5 and t2 = -2 and crosses the sign, so it takes ids >= 5 or <= -2. With the
            // signs the other way round the bounds are reversed, and the condition exchanges them.
            if (r->t1 < 0 && r->t2 < 0)
                part = QStringLiteral("(a.id>=:t1 AND a.id<=:t2)");
            else if (r->t1 >= 0 && r->t2 < 0)
                part = QStringLiteral("(a.id>=:t1 OR a.id<=:t2)");
            else if (r->t1 < 0 && r->t2 >= 0)
                part = QStringLiteral("(a.id>=:t2 OR a.id<=:t1)");
            else
                part = QStringLiteral("(a.id>=:t1 AND a.id<=:t2)");
            // The server's index misplaces the smallest 64-bit value (the key 2^63): a bound of
            // that value is compared without the index, or the range around it comes back empty.
            if (r->t1 == kSmallest)
                part.replace(QStringLiteral("a.id<=:t1"), QStringLiteral("a.id+0<=:t1"))
                    .replace(QStringLiteral("a.id>=:t1"), QStringLiteral("a.id+0>=:t1"));
            if (r->t2 == kSmallest)
                part.replace(QStringLiteral("a.id<=:t2"), QStringLiteral("a.id+0<=:t2"))
                    .replace(QStringLiteral("a.id>=:t2"), QStringLiteral("a.id+0>=:t2"));
            addCondition(c.where, part);
            c.params.set(QStringLiteral("t1"), qlonglong(r->t1));
            c.params.set(QStringLiteral("t2"), qlonglong(r->t2));
        }
    }
    return c;
}

QString KeyOrderBy(int sortColumn, bool descending)
{
    const QString dir = descending ? QStringLiteral(" DESC") : QString();
    // The tie-breaker runs upwards in either direction; only a sort by the key itself passes the
    // direction on to it. Without it, rows with equal dates or names could change places between
    // two page reads.
    const QString byKey = KeyNumberOrder(QStringLiteral("a.id"));
    switch (sortColumn) {
    case 3: return QStringLiteral("a.expd") + dir + QLatin1Char(',') + byKey;
    case 4: return QStringLiteral("a.fblock") + dir + QLatin1Char(',') + byKey;
    case 5: return QStringLiteral("a.gdate") + dir + QLatin1Char(',') + byKey;
    case 6: // the holder's name in the Russian reader's order
        return vessar::db::RussianOrder(QStringLiteral("b.lname")) + dir + QLatin1Char(',')
            + vessar::db::RussianOrder(QStringLiteral("b.fname")) + dir + QLatin1Char(',') + byKey;
    case 7: // the comment in the Russian reader's order
        return vessar::db::RussianOrder(QStringLiteral("a.descr"), kKeyCommentLength) + dir + QLatin1Char(',') + byKey;
    default: return KeyNumberOrder(QStringLiteral("a.id"), descending);
    }
}

QString CountStatement(const KeyCondition& condition)
{
    // A condition on b would not resolve without the join; other conditions are counted on fb_key
    // alone.
    if (condition.holderJoin)
        return QStringLiteral("SELECT count(a.id) FROM fb_key a LEFT JOIN fb_usr b on (b.id=a.guid) ") + condition.where;
    return QStringLiteral("SELECT count(*) FROM fb_key a ") + condition.where;
}

int CountKeys(Session& db, const KeyCondition& condition)
{
    return DbScalar(db, CountStatement(condition), condition.params, 0).toInt();
}

QVector<KeyListRow> ReadKeys(Session& db, const KeyCondition& condition, const QString& orderBy, int first, int last)
{
    // The loop below reads these columns by position, so a new one belongs at the end of the list
    // or the indexes must move with it. orderBy becomes part of the SQL text, unlike the bound
    // search and range values, so it should come from KeyOrderBy.
    QString sql = QStringLiteral(
                      "SELECT a.id,a.expd,a.descr,a.gdate,a.fblock,b.lname,b.fname,a.flag1,a.expt,a.flag2,a.guid,a.flag3,"
                      "a.flag4,a.odo,a.extcode,a.uid,b.podr FROM fb_key a left join fb_usr b  on (b.id=a.guid) ")
        + condition.where + QStringLiteral(" ORDER BY ") + orderBy;
    Params params = condition.params;
    // ROWS counts from 1 and includes both ends: 51 to 100 gives 50 rows. With first at 0, last is
    // ignored and all rows are read.
    if (first > 0) {
        sql += QStringLiteral(" ROWS :rfirst TO :rlast");
        params.set(QStringLiteral("rfirst"), first);
        params.set(QStringLiteral("rlast"), last);
    }
    const Result r = DbQuery(db, sql, params);
    QVector<KeyListRow> rows;
    rows.reserve(r.size());
    for (const auto& v : r.rows) {
        KeyListRow k;
        k.id = v.value(0).toLongLong();
        k.expd = v.value(1).toDate();
        k.descr = db::NullableText(v.value(2));
        k.gdate = v.value(3).toDate();
        k.fblock = v.value(4).toInt();
        k.lname = db::NullableText(v.value(5));
        k.fname = db::NullableText(v.value(6));
        k.flag1 = db::NullableText(v.value(7));
        k.expt = db::NullableText(v.value(8));
        k.flag2 = db::NullableText(v.value(9));
        k.guid = db::NullableText(v.value(10));
        k.flag3 = db::NullableText(v.value(11));
        k.flag4 = db::NullableText(v.value(12));
        k.odo = db::NullableText(v.value(13));
        k.extcode = db::NullableText(v.value(14));
        k.uid = db::NullableText(v.value(15));
        k.podr = db::NullableText(v.value(16));
        rows << k;
    }
    return rows;
}

bool KeyExists(Session& db, qint64 id)
{
    // The key 2^63 is looked up without the index, which misplaces it.
    const QString sql = id == kSmallest ? QStringLiteral("SELECT id FROM fb_key WHERE id+0=:uid")
                                        : QStringLiteral("SELECT id FROM fb_key WHERE id=:uid");
    return !DbQuery(db, sql, {{QStringLiteral("uid"), qlonglong(id)}}).isEmpty();
}

// Counts the keys ahead of id in ascending unsigned order, so the key's 1-based row is the result
// plus one. With 3, 7 and -2 stored, 7 has one key before it and -2 has two, since each
// non-negative id precedes it. The count covers the whole table, with no filter applied, and id
// itself need not be stored.
int KeysBefore(Session& db, qint64 id)
{
    // Keys from 2^63 up are stored below zero and come after every positive key.
    // Nothing lies below the key 2^63, the smallest stored value (which is no bound parameter).
    if (id == std::numeric_limits<qint64>::min())
        return DbScalar(db, QStringLiteral("SELECT count(*) FROM fb_key WHERE id>=0"), {}, 0).toInt();
    const QString sql = id >= 0 ? QStringLiteral("SELECT count(*) FROM fb_key WHERE id>=0 AND id<:jkey")
                                : QStringLiteral("SELECT count(*) FROM fb_key WHERE id>=0 OR id<:jkey");
    return DbScalar(db, sql, {{QStringLiteral("jkey"), qlonglong(id)}}, 0).toInt();
}

QStringList KeyGridCells(const KeyListRow& row, bool wiegandView)
{
    // The positions are the table's column numbers: KeyOrderBy sorts by 2 to 7 and KeyExportCells
    // picks cells by the same indexes, so moving a cell means changing both.
    return {
        QString(),
        row.uid,
        KeyDisplayText(row.id, row.uid, wiegandView),
        dateText(row.expd),
        row.fblock == 1 ? QString::fromUtf8("да") : QString::fromUtf8("нет"),
        dateText(row.gdate),
        holderText(row),
        row.descr,
        row.flag1,
        row.expt,
        row.flag2,
        row.guid,
        row.flag3,
        row.flag4,
        row.odo,
        row.extcode,
    };
}

QStringList KeyExportCells(const KeyListRow& row, bool wiegandView)
{
    const QStringList cells = KeyGridCells(row, wiegandView);
    return {cells[2], cells[3], cells[4], cells[5], cells[6], cells[7]};
}

bool KeyRowTinted(const KeyListRow& row, const QDateTime& now)
{
    bool ok = false;
    int expt = row.expt.toInt(&ok);
    // An empty or non-numeric expt is passed to KeyExpired as -1, which keeps it apart from a
    // stored 0.
    if (!ok)
        expt = -1;
    // A blocked key is tinted whatever its expiry date.
    return row.fblock == 1 || KeyExpired(row.expd, expt, now);
}

bool KeyVisibleForDepartments(const KeyListRow& row, const QString& departmentFilter)
{
    // A guid of ten characters or fewer, such as "0", does not count as a holder, so that key
    // passes any department list.
    if (departmentFilter.isEmpty() || row.guid.size() <= 10)
        return true;
    // Empty parts are dropped, so "3,,5" adds no empty department for a holder with an empty podr
    // to match. Trimming each part lets "3, 5" match department "5".
    const QStringList ids = departmentFilter.split(u',', Qt::SkipEmptyParts);
    for (const QString& id : ids)
        if (id.trimmed() == row.podr)
            return true;
    return false;
}

} // namespace vessar::keys
