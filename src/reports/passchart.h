#pragma once
// "Статистика проходов" (position 14, makeReport12 -> mReport11): how the passes of the ticked
// people at the ticked controllers spread over the hours of the day, entries and exits alike,
// over whole days from the start date to the end date. StringGrid2: one row per controller in the
// order first met, column 0 its id as stored, column h + 1 the passes of hour h (empty while
// none). The layout draws one red bar per hour under the labels "00:00-00:59" .. "23:00-23:59".
#include "platform/report/reportmodel.h"
#include "reports/passquery.h"
#include "reports/reportdispatcher.h"

#include <QStringList>

#include <array>

namespace vessar::reports {

// "hh:00-hh:59" of the 24 hours.
QStringList HourLabels();
// The passes of each hour over all rows of StringGrid2.
std::array<int, 24> HourSums(const ResultGrid& matrix);

// The statement of the chart's passes (person among the columns).
PassStatement PassStatisticsStatement(const ReportSelection& selection, const QStringList& archiveTables);
ReportResult BuildPassStatistics(ReportWork& work);

class PassChartLayout {
public:
    // mReport11: A4 landscape; Memo7 (Отчет "статистика проходов"), Memo2 (the period) and the
    // bar chart Chart1 across the page.
    static vessar::report::Report make(const ResultGrid& matrix, const ReportSelection& selection);
};

// Registers the position 14.
void RegisterPassChart();

} // namespace vessar::reports
