#pragma once
// Fills a pair of plain tree views with the department tree: the names below `nameParent`, the ids
// (as text) below `idParent`, node k of the one belonging to node k of the other. The caller has
// cleared both views and added their roots ("ОРГАНИЗАЦИЯ" and "1001"). The node of `selectId`
// (empty: none) is selected in the name view. Read in one query.
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace vessar::people {

void FillDepartmentTreeViews(const QString& parentId, QTreeWidgetItem* nameParent, QTreeWidgetItem* idParent,
                             const QString& selectId);

// Clears the view and fills it with the root "ОРГАНИЗАЦИЯ" and the departments below it; every node
// carries its department id in Qt::UserRole (the root: 1001). Returns the root.
QTreeWidgetItem* FillDepartmentNameTree(QTreeWidget* view);

} // namespace vessar::people
