#pragma once
// Registers the directories section "Должности / Подразделения" (8), the vehicles section
// "Автотранспорт" (23), the archive "Удаленные пользователи" (25) and the department picker the people register's windows open.
namespace vessar::people {

void RegisterDepartmentsSection();

} // namespace vessar::people
