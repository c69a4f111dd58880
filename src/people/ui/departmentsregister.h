#pragma once
// Registers the directories section "Должности / Подразделения" (8) and the department picker
// the people register's windows open.
namespace vessar::people {

void RegisterDepartmentsSection();

} // namespace vessar::people
