#pragma once
// mReport15, the layout of "Табель трудовой дисциплины": A4 landscape, margins 10 mm, one band
// MasterData1 a page high per person with a schedule and presence: the title, "Отчетный период"
// Memo310 and "Дата составления" Memo312, the person Memo321..324, two blocks of day columns (days
// 1-16 and 17-31) headed Memo68..98 (" ВС" on Sundays) with the eight rows of the day cells
// (Memo325.., Memo357.., Memo389.., Memo421.., Memo453.., Memo485.., Memo517.., Memo549..), the
// totals Memo54/58/63 (days) and Memo67/59/64 (hours) and the signature line.
#include "platform/report/reportmodel.h"
#include "reports/reportselection.h"
#include "reports/resultgrid.h"

#include <QDate>

namespace vessar::reports {

class DisciplineLayout {
public:
    // The first memo number of each of the eight rows (day d is that number + d - 1).
    static int rowMemo(int field) { return 325 + 32 * field; }
    // matrix: StringGrid2 of BuildDiscipline; month: any day of the report's month.
    static vessar::report::Report make(const ResultGrid& matrix, const ReportSelection& selection, const QDate& month,
                                       const QDate& today);
    // The message when no person is shown (caption "Отчет"), three lines.
    static QString noDataText();
};

} // namespace vessar::reports
