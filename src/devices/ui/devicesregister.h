#pragma once
// What the controllers subsystem adds to the main window: the background controller check of the
// warning timer, the pending-load bar with its full-load button, and the pending-load test at
// the end of the main window's creation.

namespace vessar::devices {

void RegisterDevicesServices();

} // namespace vessar::devices
