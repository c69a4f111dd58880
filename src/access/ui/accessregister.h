#pragma once
// What the access module adds to the main window: sections 10 "Графики доступа",
// 11 "Схемы доступа" and 18 "Общие зоны прохода".

#include "access/schedulehooks.h"
#include "printing/schedulereport.h"

namespace vessar::access {

// The open schedule as the yearly print reads it: each month's days with their modes' codes
// (empty for a free day).
printing::YearSchedule PrintedYear(const OpenSchedule& schedule);

// Registers the panel AccessSchedulesPanel as section 10 with the main window's section registry,
// with the yearly print behind "Печать графика".
void RegisterAccessSchedulesSection();
// Registers section 11 "Схемы доступа" and section 18 "Общие зоны прохода", and the window of the
// people bound to a scheme or schedule behind their "Показать пользователей".
void RegisterAccessSchemeSections();

} // namespace vessar::access
