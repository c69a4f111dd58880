#pragma once
// What the controllers' own operations ask of the plans after they changed fb_pld (a controller
// deleted, or replaced by another), and what the module and camera pages ask after a save: the
// plans module installs it; empty hooks do nothing.
#include <QString>

#include <functional>

class QWidget;

namespace vessar::devices {

struct PlanService {
    // The live plans and the editor read the stored plans again (MonitoringPlanRebuild).
    std::function<void(QWidget* window)> rebuild;
    // The camera and fire-panel icons, the cameras' drop-downs and what the module switches show
    // are read again: after a module page, a camera list or a camera binding was saved.
    std::function<void(QWidget* window)> reloadObjects;
};
PlanService& planService();

// Calls the rebuild when one is installed.
void RebuildPlans(QWidget* window);
// Calls reloadObjects when one is installed.
void ReloadPlanObjects(QWidget* window);

} // namespace vessar::devices
