/*
 * Turns a grid's column widths, visual order and visibility into one text and back, and carries
 * out clicks in a column chooser menu. Widths and visibility are listed by logical column, the
 * order by visual position, so writing and reading must index them the same way.
 */
#include "monitoring/ui/gridcolumnstate.h"

#include <QAction>
#include <QMenu>

#include "monitoring/monitoringlayout.h"
#include "platform/ui/grid.h"

#include <QHeaderView>

namespace vessar::monitoring {

QString GridColumnState(const vessar::ui::StringGrid& grid)
{
    const int n = grid.ColCount();
    const QHeaderView* h = grid.horizontalHeader();
    GridColumnLayout columns;
    for (int c = 0; c < n; ++c) {
        columns.widths << grid.ColWidths(c);
        columns.order << (h ? h->logicalIndex(c) : c);
        columns.shown << !grid.IsHiddenColumn(c);
    }
    return EncodeGridColumns(columns);
}

bool ApplyGridColumnState(vessar::ui::StringGrid& grid, const QString& state)
{
    const int n = grid.ColCount();
    const std::optional<GridColumnLayout> columns = DecodeGridColumns(state, n);
    if (!columns)
        return false;
    for (int c = 0; c < n; ++c) {
        grid.KeepColWidth(c, columns->widths.at(c)); // the operator's saved widths win over sizing to the contents
        if (columns->shown.at(c))
            grid.UnHideColumn(c);
        else
            grid.HideColumn(c);
    }
    if (QHeaderView* h = grid.horizontalHeader()) {
        // Goes left to right, so the positions before visual are already final and a move only
        // shifts sections to their right. With the saved order 2, 0, 1 on a grid still in order 0,
        // 1, 2, the first step brings column 2 to the front and the later steps find nothing to
        // move.
        for (int visual = 0; visual < n; ++visual) {
            const int from = h->visualIndex(columns->order.at(visual));
            if (from != visual)
                h->moveSection(from, visual);
        }
    }
    return true;
}

void ToggleColumnFromMenu(vessar::ui::StringGrid& grid, QMenu& menu, int column)
{
    QAction* item = nullptr;
    for (QAction* a : menu.actions())
        if (a->data().toInt() == column)
            item = a;
    if (!item)
        return;
    if (!grid.IsHiddenColumn(column)) {
        if (grid.VisibleColumns().size() <= 1) {
            item->setChecked(true); // the last shown column stays
            return;
        }
        grid.HideColumn(column);
    } else {
        grid.UnHideColumn(column);
    }
    item->setChecked(!grid.IsHiddenColumn(column));
}

} // namespace vessar::monitoring
