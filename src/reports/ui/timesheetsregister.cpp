/*
 * Fills in and registers two report builders, the timesheet and the discipline report. In each,
 * build produces a matrix and layout turns it into pages; the timesheet reads its options from the
 * selection in both steps.
 */
#include "reports/ui/timesheetsregister.h"

#include "platform/dialogs/messages.h"
#include "reports/disciplinelayout.h"
#include "reports/disciplinereport.h"
#include "reports/timesheet.h"
#include "reports/timesheetlayout.h"
#include "reports/ui/reportoptionsdialog.h"
#include "reports/ui/reportrun.h"

namespace vessar::reports {

namespace {

TimesheetOptions timesheetOptions(const ReportSelection& s)
{
    // The pointer form of any_cast gives null instead of throwing when the value is empty or of
    // another type, and defaults are used then.
    const TimesheetOptions* o = std::any_cast<TimesheetOptions>(&s.builderOptions);
    return o ? *o : TimesheetOptions{};
}

} // namespace

void RegisterTimesheetReports()
{
    ReportBuilder t13;
    t13.askOptions = ReportOptionsStep(kTimesheetPosition);
    t13.wholeMonth = true;
    // One step per person and day: 20 people in a 30-day month make 600.
    t13.progressMaximum = [](const ReportSelection& s) {
        return int(s.people.size()) * s.start.date().daysInMonth();
    };
    t13.build = [](ReportWork& w) { return BuildTimesheet(w, timesheetOptions(w.selection)); };
    t13.layout = [](const ReportResult& r, const ReportSelection& s) {
        return TimesheetLayout::make(r.matrix, s, timesheetOptions(s), QDate::currentDate());
    };
    t13.previewTitle = QStringLiteral("Табель Т-13");
    RegisterReportBuilder(kTimesheetPosition, std::move(t13));

    ReportBuilder discipline;
    discipline.askOptions = [](QWidget* page) -> std::optional<std::any> {
        // A refusal gives no value at all, while Yes gives an empty one, so the two answers stay
        // distinct.
        if (!AskLongReport(page))
            return std::nullopt;
        return std::any();
    };
    discipline.wholeMonth = true;
    // For 20 people the maximum is 700.
    discipline.progressMaximum = [](const ReportSelection& s) { return 35 * int(s.people.size()); };
    discipline.build = BuildDiscipline;
    // With no person to show, the operator learns why before the empty report.
    discipline.finish = [](const ReportResult& r, const ReportSelection& s, QWidget* context) {
        // Row 0 is skipped, and the first row that would be shown ends the check without a
        // message.
        for (int row = 1; row < r.matrix.rowCount(); ++row)
            if (DisciplineRowShown(r.matrix, row, s.options.skipEmpty))
                return;
        vessar::ui::message(DisciplineLayout::noDataText(), QStringLiteral("Отчет"), vessar::ui::Icon::None,
                            {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, context);
    };
    discipline.layout = [](const ReportResult& r, const ReportSelection& s) {
        return DisciplineLayout::make(r.matrix, s, s.start.date(), QDate::currentDate());
    };
    discipline.previewTitle = QStringLiteral("Табель трудовой дисциплины");
    RegisterReportBuilder(kDisciplinePosition, std::move(discipline));
}

} // namespace vessar::reports
