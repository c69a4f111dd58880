#include "mainwindow/ui/sectionregistry.h"

#include "mainwindow/log.h"
#include "platform/db/db.h"

#include <array>
#include <map>
#include <vector>

namespace vessar::mainwindow {

namespace {

struct Registry {
    std::array<SectionHandlers, kSectionCount + 1> sections{};
    std::array<bool, kSectionCount + 1> registered{};
    std::map<WindowHook, std::vector<std::function<void(QWidget*)>>> hooks;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// A number made from outside 1..26 (a cast) names no section.
bool valid(Section section)
{
    return SectionNumber(section) >= 1 && SectionNumber(section) <= kSectionCount;
}

} // namespace

void RegisterSection(Section section, SectionHandlers handlers)
{
    if (!valid(section))
        return;
    const auto n = size_t(SectionNumber(section));
    registry().sections[n] = std::move(handlers);
    registry().registered[n] = true;
}

bool IsSectionRegistered(Section section)
{
    return valid(section) && registry().registered[size_t(SectionNumber(section))];
}

const SectionHandlers* RegisteredSection(Section section)
{
    return IsSectionRegistered(section) ? &registry().sections[size_t(SectionNumber(section))] : nullptr;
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
        // The shut-down goes on whatever one subsystem meets: the window is closing, there is
        // nobody left to tell but the log.
        try {
            h(mainWindow);
        } catch (const vessar::db::DbError& e) {
            qCWarning(lcMainwindow) << "a closing hook failed:" << e.message();
        } catch (const std::exception& e) {
            qCWarning(lcMainwindow) << "a closing hook failed:" << e.what();
        } catch (...) {
            // Not a standard exception: no text to log, and the close must still go on.
            qCWarning(lcMainwindow) << "a closing hook failed with an exception that is no std::exception";
        }
    }
}

} // namespace vessar::mainwindow
