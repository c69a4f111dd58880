#pragma once
// The event grid's columns (widths, order, visibility) as line 12 of the saved layout keeps them
// (monitoringlayout.h).
#include <QString>

class QMenu;
namespace vessar::ui { class StringGrid; }

namespace vessar::monitoring {

// The text of the grid's columns as they stand.
QString GridColumnState(const vessar::ui::StringGrid& grid);
// Applies a text written by GridColumnState. False (and nothing changed) when the text does not
// fit the grid's column count or is not readable.
bool ApplyGridColumnState(vessar::ui::StringGrid& grid, const QString& state);

// A column chooser's item (its data is the column) was clicked: a shown column is hidden unless it
// is the last one shown, a hidden one is shown; the item's tick follows the column.
void ToggleColumnFromMenu(vessar::ui::StringGrid& grid, QMenu& menu, int column);

} // namespace vessar::monitoring
