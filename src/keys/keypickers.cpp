/*
 * Reads the lists from which a key is picked and checks what was picked, typed or keyed in.
 * BuildPickerFilter turns search text into an SQL fragment with bound values, which ReadPickerKeys
 * and ReadControlKeys append to their own WHERE before the sort order and the row range. Rows from
 * ReadPickerKeys carry the shown text and flags that CheckPickedKey judges later without another
 * query. KeypadPress builds a code digit by digit, and KeypadCodeKey turns a code into key text.
 */
#include "keys/keypickers.h"
#include "keys/keymodel.h"
#include "platform/db/russianorder.h"

#include "platform/text/conversionerror.h"
#include "platform/text/keynumbers.h"
#include "platform/text/network.h"
#include "platform/text/numbers.h"
#include "session/dbconnections.h"

#include <QSet>

namespace vessar::keys {

using vessar::db::Params;
using vessar::db::Result;
using vessar::db::Session;
using vessar::session::DbQuery;

namespace {

const QString kStarError = QStringLiteral("*error*");


// ROWS counts from 1 and includes both ends, so a page of 50 is 1 to 50, then 51 to 100. The
// clause must come last, after ORDER BY.
void addRows(QString& sql, Params& params, int first, int last)
{
    sql += QStringLiteral(" ROWS :rfirst TO :rlast");
    params.set(QStringLiteral("rfirst"), first);
    params.set(QStringLiteral("rlast"), last);
}

// A non-empty fragment starts with AND, so the statement must already hold a WHERE condition.
void addFilter(QString& sql, Params& params, const PickerFilter& filter)
{
    sql += filter.where;
    for (const auto& [name, value] : filter.params.items())
        params.set(name, value);
}

} // namespace

PickerFilter BuildPickerFilter(const QString& typed, bool withHolder)
{
    PickerFilter f;
    if (typed.isEmpty())
        return f;
    // The holder test names alias b, so the query that receives it must join the people table
    // under that alias: ReadControlKeys does, ReadPickerKeys does not.
    const QString holder = withHolder ? QStringLiteral(" or b.fio containing :qholder") : QString();
    f.text = typed;
    if (IsDigits(typed)) {
        qint64 number = 0;
        try {
            number = text::TextToUid(typed);
        } catch (const text::ConversionError&) {
            number = 0; // longer than any key: only the comment can hold it
        }
        // The id column is searched in its stored signed form: 18446744073709551614 is looked up
        // as -2.
        f.key = QString::number(number);
        f.where = QStringLiteral(" AND (cast(a.id as varchar(21)) containing :qkey or a.descr containing :qtext") + holder
            + QLatin1Char(')');
        f.params.set(QStringLiteral("qkey"), f.key);
    } else {
        // CONTAINING ignores letter case, Cyrillic included.
        f.where = QStringLiteral(" AND (a.descr containing :qtext") + holder + QLatin1Char(')');
    }
    f.params.set(QStringLiteral("qtext"), typed);
    if (withHolder)
        f.params.set(QStringLiteral("qholder"), typed);
    return f;
}

KeyType PickerKeyRow::kind() const
{
    if (flag2 >= 1)
        return KeyType::System;
    return flag3 == 1 ? KeyType::Guest : KeyType::Normal;
}

QVector<PickerKeyRow> ReadPickerKeys(Session& db, bool guestOnly, const PickerFilter& filter, const PickerSort& sort,
                                     const QList<qint64>& excluded, const QDate& today, int first, int last,
                                     bool wiegandView)
{
    QString sql = QStringLiteral("SELECT a.id,a.expd,a.descr,a.gdate,a.fblock,a.flag2,a.flag3,a.flag4,a.uid FROM fb_key a ");
    Params params;
    if (guestOnly) {
        sql += QStringLiteral("WHERE a.flag3=1 ");
    } else {
        // Keys other than guest ones must be unblocked, without a holder and either undated or
        // good through today; expiry is compared by day, not by minute. Guest keys enter through
        // the last branch whatever their block, date or holder.
        sql += QStringLiteral("WHERE ((a.fblock=0 and a.expd>=:dt and a.guid<1) or (a.fblock=0 and a.expd=:dt2 and a.guid<1) "
                              "or (a.flag3=1)) ");
        params.set(QStringLiteral("dt"), today);
        params.set(QStringLiteral("dt2"), NoDate());
    }
    addFilter(sql, params, filter);
    // Keys the person's other accesses name are left out here, so every page is full.
    if (!excluded.isEmpty()) {
        // Each id is bound as its own parameter, x0, x1 and so on; an empty list must skip the
        // clause, as NOT IN () is not valid SQL.
        QStringList names;
        for (int i = 0; i < excluded.size(); ++i) {
            const QString name = QStringLiteral("x%1").arg(i);
            names << QLatin1Char(':') + name;
            params.set(name, qlonglong(excluded[i]));
        }
        sql += QStringLiteral(" AND a.id NOT IN (") + names.join(u',') + QLatin1Char(')');
    }
    const QString dir = sort.descending ? QStringLiteral(" DESC") : QString();
    // Equal comments are ordered by key number, which keeps rows from shifting between pages; any
    // column but 3 sorts by key number alone.
    sql += sort.column == 3 ? QStringLiteral(" ORDER BY ") + vessar::db::RussianOrder(QStringLiteral("a.descr"), kKeyCommentLength) + dir
                                + QLatin1Char(',') + KeyNumberOrder(QStringLiteral("a.id"))
                            : QStringLiteral(" ORDER BY ") + KeyNumberOrder(QStringLiteral("a.id"), sort.descending);
    addRows(sql, params, first, last);
    const Result r = DbQuery(db, sql, params);
    QVector<PickerKeyRow> out;
    out.reserve(r.size());
    for (const auto& v : r.rows) {
        PickerKeyRow k;
        k.id = v.value(0).toLongLong();
        k.expd = v.value(1).toDate();
        k.descr = db::NullableText(v.value(2));
        k.flag2 = v.value(5).toInt();
        k.flag3 = v.value(6).toInt();
        k.flag4 = v.value(7).toInt();
        k.uid = db::NullableText(v.value(8));
        // The stored uid is left out of the shown text, so in the facility-card view a number
        // above 16777215 shows as *error* and CheckPickedKey refuses it.
        k.shown = KeyDisplayText(k.id, QString(), wiegandView);
        out << k;
    }
    return out;
}

bool PersonOwnsRoom(Session& db, const QString& personId)
{
    bool ok = false;
    const qlonglong id = personId.toLongLong(&ok);
    // An id that is not a 13-character number answers false without a query.
    if (personId.size() != 13 || !ok)
        return false;
    return !DbQuery(db, QStringLiteral("SELECT dvs FROM fb_hst WHERE usr=:usr"), {{QStringLiteral("usr"), id}}).isEmpty();
}

// At most one of refusal and question is filled; both stay empty for a normal key with nothing
// against it. The repeat-passage rule is tested for normal keys only.
PickCheck CheckPickedKey(const PickerKeyRow& row, bool roomOwner)
{
    PickCheck c;
    if (row.shown == kStarError) {
        c.refusal = kStarError;
        return c;
    }
    switch (row.kind()) {
    case KeyType::System: c.question = QString::fromUtf8("Вы выбрали системный ключ. Продолжить?"); break;
    case KeyType::Guest: c.question = QString::fromUtf8("Вы выбрали гостевой ключ. Продолжить?"); break;
    case KeyType::Normal:
        if (row.flag4 == 1 && roomOwner)
            c.refusal = QString::fromUtf8(
                "Опция \"Всегда разрешать повторный проход\" не может быть включена для хозяина помещения.");
        break;
    }
    return c;
}

QVector<UnknownKeyRow> ReadUnknownKeys(Session& db, int hours, bool wiegandView)
{
    // The depth is bound and counted back from the current moment, date included.
    const Result r = DbQuery(db,
                             QStringLiteral("SELECT a.dt,a.ekey,a.dvs FROM fb_evn a LEFT JOIN fb_key b on (b.id=a.ekey) "
                                            "WHERE a.dt>dateadd(-cast(:hours as integer) hour to current_timestamp) "
                                            "AND a.ekey<>0 AND b.id IS NULL order by a.dt DESC"),
                             {{QStringLiteral("hours"), std::clamp(hours, 1, 750)}});
    QVector<UnknownKeyRow> out;
    QSet<qint64> seen;
    for (const auto& v : r.rows) {
        const qint64 id = v.value(1).toLongLong();
        // Rows come newest first, so the first one met for a key is its latest event and the older
        // ones are dropped.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        out << UnknownKeyRow{v.value(0).toDateTime(), text::FormatMac(db::NullableText(v.value(2))),
                             KeyDisplayText(id, QString(), wiegandView), id};
    }
    return out;
}

