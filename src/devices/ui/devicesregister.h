#pragma once
// What the controllers subsystem adds to the main window: the background controller check of the
// warning timer, the pending-load bar with its full-load button, the pending-load test at the end
// of the main window's creation, the section "Устройства" with its live state poll, and the bottom
// panel yanpanel of the [dops] dops8756 switch.
class QWidget;

namespace vessar::devices {

void RegisterDevicesServices();
// The devices section (panel1_1) and what the main window's creation adds for it.
void RegisterDevicesSection();

// The live state poll of the main window that holds `w`: one tick now (the monitoring section
// runs it when it opens), or a restart of its 3 s timer (the monitoring plan pages call it when
// the page changes). Nothing when the window has no devices panel.
void RunStatePollOnce(QWidget* w);
void RestartStatePoll(QWidget* w);

} // namespace vessar::devices
