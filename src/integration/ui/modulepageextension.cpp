/*
 * Keeps one set of hooks per module page in a single table, which registration overwrites by page
 * and the section's panel looks up.
 */
#include "integration/ui/modulepageextension.h"

#include <array>

namespace vessar::integration {

namespace {
std::array<ModulePageExtension, kModulePageCount>& extensions()
{
    static std::array<ModulePageExtension, kModulePageCount> all;
    return all;
}
} // namespace

void RegisterModulePageExtension(ModulePage page, ModulePageExtension extension)
{
    extensions()[static_cast<int>(page)] = std::move(extension);
}

const ModulePageExtension* FindModulePageExtension(ModulePage page)
{
    const ModulePageExtension& e = extensions()[static_cast<int>(page)];
    // A page whose hooks are all empty counts as having no extension: the caller gets null.
    return (e.build || e.filled || e.save || e.leaving) ? &e : nullptr;
}

} // namespace vessar::integration
