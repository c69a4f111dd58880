/*
 * Lets the operator pick one department and leaves its name and id in chosenName and chosenId.
 * fill builds two trees from the same data, a shown one with names and a hidden one with ids. A
 * node is tied to its id only by its position, so both trees must keep the same shape and order. A
 * double click takes the position from the first tree and reads the id at that position in the
 * second.
 */
#include "accounts/ui/departmentpickerdialog.h"

#include "accounts/accountactions.h"
#include "session/dbconnections.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

using namespace vessar::session;

namespace vessar::accounts {

namespace {

// The node's position counted over the whole tree, depth first from the first top-level node.
int absoluteIndex(QTreeWidget* tree, QTreeWidgetItem* target)
{
    // The count starts at 0 with the root: if the root has two departments and the first of them
    // has one child, the second department is at 3.
    int index = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++index)
        if (*it == target)
            return index;
    return -1;
}

// The reverse of absoluteIndex. A negative index or one past the last node gives null, so a -1
// from there ends as null here.
QTreeWidgetItem* itemAtAbsoluteIndex(QTreeWidget* tree, int index)
{
    int i = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++i)
        if (i == index)
            return *it;
    return nullptr;
}

QTreeWidget* makeTree(const QString& name, QWidget* parent)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(name);
    t->setHeaderHidden(true);
    t->setColumnCount(1);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

} // namespace

DepartmentPickerDialog::DepartmentPickerDialog(QWidget* parent) : PickerDialog(parent)
{
    setObjectName(QStringLiteral("Form39"));
    setWindowTitle(QStringLiteral("Выбор подразделения"));
    resize(380, 460);
    departmentTree = makeTree(QStringLiteral("TreeView3"), this);
    departmentIdTree = makeTree(QStringLiteral("TreeView4"), this);
    departmentIdTree->hide();
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(departmentTree);
    connect(departmentTree, &QTreeWidget::itemDoubleClicked, this, [this] { onDepartmentDoubleClicked(); });
}

void DepartmentPickerDialog::fill()
{
    chosenName.clear();
    chosenId.clear();
    departmentTree->clear();
    departmentIdTree->clear();
    auto* shownRoot = new QTreeWidgetItem(departmentTree, {QStringLiteral("ОРГАНИЗАЦИЯ")});
    auto* idRoot = new QTreeWidgetItem(departmentIdTree, {QStringLiteral("1001")});

    // The shown tree and the hidden id tree grow node by node in the same shape.
    std::function<void(const QVector<DepartmentNode>&, QTreeWidgetItem*, QTreeWidgetItem*)> add =
        [&](const QVector<DepartmentNode>& nodes, QTreeWidgetItem* shownNode, QTreeWidgetItem* idNode) {
            // Each pair of children is added before going deeper, in the order of the list, which
            // keeps the positions equal in both trees.
            for (const DepartmentNode& d : nodes) {
                auto* shownChild = new QTreeWidgetItem(shownNode, {d.name});
                auto* idChild = new QTreeWidgetItem(idNode, {d.id});
                add(d.children, shownChild, idChild);
            }
        };
    add(LoadDepartmentTree(pFIBDatabase1()), shownRoot, idRoot);
    departmentTree->expandAll();
    departmentTree->setCurrentItem(shownRoot);
}

void DepartmentPickerDialog::onDepartmentDoubleClicked()
{
    QTreeWidgetItem* node = departmentTree->currentItem();
    // The root is the one node without a parent, which is how it is told from a department.
    if (!node || !node->isSelected() || !node->parent())
        return;
    QTreeWidgetItem* idNode = itemAtAbsoluteIndex(departmentIdTree, absoluteIndex(departmentTree, node));
    if (!idNode)
        return;
    chosenName = node->text(0);
    chosenId = idNode->text(0);
    accept();
}

} // namespace vessar::accounts
