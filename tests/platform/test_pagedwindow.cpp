// The window arithmetic of the paged tables, run against a list of numbered records: the fetch
// below returns what a ROWS window over such a list returns, and finds a record by its number the
// way the grid finds it by its key.
#include "platform/paging/pagedwindow.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vessar::paging;

namespace {

struct Fixture {
    PagedWindow w;
    int total;
    Shown shown;

    Fixture(int total, int visible)
        : total(total)
    {
        w.setVisibleRows(visible);
        shown = fetch(w.firstPage());
    }

    // Runs a page request over records 1..total. `target` is the list number of the record a jump
    // or a found match asks to select.
    Shown fetch(const PageRequest& r, int target = 0)
    {
        const int rows = std::clamp(total - r.first + 1, 0, r.last - r.first + 1);
        int wanted = 0;
        if (r.keyOfRow > 0)
            wanted = w.firstRow() + r.keyOfRow - 1;
        else if (r.keyOfTarget)
            wanted = target;
        const int keyRow = wanted >= r.first && wanted < r.first + rows ? wanted - r.first + 1 : 0;
        shown = w.pageLoaded(r, total, rows, keyRow);
        return shown;
    }

    // Applies a step the way the grid does: a Select goes through the usual row change.
    void apply(const Step& s, int target = 0)
    {
        if (s.kind == Step::Kind::Load) {
            fetch(s.page, target);
        } else if (s.kind == Step::Kind::Select) {
            const Step moved = w.rowChanging(s.row);
            if (moved.kind == Step::Kind::Load)
                fetch(moved.page);
            else
                shown.row = s.row;
        }
    }

    // List number of the selected record.
    int selected() const { return shown.row == 0 ? 0 : w.firstRow() + shown.row - 1; }
};

} // namespace

TEST(PagedWindow, FirstPageOfListsOfEverySize)
{
    struct Case { int total; int pageRows; int first; int last; int position; bool bar; };
    const Case cases[] = {
        {0, 0, 0, 0, 0, false},
        {1, 1, 1, 1, 1, false},
        {20, 20, 1, 20, 1, false}, // exactly the visible rows: no scroll bar
        {21, 21, 1, 21, 1, true},
        {100, 100, 1, 100, 1, true},
        {101, 100, 1, 100, 1, true},
        {1000, 100, 1, 100, 1, true},
    };
    for (const auto& c : cases) {
        Fixture f(c.total, 20);
        EXPECT_EQ(f.w.total(), c.total) << c.total;
        EXPECT_EQ(f.w.pageRows(), c.pageRows) << c.total;
        EXPECT_EQ(f.w.firstRow(), c.first) << c.total;
        EXPECT_EQ(f.w.lastRow(), c.last) << c.total;
        EXPECT_EQ(f.w.position(), c.position) << c.total;
        EXPECT_EQ(f.w.scrollBarVisible(), c.bar) << c.total;
        EXPECT_EQ(f.shown, (Shown{c.total ? 1 : 0, 1})) << c.total;
    }
}

TEST(PagedWindow, MovingAcrossTheEdgesOfThePage)
{
    // 100 exactly: the last row is the end of the list, nothing more is loaded.
    {
        Fixture f(100, 20);
        EXPECT_EQ(f.w.rowChanging(100).kind, Step::Kind::Allow);
        EXPECT_EQ(f.w.position(), 100);
        EXPECT_EQ(f.w.rowChanging(1).kind, Step::Kind::Allow); // first row of the list
    }
    // 101: row 100 slides the window down to start at 100 - V + 1 and keeps the person selected
    // as the bottom visible row.
    {
        Fixture f(101, 20);
        const Step s = f.w.rowChanging(100);
        ASSERT_EQ(s.kind, Step::Kind::Load);
        EXPECT_EQ(s.page.first, 81);
        EXPECT_EQ(s.page.last, 180);
        EXPECT_EQ(s.page.keyOfRow, 100);
        f.fetch(s.page);
        EXPECT_EQ(f.w.firstRow(), 81);
        EXPECT_EQ(f.w.lastRow(), 101);
        EXPECT_EQ(f.w.pageRows(), 21);
        EXPECT_EQ(f.selected(), 100);
        EXPECT_EQ(f.shown, (Shown{20, 1}));
        EXPECT_EQ(f.w.position(), 100);
        // The end of the list is on the page now: its last row moves freely.
        EXPECT_EQ(f.w.rowChanging(21).kind, Step::Kind::Allow);
        EXPECT_EQ(f.w.position(), 101);
        // Row 1 of a page that does not start the list slides up: the person on top.
        const Step up = f.w.rowChanging(1);
        ASSERT_EQ(up.kind, Step::Kind::Load);
        EXPECT_EQ(up.page.first, 1);
        EXPECT_EQ(up.page.last, 100);
        f.fetch(up.page);
        EXPECT_EQ(f.selected(), 81);
        EXPECT_EQ(f.shown, (Shown{81, 81}));
    }
    // Deep in a long list: sliding up keeps V rows of the old window in the new one.
    {
        Fixture f(1000, 20);
        f.apply(f.w.scrollReleased(500)); // 480 .. 579
        ASSERT_EQ(f.w.firstRow(), 480);
        const Step up = f.w.rowChanging(1);
        ASSERT_EQ(up.kind, Step::Kind::Load);
        EXPECT_EQ(up.page.first, 480 + 20 - 1 - 99);
        EXPECT_EQ(up.page.last, 480 + 20 - 1);
        f.fetch(up.page);
        EXPECT_EQ(f.selected(), 480);
        EXPECT_EQ(f.shown.topRow, f.shown.row);
    }
    // A move inside the page only follows the selection.
    {
        Fixture f(1000, 20);
        EXPECT_EQ(f.w.rowChanging(57).kind, Step::Kind::Allow);
        EXPECT_EQ(f.w.position(), 57);
        EXPECT_EQ(f.w.rowChanging(0).kind, Step::Kind::Nothing);
        EXPECT_EQ(f.w.rowChanging(101).kind, Step::Kind::Nothing);
    }
}

