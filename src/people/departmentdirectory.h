#pragma once
// The two directories that classify people: positions (fb_dol) and the department tree (fb_pod),
// with the rules of their changes. Each change runs in one transaction, so a failure leaves the
// directory and the people as they were.
#include "people/peoplelists.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vessar::db { class Session; }

namespace vessar::people {

// ---- positions ----------------------------------------------------------------------------
// True when `name`, trimmed and upper-cased, equals a listed position's upper-cased name.
bool PositionListed(const QVector<NamedId>& listed, const QString& name);
// Inserts the position with a new time id and the trimmed name; returns the id.
qint64 InsertPosition(vessar::db::Session& db, const QString& name);
void RenamePosition(vessar::db::Session& db, qint64 id, const QString& name);
// Its people keep no position (dolz 0) and the row goes, together.
void DeletePosition(vessar::db::Session& db, qint64 id);

// ---- departments --------------------------------------------------------------------------
struct Department {
    qint64 id = 0;
    qint64 parent = 0;
    QString name;
    QString sname;
    QColor color = Qt::white;
};
// Every department in the Russian order of names (sorted in memory, case-blind, Ё among Е),
// colour read from its text (white when empty).
QVector<Department> LoadDepartments(vessar::db::Session& db);
// The departments below the organisation's root depth first, each with the index of its parent in
// the result (-1 for the root); orphans (no chain to the root) are left out.
struct PlacedDepartment {
    Department department;
    int parentIndex = -1;
};
QVector<PlacedDepartment> PlaceDepartments(const QVector<Department>& byName);

// An operator may change (and pick) a department when the filter is empty or lists its id.
bool DepartmentAllowed(const QString& departmentFilter, qint64 id);

// Inserts a department with a new time id below `parent` (kOrganisationId for top level); the
// stored row is returned.
Department InsertDepartment(vessar::db::Session& db, qint64 parent, const QString& name, const QString& sname,
                            const QColor& color);
void UpdateDepartment(vessar::db::Session& db, qint64 id, const QString& name, const QString& sname, const QColor& color);

// A department list of an account (u_set2) without the department: the id removed as a whole
// element, then every ",," turned into "," in one pass (a leading or trailing comma stays).
QString ListWithoutDepartment(const QString& list, qint64 id);
// True when a department list names no department at all.
bool ListNamesNoDepartment(const QString& list);

// Accounts of type 4 whose department list would be left empty by the deletion: such an operator
// would see every department, so the deletion is refused while they exist.
QStringList AccountsLosingLastDepartment(vessar::db::Session& db, qint64 id);
// Removes the department from the type-4 department lists, its people lose it (podr 0) and the row
// goes, in one transaction. The caller has made sure it has no sub-departments.
void DeleteDepartment(vessar::db::Session& db, qint64 id);
// "UPDATE FB_POD SET parent=:v2 WHERE ID=:v1".
void MoveDepartment(vessar::db::Session& db, qint64 id, qint64 newParent);

// The drop rule of a move: target present and not the source, not the source's present parent,
// not one of the source's descendants (`descendantIds`). The root is a valid target.
bool DropAccepted(qint64 sourceId, qint64 sourceParent, qint64 targetId, const QVector<qint64>& descendantIds);

} // namespace vessar::people
