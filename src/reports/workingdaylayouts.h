#pragma once
// The layouts of the working-day reports (workingdays.h), from StringGrid2:
//   mReport14 (Отчет "первый приход-последний уход", A4 portrait): heads "Время входа",
//     "Время выхода", "Интервал,часов", "Интервал,ч:мм" (57, 57, 35, 35 mm); per person a bold
//     band MasterData2 ("Таб.№" and the tab number, the full name), a band MasterData1 per
//     working day (first entry; with an exit: the exit, the hours with two decimals and h:mm) and,
//     when the person's minutes are above 0, MasterData3 "Итого:" with their sum; the empty-people
//     option leaves out people without a working day;
//   mReport16 (Отчет "приход, уход, время присутствия (с разбивкой на дни)", A4 landscape):
//     MasterData1 holding the cross-tab Cross1, one row per person ("ФИО", "Должность",
//     "Подразделение"), per calendar day the cells "приход", "уход" and "время" (light yellow),
//     after each Sunday "Н. n" and after each month's last day the month's name with their sums,
//     and "ИТОГО" last. Day columns are keyed by their full date and month columns by month and
//     year, so a period of more than a year keeps its days and months apart.
#include "platform/report/reportmodel.h"
#include "reports/reportselection.h"
#include "reports/resultgrid.h"

namespace vessar::reports {

class WorkingDayLayouts {
public:
    static vessar::report::Report firstEntryLastExit(const ResultGrid& matrix, const ReportSelection& selection);
    static vessar::report::Report presenceByDays(const ResultGrid& matrix, const ReportSelection& selection);
};

} // namespace vessar::reports
