/*
 * Reads and changes the directories of positions and departments, and keeps the people and
 * operator accounts that refer to them in step. For display, LoadDepartments gives a flat list
 * sorted by name, which PlaceDepartments turns into tree order. Texts are checked for storability
 * before an insert or update is sent. Deletions clear the references to the row before the row
 * itself goes. Operators' department limits are comma-separated texts, so deleting a department
 * also rewrites those lists; AccountsLosingLastDepartment has to be asked before that, and
 * DropAccepted before a move.
 */
#include "people/departmentdirectory.h"

#include "mainwindow/departmenttree.h"
#include "mainwindow/mainwindowcreation.h"
#include "platform/db/db.h"
#include "platform/text/colortext.h"
#include "platform/text/russiancompare.h"
#include "platform/text/storabletext.h"
#include "platform/text/timeidsource.h"
#include "session/dbconnections.h"
#include "session/linkmonitor.h"

#include <algorithm>
#include <vector>

using vessar::db::Session;
using vessar::db::Transaction;
using vessar::session::DbExec;
using vessar::session::DbQuery;

namespace vessar::people {

bool PositionListed(const QVector<NamedId>& listed, const QString& name)
{
    const QString wanted = name.trimmed().toUpper();
    for (const NamedId& p : listed)
        if (p.name.toUpper() == wanted)
            return true;
    return false;
}

namespace {

// The name columns of fb_dol and fb_pod; fb_pod.sname holds 100.
constexpr int kDirectoryNameLimit = 255;
constexpr int kDepartmentShortNameLimit = 100;

void requireStorableDepartment(const QString& name, const QString& sname)
{
    vessar::text::RequireStorableTexts({{name, QStringLiteral("Название подразделения"), kDirectoryNameLimit},
                                        {sname, QStringLiteral("Краткое название"), kDepartmentShortNameLimit}});
}

} // namespace

qint64 InsertPosition(Session& db, const QString& name)
{
    // The check sees the trimmed text, the same that is stored, so outer spaces do not count
    // towards the limit.
    vessar::text::RequireStorableTexts({{name.trimmed(), QStringLiteral("Должность"), kDirectoryNameLimit}});
    const qint64 id = vessar::text::MakeTimeId().toLongLong();
    DbExec(db, QStringLiteral("INSERT INTO fb_dol (id,name) VALUES (:id,:name)"),
           {{QStringLiteral("id"), id}, {QStringLiteral("name"), name.trimmed()}});
    return id;
}

void RenamePosition(Session& db, qint64 id, const QString& name)
{
    // The name is stored exactly as given, outer spaces included, whereas InsertPosition trims it.
    vessar::text::RequireStorableTexts({{name, QStringLiteral("Должность"), kDirectoryNameLimit}});
    DbExec(db, QStringLiteral("UPDATE fb_dol SET name=:name WHERE id=:id"),
           {{QStringLiteral("name"), name}, {QStringLiteral("id"), id}});
}

void DeletePosition(Session& db, qint64 id)
{
    Transaction t(db);
    // People are released first, in the same transaction: a failure of the second statement must
    // not leave them without a position that still exists.
    DbExec(db, QStringLiteral("UPDATE fb_usr SET dolz=0 WHERE dolz=:id"), {{QStringLiteral("id"), id}});
    DbExec(db, QStringLiteral("DELETE FROM fb_dol WHERE id=:id"), {{QStringLiteral("id"), id}});
    t.commit();
}

QVector<Department> LoadDepartments(Session& db)
{
    // The names are put in the Russian order here: the server's sort under the Unicode collation
    // cost twice the read itself.
    QVector<Department> out;
    vessar::session::WithLinkHook([&] {
        // Should the read run more than once, rows of an unfinished pass must not stay in the
        // result.
        out.clear();
        db.queryEach(QStringLiteral("SELECT a.id,a.parent,a.name,a.sname,a.color from fb_pod a"), {}, [&](const vessar::db::Row& row) {
            out.push_back({row.value(0).toLongLong(), row.value(1).toLongLong(), row.value(2).toString(),
                           row.value(3).toString(), vessar::text::ColorFromTextOrWhite(row.value(4).toString())});
            return true;
        });
    });
    vessar::text::SortInRussianOrder(out, [](const Department& d) -> const QString& { return d.name; });
    return out;
}

QVector<PlacedDepartment> PlaceDepartments(const QVector<Department>& byName)
{
    QVector<qint64> ids, parents;
    ids.reserve(byName.size());
    parents.reserve(byName.size());
    for (const Department& d : byName) {
        ids.push_back(d.id);
        parents.push_back(d.parent);
    }
    const auto placed = vessar::mainwindow::PlaceUnderRoot(ids, parents, kOrganisationId);
    QVector<PlacedDepartment> out;
    out.reserve(placed.size());
    // Translates a row of `byName` into its place in the result. Example: row 0 is B, a child of
    // row 1, A, which hangs under the root. Placed order is A, B; A is stored at 0 with parent -1,
    // indexOfRow[1] becomes 0, and B gets parentIndex 0. This needs each parent placed before its
    // children, otherwise the lookup would still give -1.
    std::vector<int> indexOfRow(size_t(byName.size()), -1);
    for (const auto& p : placed) {
        indexOfRow[size_t(p.row)] = int(out.size());
        out.push_back({byName.at(p.row), p.parentRow < 0 ? -1 : indexOfRow[size_t(p.parentRow)]});
    }
    return out;
}

bool DepartmentAllowed(const QString& departmentFilter, qint64 id)
{
    // A blank filter means no limit. A filter with some text from which no id can be read allows
    // nothing.
    if (departmentFilter.trimmed().isEmpty())
        return true;
    return vessar::mainwindow::DepartmentIdsOf(departmentFilter).contains(id);
}

Department InsertDepartment(Session& db, qint64 parent, const QString& name, const QString& sname, const QColor& color)
{
    requireStorableDepartment(name, sname);
    const Department d{vessar::text::MakeTimeId().toLongLong(), parent, name, sname, color};
    DbExec(db, QStringLiteral("INSERT INTO fb_pod (id,parent,name,sname,color) VALUES (:id,:parent,:name,:sname,:color)"),
           {{QStringLiteral("id"), d.id},
            {QStringLiteral("parent"), parent},
            {QStringLiteral("name"), name},
            {QStringLiteral("sname"), sname},
            {QStringLiteral("color"), vessar::text::ColorToText(color)}});
    return d;
}

void UpdateDepartment(Session& db, qint64 id, const QString& name, const QString& sname, const QColor& color)
{
    // The parent is not touched here; MoveDepartment changes it.
    requireStorableDepartment(name, sname);
    DbExec(db, QStringLiteral("UPDATE fb_pod SET name=:name, sname=:sname, color=:color WHERE id=:id"),
           {{QStringLiteral("name"), name},
            {QStringLiteral("sname"), sname},
            {QStringLiteral("color"), vessar::text::ColorToText(color)},
            {QStringLiteral("id"), id}});
}

QString ListWithoutDepartment(const QString& list, qint64 id)
{
    // Only whole elements match: removing 5 must leave 15 and 25 alone.
    const QString idText = QString::number(id);
    QStringList parts = list.split(QLatin1Char(','));
    for (QString& part : parts)
        if (part.trimmed() == idText)
            part.clear();
    // The matched elements were blanked, not taken out, so the join leaves doubled commas. Taking
    // 5 from "1,5,9" gives "1,,9" and then "1,9"; from "5,15" it gives ",15"; from "5,5" a lone
    // ",".
    return parts.join(QLatin1Char(',')).replace(QStringLiteral(",,"), QStringLiteral(","));
}

bool ListNamesNoDepartment(const QString& list)
{
    // Goes by the ids found and not by an empty text, since a list can be down to bare commas
    // after ListWithoutDepartment.
    return vessar::mainwindow::DepartmentIdsOf(list).isEmpty();
}

namespace {

// An account with its department list as read, unedited, so that callers can work out the new text
// from it.
struct AccountList {
    QString login;
    QString list;
};

QVector<AccountList> AccountsListing(Session& db, qint64 id)
{
    const auto r = DbQuery(db, QStringLiteral("SELECT U_LOGIN,U_SET2 FROM FB_UZP WHERE U_TYPE=4 AND U_SET2 LIKE :v1"),
                           {{QStringLiteral("v1"), QStringLiteral("%") + QString::number(id) + QStringLiteral("%")}});
    QVector<AccountList> out;
    const QString idText = QString::number(id);
    for (const auto& row : r.rows) {
        const QString list = row.value(1).toString();
        // LIKE also finds 15 when looking for 5; only accounts that list the id itself count.
        const QStringList parts = list.split(QLatin1Char(','));
        // The same trimmed comparison as in ListWithoutDepartment, so an account returned here is
        // one whose list that function changes.
        if (std::any_of(parts.cbegin(), parts.cend(), [&](const QString& p) { return p.trimmed() == idText; }))
            out.push_back({row.value(0).toString(), list});
    }
    return out;
}

} // namespace

// Tries the edit that DeleteDepartment would make, in memory, and writes nothing. DeleteDepartment
// does not repeat this test, so the caller has to ask first.
QStringList AccountsLosingLastDepartment(Session& db, qint64 id)
{
    QStringList out;
    for (const AccountList& a : AccountsListing(db, id))
        if (ListNamesNoDepartment(ListWithoutDepartment(a.list, id)))
            out << a.login;
    return out;
}

void DeleteDepartment(Session& db, qint64 id)
{
    Transaction t(db);
    // The accounts are read inside the transaction and collected in full before the first update;
    // each new list is made from the text just read.
    for (const AccountList& a : AccountsListing(db, id))
        DbExec(db, QStringLiteral("UPDATE FB_UZP SET U_SET2=:v2 WHERE U_LOGIN=:login"),
               {{QStringLiteral("v2"), ListWithoutDepartment(a.list, id)}, {QStringLiteral("login"), a.login}});
    DbExec(db, QStringLiteral("UPDATE fb_usr SET podr=0 WHERE podr=:id"), {{QStringLiteral("id"), id}});
    DbExec(db, QStringLiteral("DELETE FROM fb_pod WHERE id=:id"), {{QStringLiteral("id"), id}});
    t.commit();
}

// Does not test the new parent itself. A department put under its own descendant would lose its
// chain to the root, and PlaceDepartments would then leave out the whole branch.
void MoveDepartment(Session& db, qint64 id, qint64 newParent)
{
    DbExec(db, QStringLiteral("UPDATE FB_POD SET parent=:v2 WHERE ID=:v1"),
           {{QStringLiteral("v2"), newParent}, {QStringLiteral("v1"), id}});
}

bool DropAccepted(qint64 sourceId, qint64 sourceParent, qint64 targetId, const QVector<qint64>& descendantIds)
{
    // Id 0 stands for no department, such as a drop on empty space.
    if (sourceId == 0 || targetId == 0)
        return false;
    // The present parent is refused because the move would change nothing, a descendant because it
    // would close a loop. With source 2 under 1 and descendant 3, the targets 1, 2 and 3 are
    // refused and 7 is accepted.
    return targetId != sourceId && targetId != sourceParent && !descendantIds.contains(targetId);
}

} // namespace vessar::people
