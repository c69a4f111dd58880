#include "people/ui/gridsearch.h"

#include "platform/text/texts.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfilter.h"

#include <QLineEdit>

namespace vessar::people {

namespace {
void setFieldColour(QLineEdit* field, const QColor& c)
{
    QPalette p = field->palette();
    p.setColor(QPalette::Base, c);
    field->setPalette(p);
}
} // namespace

GridSearchPlace GridSearchCars(vessar::ui::StringGrid* grid, QLineEdit* field, QWidget* nextButton,
                               QWidget* previousButton, GridSearchPlace from, GridSearchKind kind, int onlyColumn)
{
    setFieldColour(field, Qt::white);
    const QString text = field->text();
    if (text.isEmpty() || !grid)
        return {};
    const vessar::ui::GridWildcard mask(vessar::text::makesearchmask(QLatin1Char('*') + text + QLatin1Char('*')));
    const QList<int> cols = onlyColumn >= 0 ? QList<int>{onlyColumn} : grid->VisibleColumns();
    // Cells in reading order: row by row (rows a filter hides are passed over), the shown
    // columns left to right; walked in place, forwards or backwards. Next and previous go on
    // from the last match; a match no longer among the shown cells sends them to the start or
    // the end.
    const int rows = grid->RowCount();
    const int lastCol = int(cols.size()) - 1;
    const int step = kind == GridSearchKind::Previous ? -1 : 1;
    int row = step > 0 ? 1 : rows - 1;
    int at = step > 0 ? 0 : lastCol;
    if (kind != GridSearchKind::First) {
        const int fromCol = int(cols.indexOf(from.col));
        if (fromCol >= 0 && from.row >= 1 && from.row < rows && !grid->isRowHidden(from.row - 1)) {
            row = from.row;
            at = fromCol + step; // past the row's end: the loop below moves to the next row
        }
    }
    GridSearchPlace found;
    for (; !found.found() && row >= 1 && row < rows; row += step, at = step > 0 ? 0 : lastCol) {
        if (grid->isRowHidden(row - 1))
            continue;
        for (; at >= 0 && at <= lastCol; at += step)
            if (mask.matches(grid->Cells(cols[at], row))) {
                found = {cols[at], row};
                break;
            }
    }
    if (found.found()) {
        grid->SetRow(found.row);
        grid->setCurrentIndex(grid->model()->index(found.row - 1, found.col));
    }
    if (kind == GridSearchKind::First) {
        if (!found.found())
            setFieldColour(field, kNotFoundColour);
        if (nextButton)
            nextButton->setEnabled(found.found());
        if (previousButton)
            previousButton->setEnabled(found.found());
    }
    return found;
}

} // namespace vessar::people
