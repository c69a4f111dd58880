#pragma once
// What the access module adds to the main window: sections 10 "Графики доступа",
// 11 "Схемы доступа" and 18 "Общие зоны прохода".

namespace vessar::access {

// Registers the panel AccessSchedulesPanel as section 10 with the main window's section registry.
void RegisterAccessSchedulesSection();
// Registers section 11 "Схемы доступа" and section 18 "Общие зоны прохода", and the window of the
// people bound to a scheme or schedule behind their "Показать пользователей".
void RegisterAccessSchemeSections();

} // namespace vessar::access
