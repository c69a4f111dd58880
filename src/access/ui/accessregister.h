#pragma once
// What the access module adds to the main window: section 10, "Графики доступа".

namespace vessar::access {

// Registers the panel AccessSchedulesPanel as section 10 with the main window's section registry.
void RegisterAccessSchedulesSection();

} // namespace vessar::access
