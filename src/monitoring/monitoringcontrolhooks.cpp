/*
 * Holds the process-wide set of control hooks, created empty on the first call and shared by
 * reference.
 */
#include "monitoring/monitoringcontrolhooks.h"

namespace vessar::monitoring {

MonitoringControlHooks& monitoringControlHooks()
{
    static MonitoringControlHooks h;
    return h;
}

} // namespace vessar::monitoring
