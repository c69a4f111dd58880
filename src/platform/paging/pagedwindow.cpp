#include "platform/paging/pagedwindow.h"

#include <algorithm>

namespace vessar::paging {

namespace {
// Rows of context kept above the target when the scroll bar lands far from both ends.
constexpr int kScrollContext = 20;
} // namespace

PagedWindow::PagedWindow(int pageSize)
    : pageSize_(pageSize < 1 ? 1 : pageSize)
{
}

PageRequest PagedWindow::firstPage() const
{
    return pageAt(1, 1, Placement::Top);
}

PageRequest PagedWindow::pageAt(int first, int row, Placement placement) const
{
    PageRequest r;
    r.first = std::max(1, first);
    r.last = r.first + pageSize_ - 1;
    r.row = row;
    r.placement = placement;
    return r;
}

int PagedWindow::firstFor(int bottom) const
{
    return std::max(1, bottom - visible_ + 1);
}

Shown PagedWindow::pageLoaded(const PageRequest& request, int total, int rows, int keyRow)
{
    total_ = std::max(0, total);
    rows = std::clamp(rows, 0, pageSize_);
    pageRows_ = rows;
    firstRow_ = request.first;
    lastRow_ = rows < pageSize_ ? request.first + rows - 1 : request.last;
    if (rows == 0) {
        // Nothing to select: the grid is empty even if rows were counted (they went away
        // between the count and the page, or the window lies past the end).
        position_ = 0;
        if (request.first == 1)
            firstRow_ = lastRow_ = 0;
        return {};
    }
    int row = keyRow > 0 && keyRow <= rows ? keyRow : request.row;
    // A row past the end of a short page (the list shrank meanwhile) selects the last one.
    row = std::clamp(row, 1, rows);
    position_ = firstRow_ + row - 1;
    Shown shown;
    shown.row = row;
    switch (request.placement) {
    case Placement::Top:
        shown.topRow = row;
        break;
    case Placement::KeepTop:
        shown.topRow = 1;
        break;
    case Placement::Bottom:
        shown.topRow = std::max(1, row - visible_ + 1);
        break;
    }
    return shown;
}

void PagedWindow::pageFailed()
{
    total_ = pageRows_ = position_ = firstRow_ = lastRow_ = 0;
}

Step PagedWindow::rowChanging(int newRow)
{
    Step step;
    if (pageRows_ == 0 || newRow < 1 || newRow > pageRows_)
        return step;
    position_ = newRow + firstRow_ - 1;
    if (newRow == pageRows_ && pageRows_ >= pageSize_ && position_ < total_) {
        // Slide down: the person moved onto becomes the bottom visible row, the rows after it
        // come into the page.
        step.kind = Step::Kind::Load;
        step.page = pageAt(firstFor(position_), 1, Placement::Bottom);
        step.page.keyOfRow = newRow;
        return step;
    }
    if (newRow == 1 && position_ > 1) {
        // Slide up: the person moved onto becomes the top visible row, the rows before it come
        // into the page.
        int last = position_ + visible_ - 1;
        int first = last - pageSize_ + 1;
        if (first < 1)
            first = 1;
        step.kind = Step::Kind::Load;
        step.page = pageAt(first, 1, Placement::Top);
        step.page.keyOfRow = 1;
        return step;
    }
    step.kind = Step::Kind::Allow;
    return step;
}

Step PagedWindow::home() const
{
    Step step;
    // Any window that does not start the list reloads the first page; moving to its first row
    // would otherwise only slide the window up by one screen.
    if (firstRow_ > 1) {
        step.kind = Step::Kind::Load;
        step.page = pageAt(1, 1, Placement::Top);
    } else if (pageRows_ > 0) {
        step.kind = Step::Kind::Select;
        step.row = 1;
    }
    return step;
}

Step PagedWindow::end() const
{
    Step step;
    if (lastRow_ < total_) {
        step.kind = Step::Kind::Load;
        const int first = std::max(1, total_ - pageSize_ + 1);
        step.page = pageAt(first, total_ - first + 1, Placement::Bottom);
    } else if (pageRows_ > 0) {
        step.kind = Step::Kind::Select;
        step.row = pageRows_;
    }
    return step;
}

Step PagedWindow::scrollReleased(int value) const
{
    Step step;
    if (total_ < 1)
        return step;
    const int p = std::clamp(value, 1, total_);
    if (pageRows_ > 0 && p >= firstRow_ && p <= lastRow_) {
        step.kind = Step::Kind::Select;
        step.row = p - firstRow_ + 1;
        return step;
    }
    step.kind = Step::Kind::Load;
    if (p < pageSize_) {
        step.page = pageAt(1, p, Placement::Bottom);
    } else if (total_ < p + pageSize_) {
        const int first = std::max(1, total_ - pageSize_ + 1);
        step.page = pageAt(first, p - first + 1, Placement::Bottom);
    } else {
        const int context = std::min(kScrollContext, pageSize_ - 1);
        step.page = pageAt(p - context, context + 1, Placement::Bottom);
    }
    return step;
}

PagedWindow::ResizeResult PagedWindow::resized(int selectedRow, int topRow) const
{
    ResizeResult result;
    result.topRow = std::max(1, topRow);
    if (pageRows_ == 0 || selectedRow < 1)
        return result;
    int k = selectedRow - result.topRow + 1;
    if (visible_ < k) {
        result.topRow = selectedRow - visible_ + 1;
        k = visible_;
    }
    if (visible_ + result.topRow - 1 > pageSize_ && k >= 1) {
        result.step.kind = Step::Kind::Load;
        result.step.page = pageAt(position_ - k + 1, k, Placement::KeepTop);
        result.step.page.keyOfRow = selectedRow;
    }
    return result;
}

Step PagedWindow::jumpTo(int number)
{
    Step step;
    if (number < 0) {
        step.kind = Step::Kind::NotFound;
        return step;
    }
    if (number == 0)
        number = 1;
    position_ = number;
    step.kind = Step::Kind::Load;
    step.page = pageAt(firstFor(number), 1, Placement::Bottom);
    step.page.keyOfTarget = true;
    return step;
}

int PagedWindow::chooseMatch(const QList<int>& matches, int lastFound)
{
    if (matches.isEmpty())
        return 0;
    if (lastFound == 0)
        return matches.front();
    // The first match after the one shown last, wrapping to the first. A last match that is not
    // among the matches (the text or the list changed) continues from its place in the list.
    for (int m : matches) {
        if (m > lastFound)
            return m;
    }
    return matches.front();
}

Step PagedWindow::findNext(const QList<int>& matches)
{
    Step step;
    const int chosen = chooseMatch(matches, lastFound_);
    if (chosen == 0) {
        step.kind = Step::Kind::NotFound;
        return step;
    }
    if (chosen == lastFound_)
        return step;
    lastFound_ = chosen;
    return jumpTo(chosen);
}

} // namespace vessar::paging
