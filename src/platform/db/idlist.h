#pragma once
// A condition "a column holds one of these ids" for lists of any length. Firebird takes at most
// 1 500 values in one IN list ("Too many values") and statements of at most 64 KB, and it tests an
// IN list value by value for every row. The sorted ids are therefore cut into runs of about the
// square root of their number, each guarded by its range and written as offsets from the run's
// first id:
//     ((col BETWEEN 1960000000001 AND 1960000000090 AND col-1960000000001 IN (0,4,89)) OR ...)
// A row meets a few range bounds and one short list, and 2 000 department ids take about 20 KB of
// text. The ids are numbers formatted here, never outside text.
#include <QString>
#include <QVector>

namespace vessar::db {

// "1=0" for an empty list (nobody), else the condition above; duplicates are dropped.
QString IdListCondition(const QString& column, QVector<qint64> ids);

} // namespace vessar::db
