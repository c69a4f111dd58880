#pragma once
// The pass colour of every department: two entries for people without a department (empty id
// and "0", the colour of [badge] color), then one per department row.
#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace vessar::db {
class Session;
}

namespace vessar::printing {

struct DepartmentColor {
    QString id;
    QColor color;
};
using DepartmentColors = std::vector<DepartmentColor>;

DepartmentColors LoadDepartmentColors(vessar::db::Session& main);
// The colour of the department id; with departmentsOnly the two entries of "no department" are
// passed over.
std::optional<QColor> ColorOfDepartment(const DepartmentColors& colors, const QString& departmentId,
                                        bool departmentsOnly = false);

} // namespace vessar::printing
