#pragma once
// A condition "a column holds one of these ids" for lists of any length. Firebird takes at most
// 1 500 values in one IN list ("Too many values") and statements of at most 64 KB, and it tests an
// IN list value by value for every row. The sorted ids are therefore cut into runs of about the
// square root of their number, each guarded by its range and written as offsets from the run's
// first id:
//     ((col BETWEEN 1960000000001 AND 1960000000090 AND col-1960000000001 IN (0,4,89)) OR ...)
// A row meets a few range bounds and one short list, and 2 000 department ids take about 20 KB of
// text. The ids are numbers formatted here, never outside text.
#include "platform/db/db.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>

namespace vessar::db {

// "1=0" for an empty list (nobody), else the condition above; duplicates are dropped.
QString IdListCondition(const QString& column, QVector<qint64> ids);

// The ids as plain lists "5,1,7" of at most `per` numbers each, in their order (numbers formatted
// here), for IN lists the server looks up value by value in an index: fastest for ids scattered
// over a large table, where a range of IdListCondition visits every row between.
QStringList PlainIdLists(const QVector<qint64>& ids, qsizetype per = 1000);
// "col IN (5,1,7)" over such lists (joined by OR), "1=0" for an empty list: for a few ids, or ids
// far apart. Ids close together (a run of people read in a row) are found faster by IdListCondition.
QString PlainIdCondition(const QString& column, const QVector<qint64>& ids);

// Rows of numbers computed by the program as a table a statement selects from, for writing a
// block of rows by one INSERT ... SELECT: "SELECT 0 N,5,7 FROM rdb$database UNION ALL SELECT
// 1,6,8 FROM rdb$database ..." with the columns N (the row's place, from 0) and C1, C2, ...
// Every row has the same number of values; at most kMaxNumberRows rows (the statement's sources
// are limited). The numbers are formatted here, never outside text.
inline constexpr int kMaxNumberRows = 100;
QString NumberRowsTable(const QVector<QVector<qint64>>& rows);
// The same with columns of texts after the numbers: texts[c][r] is the text of row r in the
// column T<c+1>, bound as a parameter (named from `prefix`) and cast to a VARCHAR as wide as the
// column's longest text. The rows are those of `numbers` (rows without numbers are empty).
QString RowsTable(const QVector<QVector<qint64>>& numbers, const QVector<QStringList>& texts, Params& params,
                  const QString& prefix = QStringLiteral("r"));

// Rows [from, to) cut into runs for such tables: at most kMaxNumberRows rows, and the widest text
// times the rows within kChunkText characters (a statement's texts travel in one message).
// `width(i)` is the length of row i's widest text; `write(first, end)` writes one run.
inline constexpr qsizetype kChunkText = 4000;
template <typename Width, typename Write>
void InTextChunks(qsizetype from, qsizetype to, Width&& width, Write&& write)
{
    while (from < to) {
        qsizetype end = from + 1;
        qsizetype widest = std::max<qsizetype>(1, width(from));
        while (end < to && end - from < kMaxNumberRows) {
            const qsizetype w = std::max<qsizetype>(widest, width(end));
            if (w * (end - from + 1) > kChunkText)
                break;
            widest = w;
            ++end;
        }
        write(from, end);
        from = end;
    }
}

} // namespace vessar::db
