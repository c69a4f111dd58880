/*
 * Turns rows of the position, department and schedule tables into plain value lists for the people
 * register. The loaders take a session, run one query and copy the rows in the order the database
 * returns them. Both department loaders share one row mapper. The child and subtree functions then
 * work on such a loaded list in memory, without touching the database, so the order of the list
 * they are given decides the order of their result.
 */
#include "people/peoplelists.h"
#include "platform/db/russianorder.h"

#include "printing/departmentcolors.h"
#include "session/dbconnections.h"

#include <QSet>

#include <functional>

using vessar::db::Session;
using vessar::session::DbQuery;
using vessar::session::DbScalar;

namespace vessar::people {

QString OrganisationCaption()
{
    return QStringLiteral("ОРГАНИЗАЦИЯ");
}

QVector<NamedId> LoadPositions(Session& db)
{
    const auto r = DbQuery(db, QStringLiteral("SELECT id,name FROM fb_dol ORDER by ") + vessar::db::RussianOrder(QStringLiteral("name")));
    QVector<NamedId> out;
    for (const auto& row : r.rows)
        out.push_back({row.value(0).toLongLong(), row.value(1).toString()});
    return out;
}

namespace {
// Reads columns by position, so each SELECT passed here must list id, parent, name in that order.
// Ids become text, which is how parent links are compared later.
QVector<DepartmentRecord> DepartmentRecordsOf(const vessar::db::Result& r)
{
    QVector<DepartmentRecord> out;
    for (const auto& row : r.rows)
        out.push_back({row.value(0).toString(), row.value(1).toString(), row.value(2).toString()});
    return out;
}
} // namespace

QVector<DepartmentRecord> LoadDepartmentRecords(Session& db)
{
    return DepartmentRecordsOf(DbQuery(db, QStringLiteral("SELECT id,parent,name FROM fb_pod ORDER BY parent, ") + vessar::db::RussianOrder(QStringLiteral("name"))));
}

QVector<DepartmentRecord> LoadDepartmentRecordsByName(Session& db)
{
    return DepartmentRecordsOf(DbQuery(db, QStringLiteral("SELECT id,parent,name FROM fb_pod ORDER BY ") + vessar::db::RussianOrder(QStringLiteral("name"))));
}

QVector<DepartmentRecord> DepartmentChildren(const QVector<DepartmentRecord>& records, const QString& parentId)
{
    QVector<DepartmentRecord> out;
    for (const auto& r : records)
        if (r.parent == parentId)
            out.push_back(r);
    return out;
}

QString DepartmentSubtreeText(const QVector<DepartmentRecord>& records, const QString& id, const QString& separator)
{
    QStringList out;
    QSet<QString> seen;
    // A std::function because the lambda has to call itself by name. With A over B and C, and B
    // over D, the ids come out as A, B, D, C.
    std::function<void(const QString&)> walk = [&](const QString& d) {
        if (seen.contains(d))
            return;
        // Marked before the children are visited, so a department that is its own ancestor ends
        // the recursion.
        seen.insert(d);
        out << d;
        for (const auto& child : DepartmentChildren(records, d))
            walk(child.id);
    };
    walk(id);
    return out.join(separator);
}

QString DepartmentName(Session& db, qint64 id)
{
    const auto r = DbQuery(db, QStringLiteral("SELECT id,name FROM fb_pod WHERE id=:id"), {{QStringLiteral("id"), id}});
    return r.isEmpty() ? QString() : r.value(0, 1).toString();
}

QHash<QString, QColor> LoadDepartmentColors(Session& db)
{
    // The pass printing reads the same list; one reading of the stored colours for both.
    QHash<QString, QColor> out;
    // Should an id occur twice, the later entry replaces the earlier one.
    for (const auto& entry : printing::LoadDepartmentColors(db))
        out.insert(entry.id, entry.color);
    return out;
}

QVector<NamedId> LoadReportScheduleChoices(Session& db)
{
    QVector<NamedId> out{{0, QStringLiteral("не выбран")}};
    const auto r = DbQuery(db, QStringLiteral("SELECT * FROM fb_gra_r ORDER BY vyear DESC"));
    // SELECT * fixes no column order, so positions are looked up by name.
    const int id = r.column(QStringLiteral("ID"));
    const int name = r.column(QStringLiteral("NAME"));
    const int year = r.column(QStringLiteral("VYEAR"));
    // The two-string arg fills both places in one pass, so a "%1" inside a schedule name stays
    // literal.
    for (int i = 0; i < r.size(); ++i)
        out.push_back({r.value(i, id).toLongLong(),
                       QStringLiteral("[%1] %2").arg(r.value(i, year).toString(), r.value(i, name).toString())});
    return out;
}

} // namespace vessar::people
