/*
 * Puts four day report builders into the report list under positions 1, 2, 3 and 6, giving the
 * first and the last a step that runs before the report.
 */
#include "reports/ui/dayreportsregister.h"

#include "reports/arrivaldeparture.h"
#include "reports/presencebydays.h"
#include "reports/ui/reportoptionsdialog.h"
#include "reports/ui/reportrun.h"

namespace vessar::reports {

void RegisterDayReports()
{
    ReportBuilder presence = PresenceByDaysReport();
    presence.askOptions = ReportOptionsStep(1);
    RegisterReportBuilder(1, std::move(presence));
    RegisterReportBuilder(2, PresenceByDaysFile(PresenceFile::Text));
    RegisterReportBuilder(3, PresenceByDaysFile(PresenceFile::Xml));
    ReportBuilder arrival = ArrivalDepartureReport();
    arrival.askOptions = [](QWidget* page) -> std::optional<std::any> {
        // A refusal gives nullopt, while consent gives an engaged optional around an empty any.
        if (!AskLongReport(page))
            return std::nullopt;
        return std::any();
    };
    RegisterReportBuilder(6, std::move(arrival));
}

} // namespace vessar::reports
