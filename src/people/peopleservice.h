#pragma once
// What the people register offers other subsystems: showing a person in the users table (after a
// save, a deletion, from the key section), reloading its first page (after an import or a group
// action), the pass colours of the departments, and the department limit as a condition
// (DepartmentCondition, userfilters.h) for their own queries of fb_usr.
#include "people/userfilters.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace vessar::people {

// Shows the page of the users table that holds the person, with the person selected; tells the
// operator when the person is not in the list. Nothing before the users section exists.
void JumpToUser(const QString& personId);
// Reloads the users table's first page under its conditions and sort.
void ReloadUsersTable();

// The users section installs what the two calls above do.
void SetUsersTableService(std::function<void(const QString&)> jump, std::function<void()> reload);

// The captions of the four person properties (PropCaption1 .. PropCaption4).
QStringList PropertyCaptions();

// Pass colours of the departments by id ("" and "0": people without a department), rebuilt each
// time the users section opens.
QHash<QString, QColor> DepartmentColors();
void SetDepartmentColors(QHash<QString, QColor> colors);
// The pass colour of a department id (the entry of "" when the id is unknown).
QColor DepartmentColor(const QString& departmentId);

} // namespace vessar::people
