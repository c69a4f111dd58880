/*
 * Registers the report builders, then gives the section registry callbacks that create the report
 * page and open it. The created page is remembered in a static guarded pointer, shared by the
 * creating callback and the grid source of the people filter.
 */
#include "reports/ui/reportsregister.h"

#include "mainwindow/ui/sectionregistry.h"
#include "people/ui/peoplehooks.h"
#include "reports/eventscsv.h"
#include "reports/eventsreport.h"
#include "reports/passchart.h"
#include "reports/passcounts.h"
#include "reports/presencelists.h"
#include "reports/presencetimereport.h"
#include "reports/ui/dayreportsregister.h"
#include "reports/ui/reportpagepanel.h"
#include "reports/workingdays.h"
#include "reports/ui/timesheetsregister.h"

#include <QPointer>

namespace vessar::reports {

// Section 13 "Отчеты": the report page, its people list as the grid of TForm17's mode 11, and the
// built-in reports built so far.
void RegisterReportPageSection()
{
    RegisterPresenceTimeReport();
    RegisterEventsReport();
    RegisterEventsCsvReport();
    RegisterPresenceLists();
    RegisterPassChart();
    RegisterWorkingDayReports();
    RegisterPassCountReports();
    RegisterDayReports();
    RegisterTimesheetReports();
    RegisterLatenessReports();
    // QPointer becomes null when the page is destroyed, and being static it needs no capture in
    // the lambdas below.
    static QPointer<ReportPagePanel> page;
    mainwindow::RegisterSection(mainwindow::Section::Reports, {
        .createPanel = [](QWidget* parent) -> QWidget* {
            page = new ReportPagePanel(parent);
            return page;
        },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<ReportPagePanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
    // The pointer is read at call time, so a page created later is found and a destroyed one gives
    // null.
    vessar::people::SetFilterGridSource(11, []() -> vessar::ui::StringGrid* { return page ? page->peopleGrid : nullptr; });
}

} // namespace vessar::reports
