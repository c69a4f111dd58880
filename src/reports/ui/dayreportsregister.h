#pragma once
// The reports by days of the report list: "Время присутствия (с разбивкой на дни)" (position 1,
// after the number format of the options dialog), its CSV and XML files (2, 3) and
// "Приход-уход (с разбивкой на дни)" (6, after the question about the time it takes).
namespace vessar::reports {

void RegisterDayReports();

} // namespace vessar::reports
