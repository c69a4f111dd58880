#include "accounts/ui/departmentpickerdialog.h"

#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "accounts/ui/pickerwindow.h"

#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QSet>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

using namespace vessar::session;

namespace {

// The node's position counted over the whole tree, depth first from the first top-level node.
int absoluteIndex(QTreeWidget* tree, QTreeWidgetItem* target)
{
    int index = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++index)
        if (*it == target)
            return index;
    return -1;
}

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

DepartmentPickerDialog::DepartmentPickerDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form39"));
    setWindowTitle(QStringLiteral("Выбор подразделения"));
    resize(380, 460);
    TreeView3 = makeTree(QStringLiteral("TreeView3"), this);
    TreeView4 = makeTree(QStringLiteral("TreeView4"), this);
    TreeView4->hide();
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(TreeView3);
    connect(TreeView3, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView3DblClick(); });
}

DepartmentPickerDialog* DepartmentPickerDialog::instance(QWidget* owner) { return SinglePickerWindow<DepartmentPickerDialog>(owner); }

void DepartmentPickerDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FillPickerOnShow(this, e);
}

void DepartmentPickerDialog::FormShow()
{
    ChosenName.clear();
    ChosenId.clear();
    TreeView3->clear();
    TreeView4->clear();
    auto* root3 = new QTreeWidgetItem(TreeView3, {QStringLiteral("ОРГАНИЗАЦИЯ")});
    auto* root4 = new QTreeWidgetItem(TreeView4, {QStringLiteral("1001")});

    // One query; the children of each department in the order the server returns them.
    const vessar::db::Result r = DbQuery(pFIBDatabase1(), QStringLiteral("SELECT id,parent,name FROM fb_pod"));
    QHash<QString, QVector<int>> children;
    for (int i = 0; i < r.size(); ++i)
        children[r.value(i, 1).toString()].push_back(i);

    // Depth first from "1001"; a department is placed once even if the parent links loop.
    QSet<QString> placed;
    std::function<void(const QString&, QTreeWidgetItem*, QTreeWidgetItem*)> add =
        [&](const QString& parent, QTreeWidgetItem* node3, QTreeWidgetItem* node4) {
            for (int i : children.value(parent)) {
                const QString id = r.value(i, 0).toString();
                if (placed.contains(id))
                    continue;
                placed.insert(id);
                auto* child3 = new QTreeWidgetItem(node3, {r.value(i, 2).toString()});
                auto* child4 = new QTreeWidgetItem(node4, {id});
                add(id, child3, child4);
            }
        };
    placed.insert(QStringLiteral("1001"));
    add(QStringLiteral("1001"), root3, root4);
    TreeView3->expandAll();
    TreeView3->setCurrentItem(root3);
}

void DepartmentPickerDialog::TreeView3DblClick()
{
    QTreeWidgetItem* node = TreeView3->currentItem();
    if (!node || !node->isSelected() || !node->parent())
        return;
    QTreeWidgetItem* idNode = itemAtAbsoluteIndex(TreeView4, absoluteIndex(TreeView3, node));
    if (!idNode)
        return;
    ChosenName = node->text(0);
    ChosenId = idNode->text(0);
    accept();
}
