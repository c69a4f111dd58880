#pragma once
// What the controllers' own operations ask of the plans after they changed fb_pld (a controller
// deleted, or replaced by another): the plans module installs it; empty hooks do nothing.
#include <QString>

#include <functional>

class QWidget;

namespace vessar::devices {

struct PlanService {
    // The live plans and the editor read the stored plans again (MonitoringPlanRebuild).
    std::function<void(QWidget* window)> rebuild;
};
PlanService& planService();

// Calls the rebuild when one is installed.
void RebuildPlans(QWidget* window);

} // namespace vessar::devices
