/*
 * Turns flat id and parent lists into a depth-first order of rows. One pass groups the row numbers
 * by parent id, then a stack walks down from the root, so each parent is output before its
 * children. Both public overloads share the template.
 */
#include "mainwindow/departmenttree.h"

#include <QHash>
#include <QSet>

namespace vessar::mainwindow {

namespace {

template <typename Id>
QVector<TreePlacement> placeUnder(const QVector<Id>& ids, const QVector<Id>& parents, const Id& rootId)
{
    QHash<Id, QVector<int>> children;
    children.reserve(ids.size());
    for (int i = 0; i < ids.size(); ++i)
        children[parents.value(i)].push_back(i);

    QVector<TreePlacement> out;
    out.reserve(ids.size());
    // The root counts as placed from the start, so a link leading back to it adds no row.
    QSet<Id> placed{rootId};
    placed.reserve(ids.size() + 1);
    // An explicit stack: a deep chain of departments must not exhaust the call stack.
    struct Pending {
        int row;
        int parentRow;
    };
    QVector<Pending> stack;
    const auto pushChildren = [&](const Id& parent, int parentRow) {
        const auto kids = children.constFind(parent);
        if (kids == children.cend())
            return;
        // Pushed in reverse because the stack takes the last one first: children in rows 2 and 5
        // go in as 5, 2 and come out as 2, 5.
        for (auto it = kids->crbegin(); it != kids->crend(); ++it)
            stack.push_back({*it, parentRow});
    };
    pushChildren(rootId, -1);
    while (!stack.isEmpty()) {
        const Pending p = stack.takeLast();
        const Id& id = ids.at(p.row);
        if (placed.contains(id))
            continue;
        placed.insert(id);
        out.push_back({p.row, p.parentRow});
        pushChildren(id, p.row);
    }
    return out;
}

} // namespace

QVector<TreePlacement> PlaceUnderRoot(const QVector<QString>& ids, const QVector<QString>& parents, const QString& rootId)
{
    return placeUnder(ids, parents, rootId);
}

QVector<TreePlacement> PlaceUnderRoot(const QVector<qint64>& ids, const QVector<qint64>& parents, qint64 rootId)
{
    return placeUnder(ids, parents, rootId);
}

} // namespace vessar::mainwindow
