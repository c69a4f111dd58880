#pragma once
// The two timesheets of the report list: "Табель Т-13" (position 11, options from TForm26) and
// "Табель трудовой дисциплины" (position 16, after the long-report question). Both take the
// whole month of the page's start date.

namespace vessar::reports {

inline constexpr int kTimesheetPosition = 11;
inline constexpr int kDisciplinePosition = 16;

void RegisterTimesheetReports();

} // namespace vessar::reports
