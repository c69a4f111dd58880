#pragma once

namespace vessar::monitoring {

// The live plans of the main window: built when the window is created, and the hooks through
// which the state poll, the event reactions and the saved layout reach them.
void RegisterLivePlans();

// MonitoringPlanRebuild on the main window's connections; a database error keeps the shown pages
// and is reported to the operator. False on error.
class LivePlanPager;
bool RebuildLivePlans(LivePlanPager* pager);

} // namespace vessar::monitoring