TEST(PagedWindow, ScrollBarReleased)
{
    struct Case { int total; int value; int first; int last; int selected; int row; };
    const Case cases[] = {
        {1000, 250, 230, 329, 250, 21},
        {1000, 980, 901, 1000, 980, 80},
        {1000, 1000, 901, 1000, 1000, 100},
        {1000, 99, 1, 100, 99, 99},     // near the top: the first page
        {1000, 100, 1, 100, 100, 100},  // on the loaded page: only selected, no slide (end of page
                                        // handled by the row change below)
        {1000, 50, 1, 100, 50, 50},     // on the page: selected in place
        {1000, 5000, 901, 1000, 1000, 100}, // a value past the end is the last row
        {150, 120, 51, 150, 120, 70},
    };
    for (const auto& c : cases) {
        Fixture f(c.total, 20);
        const Step s = f.w.scrollReleased(c.value);
        f.apply(s);
        if (c.value == 100 && c.total == 1000) {
            // Row 100 of a full page that does not end the list slides the window down.
            EXPECT_EQ(s.kind, Step::Kind::Select);
            EXPECT_EQ(f.w.firstRow(), 81);
            EXPECT_EQ(f.selected(), 100);
            continue;
        }
        EXPECT_EQ(f.w.firstRow(), c.first) << c.value;
        EXPECT_EQ(f.w.lastRow(), c.last) << c.value;
        EXPECT_EQ(f.selected(), c.selected) << c.value;
        EXPECT_EQ(f.shown.row, c.row) << c.value;
        EXPECT_EQ(f.w.position(), c.selected) << c.value;
    }
    Fixture empty(0, 20);
    EXPECT_EQ(empty.w.scrollReleased(1).kind, Step::Kind::Nothing);
}

TEST(PagedWindow, HomeAndEnd)
{
    Fixture f(1000, 20);
    // End: the last page, its last row selected at the bottom.
    f.apply(f.w.end());
    EXPECT_EQ(f.w.firstRow(), 901);
    EXPECT_EQ(f.w.lastRow(), 1000);
    EXPECT_EQ(f.selected(), 1000);
    EXPECT_EQ(f.shown, (Shown{100, 81}));
    // End again: the page holds the end already.
    EXPECT_EQ(f.w.end(), (Step{Step::Kind::Select, 100, {}}));
    // Home: the first page, its first row on top.
    f.apply(f.w.home());
    EXPECT_EQ(f.w.firstRow(), 1);
    EXPECT_EQ(f.selected(), 1);
    EXPECT_EQ(f.shown, (Shown{1, 1}));
    EXPECT_EQ(f.w.home(), (Step{Step::Kind::Select, 1, {}}));
    // Home from a window that starts below the first row but above row 100 still reaches row 1.
    f.apply(f.w.scrollReleased(150)); // 130 .. 229
    f.apply(f.w.rowChanging(1));      // slides up to 50 .. 149
    ASSERT_EQ(f.w.firstRow(), 50);
    f.apply(f.w.home());
    EXPECT_EQ(f.w.firstRow(), 1);
    EXPECT_EQ(f.selected(), 1);
    // A short list: Home and End only select.
    Fixture s(30, 20);
    EXPECT_EQ(s.w.end(), (Step{Step::Kind::Select, 30, {}}));
    Fixture e(0, 20);
    EXPECT_EQ(e.w.home().kind, Step::Kind::Nothing);
    EXPECT_EQ(e.w.end().kind, Step::Kind::Nothing);
}

