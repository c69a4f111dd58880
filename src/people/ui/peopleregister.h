#pragma once
// Registers the people register's sections with the main window: the users section (7).
class QWidget;

namespace vessar::people {

void RegisterPeopleSections();
// The users table's filter dialog as start-up makes it (TForm89).
QWidget* CreatePeopleFilterWindow();
// The deletion dialog as start-up makes it (TForm75).
QWidget* CreatePeopleDeleteWindow();

} // namespace vessar::people
