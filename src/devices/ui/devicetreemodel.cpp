/*
 * Holds the section tree as nodes owned by their parents and shows it to a Qt view as a one-column
 * model. A hidden root stands behind the invalid index and has the visible top node as its child;
 * children arrive later through setChildren, which also marks a node as loaded. Siblings are kept
 * in TreeNodeLess order, so adding, renaming and moving work out the row themselves. Structural
 * changes run between Qt's begin and end calls, with places renumbered before the end call. A drop
 * changes nothing here directly but goes out through moveRequested.
 */
#include "devices/ui/devicetreemodel.h"

#include "platform/text/network.h"

#include <QApplication>
#include <QMimeData>
#include <QStyle>

namespace vessar::devices {

namespace {
// The drag payload is just the controller's id as text, so a drop looks the node up again instead
// of trusting a pointer.
const QString kMime = QStringLiteral("application/x-vessar-controller");
}

// An index carries the raw address of its node. Since the vector stores unique_ptr, inserting,
// erasing or moving siblings shifts the pointers but leaves the node itself where it is.
struct DeviceTreeModel::Node {
    TVSTDvsRecord rec;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    bool expanded = false;
    // The place among the parent's children, kept by renumber() whenever they change: the view
    // asks for the parent of every index it lays out.
    int place = 0;