QVector<ControlKeyRow> ReadControlKeys(Session& db, const PickerFilter& filter, bool descending, int first, int last,
                                       bool wiegandView)
{
    // flag3 is tested for null as well because null <> 1 is not true in SQL and would drop such
    // keys; the left join keeps keys without a holder.
    QString sql = QStringLiteral("SELECT a.id,a.expd,a.descr,b.fio FROM fb_key a LEFT JOIN fb_usr b on (b.id=a.guid) "
                                 "WHERE (a.flag3<>1 or a.flag3 is null)");
    Params params;
    addFilter(sql, params, filter);
    sql += QStringLiteral(" ORDER BY ") + KeyNumberOrder(QStringLiteral("a.id"), descending);
    addRows(sql, params, first, last);
    const Result r = DbQuery(db, sql, params);
    QVector<ControlKeyRow> out;
    out.reserve(r.size());
    for (const auto& v : r.rows) {
        const qint64 id = v.value(0).toLongLong();
        out << ControlKeyRow{id, KeyDisplayText(id, QString(), wiegandView), db::NullableText(v.value(3)), db::NullableText(v.value(2))};
    }
    return out;
}

// The number is worked out to check the input, but the result is text. In the decimal view
// 001-00002 comes back as 65538, while plain digits keep their leading zeros.
TypedControlKey ReadTypedControlKey(const QString& typed, bool wiegandView)
{
    TypedControlKey k;
    if (typed.isEmpty()) {
        k.error = BadKeyUidText();
        return k;
    }
    QString decimal = typed;
    if (wiegandView) {
        const bool form = typed.size() == 9 && typed[3] == QLatin1Char('-') && IsDigits(typed.left(3))
            && IsDigits(typed.mid(4));
        // A wrong form becomes an empty text, so it shares the refusal below with a conversion
        // that yields nothing.
        decimal = form ? text::WiegandTextToNumber(typed) : QString();
        if (decimal.isEmpty()) {
            k.error = QString::fromUtf8("Укажите ключ в формате 999-99999");
            return k;
        }
    }
    if (decimal.size() == 20 && decimal > QLatin1String("18446744073709551614")) {
        k.error = BadKeyUidText();
        return k;
    }
    const std::optional<QString> normal = NormalizeKeyUid(decimal);
    qint64 id = 0;
    if (normal) {
        try {
            id = text::TextToUid(*normal);
        } catch (const text::ConversionError&) {
            id = 0;
        }
    }
    if (id == 0) {
        k.error = BadKeyUidText();
        return k;
    }
    // Typed as a facility-card text in the decimal view: written as the number it names.
    k.text = !wiegandView && typed.contains(QLatin1Char('-')) ? *normal : typed;
    return k;
}

TypedControlKey KeypadCodeKey(const QString& code, bool wiegandView)
{
    TypedControlKey k;
    // No code yet is neither a key nor an error: both texts stay empty.
    if (code.isEmpty())
        return k;
    // The code is read as hexadecimal: 123 gives 291. Six decimal digits reach at most 999999
    // hexadecimal, 10066329, which still fits the facility-card form.
    const qint64 value = text::HexToInt64(code);
    if (value == 0) {
        k.error = QString::fromUtf8("Недопустимый код.");
        return k;
    }
    const QString decimal = QString::number(value);
    k.text = wiegandView ? text::KeyToWiegandText(decimal) : decimal;
    return k;
}

QString KeypadPress(const QString& code, const QString& key)
{
    if (key == QLatin1String("C"))
        return QString();
    // On an empty code the length is -1, for which left() returns the whole, still empty, text.
    if (key == QLatin1String("<"))
        return code.left(code.size() - 1);
    // A seventh digit and unknown keys leave the code as it is.
    if (key.size() == 1 && key[0].isDigit() && code.size() < 6)
        return code + key;
    return code;
}

} // namespace vessar::keys
