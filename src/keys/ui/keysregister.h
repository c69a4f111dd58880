#pragma once
// Registers the keys section (section 9, panel2_2) with the main window.

namespace vessar::keys {

void RegisterKeysSection();

} // namespace vessar::keys
