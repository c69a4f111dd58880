/*
 * Reads and edits the section tree kept in FB_DVS_TREE, where a controller belongs to a section
 * through its group_id in FB_DVS. The HASDIR and HASDVS columns store whether a section has
 * subsections or controllers, so the tree can offer an expand button without a query; the commands
 * that add, delete or move something therefore update these flags in the same transaction. Id 0
 * stands for the top node, which TreeTopNode builds in code. LoadSectionChildren returns one level
 * unsorted and SortedTreeNodes puts it in order, while the menu and the replacement list are
 * sorted by the server.
 */
#include "devices/devicetree.h"

#include "devices/controllers.h"
#include "devices/devicetable.h"
#include "platform/text/network.h"
#include "platform/text/storabletext.h"
#include "platform/text/timeidsource.h"
#include "session/dbconnections.h"
#include "platform/db/russianorder.h"

#include <QCollator>

#include <algorithm>
#include <vector>

using vessar::db::DbError;
using vessar::db::Params;
using vessar::db::Result;
using vessar::db::Session;
using vessar::db::Transaction;
using vessar::session::DbExec;
using vessar::session::DbQuery;

namespace vessar::devices {

TVSTDvsRecord TreeTopNode()
{
    TVSTDvsRecord top;
    top.name = QString::fromUtf8(kTreeTopName);
    top.loaded = true;
    return top;
}

QVector<TVSTDvsRecord> LoadSectionChildren(Session& session, qint64 sectionId)
{
    QVector<TVSTDvsRecord> out;
    const Params p{{QStringLiteral("parent"), sectionId}};
    // The tree puts every node list in its order (SortedTreeNodes): no sort by the server.
    const Result dirs = DbQuery(session, QStringLiteral("select name,hint,id,hasdvs,hasdir from FB_DVS_TREE where parent=:parent"), p);
    for (int i = 0; i < dirs.size(); ++i) {
        TVSTDvsRecord n;
        n.name = dirs.value(i, 0).toString();
        n.sectionId = dirs.value(i, 2).toLongLong();
        n.parentId = sectionId;
        // Only the value 1 sets a flag; any other value reads as clear.
        n.hasDvs = dirs.value(i, 3).toInt() == 1;
        n.hasDir = dirs.value(i, 4).toInt() == 1;
        out << n;
    }
    // In SQL a comparison with NULL is never true, so controllers without a group need the
    // explicit IS NULL test and the top node its own statement.
    const Result dvs = sectionId == 0
        ? DbQuery(session, QStringLiteral("select id,name,vtype from FB_DVS where GROUP_ID=0 or GROUP_ID is NULL"))
        : DbQuery(session, QStringLiteral("select id,name,vtype from FB_DVS where GROUP_ID=:parent"), p);
    for (int i = 0; i < dvs.size(); ++i) {
        const QString id = dvs.value(i, 0).toString();
        if (!ControllerVisible(id))
            continue;
        TVSTDvsRecord n;
        n.dvsId = id;
        n.name = dvs.value(i, 1).toString();
        n.vtype = static_cast<quint8>(dvs.value(i, 2).toInt());
        n.parentId = sectionId;
        // A controller has no children to read, so its node counts as loaded from the start.
        n.loaded = true;
        out << n;
    }
    return out;
}

namespace {

// One collator, set up at the first call, serves both the direct comparison and the sort keys, so
// TreeNodeLess and SortedTreeNodes agree on the order. Changing its options in one place changes
// both.
const QCollator& treeCollator()
{
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

bool TreeNodeLess(const TVSTDvsRecord& a, const TVSTDvsRecord& b)
{
    // When the kinds differ, a comes first exactly when it is the section; names are compared only
    // within one kind.
    if (a.isController() != b.isController())
        return !a.isController();
    return treeCollator().compare(a.name, b.name) < 0;
}

QVector<TVSTDvsRecord> SortedTreeNodes(const QVector<TVSTDvsRecord>& nodes)
{
    // Carries what the comparison needs plus the node's index in the input, so the sort does not
    // move the nodes themselves.
    struct Keyed {
        bool controller;
        QCollatorSortKey key;
        int at;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(nodes.size()));
    for (int i = 0; i < nodes.size(); ++i)
        keyed.push_back({nodes[i].isController(), treeCollator().sortKey(nodes[i].name), i});
    // The sort must be stable: "Склад" and "склад" get equal keys, as letter case is ignored, and
    // they should stay in the order in which they came.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.controller != b.controller)
            return !a.controller;
        return a.key.compare(b.key) < 0;
    });
    QVector<TVSTDvsRecord> out;
    out.reserve(nodes.size());
    for (const Keyed& k : keyed)
        out.push_back(nodes[k.at]);
    return out;
}

int TreeNodePicture(const TVSTDvsRecord& node, bool expanded)
{
    if (node.isController())
        return IsCanController(node.dvsId) ? 3 : 0;
    return expanded ? 2 : 1;
}

namespace {

// Both callers run this before they open their transaction, so a refused name never reaches the
// tables. An empty name is reported as a DbError, which lets the caller handle it like a failed
// statement. The cut to kSectionNameMax comes last, so the storability check sees the whole
// trimmed text.
QString checkedName(const QString& name)
{
    const QString t = name.trimmed();
    if (t.isEmpty())
        throw DbError(QStringLiteral("Название раздела не может быть пустым"));
    vessar::text::RequireStorableTexts({{t, QStringLiteral("Название раздела"), 0}});
    return t.left(kSectionNameMax);
}

} // namespace

qint64 CreateSection(Session& session, const QString& name, qint64 parentId)
{
    const QString n = checkedName(name);
    // The id is made here and not by the database, so it can be returned without reading the new
    // row back.
    const qint64 id = vessar::text::MakeTimeId().toLongLong();
    Transaction t(session);
    // A new section holds nothing yet, hence both flags start at 0.
    DbExec(session, QStringLiteral("INSERT INTO FB_DVS_TREE (NAME, ID, PARENT, HASDIR, HASDVS) VALUES (:v1,:v2,:v3,0,0)"),
           {{QStringLiteral("v1"), n}, {QStringLiteral("v2"), id}, {QStringLiteral("v3"), parentId}});
    // The top node has no flag to set. The WHERE clause skips the write when HASDIR is already 1;
    // NULL is named separately because NULL<>1 is not true in SQL.
    if (parentId > 0)
        DbExec(session, QStringLiteral("UPDATE FB_DVS_TREE SET HASDIR=1 WHERE ID=:id AND (HASDIR IS NULL OR HASDIR<>1)"),
               {{QStringLiteral("id"), parentId}});
    t.commit();
    return id;
}

SectionDeleteResult DeleteSection(Session& session, qint64 sectionId, qint64 parentId)
{
    if (sectionId == 0)
        return SectionDeleteResult::IsTop;
    const Params p{{QStringLiteral("parent"), sectionId}};
    Transaction t(session);
    // Emptiness is judged by the rows themselves, not by the stored flags, and without the
    // visibility filter, so controllers the operator cannot see also block the deletion. Returning
    // here without a commit is fine, as nothing has been written yet.
    if (!DbQuery(session, QStringLiteral("SELECT id FROM FB_DVS_TREE WHERE parent=:parent"), p).isEmpty()
        || !DbQuery(session, QStringLiteral("SELECT id FROM FB_DVS WHERE group_id=:parent"), p).isEmpty())
        return SectionDeleteResult::NotEmpty;
    DbExec(session, QStringLiteral("DELETE FROM FB_DVS_TREE WHERE ID=:id"), {{QStringLiteral("id"), sectionId}});
    // This must follow the DELETE: the query then no longer finds the removed section, and an
    // empty result means it was the parent's last subsection.
    if (parentId > 0
        && DbQuery(session, QStringLiteral("SELECT id FROM FB_DVS_TREE WHERE parent=:parent"),
                   {{QStringLiteral("parent"), parentId}}).isEmpty())
        DbExec(session, QStringLiteral("UPDATE FB_DVS_TREE SET HASDIR=0 WHERE ID=:id"), {{QStringLiteral("id"), parentId}});
    t.commit();
    return SectionDeleteResult::Deleted;
}

void RenameSection(Session& session, qint64 sectionId, const QString& name)
{
    const QString n = checkedName(name);
    Transaction t(session);
    DbExec(session, QStringLiteral("UPDATE FB_DVS_TREE SET NAME=:v1 WHERE id=:v2"),
           {{QStringLiteral("v1"), n}, {QStringLiteral("v2"), sectionId}});
    t.commit();
}

bool MoveControllerToSection(Session& session, const QString& dvsId, qint64 fromSection, qint64 toSection)
{
    Transaction t(session);
    // The move comes first so that the check of the old section below no longer counts this
    // controller.
    DbExec(session, QStringLiteral("UPDATE FB_DVS SET group_id=:v2 WHERE ID=:v1"),
           {{QStringLiteral("v1"), dvsId}, {QStringLiteral("v2"), toSection}});
    const Result flag = DbQuery(session, QStringLiteral("SELECT hasdvs FROM FB_DVS_TREE WHERE ID=:id"),
                                {{QStringLiteral("id"), toSection}});
    // Taken before the flag is written, because the caller needs the earlier state. A section row
    // that is not found counts as empty too.
    const bool targetWasEmpty = flag.isEmpty() || flag.value(0, 0).toInt() != 1;
    if (targetWasEmpty)
        DbExec(session, QStringLiteral("UPDATE FB_DVS_TREE SET hasdvs=1 WHERE ID=:id"), {{QStringLiteral("id"), toSection}});
    // If both sections are the same, this query finds the controller itself and the flag stays
    // set.
    if (fromSection > 0
        && DbQuery(session, QStringLiteral("SELECT id FROM FB_DVS WHERE group_id=:parent"),
                   {{QStringLiteral("parent"), fromSection}}).isEmpty())
        DbExec(session, QStringLiteral("UPDATE FB_DVS_TREE SET hasdvs=0 WHERE ID=:id"), {{QStringLiteral("id"), fromSection}});
    t.commit();
    return targetWasEmpty;
}

bool DropAccepted(const TVSTDvsRecord& dragged, const TVSTDvsRecord& target)
{
    // For a controller node parentId is the section it was loaded from, so the last test refuses a
    // drop that would change nothing.
    return dragged.isController() && !target.isController() && !target.isTop() && target.sectionId != dragged.parentId;
}

QVector<qint64> ControllerSectionPath(Session& session, const QString& dvsId)
{
    // The recursion starts at the section named by the controller's group_id and joins on parent
    // at each step, ending when no row has the parent's id. A group_id that is NULL or matches no
    // section gives no starting row, hence an empty path.
    const Result r = DbQuery(session, QStringLiteral(
        "WITH RECURSIVE hierarchy (id, parent, name) as (SELECT FB_DVS_TREE.id, FB_DVS_TREE.parent, FB_DVS_TREE.name "
        "FROM FB_DVS_TREE WHERE FB_DVS_TREE.id=(SELECT group_id FROM fb_dvs WHERE id=:dvs) UNION ALL "
        "SELECT FB_DVS_TREE.id, FB_DVS_TREE.parent, FB_DVS_TREE.name FROM FB_DVS_TREE JOIN hierarchy ON "
        "FB_DVS_TREE.id=hierarchy.parent) SELECT id FROM hierarchy"), {{QStringLiteral("dvs"), dvsId}});
    QVector<qint64> ids;
    for (int i = 0; i < r.size(); ++i)
        ids << r.value(i, 0).toLongLong();
    return ids;
}

QString ControllerPathText(const QString& dvsId, const QVector<qint64>& sections)
{
    // The braces mark where each id begins and ends, so a search for "{5}" does not match "{15}".
    // Sections 15 and 5 give "{id}{15}{5}".
    QString path = QLatin1Char('{') + dvsId + QLatin1Char('}');
    for (qint64 s : sections)
        path += QLatin1Char('{') + QString::number(s) + QLatin1Char('}');
    return path;
}

QVector<PlanMenuItem> N71Click(Session& session, const QString& hint, const QString& onPlans,
                               const std::function<bool(const QString& id, int n)>& subIconExists)
{
    // Section ids are expected to have 13 characters. The length test turns away other hints of
    // the same menu, such as a 12-character controller id or that id with "_1" added, which makes
    // 14.
    if (!hint.isEmpty() && hint.size() != 13)
        return {};
    // Starts as true because an empty hint skips the conversion and means the top level; a
    // 13-character hint that is not a number ends with an empty menu.
    bool ok = true;
    const qint64 section = hint.isEmpty() ? 0 : hint.toLongLong(&ok);
    if (!ok)
        return {};
    QVector<PlanMenuItem> items;
    const Params p{{QStringLiteral("s"), section}};
    const Result dirs = section == 0
        ? DbQuery(session, QStringLiteral("SELECT name,id,hasdvs,hasdir FROM fb_dvs_tree WHERE parent=0 or parent is null ORDER BY %1").arg(vessar::db::RussianOrder(QStringLiteral("name"))))
        : DbQuery(session, QStringLiteral("SELECT name,id,hasdvs,hasdir FROM fb_dvs_tree WHERE parent=:s ORDER BY %1").arg(vessar::db::RussianOrder(QStringLiteral("name"))), p);
    for (int i = 0; i < dirs.size(); ++i) {
        PlanMenuItem it;
        it.caption = dirs.value(i, 0).toString();
        it.tag = 2;
        it.picture = 1;
        // A section with neither flag keeps an empty hint and is no submenu. It must not be opened
        // through this function, since an empty hint would list the top level again.
        if (dirs.value(i, 2).toInt() == 1 || dirs.value(i, 3).toInt() == 1) {
            it.hint = dirs.value(i, 1).toString();
            it.submenu = true;
        }
        items << it;
    }
    const Result dvs = section == 0
        ? DbQuery(session, QStringLiteral("SELECT id,name,vtype FROM fb_dvs WHERE group_id=0 or group_id is null ORDER BY %1").arg(vessar::db::RussianOrder(QStringLiteral("name"))))
        : DbQuery(session, QStringLiteral("SELECT id,name,vtype FROM fb_dvs WHERE group_id=:s ORDER BY %1").arg(vessar::db::RussianOrder(QStringLiteral("name"))), p);
    for (int i = 0; i < dvs.size(); ++i) {
        PlanMenuItem it;
        it.hint = dvs.value(i, 0).toString();
        it.caption = dvs.value(i, 1).toString();
        it.tag = 1;
        it.picture = 0;
        // The brackets make the search match whole ids only. A controller already placed stays in
        // the menu but is disabled and gets no children.
        if (onPlans.contains(QLatin1Char('[') + it.hint + QLatin1Char(']'))) {
            it.enabled = false;
        } else if (dvs.value(i, 2).toInt() != 9) {
            it.placesController = true;
        } else {
            // A controller of vtype 9 is not placed itself but offers its sub-devices. Number 3
            // becomes caption "D3" with hint id + "_3"; numbers whose picture exists are left out,
            // and without a callback all 16 are offered.
            for (int n = 1; n <= 16; ++n) {
                if (subIconExists && subIconExists(it.hint, n))
                    continue;
                PlanMenuItem sub;
                sub.caption = QStringLiteral("D%1").arg(n);
                sub.hint = it.hint + QLatin1Char('_') + QString::number(n);
                sub.tag = n;
                sub.placesSubDevice = true;
                it.children << sub;
            }
        }
        items << it;
    }
    return items;
}

QVector<ReplaceListItem> FillReplaceControllerList(Session& session)
{
    QVector<ReplaceListItem> out;
    const Result r = DbQuery(session, QStringLiteral("SELECT id,name,tpn FROM fb_dvs order by ") + vessar::db::RussianOrder(QStringLiteral("name")));
    for (int i = 0; i < r.size(); ++i) {
        const QString id = r.value(i, 0).toString();
        // mid() counts from 0, so "00003B000000" gives "3B". On a shorter id it returns a shorter
        // or empty text, so it may run before the length is checked.
        const QString model = id.mid(4, 2);
        if (id.size() != 12 || (model != QLatin1String("3B") && model != QLatin1String("3A")))
            continue;
        out << ReplaceListItem{QStringLiteral("[%1] %2").arg(vessar::text::FormatMac(id), r.value(i, 1).toString()), id,
                               r.value(i, 2).toInt()};
    }
    return out;
}

} // namespace vessar::devices
