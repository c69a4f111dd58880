/*
 * Prints a year's schedule: the interval texts are read from the database first, then joined with
 * the schedule in a report that is prepared and shown in the preview.
 */
#include "printing/ui/scheduleprint.h"

#include "platform/dialogs/messages.h"
#include "platform/report/reportengine.h"
#include "platform/report/ui/previewwindow.h"
#include "printing/log.h"
#include "session/dbconnections.h"
#include "platform/db/operatorerror.h"

namespace vessar::printing {

vessar::report::PreviewWindow* SchedulePrint::printYear(const QString& title, const YearSchedule& schedule, QWidget* parent,
                                                           IntervalTables tables) {
    QHash<int, QString> intervals;
    try {
        intervals = ReadIntervalTexts(vessar::session::pFIBDatabase1(), tables);
    } catch (const std::exception& e) {
        // Without the interval texts no report is built: the operator gets the message and the
        // caller gets nullptr, which it must expect.
        qCWarning(lcPrinting) << "time mode intervals not read:" << e.what();
        ui::error(vessar::db::OperatorErrorText(e, QStringLiteral("Не удалось прочитать интервалы временных режимов")), parent);
        return nullptr;
    }
    vessar::report::Report report = YearScheduleReport(title, schedule, intervals);
    auto prepared = std::make_shared<vessar::report::PreparedReport>(vessar::report::PrepareReport(report));
    return vessar::report::PreviewWindow::show(prepared, QStringLiteral("График: ") + title, parent);
}

} // namespace vessar::printing
