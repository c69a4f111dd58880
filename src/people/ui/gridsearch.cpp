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
    // columns left to right.
    QVector<GridSearchPlace> cells;
    for (int row = 1; row < grid->RowCount(); ++row)
        if (!grid->isRowHidden(row - 1))
            for (int col : cols)
                cells.push_back({col, row});
    int start = 0;
    int step = 1;
    if (kind != GridSearchKind::First) {
        const int at = cells.indexOf(from);
        if (kind == GridSearchKind::Next)
            start = at + 1; // -1 + 1: from the start
        else {
            step = -1;
            start = at < 0 ? int(cells.size()) - 1 : at - 1;
        }
    }
    GridSearchPlace found;
    for (int i = start; i >= 0 && i < cells.size(); i += step) {
        if (mask.matches(grid->Cells(cells[i].col, cells[i].row))) {
            found = cells[i];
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
