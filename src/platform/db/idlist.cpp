/*
 * Builds SQL text that carries id lists and small tables of values inside a statement.
 * IdListCondition sorts its ids, drops duplicates and cuts them into runs that runCondition turns
 * into guarded lists; PlainIdCondition wraps the chunks of PlainIdLists, which keep order and
 * duplicates. RowsTable writes one SELECT per row, joined by UNION ALL, with numbers as literals
 * and texts as bound parameters, and NumberRowsTable is its case without texts.
 */
#include "platform/db/idlist.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vessar::db {

namespace {

// Runs stay far below Firebird's 1 500 values per IN list.
constexpr qsizetype kMaxRun = 500;

// The ids from first up to, not including, last must be sorted and not empty, because the range
// bounds are simply the first and the last element. Ids 100, 103, 110 on column c give (c BETWEEN
// 100 AND 110 AND c-100 IN (0,3,10)).
QString runCondition(const QString& column, const qint64* first, const qint64* last)
{
    const qint64 lo = *first, hi = *(last - 1);
    QStringList values;
    values.reserve(last - first);
    // Offsets keep the text short; a run whose span does not fit a 64-bit number lists the ids.
    const bool offsets = lo >= 0 || hi <= std::numeric_limits<qint64>::max() + lo;
    for (const qint64* p = first; p != last; ++p)
        values << QString::number(offsets ? *p - lo : *p);
    if (last - first == 1)
        return QStringLiteral("%1=%2").arg(column).arg(lo);
    return QStringLiteral("(%1 BETWEEN %2 AND %3 AND %4 IN (%5))")
        .arg(column)
        .arg(lo)
        .arg(hi)
        .arg(offsets ? QStringLiteral("%1-%2").arg(column).arg(lo) : column, values.join(QLatin1Char(',')));
}

} // namespace

QString IdListCondition(const QString& column, QVector<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.isEmpty())
        return QStringLiteral("1=0");
    const qsizetype n = ids.size();
    // 10 ids give ceil(3.16) = 4, so runs of 4, 4 and 2; above 250 000 ids the cap of 500 holds
    // and only the number of runs grows.
    const qsizetype run = std::clamp<qsizetype>(qsizetype(std::ceil(std::sqrt(double(n)))), 1, kMaxRun);
    QStringList runs;
    for (qsizetype i = 0; i < n; i += run)
        runs << runCondition(column, ids.constData() + i, ids.constData() + std::min(n, i + run));
    return runs.size() == 1 ? runs.first() : QLatin1Char('(') + runs.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QStringList PlainIdLists(const QVector<qint64>& ids, qsizetype per)
{
    QStringList lists;
    // A step of 0 would never move the loop on, so it is at least 1.
    per = std::max<qsizetype>(per, 1);
    for (qsizetype from = 0; from < ids.size(); from += per) {
        QString list;
        for (qsizetype i = from; i < std::min(ids.size(), from + per); ++i) {
            if (i > from)
                list += QLatin1Char(',');
            list += QString::number(ids[i]);
        }
        lists << list;
    }
    return lists;
}

QString PlainIdCondition(const QString& column, const QVector<qint64>& ids)
{
    QStringList parts;
    for (const QString& list : PlainIdLists(ids))
        parts << column + QStringLiteral(" IN (") + list + QLatin1Char(')');
    if (parts.isEmpty())
        return QStringLiteral("1=0");
    return parts.size() == 1 ? parts.first() : QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString NumberRowsTable(const QVector<QVector<qint64>>& rows)
{
    Params none;
    return RowsTable(rows, {}, none);
}

QString RowsTable(const QVector<QVector<qint64>>& numbers, const QVector<QStringList>& texts, Params& params, const QString& prefix)
{
    // One width per column, taken over all its texts, so that each SELECT of the union casts to
    // the same type; it starts at 1 since VARCHAR(0) is not allowed.
    QVector<qsizetype> widths;
    for (const QStringList& column : texts) {
        qsizetype w = 1;
        for (const QString& t : column)
            w = std::max(w, t.size());
        widths << w;
    }
    QStringList selects;
    selects.reserve(numbers.size());
    for (qsizetype r = 0; r < numbers.size(); ++r) {
        // A union takes its column names from the first SELECT, so the later rows carry no
        // aliases.
        const bool first = r == 0;
        QStringList values{QString::number(r) + (first ? QStringLiteral(" N") : QString())};
        for (qsizetype c = 0; c < numbers[r].size(); ++c) {
            const qint64 v = numbers[r][c];
            // The lowest number has no literal of its own (its negation does not fit).
            values << (v == std::numeric_limits<qint64>::min() ? QStringLiteral("(-9223372036854775807-1)") : QString::number(v))
                          + (first ? QStringLiteral(" C%1").arg(c + 1) : QString());
        }
        for (qsizetype c = 0; c < texts.size(); ++c) {
            // With prefix r, column 0 of row 3 is bound as r0_3; two tables sharing one Params
            // need different prefixes to keep the names apart.
            const QString name = QStringLiteral("%1%2_%3").arg(prefix).arg(c).arg(r);
            params.set(name, texts[c].value(r));
            values << QStringLiteral("CAST(:%1 AS VARCHAR(%2))").arg(name).arg(widths[c])
                          + (first ? QStringLiteral(" T%1").arg(c + 1) : QString());
        }
        selects << QStringLiteral("SELECT ") + values.join(QLatin1Char(',')) + QStringLiteral(" FROM rdb$database");
    }
    return selects.join(QStringLiteral(" UNION ALL "));
}

} // namespace vessar::db
