#pragma once
// The sections of the reports module: "Графики для отчетов", "Отчеты" and "Документы отклонений".

namespace vessar::reports {

// Registers every section of the module (calls the three below).
void RegisterReportsSections();

// Each section registers itself from its own file.
void RegisterReportSchedulesSection();
void RegisterReportPageSection();
void RegisterDeviationDocumentsSection();
// The lateness reports (positions 7 and 8, the edition's special report) and the detailed report
// (position 12) with their options steps.
void RegisterLatenessReports();

} // namespace vessar::reports
