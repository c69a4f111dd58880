#pragma once
// The nodes of the device tree VST2: the top node, the sections and the controllers, each with
// its TVSTDvsRecord. Children are read when a section is first opened (loadChildren); siblings
// stay sorted (sections first, then by name). A controller node can be dragged onto a section by
// an operator of type 1; the move itself is the panel's (moveRequested).
#include "devices/devicetree.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <functional>
#include <memory>
#include <vector>

class QStyle;

namespace vessar::devices {

class DeviceTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit DeviceTreeModel(QObject* parent = nullptr);
    ~DeviceTreeModel() override;

    // Removes every node and adds the top node with the given children (loaded).
    void reset(const QVector<TVSTDvsRecord>& topChildren);
    // Fills a node not yet loaded with its children (replacing any it has) and marks it loaded.
    void setChildren(const QModelIndex& index, const QVector<TVSTDvsRecord>& children);
    // Adds one child in its sorted place; returns its index.
    QModelIndex addChild(const QModelIndex& parent, const TVSTDvsRecord& record);
    void removeNode(const QModelIndex& index);
    // Renames a node and sorts it among its siblings again; returns its new index.
    QModelIndex renameNode(const QModelIndex& index, const QString& name);
    // Moves a controller node under another node (marked not loaded afterwards when requested).
    QModelIndex moveNode(const QModelIndex& node, const QModelIndex& newParent);
    void setLoaded(const QModelIndex& index, bool loaded);
    void setExpandedState(const QModelIndex& index, bool expanded);

    TVSTDvsRecord* record(const QModelIndex& index) const;
    QModelIndex topIndex() const;
    // The first node (depth first) for which pred is true.
    QModelIndex find(const std::function<bool(const TVSTDvsRecord&)>& pred) const;

    // Whether drags may start (operator of type 1).
    void setDragAllowed(bool on) { m_dragAllowed = on; }
    // Asked on a drop: move the controller node onto the section node.
    std::function<void(const QModelIndex& node, const QModelIndex& target)> moveRequested;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    struct Node;
    Node* node(const QModelIndex& index) const;
    QModelIndex indexOf(Node* n) const;
    int sortedRow(Node* parent, const TVSTDvsRecord& r) const;
    QModelIndex draggedIndex(const QMimeData* data) const;

    std::unique_ptr<Node> m_root; // invisible; its single child is the top node
    bool m_dragAllowed = false;
    // The node pictures of the current style, made once: the view asks for one per painted row.
    mutable const QStyle* m_iconStyle = nullptr;
    mutable QIcon m_icons[4];
};

} // namespace vessar::devices