TEST(PagedWindow, Resize)
{
    // The grid grows past the page: the window reloads so that the rows on screen stay.
    {
        Fixture f(1000, 20);
        f.apply(f.w.scrollReleased(500)); // 480 .. 579, 500 at grid row 21, top row 2
        ASSERT_EQ(f.shown, (Shown{21, 2}));
        f.w.setVisibleRows(120);
        const auto r = f.w.resized(21, 2);
        EXPECT_EQ(r.topRow, 2);
        ASSERT_EQ(r.step.kind, Step::Kind::Load);
        EXPECT_EQ(r.step.page.first, 481); // the top row on screen stays on top
        EXPECT_EQ(r.step.page.placement, Placement::KeepTop);
        f.fetch(r.step.page);
        EXPECT_EQ(f.selected(), 500);
        EXPECT_EQ(f.shown, (Shown{20, 1}));
    }
    // The grid shrinks below the selection: it is scrolled into view, nothing is loaded.
    {
        Fixture f(1000, 20);
        f.apply(f.w.rowChanging(18));
        f.w.setVisibleRows(10);
        const auto r = f.w.resized(18, 1);
        EXPECT_EQ(r.topRow, 9);
        EXPECT_EQ(r.step.kind, Step::Kind::Nothing);
    }
    // An empty grid has nothing to keep.
    {
        Fixture f(0, 20);
        f.w.setVisibleRows(200);
        EXPECT_EQ(f.w.resized(0, 1).step.kind, Step::Kind::Nothing);
    }
}

TEST(PagedWindow, JumpPlacesThePersonAtTheBottom)
{
    struct Case { int number; int first; int selected; Shown shown; };
    const Case cases[] = {
        {500, 481, 500, {20, 1}},
        {7, 1, 7, {7, 1}},    // near the top: at its place
        {0, 1, 1, {1, 1}},    // 0 counts as 1
        {1000, 981, 1000, {20, 1}},
    };
    for (const auto& c : cases) {
        Fixture f(1000, 20);
        const Step s = f.w.jumpTo(c.number);
        ASSERT_EQ(s.kind, Step::Kind::Load) << c.number;
        EXPECT_TRUE(s.page.keyOfTarget);
        f.fetch(s.page, std::max(1, c.number));
        EXPECT_EQ(f.w.firstRow(), c.first) << c.number;
        EXPECT_EQ(f.selected(), c.selected) << c.number;
        EXPECT_EQ(f.shown, c.shown) << c.number;
    }
    Fixture f(1000, 20);
    EXPECT_EQ(f.w.jumpTo(-1).kind, Step::Kind::NotFound);
    EXPECT_EQ(f.w.position(), 1); // nothing moved
}

TEST(PagedWindow, NextMatchWalk)
{
    struct Case { QList<int> matches; int lastFound; int chosen; };
    const Case cases[] = {
        {{}, 0, 0},
        {{4, 9, 300}, 0, 4},
        {{4, 9, 300}, 4, 9},
        {{4, 9, 300}, 300, 4},  // wraps
        {{9}, 9, 9},            // the only match is shown already
        {{4, 9, 300}, 5, 9},    // the last shown is no match any more: the next one after it
        {{4, 9, 300}, 500, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PagedWindow::chooseMatch(c.matches, c.lastFound), c.chosen) << c.lastFound;

    Fixture f(1000, 20);
    const QList<int> matches{40, 700};
    Step s = f.w.findNext(matches);
    ASSERT_EQ(s.kind, Step::Kind::Load);
    f.fetch(s.page, 40);
    EXPECT_EQ(f.selected(), 40);
    EXPECT_EQ(f.w.lastFound(), 40);
    s = f.w.findNext(matches);
    f.fetch(s.page, 700);
    EXPECT_EQ(f.selected(), 700);
    EXPECT_EQ(f.shown.row, 20);
    s = f.w.findNext(matches); // wraps to the first
    f.fetch(s.page, 40);
    EXPECT_EQ(f.selected(), 40);
    EXPECT_EQ(f.w.findNext({40}).kind, Step::Kind::Nothing);
    EXPECT_EQ(f.w.findNext({}).kind, Step::Kind::NotFound);
    f.w.resetLastFound();
    EXPECT_EQ(f.w.lastFound(), 0);
    // A match found on the loaded page is remembered at the selected place.
    f.apply(f.w.rowChanging(3));
    f.w.noteFound();
    EXPECT_EQ(f.w.lastFound(), f.w.position());
}

TEST(PagedWindow, ListShrinksBetweenLoads)
{
    Fixture f(1000, 20);
    f.apply(f.w.scrollReleased(980));
    // Others deleted people: the next load finds fewer rows than asked for.
    f.total = 950;
    f.apply(f.w.rowChanging(1));
    EXPECT_EQ(f.w.total(), 950);
    EXPECT_LE(f.w.lastRow(), 950);
    EXPECT_GE(f.selected(), 1);
    // The window lies wholly past the end: an empty page, nothing selected.
    f.total = 10;
    const Shown s = f.fetch(f.w.pageAt(500, 1, Placement::Bottom));
    EXPECT_EQ(s.row, 0);
    EXPECT_EQ(f.w.position(), 0);
    EXPECT_EQ(f.w.pageRows(), 0);
    // A selection asked past the end of a short page takes its last row.
    const Shown t = f.fetch(f.w.pageAt(1, 50, Placement::Bottom));
    EXPECT_EQ(t.row, 10);
    EXPECT_EQ(f.w.position(), 10);
    // A failed fetch empties the bookkeeping.
    f.w.pageFailed();
    EXPECT_EQ(f.w.total(), 0);
    EXPECT_EQ(f.w.position(), 0);
    EXPECT_FALSE(f.w.scrollBarVisible());
}
