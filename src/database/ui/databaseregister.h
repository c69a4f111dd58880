#pragma once
// What the database module adds to the main window: section 16, "Работа с базой данных".

namespace vessar::database {

// Registers the panel DatabaseSectionPanel as section 16 with the main window's section registry.
void RegisterDatabaseSection();

} // namespace vessar::database