    // Correct only after the parent's renumber(); the root has no parent and reports 0.
    int row() const { return parent ? place : 0; }
    void renumber()
    {
        for (size_t i = 0; i < children.size(); ++i)
            children[i]->place = static_cast<int>(i);
    }
};

DeviceTreeModel::DeviceTreeModel(QObject* parent) : QAbstractItemModel(parent), m_root(std::make_unique<Node>()) {}
DeviceTreeModel::~DeviceTreeModel() = default;

DeviceTreeModel::Node* DeviceTreeModel::node(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

// The inverse of node(): the hidden root maps back to the invalid index, which is how the top node
// comes to have no parent for the view.
QModelIndex DeviceTreeModel::indexOf(Node* n) const
{
    if (!n || n == m_root.get())
        return {};
    return createIndex(n->row(), 0, n);
}

// Replacing the root frees the whole old tree, so node pointers and indexes taken before the call
// must not be used afterwards.
void DeviceTreeModel::reset(const QVector<TVSTDvsRecord>& topChildren)
{
    beginResetModel();
    m_root = std::make_unique<Node>();
    auto top = std::make_unique<Node>();
    top->rec = TreeTopNode();
    top->parent = m_root.get();
    const QVector<TVSTDvsRecord> sorted = SortedTreeNodes(topChildren);
    for (const TVSTDvsRecord& r : sorted) {
        auto c = std::make_unique<Node>();
        c->rec = r;
        c->parent = top.get();
        top->children.push_back(std::move(c));
    }
    top->renumber();
    m_root->children.push_back(std::move(top));
    endResetModel();
}

// Old children are removed and new ones inserted as two separate notifications, because each row
// range must match the node's contents at that moment. Empty lists skip their notification, as a
// range from 0 to -1 is not valid.
void DeviceTreeModel::setChildren(const QModelIndex& index, const QVector<TVSTDvsRecord>& children)
{
    Node* n = node(index);
    if (!n->children.empty()) {
        beginRemoveRows(index, 0, static_cast<int>(n->children.size()) - 1);
        n->children.clear();
        endRemoveRows();
    }
    const QVector<TVSTDvsRecord> sorted = SortedTreeNodes(children);
    if (!sorted.isEmpty()) {
        beginInsertRows(index, 0, sorted.size() - 1);
        for (const TVSTDvsRecord& r : sorted) {
            auto c = std::make_unique<Node>();
            c->rec = r;
            c->parent = n;
            n->children.push_back(std::move(c));
        }
        n->renumber();
        endInsertRows();
    }
    // Set even when the list was empty: hasChildren() then returns false and the expander
    // disappears.
    n->rec.loaded = true;
    emit dataChanged(index, index);
}

// Stops at the first sibling that sorts after r, so a record equal to existing ones goes behind
// them. With siblings A, B, B, C, another B gets row 3. The siblings must already be in order.
int DeviceTreeModel::sortedRow(Node* parent, const TVSTDvsRecord& r) const
{
    int row = 0;
    while (row < static_cast<int>(parent->children.size()) && !TreeNodeLess(r, parent->children[row]->rec))
        ++row;
    return row;
}

QModelIndex DeviceTreeModel::addChild(const QModelIndex& parent, const TVSTDvsRecord& record)
{
    Node* p = node(parent);
    const int row = sortedRow(p, record);
    beginInsertRows(parent, row, row);
    auto c = std::make_unique<Node>();
    c->rec = record;
    c->parent = p;
    // Kept because c is empty once it has been moved into the vector.
    Node* raw = c.get();
    p->children.insert(p->children.begin() + row, std::move(c));
    p->renumber();
    endInsertRows();
    return indexOf(raw);
}

// Erasing the entry destroys the node with its whole subtree. An invalid index is ignored, so the
// root can't be removed.
void DeviceTreeModel::removeNode(const QModelIndex& index)
{
    Node* n = node(index);
    if (!index.isValid() || !n->parent)
        return;
    const int row = n->row();
    beginRemoveRows(index.parent(), row, row);
    Node* parent = n->parent;
    parent->children.erase(parent->children.begin() + row);
    parent->renumber();
    endRemoveRows();
}

// A new name can change the sort position, so the node is moved within its own parent. Callers
// should go on with the returned index, since the row may differ.
QModelIndex DeviceTreeModel::renameNode(const QModelIndex& index, const QString& name)
{
    Node* n = node(index);
    n->rec.name = name;
    emit dataChanged(index, index);
    return moveNode(index, index.parent());
}

QModelIndex DeviceTreeModel::moveNode(const QModelIndex& index, const QModelIndex& newParent)
{
    Node* n = node(index);
    Node* to = node(newParent);
    if (!index.isValid() || !n->parent)
        return {};
    Node* from = n->parent;
    const int srcRow = n->row();
    // The node is lifted out for a moment so that sortedRow() compares it with its siblings and
    // not with itself. It goes back before beginMoveRows, because the view must still find the old
    // layout when the move is announced.
    std::unique_ptr<Node> owned = std::move(from->children[srcRow]);
    from->children.erase(from->children.begin() + srcRow);
    int dst = sortedRow(to, n->rec);
    // beginMoveRows counts the destination before the source row is taken out.
    const int announced = (from == to && dst >= srcRow) ? dst + 1 : dst;
    from->children.insert(from->children.begin() + srcRow, std::move(owned));
    // The node already stands in the right place; Qt rejects a move onto itself, so none is
    // announced.
    if (from == to && (announced == srcRow || announced == srcRow + 1))
        return index;
    beginMoveRows(index.parent(), srcRow, srcRow, newParent, announced);
    owned = std::move(from->children[srcRow]);
    from->children.erase(from->children.begin() + srcRow);
    owned->parent = to;
    // Keeps the record in step with its new place in the tree.
    owned->rec.parentId = to->rec.sectionId;
    to->children.insert(to->children.begin() + dst, std::move(owned));
    from->renumber();
    to->renumber();
    endMoveRows();
    return indexOf(n);
}

void DeviceTreeModel::setLoaded(const QModelIndex& index, bool loaded) { node(index)->rec.loaded = loaded; }

void DeviceTreeModel::setExpandedState(const QModelIndex& index, bool expanded)
{
    if (!index.isValid())
        return;
    node(index)->expanded = expanded;
    emit dataChanged(index, index, {Qt::DecorationRole});
}

// The pointer leads into the live node: it dies with the node, and writing through it does not
// notify the view.
TVSTDvsRecord* DeviceTreeModel::record(const QModelIndex& index) const
{
    return index.isValid() ? &node(index)->rec : nullptr;
}

QModelIndex DeviceTreeModel::topIndex() const { return index(0, 0); }

// Depth-first from top to bottom with an explicit stack; children are pushed in reverse so that
// the first is visited first. Nodes whose children haven't been loaded yet contribute only
// themselves.
QModelIndex DeviceTreeModel::find(const std::function<bool(const TVSTDvsRecord&)>& pred) const
{
    std::vector<Node*> stack{m_root.get()};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (n != m_root.get() && pred(n->rec))
            return indexOf(n);
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(it->get());
    }
    return {};
}

QModelIndex DeviceTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    Node* p = node(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(p->children.size()))
        return {};
    return createIndex(row, 0, p->children[row].get());
}

