#pragma once
// The string grid shared by the windows: cells addressed by column and row, row 0 the fixed
// header row (data rows start at 1), hidden columns that keep their data, tick cells, row and
// font colours, row selection, sorting on a header click and fast bulk filling.
//
// Addressing: Cells(col, row). Row 0 is the header (the column titles); RowCount() counts it, so
// a grid with only its header has RowCount() == 1. Columns keep their logical numbers whether
// they are shown or hidden.
//
// Bulk work: BeginUpdate() ... EndUpdate() suspends painting and per-cell change notices; the
// view is refreshed once at EndUpdate(). Rows added or removed inside the block are announced
// once per call, so appending a row and dropping the oldest keeps the selection and scroll
// position (the monitoring grid relies on this).
//
// Column widths: the grid sizes its shown columns itself, to the whole header title and to the
// cells in view (a cell counts up to ColumnCap(); a longer text shows whole in its tooltip). When
// its rows are replaced (a reload, a clear, a bulk update) every column is sized afresh, so a
// column with nothing in view narrows to its title; single rows and cells only widen columns, so
// a live list does not jump. A width the operator drags, and a width KeepColWidth() restores from
// a saved layout, stay as they are. SetColWidth() gives the width until the grid is first sized.
#include <QColor>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QTableView>

#include <functional>

namespace vessar::ui {

class GridModel;

enum class SortType { None, Text, Number, Date };

class StringGrid : public QTableView {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    // --- size ---------------------------------------------------------------------------
    int RowCount() const;               // header row included
    void SetRowCount(int rows);         // at least 1; the header row is kept
    int ColCount() const;
    void SetColCount(int cols);
    int DataRowCount() const { return RowCount() - 1; }

