#pragma once
// Section 6 of the main window: the controller replacement page.
namespace vessar::devices {
void RegisterControllerReplaceSection();
} // namespace vessar::devices
