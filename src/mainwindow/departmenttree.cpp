#include "mainwindow/departmenttree.h"

#include <QHash>
#include <QSet>

namespace vessar::mainwindow {

QVector<TreePlacement> PlaceUnderRoot(const QVector<QString>& ids, const QVector<QString>& parents,
                                      const QString& rootId)
{
    QHash<QString, QVector<int>> children;
    children.reserve(ids.size());
    for (int i = 0; i < ids.size(); ++i)
        children[parents.value(i)].push_back(i);

    QVector<TreePlacement> out;
    out.reserve(ids.size());
    QSet<QString> placed{rootId};
    // An explicit stack: a deep chain of departments must not exhaust the call stack.
    struct Pending {
        int row;
        int parentRow;
    };
    QVector<Pending> stack;
    const auto pushChildren = [&](const QString& parent, int parentRow) {
        const QVector<int>& kids = children.value(parent);
        for (auto it = kids.crbegin(); it != kids.crend(); ++it)
            stack.push_back({*it, parentRow});
    };
    pushChildren(rootId, -1);
    while (!stack.isEmpty()) {
        const Pending p = stack.takeLast();
        const QString& id = ids.at(p.row);
        if (placed.contains(id))
            continue;
        placed.insert(id);
        out.push_back({p.row, p.parentRow});
        pushChildren(id, p.row);
    }
    return out;
}

} // namespace vessar::mainwindow
