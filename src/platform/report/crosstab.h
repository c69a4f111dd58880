#pragma once
// A cross-tab: values keyed by row and column keys (one or more levels each), laid out as a grid
// with key headers, optional group and grand totals and corner texts. The engine places the grid
// and splits it over pages both ways, repeating the headers.
#include "platform/report/reportobjects.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace vessar::report {

enum class KeyOrder { Appearance, Ascending, Descending };
// How the values that fall into one cell (and into a total) are combined: None shows the last value
// as it was added and leaves totals empty; Count counts the non-empty values; the others read the
// values as numbers (numeric texts included) and pass over the rest.
enum class Aggregate { None, Sum, Count, Minimum, Maximum };
enum class CellKind { Corner, ColumnHeader, RowHeader, Data, Total };
// Where the values of a cell with several values go: each in its own column (under a caption row
// when the values have captions) or one below the other (beside a caption column).
enum class ValueLayout { SideBySide, Stacked };

// One value of a cell with several values (see CrossTab::values).
struct CrossTabValue {
    QString caption;                    // printed over (or beside) the value; "" prints no caption
    Aggregate aggregate = Aggregate::Sum;
};

// What the per-cell hook sees and may change. Font size is in the layouts' pixels (13 is the
// default text); 0 keeps the cell's font size.
struct CrossTabCellInfo {
    CellKind kind = CellKind::Data;
    QVariantList rowKeys; // the row's keys (shorter on a total row)
    QVariantList colKeys;
    QVariant value;       // the cell's value (data and totals)
    QString text;
    QColor fill;
    QColor textColor = Qt::black;
    int valueIndex = 0;   // which of the cell's values (0 with one value; a value caption too); -1: keys, corner
    bool bold = false;
    bool italic = false;
    double fontSize = 0;
    HAlign hAlign = HAlign::Left;
    int rotation = 0;     // headers: the level's rotation; a turned text never wraps
};

// One laid-out cell of the grid.
struct CrossTabCell {
    QString text;
    CellKind kind = CellKind::Data;
    QColor fill;
    QColor textColor = Qt::black;
    QFont font;
    HAlign hAlign = HAlign::Left;
    int rotation = 0;
    int rowSpan = 1, colSpan = 1; // headers spanning their group; covered cells are empty and skipped
    bool covered = false;
    // The width in mm the text needs on one line (its height across for a turned text), padding
    // included; 0 for an empty text. A piece of a spanning header cut at a page edge needs it too.
    double textWidth = 0;
    bool bold() const { return font.bold(); }
};

struct CrossTabGrid {
    int headerRows = 0;   // column header rows at the top
    int headerCols = 0;   // row header columns at the left
    std::vector<double> colWidths;  // mm
    std::vector<double> rowHeights; // mm
    std::vector<std::vector<CrossTabCell>> cells; // [row][col]
    // Data rows (columns) that stay together on one page: the values of one cell, stacked (side by
    // side).
    int rowGroup = 1, colGroup = 1;
};

class CrossTab {
public:
    void clear() { m_entries.clear(); }
    void addValue(const QVariantList& rowKeys, const QVariantList& colKeys, const QVariant& value);
    // A cell with several values (see `values`): one entry per value, in the order of `values`.
    void addValues(const QVariantList& rowKeys, const QVariantList& colKeys, const QVariantList& cellValues);
    // One key per axis; a QVariantList key stands for its levels.
    void addValue(const QVariant& rowKey, const QVariant& colKey, const QVariant& value) {
        addValue(levels(rowKey), levels(colKey), value);
    }
    bool isEmpty() const { return m_entries.empty(); }

    // The grid with its sizes, ready for placing.
    CrossTabGrid build() const;

    int rowLevels = 1;
    int colLevels = 1;
    std::vector<KeyOrder> rowOrder; // per level; missing levels take Appearance
    std::vector<KeyOrder> colOrder;
    Aggregate aggregate = Aggregate::Sum; // the rule of a cell with one value
    // Several values per cell, each with its own rule; empty: one value under `aggregate`.
    std::vector<CrossTabValue> values;
    ValueLayout valueLayout = ValueLayout::SideBySide;
    bool rowSubtotals = false;     // a total row after each group of an outer row level
    bool rowGrandTotal = false;
    bool colSubtotals = false;
    bool colGrandTotal = false;
    bool showRowHeader = true;     // the row key columns
    bool showColumnHeader = true;
    QString totalCaption = QStringLiteral("Итого");
    QString grandTotalCaption = QStringLiteral("Всего");
    QStringList cornerTexts;       // one per row level, above the row keys
    int columnHeaderRotation = 0;  // 90 turns the column headers to read upwards (every level)
    // Per column header level, from the top (the value captions of side-by-side values are the
    // level after the keys): the rotation (-1 takes columnHeaderRotation) and the row height in mm
    // (0 fits the text). A turned header is as high as its turned text is long and never wraps.
    std::vector<int> columnLevelRotation;
    std::vector<double> columnLevelHeight;
    // Per row header level, from the left: the column width in mm (0 fits the text).
    std::vector<double> rowLevelWidth;

    QFont cellFont = Memo::defaultFont();
    QFont headerFont = Memo::defaultFont(13, true);    // column headers, corner and totals
    QFont rowHeaderFont = Memo::defaultFont(13, true); // the row key texts
    QColor headerFill;
    QColor rowHeaderFill;                               // invalid: headerFill
    QColor cellFill;
    QColor totalFill;
    Frame cellFrame = Frame::all();
    HAlign cellAlign = HAlign::Left;
    HAlign headerAlign = HAlign::Center;
    HAlign rowHeaderAlign = HAlign::Center;
    VAlign vAlign = VAlign::Center;
    double padding = 1.0;       // mm on each side of a text
    double minColumnWidth = 5;  // mm
    double maxColumnWidth = 80; // mm; longer texts wrap
    double minRowHeight = 5;    // mm

    // Called for every cell (captions and totals too) before the grid is sized: it may change the
    // text, fill, colour, bold, italic, font size and alignment.
    std::function<void(CrossTabCellInfo&)> onCell;

    // The rule of value `index` (the single value's rule when `values` is empty).
    Aggregate aggregateOf(int index) const;
    int valueCount() const { return values.empty() ? 1 : static_cast<int>(values.size()); }

    // Compares two keys the way a level sorts: numbers (also numeric texts) as numbers, texts by
    // the locale.
    static int compareKeys(const QVariant& a, const QVariant& b);

private:
    static QVariantList levels(const QVariant& key) {
        return key.typeId() == QMetaType::QVariantList ? key.toList() : QVariantList{key};
    }
    struct Entry {
        QVariantList row, col;
        QVariantList values; // one per value of the cell
    };
    std::vector<Entry> m_entries;
};

} // namespace vessar::report
