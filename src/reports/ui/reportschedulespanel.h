#pragma once
// The main panel of section 12 "Графики для отчетов": the pager `AdvOfficePager15` with the report
// time modes page " Временные режимы " (`AdvOfficePage25`) and the report schedules page
// " Графики " (`AdvOfficePage28`). The pages are those of the access schedules section, working on
// the report tables (fb_trg_r, fb_tin_r, fb_gra_r, fb_gra2_r) under the report section's names:
// nothing they write is queued for the controllers or journalled.
#include "access/ui/accessschedulespanel.h"

namespace vessar::reports {

// The report section's setup of the shared pages: tables, control names, print and people hooks.
const access::SchedulePagesSetup& ReportSchedulePages();

class ReportSchedulesPanel : public access::AccessSchedulesPanel {
    Q_OBJECT
public:
    explicit ReportSchedulesPanel(QWidget* parent = nullptr);
};

} // namespace vessar::reports
