#include "reports/ui/reportsregister.h"

#include "mainwindow/ui/sectionregistry.h"
#include "reports/ui/reportschedulespanel.h"

namespace vessar::reports {

// Section 12 "Графики для отчетов": opening it shows page " Временные режимы " with its list reloaded.
void RegisterReportSchedulesSection()
{
    mainwindow::RegisterSection(mainwindow::Section::ReportSchedules, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new ReportSchedulesPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<ReportSchedulesPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
}

} // namespace vessar::reports
