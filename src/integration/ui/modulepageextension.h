#pragma once
// What an outside system adds to its page of "Модули и интеграция": the page itself only knows the
// switch, the table and "Сохранить изменения"; the system's own module registers the buttons,
// dialogs and the save of its objects here, so the section does not depend on every system.
#include "integration/modulepages.h"

#include <functional>

namespace vessar::integration {

class ModulesSectionPanel;

struct ModulePageExtension {
    // Once, after the page's own widgets are built: the system's buttons, menus and handlers.
    std::function<void(ModulesSectionPanel& panel, ModulePage page)> build;
    // After the page was filled from the database (its table and switch box are current).
    std::function<void(ModulesSectionPanel& panel, ModulePage page)> filled;
    // Replaces the page's own save (the switch alone) when set.
    std::function<void(ModulesSectionPanel& panel, ModulePage page)> save;
    // Asked before another page is shown: false keeps the operator on this page.
    std::function<bool(ModulesSectionPanel& panel, ModulePage page)> leaving;
};

// Registered once at start-up, before the section's panel is created; a later registration for
// the same page replaces the earlier one.
void RegisterModulePageExtension(ModulePage page, ModulePageExtension extension);
const ModulePageExtension* FindModulePageExtension(ModulePage page);

} // namespace vessar::integration
