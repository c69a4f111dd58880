#pragma once
// The people list print: the rows the people table shows, as a framed table on A4 landscape.
#include "platform/report/reportmodel.h"

#include <QList>
#include <QStringList>

namespace vessar::printing {

// The printed columns' headers: the six fixed ones and the four property captions.
QStringList PeopleListHeaders();
// Grid columns of the people table the printed columns come from.
QList<int> PeopleListColumns();

// tableRows: the data rows of the people table's grid (header excluded), each a row of its cells.
vessar::report::Report PeopleListReport(const QList<QStringList>& tableRows);

} // namespace vessar::printing
