#pragma once
// The search of the vehicles grid (gridsearch_cars): the text of the search field as a wildcard
// mask ("*" + text + "*", blanks kept by quotes) over the grid's shown rows and columns, forwards from the
// start, forwards from the last match, or backwards from it.
#include <QColor>

class QLineEdit;
class QWidget;

namespace vessar::ui { class StringGrid; }

namespace vessar::people {

struct GridSearchPlace {
    int col = -1;
    int row = -1;
    bool found() const { return row > 0; }
    bool operator==(const GridSearchPlace&) const = default;
};

enum class GridSearchKind { First = 1, Previous = 2, Next = 3 };

// The light red of a search field whose first search found nothing.
inline const QColor kNotFoundColour{255, 128, 128};

// Searches and moves the grid to the match. The field turns white first; a first search that
// finds nothing turns it light red and disables the next and previous buttons, one that finds
// enables them. Returns the match ({-1, -1} when none, or when the field is empty). With
// onlyColumn >= 0 only that column is searched.
GridSearchPlace GridSearchCars(vessar::ui::StringGrid* grid, QLineEdit* field, QWidget* nextButton,
                               QWidget* previousButton, GridSearchPlace from, GridSearchKind kind, int onlyColumn = -1);

} // namespace vessar::people
