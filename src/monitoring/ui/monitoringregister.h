#pragma once
// Registration of the monitoring subsystem with the main window: the "Мониторинг" section
// (section 4, panel3_1) and the event link of the main window (created with the window, its
// reopen timer handed to the window's link monitor, both links closed with the window).
// The program's entry calls it once, before the main window is created.
namespace vessar::monitoring {

void RegisterMonitoringSections();

} // namespace vessar::monitoring
