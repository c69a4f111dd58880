/*
 * Keeps the registered callbacks in function-local statics, so a part may register while other
 * globals are still being built. Setting one again replaces the former; nothing is called here
 * except a grid source, which filterGrid runs for its caller.
 */
#include "people/ui/peoplehooks.h"

#include <QHash>

namespace vessar::people {

namespace {
UserCardHooks& cardHooks()
{
    static UserCardHooks hooks;
    return hooks;
}
DepartmentPicker& picker()
{
    static DepartmentPicker p;
    return p;
}
QHash<int, FilterGridSource>& gridSources()
{
    static QHash<int, FilterGridSource> sources;
    return sources;
}
QHash<QString, std::function<void(QWidget*)>>& toolbarActions()
{
    static QHash<QString, std::function<void(QWidget*)>> actions;
    return actions;
}
} // namespace

void SetUsersToolbarAction(const QString& buttonName, std::function<void(QWidget* panel)> action)
{
    toolbarActions().insert(buttonName, std::move(action));
}

std::function<void(QWidget* panel)> usersToolbarAction(const QString& buttonName)
{
    // An unknown name gives an empty function, so the caller must test it before calling.
    return toolbarActions().value(buttonName);
}

void SetUserCardHooks(UserCardHooks hooks)
{
    cardHooks() = std::move(hooks);
}

const UserCardHooks& userCardHooks()
{
    return cardHooks();
}

void SetDepartmentPicker(DepartmentPicker p)
{
    picker() = std::move(p);
}

const DepartmentPicker& departmentPicker()
{
    return picker();
}

void SetFilterGridSource(int mode, FilterGridSource source)
{
    gridSources().insert(mode, std::move(source));
}

vessar::ui::StringGrid* filterGrid(int mode)
{
    // A mode nobody registered yields an empty source, and the caller gets a null grid.
    const auto source = gridSources().value(mode);
    return source ? source() : nullptr;
}

} // namespace vessar::people
