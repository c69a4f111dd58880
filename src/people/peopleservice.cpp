/*
 * Passes people-table actions and shared display data between the users section and the rest of
 * the program through one process-wide record, which the section fills and other callers read.
 */
#include "people/peopleservice.h"

#include "session/sessionstate.h"

namespace vessar::people {

namespace {
struct Service {
    std::function<void(const QString&)> jump;
    std::function<void()> reload;
    QHash<QString, QColor> colors;
};
Service& service()
{
    static Service s;
    return s;
}
} // namespace

void JumpToUser(const QString& personId)
{
    // An empty std::function throws when called, so before SetUsersTableService has run the
    // request does nothing.
    if (service().jump)
        service().jump(personId);
}

void ReloadUsersTable()
{
    if (service().reload)
        service().reload();
}

void SetUsersTableService(std::function<void(const QString&)> jump, std::function<void()> reload)
{
    service().jump = std::move(jump);
    service().reload = std::move(reload);
}

QStringList PropertyCaptions()
{
    const auto& s = vessar::session::state();
    return {s.propCaption1(), s.propCaption2(), s.propCaption3(), s.propCaption4()};
}

QHash<QString, QColor> DepartmentColors()
{
    return service().colors;
}

void SetDepartmentColors(QHash<QString, QColor> colors)
{
    service().colors = std::move(colors);
}

QColor DepartmentColor(const QString& departmentId)
{
    const auto& c = service().colors;
    const auto it = c.find(departmentId);
    if (it != c.end())
        return *it;
    // For example, an unlisted "77" gets the colour stored under "", or white when that entry is
    // missing too.
    return c.value(QString(), QColor(Qt::white));
}

} // namespace vessar::people
