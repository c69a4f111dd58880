#pragma once
// The lists the people register reads beside the table: positions, departments (flat records for
// menus and trees, names by id, pass colours) and the report schedules of the person card.
#include <QColor>
#include <QHash>
#include <QString>
#include <QVector>

namespace vessar::db { class Session; }

namespace vessar::people {

// The virtual root of the department tree.
inline constexpr qint64 kOrganisationId = 1001;
QString OrganisationCaption(); // "ОРГАНИЗАЦИЯ"

struct NamedId {
    qint64 id = 0;
    QString name;
    bool operator==(const NamedId&) const = default;
};

// "SELECT id,name FROM fb_dol ORDER by name".
QVector<NamedId> LoadPositions(vessar::db::Session& db);

// One department as the menus and trees read it ("razd" records).
struct DepartmentRecord {
    QString id;
    QString parent;
    QString name;
};
// "SELECT id,parent,name FROM fb_pod ORDER BY parent, name".
QVector<DepartmentRecord> LoadDepartmentRecords(vessar::db::Session& db);
// "SELECT id,parent,name FROM fb_pod ORDER BY name".
QVector<DepartmentRecord> LoadDepartmentRecordsByName(vessar::db::Session& db);
// The records whose parent is `parentId`, in list order.
QVector<DepartmentRecord> DepartmentChildren(const QVector<DepartmentRecord>& records, const QString& parentId);
// `id` followed by the ids of every department below it, depth first in list order, joined by
// `separator`. A department met twice (a loop in the parent links) is not followed again.
QString DepartmentSubtreeText(const QVector<DepartmentRecord>& records, const QString& id, const QString& separator);

// The name of a department (empty when there is none with that id).
QString DepartmentName(vessar::db::Session& db, qint64 id);

// Pass colours by department id: "" and "0" get the badge colour, every department its own colour
// (white when empty or unreadable).
QHash<QString, QColor> LoadDepartmentColors(vessar::db::Session& db);

// The report-schedule choice of the person card: "не выбран" with id 0, then
// "[" + vyear + "] " + name per schedule, newest year first.
QVector<NamedId> LoadReportScheduleChoices(vessar::db::Session& db);

} // namespace vessar::people