    // --- cells --------------------------------------------------------------------------
    // Out-of-range reads give an empty text; out-of-range writes are ignored.
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    QStringList RowCells(int row) const;                  // all columns, hidden ones too
    void SetRowCells(int row, const QStringList& cells);  // missing cells become empty
    void SetHeaders(const QStringList& titles);           // row 0; also sets ColCount when larger
    QString Header(int col) const { return Cells(col, 0); }
    void SetHeaderIcon(int col, const QIcon& icon);       // e.g. a sort-order picture; null clears
    // The first data row whose cell in `col` equals `text` (exact match), or -1.
    int FindRow(int col, const QString& text, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

    // --- rows ---------------------------------------------------------------------------
    int AddRow(const QStringList& cells = {});   // appends; returns the new row's number
    void InsertRows(int row, int count = 1);     // 1 <= row <= RowCount()
    void RemoveRows(int row, int count = 1);     // data rows only; the header cannot be removed
    void Clear();                                // header row only; titles, widths, hidden columns kept

    // --- columns ------------------------------------------------------------------------
    void HideColumn(int col);
    void UnHideColumn(int col);
    bool IsHiddenColumn(int col) const;
    QList<int> VisibleColumns() const;           // logical numbers in display order
    int ColWidths(int col) const;
    void SetColWidth(int col, int width);
    void SetStretchLastColumn(bool on);          // the last shown column fills the grid's width
    // A width the grid must keep (a saved layout): sizing to the contents leaves the column alone.
    void KeepColWidth(int col, int width);
    bool IsColWidthKept(int col) const;
    // Sizing to header and contents (on unless a window sizes its columns itself).
    void SetAutoFitColumns(bool on);
    bool AutoFitColumns() const { return m_autoFit; }
    // Sizes every shown column not kept now, from the header and the rows in view.
    void FitColumns();
    // The most room a cell's text gets from the sizing.
    int ColumnCap() const;
    // The width the column's title needs to show whole (margins, picture and sort mark included).
    int HeaderWidthNeeded(int col) const;

    // --- tick cells ---------------------------------------------------------------------
    void AddCheckBox(int col, int row, bool state);
    void RemoveCheckBox(int col, int row);
    bool HasCheckBox(int col, int row) const;
    bool GetCheckBoxState(int col, int row) const;      // false when the cell has no box
    void SetCheckBoxState(int col, int row, bool state); // no checkBoxToggled for this
    // Decides whether the operator may toggle a tick cell (for example only while another box of
    // the row is ticked). Not set: every tick cell may be toggled.
    void SetCheckBoxGuard(std::function<bool(int col, int row)> guard);

    // --- colours ------------------------------------------------------------------------
    // An invalid colour restores the default.
    void SetRowColor(int row, const QColor& background);
    void SetCellColor(int col, int row, const QColor& background);
    QColor CellColor(int col, int row) const;
    void SetRowFontColor(int row, const QColor& color);
    void SetCellFontColor(int col, int row, const QColor& color);
    QColor CellFontColor(int col, int row) const;
    // Bold and italic text of one cell (for example a kind of row told apart by its key column).
    void SetCellFontStyle(int col, int row, bool bold, bool italic);
    bool CellBold(int col, int row) const;
    bool CellItalic(int col, int row) const;

    // --- selection ----------------------------------------------------------------------
    // The selected row (>= 1), or -1 while no row is selected.
    int Row() const;
    // Selects the row (replacing the selection) and scrolls it into view; -1 clears.
    void SetRow(int row);
    QList<int> SelectedRows() const;             // ascending
    void SetMultiSelect(bool on);                // several rows with Ctrl/Shift
    // Asked before the operator moves the selection to another row (keys, mouse); false refuses
    // the move. A grid that holds one page of a longer list slides its page there. SetRow() is
    // never asked.
    void SetRowChangeGuard(std::function<bool(int newRow)> guard);

    // --- sorting ------------------------------------------------------------------------
    // With sorting on header click on, a click on the title of a column whose sort type is not
    // None sorts the data rows by it (a second click on the same column reverses the order).
    // Rows move as a whole: hidden cells, ticks and colours go with them.
    void SetSortOnHeaderClick(bool on);
    void SetColumnSortType(int col, SortType type);
    SortType ColumnSortType(int col) const;
    void SortByColumn(int col, Qt::SortOrder order = Qt::AscendingOrder);
    void ClearSortIndicator();                   // forget the sort column (rows stay as they are)
    int SortColumn() const { return m_sortColumn; } // -1 when none
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

    // --- bulk updates -------------------------------------------------------------------
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const;

    // Orders two texts the way a column of the given type sorts them (<0, 0, >0).
    static int CompareTexts(SortType type, const QString& a, const QString& b);

signals:
    void cellClicked(int col, int row);
    void cellDoubleClicked(int col, int row);
    void checkBoxToggled(int col, int row, bool state);  // by the operator only
    void headerClicked(int col);
    void rowChanged(int row);                            // the selected row changed (-1: none)

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Fit { None, Grow, Full };
    void scheduleFit(Fit kind, int firstRow = -1, int lastRow = -1); // model rows; -1: rows in view
    void runFit();
    void fitColumns(bool full, int firstRow, int lastRow);
    int cellWidthNeeded(const QModelIndex& index) const;
    bool rowChangeAllowed(const QModelIndex& target);
    void emitRowChangedIfNeeded();
    void onHeaderClicked(int col);

    GridModel* m_model;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sortOnClick = false;
    int m_updateDepth = 0;
    bool m_updatesWereEnabled = true;
    int m_lastRow = -1;
    std::function<bool(int)> m_rowGuard;
    // Column sizing.
    bool m_autoFit = true;
    bool m_fitQueued = false;
    bool m_fitting = false;
    bool m_headerPressed = false;
    Fit m_fitKind = Fit::None;
    bool m_fitViewRows = false;        // a grow over the rows in view is due
    int m_fitFirst = -1, m_fitLast = -1; // a grow over these model rows is due
    QList<int> m_keptCols;
};

} // namespace vessar::ui
