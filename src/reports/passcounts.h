#pragma once
// The pass-count reports of the report page (makeReport17): "Количество проходов" (position 18,
// mode 0 -> mReport17) and "Количество проходов (с разбивкой на дни)" (position 19, mode 1 ->
// mReport18). The passes are read as the working-day reports read them (wholedaypasses.h) and
// counted by direction. StringGrid2: row 0 empty, then per ticked person in list order (ListBox10
// the ids): tab number, full name, position, department, properties 1 to 4, entries and exits in
// the period (both empty without a pass), and per calendar day with passes a line "\r\n" + short
// date + "|" + entries + "|" + exits, the days in date order.
#include "reports/reportdispatcher.h"

namespace vessar::reports {

ReportResult BuildPassCounts(ReportWork& work);

// Registers the positions 18 and 19.
void RegisterPassCountReports();

} // namespace vessar::reports
