#pragma once

class QWidget;

namespace vessar::monitoring {

// The live plans of the main window: built when the window is created, and the hooks through
// which the state poll, the event reactions and the saved layout reach them.
void RegisterLivePlans();

// MonitoringPlanRebuild on the main window's connections; a database error keeps the shown pages
// and is reported to the operator. False on error.
class LivePlanPager;
bool RebuildLivePlans(LivePlanPager* pager);

// The loaders of camera and fire-panel icons (Linia, Trassir, Unitronik, in that order) for the
// main window: reads every list first, then swaps the icons of the live and editor pages, fills
// the toolbar drop-downs and shows or hides what each module switch governs (the drop-downs, the
// controller pages " СВН Линия" and " СВН Trassir ", the menu item "Журнал Юнитроник"). A database
// error changes nothing on screen and is reported; false then.
bool ReloadPlanObjects(QWidget* mainWindow);

} // namespace vessar::monitoring
