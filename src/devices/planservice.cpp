/*
 * Holds the one shared set of plan hooks and calls a hook only when it is installed.
 */
#include "devices/planservice.h"

namespace vessar::devices {

PlanService& planService()
{
    static PlanService service;
    return service;
}

void RebuildPlans(QWidget* window)
{
    if (planService().rebuild)
        planService().rebuild(window);
}

void ReloadPlanObjects(QWidget* window)
{
    if (planService().reloadObjects)
        planService().reloadObjects(window);
}

} // namespace vessar::devices
