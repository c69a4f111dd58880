#pragma once
// The department tree of the directories section (VST1): one node per department under the root
// "ОРГАНИЗАЦИЯ", each node carrying its department's record, and the move of a department by drag
// and drop (only an operator of type 1 may drag; the move reaches the database before the node
// moves, so a failed move leaves the tree as the database has it).
#include "people/departmentdirectory.h"

#include <QTreeWidget>

#include <functional>

namespace vessar::people {

class DepartmentTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit DepartmentTreeWidget(QWidget* parent = nullptr);

    // Rebuilds the tree: the root, then the placed departments. Returns the root.
    QTreeWidgetItem* fill(const QVector<PlacedDepartment>& placed);
    QTreeWidgetItem* root() const { return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr; }

    static Department recordOf(const QTreeWidgetItem* item);
    static void setRecord(QTreeWidgetItem* item, const Department& d);
    static bool isRoot(const QTreeWidgetItem* item);
    QTreeWidgetItem* appendChild(QTreeWidgetItem* parent, const Department& d);
    QTreeWidgetItem* findById(qint64 id) const;

    // The drag rules: who may start one, where the focused node may be dropped.
    bool canStartDrag() const;
    bool canDrop(const QTreeWidgetItem* source, const QTreeWidgetItem* target) const;
    // Moves the source below the target (the last child) once `store` succeeded; false when the
    // drop is refused or the store threw (the tree stays as it was).
    bool moveDepartment(QTreeWidgetItem* source, QTreeWidgetItem* target);

    // Writes the move to the database; set by the section (throws on failure).
    std::function<void(qint64 id, qint64 newParent)> store;
    // Shows a failure of `store` to the operator.
    std::function<void(const QString& text)> failed;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace vessar::people
