/*
 * Turns the flat department list into two parallel trees, one of names and one of ids, or into a
 * single name tree whose nodes carry the ids. The single-tree form reuses the pair filler with a
 * temporary id tree and then copies the ids across.
 */
#include "people/ui/departmenttreeviews.h"

#include "mainwindow/departmenttree.h"
#include "people/peoplelists.h"
#include "session/dbconnections.h"

#include <QTreeWidget>

namespace vessar::people {

void FillDepartmentTreeViews(const QString& parentId, QTreeWidgetItem* nameParent, QTreeWidgetItem* idParent,
                             const QString& selectId)
{
    const auto records = LoadDepartmentRecordsByName(vessar::session::pFIBDatabase1());
    QVector<QString> ids, parents;
    for (const auto& d : records) {
        ids.push_back(d.id);
        parents.push_back(d.parent);
    }
    // Maps a record's row to the nodes made for it. A child looks its parent up here, so the
    // placement must list parents before children; a negative parent row means the caller's two
    // roots.
    QHash<int, std::pair<QTreeWidgetItem*, QTreeWidgetItem*>> made;
    for (const auto& p : vessar::mainwindow::PlaceUnderRoot(ids, parents, parentId)) {
        const auto parent = p.parentRow < 0 ? std::pair{nameParent, idParent} : made.value(p.parentRow);
        auto* name = new QTreeWidgetItem(parent.first, {records.at(p.row).name});
        auto* id = new QTreeWidgetItem(parent.second, {ids.at(p.row)});
        made.insert(p.row, {name, id});
        if (!selectId.isEmpty() && selectId == ids.at(p.row) && name->treeWidget())
            name->treeWidget()->setCurrentItem(name);
    }
}

QTreeWidgetItem* FillDepartmentNameTree(QTreeWidget* view)
{
    view->clear();
    auto* root = new QTreeWidgetItem(view, {OrganisationCaption()});
    root->setData(0, Qt::UserRole, kOrganisationId);
    // The id tree stays hidden: each name node carries its id itself.
    QTreeWidget ids;
    auto* idRoot = new QTreeWidgetItem(&ids, {QString::number(kOrganisationId)});
    FillDepartmentTreeViews(QString::number(kOrganisationId), root, idRoot, {});
    // Both trees were filled by the same insertions, so walking them in step pairs each name with
    // its own id. The id tree is a local and is destroyed on return.
    QTreeWidgetItemIterator name(view), id(&ids);
    for (; *name && *id; ++name, ++id)
        (*name)->setData(0, Qt::UserRole, (*id)->text(0).toLongLong());
    return root;
}

} // namespace vessar::people
