/*
 * A department tree whose nodes hold complete records in item data roles, with drag and drop that
 * goes through the database first. Drag events ask canDrop whether a place is allowed, and a drop
 * runs moveDepartment, which calls the store callback and only then relinks the node. The dragged
 * node is taken to be the current item throughout, so the current item must not change during a
 * drag.
 */
#include "people/ui/departmenttreewidget.h"
#include "platform/db/operatorerror.h"

#include "people/log.h"
#include "platform/db/db.h"
#include "session/sessionstate.h"

#include <QDragMoveEvent>
#include <QDropEvent>

namespace vessar::people {

namespace {

// The name has no role of its own: it is the item's text in column 0.
enum Role { IdRole = Qt::UserRole + 1, ParentRole, SnameRole, ColorRole };

// Collects the ids depth first, without the item's own id: for A with child B and grandchild C the
// result is B, C.
QVector<qint64> DescendantIds(const QTreeWidgetItem* item)
{
    QVector<qint64> out;
    for (int i = 0; i < item->childCount(); ++i) {
        out << item->child(i)->data(0, IdRole).toLongLong();
        out << DescendantIds(item->child(i));
    }
    return out;
}

} // namespace

DepartmentTreeWidget::DepartmentTreeWidget(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setAutoExpandDelay(500);
}

QTreeWidgetItem* DepartmentTreeWidget::fill(const QVector<PlacedDepartment>& placed)
{
    setUpdatesEnabled(false);
    clear();
    auto* top = new QTreeWidgetItem(this);
    setRecord(top, {kOrganisationId, 0, OrganisationCaption(), QStringLiteral("1001"), Qt::white});
    QVector<QTreeWidgetItem*> items;
    items.reserve(placed.size());
    for (const PlacedDepartment& p : placed) {
        // Parents must come before their children in the list, since the index points into the
        // items made so far. An index of -1 hangs the node under the root, 0 under the first
        // placed department.
        auto* item = new QTreeWidgetItem(p.parentIndex < 0 ? top : items.at(p.parentIndex));
        setRecord(item, p.department);
        items.push_back(item);
    }
    top->setExpanded(true);
    setUpdatesEnabled(true);
    return top;
}

Department DepartmentTreeWidget::recordOf(const QTreeWidgetItem* item)
{
    if (!item)
        return {};
    return {item->data(0, IdRole).toLongLong(), item->data(0, ParentRole).toLongLong(), item->text(0),
            item->data(0, SnameRole).toString(), item->data(0, ColorRole).value<QColor>()};
}

void DepartmentTreeWidget::setRecord(QTreeWidgetItem* item, const Department& d)
{
    item->setText(0, d.name);
    item->setData(0, IdRole, d.id);
    item->setData(0, ParentRole, d.parent);
    item->setData(0, SnameRole, d.sname);
    item->setData(0, ColorRole, d.color);
}

bool DepartmentTreeWidget::isRoot(const QTreeWidgetItem* item)
{
    return item && !item->parent();
}

QTreeWidgetItem* DepartmentTreeWidget::appendChild(QTreeWidgetItem* parent, const Department& d)
{
    auto* item = new QTreeWidgetItem(parent);
    setRecord(item, d);
    return item;
}

QTreeWidgetItem* DepartmentTreeWidget::findById(qint64 id) const
{
    // The iterator has no const form for a const widget, hence the cast; the search changes
    // nothing. The root is visited as well, so its id finds it.
    for (QTreeWidgetItemIterator it(const_cast<DepartmentTreeWidget*>(this)); *it; ++it)
        if ((*it)->data(0, IdRole).toLongLong() == id)
            return *it;
    return nullptr;
}

bool DepartmentTreeWidget::canStartDrag() const
{
    const QTreeWidgetItem* focused = currentItem();
    return vessar::session::state().operatorType() == 1 && focused && !isRoot(focused);
}

bool DepartmentTreeWidget::canDrop(const QTreeWidgetItem* source, const QTreeWidgetItem* target) const
{
    if (!source || !target || isRoot(source))
        return false;
    const Department s = recordOf(source);
    // The descendants are passed along so that the rule can tell a drop into the source's own
    // branch, which would cut that branch off from the root.
    return DropAccepted(s.id, s.parent, recordOf(target).id, DescendantIds(source));
}

bool DepartmentTreeWidget::moveDepartment(QTreeWidgetItem* source, QTreeWidgetItem* target)
{
    if (!canDrop(source, target))
        return false;
    const qint64 targetId = recordOf(target).id;
    try {
        // Without a store callback the move happens on screen only. Only a DbError is handled
        // here; another exception passes to the caller, with the tree still unchanged.
        if (store)
            store(recordOf(source).id, targetId);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "department move failed:" << e.message();
        if (failed)
            failed(vessar::db::OperatorDbErrorText(e, QStringLiteral("Подразделение не перемещено")));
        return false;
    }
    QTreeWidgetItem* oldParent = source->parent();
    // takeChild hands over ownership without deleting the node, and addChild gives it to the new
    // parent, so the whole subtree moves along. The old parent exists because canDrop refuses the
    // root.
    oldParent->takeChild(oldParent->indexOfChild(source));
    target->addChild(source);
    // The stored parent id must follow the node, because the next canDrop reads it from here and
    // not from the tree's structure.
    source->setData(0, ParentRole, targetId);
    target->setExpanded(true);
    setCurrentItem(source);
    return true;
}

void DepartmentTreeWidget::startDrag(Qt::DropActions supportedActions)
{
    if (canStartDrag())
        QTreeWidget::startDrag(supportedActions);
}

void DepartmentTreeWidget::dragMoveEvent(QDragMoveEvent* event)
{
    // The base class runs first for its scrolling, auto-expansion and drop indicator; its verdict
    // on the event is then overridden by the department rules.
    QTreeWidget::dragMoveEvent(event);
    if (event->source() != this || !canDrop(currentItem(), itemAt(event->position().toPoint())))
        event->ignore();
    else
        event->acceptProposedAction();
}

void DepartmentTreeWidget::dropEvent(QDropEvent* event)
{
    // The move is ours: Qt's own item move would run before the database knows.
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (event->source() == this)
        moveDepartment(currentItem(), target);
    // Reporting a move would make Qt's startDrag remove the dragged rows after the drop, deleting
    // the node that was just relinked. IgnoreAction prevents that, whether the move succeeded or
    // not.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

} // namespace vessar::people
