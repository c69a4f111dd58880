#pragma once
// The report list of the report page and the registry of its builders. Each report of the list
// registers a builder for its position (the presence time report registers itself here; the later
// reports from their own files); a position without a builder is shown disabled.
//
// A run of a built-in report (reports/ui/reportrun.h):
//   1. askOptions (UI thread, optional): the report's own question or options dialog; nothing
//      chosen ends the run before any check (TForm26: ReportOptionsStep(position) of
//      reports/ui/reportoptionsdialog.h; the question of the reports 7 and 8: AskLongReport of
//      reports/ui/reportrun.h).
//   2. the page's checks (CheckReportSelection) and the padded period written back;
//   3. build (a worker thread with its own database session): reads and computes, filling a
//      ReportResult, and reports progress; an exception ends the run with its message shown and
//      no report;
//   4. layout (UI thread): the report is laid out from the result and shown in the preview.
//      A report that writes a file instead does so in build and leaves layout empty.
#include "platform/db/db.h"
#include "platform/report/reportmodel.h"
#include "reports/reportselection.h"
#include "reports/resultgrid.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <optional>

class QWidget;

namespace vessar::reports {

// The twenty built-in items of ComboBox9, positions 0..19.
QStringList BuiltInReportTitles();
inline constexpr int kBuiltInReportCount = 20;
// The key of the edition's special report (AdvGlowButton153 "Построить спецотчет").
inline constexpr int kSpecialReportKey = 100;
// Plug-in items: "[*] " + file name.
inline constexpr char kPluginItemPrefix[] = "[*] ";
bool IsPluginItem(const QString& itemText);
// The file name of a plug-in item ("" for any other item).
QString PluginFileOfItem(const QString& itemText);

// What a builder gets on the worker thread.
struct ReportWork {
    vessar::db::Session& db;          // the worker's own session
    const ReportSelection& selection;
    QStringList archiveTables;        // read once when the archive switch is down
    QDateTime now;                    // the moment the run started
    std::function<void(int)> progress; // position of the wait panel's bar
};

struct ReportBuilder {
    QString waitText = QStringLiteral("Подготовка данных для построения отчета");
    // Options asked before the checks; nullopt ends the run. Empty: none.
    std::function<std::optional<std::any>(QWidget* page)> askOptions;
    // The bar's maximum; empty: the people rows of the list.
    std::function<int(const ReportSelection&)> progressMaximum;
    // The work (worker thread). Throws what ends the run (DbError, std::runtime_error).
    std::function<ReportResult(ReportWork&)> build;
    // The layout (worker thread, behind the wait panel); empty for a report that wrote a file.
    std::function<vessar::report::Report(const ReportResult&, const ReportSelection&)> layout;
    // Instead of a layout (UI thread, after a build without failure): what a report that writes a
    // file does with its rows (its messages and save dialog).
    std::function<void(const ReportResult&, const ReportSelection&, QWidget* context)> finish;
    QString previewTitle;
    // True: the prepared report is shown in the modal preview, and the run returns once the
    // operator closes it.
    bool modalPreview = false;
    // False for a report without a period: the period is neither checked nor padded.
    bool takesPeriod = true;
    // True for the timesheets: after the options, before the checks, the page's period becomes the
    // whole month of its start date (WholeMonthPeriod) and stays so on the page.
    bool wholeMonth = false;
};

// Registers (or replaces) the builder of a list position; one without build takes it away.
void RegisterReportBuilder(int position, ReportBuilder builder);
// The builder of a position, or nullptr.
const ReportBuilder* ReportBuilderAt(int position);

} // namespace vessar::reports
