#include "monitoring/monitoringcontrolhooks.h"

namespace monitoring {

MonitoringControlHooks& monitoringControlHooks()
{
    static MonitoringControlHooks h;
    return h;
}

} // namespace monitoring
