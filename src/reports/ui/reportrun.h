#pragma once
// A run of a built-in report: the builder works on a worker thread with its own database session
// while the wait panel TForm19 shows its progress and the main window stays disabled but keeps
// painting and handling the event link; the layout is prepared on the same worker, behind the
// panel. The panel always closes and the window is enabled again; a failure shows its message and
// no report; otherwise the prepared report is shown in the preview.
#include "reports/reportdispatcher.h"

class QWidget;

namespace vessar::mainwindow { class ProgressWaitPanel; }
namespace vessar::report { class PreviewWindow; }

namespace vessar::reports {

inline constexpr char kReportFailedText[] = "Не удалось построить отчет.";

inline constexpr char kLongReportQuestion[] = "Построение данного отчет может занять большое количество времени. Продолжить?";
// The question of the reports 7 and 8 before their options ("Внимание!", Yes and No); true for Yes.
bool AskLongReport(QWidget* page);

// The wait panel of the report runs, made on first use for the main window of `context`.
vessar::mainwindow::ProgressWaitPanel* ReportWaitPanel(QWidget* context);

// Runs the builder with the selection; returns the preview window it opened (nullptr after a
// failure, for a report that wrote a file, and for a modal preview, once the operator closed it).
vessar::report::PreviewWindow* RunReport(const ReportBuilder& builder, const ReportSelection& selection,
                                         QWidget* context);

} // namespace vessar::reports
