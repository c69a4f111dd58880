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
enum class Aggregate { None, Sum };
enum class CellKind { Corner, ColumnHeader, RowHeader, Data, Total };

// What the per-cell hook sees and may change.
struct CrossTabCellInfo {
    CellKind kind = CellKind::Data;
    QVariantList rowKeys; // the row's keys (shorter on a total row)
    QVariantList colKeys;
    QVariant value;       // the cell's value (data and totals)
    QString text;
    QColor fill;
    QColor textColor = Qt::black;
};

// One laid-out cell of the grid.
struct CrossTabCell {
    QString text;
    CellKind kind = CellKind::Data;
    QColor fill;
    QColor textColor = Qt::black;
    bool bold = false;
    int rowSpan = 1, colSpan = 1; // headers spanning their group; covered cells are empty and skipped
    bool covered = false;
};

struct CrossTabGrid {
    int headerRows = 0;   // column header rows at the top
    int headerCols = 0;   // row header columns at the left
    std::vector<double> colWidths;  // mm
    std::vector<double> rowHeights; // mm
    std::vector<std::vector<CrossTabCell>> cells; // [row][col]
};

class CrossTab {
public:
    void clear() { m_entries.clear(); }
    void addValue(const QVariantList& rowKeys, const QVariantList& colKeys, const QVariant& value);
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
    Aggregate aggregate = Aggregate::Sum;
    bool rowSubtotals = false;     // a total row after each group of an outer row level
    bool rowGrandTotal = false;
    bool colSubtotals = false;
    bool colGrandTotal = false;
    bool showRowHeader = true;     // the row key columns
    bool showColumnHeader = true;
    QString totalCaption = QStringLiteral("Итого");
    QString grandTotalCaption = QStringLiteral("Всего");
    QStringList cornerTexts;       // one per row level, above the row keys
    int columnHeaderRotation = 0;  // 90 turns the column headers to read upwards

    QFont cellFont = Memo::defaultFont();
    QFont headerFont = Memo::defaultFont(13, true);
    QColor headerFill;
    QColor cellFill;
    QColor totalFill;
    Frame cellFrame = Frame::all();
    HAlign cellAlign = HAlign::Left;
    HAlign headerAlign = HAlign::Center;
    VAlign vAlign = VAlign::Center;
    double padding = 1.0;       // mm on each side of a text
    double minColumnWidth = 5;  // mm
    double maxColumnWidth = 80; // mm; longer texts wrap
    double minRowHeight = 5;    // mm

    std::function<void(CrossTabCellInfo&)> onCell;

    // Compares two keys the way a level sorts: numbers (also numeric texts) as numbers, texts by
    // the locale.
    static int compareKeys(const QVariant& a, const QVariant& b);

private:
    static QVariantList levels(const QVariant& key) {
        return key.typeId() == QMetaType::QVariantList ? key.toList() : QVariantList{key};
    }
    struct Entry {
        QVariantList row, col;
        QVariant value;
    };
    std::vector<Entry> m_entries;
};

} // namespace vessar::report
