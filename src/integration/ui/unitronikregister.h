#pragma once

namespace vessar::integration {

// The fire panel's parts of the program: its page of "Модули и интеграция", the commands and the
// greying of the live plan icons, and the section "Журнал Юнитроник".
void RegisterUnitronik();

} // namespace vessar::integration
