#pragma once
// The window arithmetic of a paged table: a grid that holds one page of a long list, loaded by
// row window (ROWS first TO last) and slid along the list as the operator moves, scrolls, jumps
// and searches. The class knows no widget and no query: each operation says what to show or
// which page to fetch, and the caller reports back what the fetch returned.
//
// Numbering: list numbers ("position", "first row", "last row") count from 1 over the whole list
// under the current conditions; page rows count from 1 over the rows of the loaded page (the
// grid's data rows, below its header).

#include <QList>

namespace vessar::paging {

// Where the selected row ends up in the visible part of the grid after a load.
enum class Placement {
    Bottom = 1,  // the selected row becomes the bottom visible row (near the top: stays in place)
    Top = 2,     // the selected row becomes the top visible row
    KeepTop = 3, // the first data row stays on top; the row is only selected
};

// A page to fetch and the row to select once it is loaded.
struct PageRequest {
    int first = 0; // list number of the first row to fetch
    int last = 0;  // list number of the last row to fetch (first + page size - 1)
    int row = 1;   // page row to select unless the record asked for below is on the page
    Placement placement = Placement::Bottom;
    // Select the record that is at this page row of the page loaded now (0: none). The caller
    // reads its key before fetching and finds it again in the new page.
    int keyOfRow = 0;
    // Select the record the caller is looking for (a jump or a found match), by its key.
    bool keyOfTarget = false;

    bool operator==(const PageRequest&) const = default;
};

// What the caller does after an operation.
struct Step {
    enum class Kind {
        Nothing,  // leave the grid as it is
        Allow,    // let the selection move as the operator asked (bookkeeping done)
        Select,   // select page row `row` in the loaded page (through the usual row change)
        Load,     // fetch `page`, then report it with pageLoaded()
        NotFound, // the record asked for is not in the list
    };
    Kind kind = Kind::Nothing;
    int row = 0;
    PageRequest page;

    bool operator==(const Step&) const = default;
};

// How the loaded page is to be shown.
struct Shown {
    int row = 0;    // page row to select (0: the page is empty)
    int topRow = 1; // page row to show at the top of the visible rows

    bool operator==(const Shown&) const = default;
};

class PagedWindow
{
public:
    explicit PagedWindow(int pageSize = 100);

    int pageSize() const { return pageSize_; }
    int total() const { return total_; }
    int pageRows() const { return pageRows_; }
    int position() const { return position_; }
    int firstRow() const { return firstRow_; }
    int lastRow() const { return lastRow_; }
    // List number of the last match shown by the next-match walk; 0 = none.
    int lastFound() const { return lastFound_; }
    void resetLastFound() { lastFound_ = 0; }
    void noteFound() { lastFound_ = position_; }

    // Data rows the grid shows at once; the caller sets it anew whenever it may have changed.
    void setVisibleRows(int rows) { visible_ = rows < 1 ? 1 : rows; }
    int visibleRows() const { return visible_; }

    // The first page with its first row on top: opening, new conditions, new sort.
    PageRequest firstPage() const;
    // A page starting at `first` with `row` selected and placed as told.
    PageRequest pageAt(int first, int row, Placement placement) const;

    // The fetch of `request` counted `total` rows under the conditions and returned `rows` rows;
    // `keyRow` is the page row holding the record the request asked to select (0: not there or
    // none asked). Updates the bookkeeping and says which row to select and show on top.
    Shown pageLoaded(const PageRequest& request, int total, int rows, int keyRow);
    // A failed fetch leaves nothing on the grid: the list reads as empty until the next load.
    void pageFailed();

    // The operator moves the selection to page row `newRow`. Returns Allow, or Load when the move
    // reaches an edge of the page and the window slides (the move itself is then refused).
    Step rowChanging(int newRow);
    // Home and End: the first and the last row of the whole list.
    Step home() const;
    Step end() const;
    // The scroll bar released at list number `value` (1 .. total).
    Step scrollReleased(int value) const;
    // The grid was resized: `selectedRow` and `topRow` are its page rows now. Returns Select with
    // the new top row in `row` when the selection must be scrolled into view, or Load when the
    // visible rows reach beyond the page.
    struct ResizeResult {
        int topRow = 1;  // the top row to show (the selection scrolled into view)
        Step step;       // Nothing, or Load with the window that fills the visible rows
    };
    ResizeResult resized(int selectedRow, int topRow) const;
    // Show the record at list number `number` (from a row-number query; below 0: not in the
    // list, 0 counts as 1) as the bottom visible row, selected by its key.
    Step jumpTo(int number);
    // The next-match walk: `matches` are the list numbers of all matching records in list order.
    // Takes the one after the last shown match, wrapping to the first; Nothing when that is the
    // match shown already, NotFound when there is none.
    Step findNext(const QList<int>& matches);
    // The match the walk chooses (0: none), as above.
    static int chooseMatch(const QList<int>& matches, int lastFound);

    bool scrollBarVisible() const { return visible_ < total_; }

private:
    int firstFor(int bottom) const;

    int pageSize_;
    int visible_ = 1;
    int total_ = 0;
    int pageRows_ = 0;
    int position_ = 0;
    int firstRow_ = 0;
    int lastRow_ = 0;
    int lastFound_ = 0;
};

} // namespace vessar::paging
