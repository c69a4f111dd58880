#include "mainwindow/ui/sectionregistry.h"

#include <array>
#include <map>
#include <vector>

namespace sections {

namespace {

struct Registry {
    std::array<Section, kSectionCount + 1> sections{};
    std::array<bool, kSectionCount + 1> registered{};
    std::map<WindowHook, std::vector<std::function<void(QWidget*)>>> hooks;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

void RegisterSection(int section, Section def)
{
    if (section < 1 || section > kSectionCount)
        return;
    registry().sections[size_t(section)] = std::move(def);
    registry().registered[size_t(section)] = true;
}

bool IsSectionRegistered(int section)
{
    return section >= 1 && section <= kSectionCount && registry().registered[size_t(section)];
}

const Section* RegisteredSection(int section)
{
    return IsSectionRegistered(section) ? &registry().sections[size_t(section)] : nullptr;
}

void ClearRegistry()
{
    registry() = Registry{};
}

void RegisterWindowHook(WindowHook when, std::function<void(QWidget*)> hook)
{
    if (hook)
        registry().hooks[when].push_back(std::move(hook));
}

void RunWindowHooks(WindowHook when, QWidget* mainWindow)
{
    // A copy: a hook may register further hooks.
    const auto hooks = registry().hooks[when];
    for (const auto& h : hooks) {
        if (when != WindowHook::Closing) {
            h(mainWindow);
            continue;
        }
        // The shut-down goes on whatever one subsystem meets.
        try {
            h(mainWindow);
        } catch (...) {
        }
    }
}

} // namespace sections
