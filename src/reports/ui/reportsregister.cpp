/*
 * Registers the module's three sections in a fixed order, nothing more.
 */
#include "reports/ui/reportsregister.h"

namespace vessar::reports {

void RegisterReportsSections()
{
    RegisterReportSchedulesSection();
    RegisterReportPageSection();
    RegisterDeviationDocumentsSection();
}

} // namespace vessar::reports