QModelIndex DeviceTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return indexOf(node(child)->parent);
}

int DeviceTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(node(parent)->children.size());
}

int DeviceTreeModel::columnCount(const QModelIndex&) const { return 1; }

// A node that isn't loaded yet claims children if its record may have them, so the view offers an
// expander before anything has been fetched.
bool DeviceTreeModel::hasChildren(const QModelIndex& parent) const
{
    const Node* n = node(parent);
    if (!n->children.empty())
        return true;
    return parent.isValid() && !n->rec.loaded && n->rec.mayHaveChildren();
}

QVariant DeviceTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node* n = node(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return n->rec.name;
    case Qt::ToolTipRole:
        return n->rec.isController() ? vessar::text::FormatMac(n->rec.dvsId) : QVariant();
    case Qt::DecorationRole: {
        QStyle* st = QApplication::style();
        // Icons are cached until the application style object changes, then fetched again from the
        // new one.
        if (st != m_iconStyle) {
            m_iconStyle = st;
            m_icons[0] = st->standardIcon(QStyle::SP_ComputerIcon);
            m_icons[1] = st->standardIcon(QStyle::SP_DirClosedIcon);
            m_icons[2] = st->standardIcon(QStyle::SP_DirOpenIcon);
            m_icons[3] = st->standardIcon(QStyle::SP_DriveNetIcon);
        }
        const int picture = TreeNodePicture(n->rec, n->expanded);
        // A picture number outside 0 to 3 falls back to the closed folder; Qt::UserRole still
        // returns the raw number.
        return m_icons[picture >= 0 && picture <= 3 ? picture : 1];
    }
    case Qt::UserRole:
        return TreeNodePicture(n->rec, n->expanded);
    default:
        return {};
    }
}

Qt::ItemFlags DeviceTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TVSTDvsRecord& r = node(index)->rec;
    if (r.isController() && m_dragAllowed)
        f |= Qt::ItemIsDragEnabled;
    // Sections accept drops; controllers and the top node do not.
    if (!r.isController() && !r.isTop())
        f |= Qt::ItemIsDropEnabled;
    return f;
}

Qt::DropActions DeviceTreeModel::supportedDropActions() const { return Qt::MoveAction; }
Qt::DropActions DeviceTreeModel::supportedDragActions() const { return Qt::MoveAction; }
QStringList DeviceTreeModel::mimeTypes() const { return {kMime}; }

QMimeData* DeviceTreeModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty() || !m_dragAllowed)
        return nullptr;
    const TVSTDvsRecord* r = record(indexes.first());
    if (!r || !r->isController())
        return nullptr;
    auto* m = new QMimeData;
    m->setData(kMime, r->dvsId.toLatin1());
    return m;
}

// Yields an invalid index if the format is foreign or no loaded node has that id.
QModelIndex DeviceTreeModel::draggedIndex(const QMimeData* data) const
{
    if (!data || !data->hasFormat(kMime))
        return {};
    const QString id = QString::fromLatin1(data->data(kMime));
    return find([&id](const TVSTDvsRecord& r) { return r.dvsId == id; });
}

// Row and column are ignored because sorting, not the drop point, decides where the node lands.
bool DeviceTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent) const
{
    const QModelIndex dragged = draggedIndex(data);
    const TVSTDvsRecord* target = record(parent);
    return dragged.isValid() && target && DropAccepted(*record(dragged), *target);
}

bool DeviceTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                   const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    if (moveRequested)
        moveRequested(draggedIndex(data), parent);
    // The node was moved by the request (or stays); the view must not remove the source row.
    return false;
}

} // namespace vessar::devices
