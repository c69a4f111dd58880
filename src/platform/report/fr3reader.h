#pragma once
// Reads the designer's ".fr3" report files as far as pass templates use them: pages, bands,
// memos, pictures with their data, shapes, lines and barcodes with geometry, fonts, colours,
// frames and alignment. What it cannot print (other objects, scripts, expressions) is listed so
// the caller can name it once; the rest prints.
#include "platform/report/reportmodel.h"

#include <QStringList>

namespace vessar::report {

struct Fr3Result {
    bool ok = false;
    QString error;           // why the file was refused (for the log; the operator sees the file name)
    QStringList unsupported; // "TfrxChartView Chart1", "скрипт", "выражение [<Date>]"
};

// Replaces the pages of `report` by those of the file.
Fr3Result LoadFr3(const QString& path, Report& report);
Fr3Result ReadFr3(const QByteArray& data, Report& report);

} // namespace vessar::report
