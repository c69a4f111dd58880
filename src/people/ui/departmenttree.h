#pragma once
// Pieces shared by the people filter dialogs. The department tree: the organisation's root "ОРГАНИЗАЦИЯ" (its id 1001 in
// the item's user data) and every department below its parent, whatever the operator's limit.
#include <QString>

class QTreeWidget;

namespace vessar::people {

// Refills the tree from fb_pod and selects the department `selectedId` when it is there. A database
// error is shown and leaves only the root.
void FillDepartmentTree(QTreeWidget* tree, const QString& selectedId);

// The legend of the client-side filter's signs, as a rich-text table.
QString FilterLegendHtml();

} // namespace vessar::people
