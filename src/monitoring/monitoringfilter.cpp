#include "monitoring/monitoringfilter.h"

namespace monitoring {

MonitoringFilterState& MonitoringFilter()
{
    static MonitoringFilterState s;
    return s;
}

void ResetMonitoringFilter() { MonitoringFilter() = MonitoringFilterState{}; }

} // namespace monitoring
