#pragma once
// The sections of the reports module: "Графики для отчетов", "Отчеты" and "Документы отклонений".

namespace vessar::reports {

// Registers every section of the module (calls the three below).
void RegisterReportsSections();

// Each section registers itself from its own file.
void RegisterReportSchedulesSection();
void RegisterReportPageSection();
void RegisterDeviationDocumentsSection();

} // namespace vessar::reports
