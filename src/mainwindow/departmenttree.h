#pragma once
// The department tree from flat rows of fb_pod: every window that shows the tree reads the rows
// in one query and places them here in one pass grouped by parent, instead of one query per
// department.
#include <QString>
#include <QVector>

namespace vessar::mainwindow {

// Where a row goes: its row index and the index of its parent row (-1: directly under the root).
struct TreePlacement {
    int row = -1;
    int parentRow = -1;
};

// The rows below `rootId`, depth first; the children of a department keep the order of the rows.
// A row whose chain of parents does not reach the root is left out, and a row is placed once
// even if the parent links loop.
QVector<TreePlacement> PlaceUnderRoot(const QVector<QString>& ids, const QVector<QString>& parents,
                                      const QString& rootId);
// The same over numeric ids, which a tree of thousands of departments places several times faster.
QVector<TreePlacement> PlaceUnderRoot(const QVector<qint64>& ids, const QVector<qint64>& parents, qint64 rootId);

} // namespace vessar::mainwindow
