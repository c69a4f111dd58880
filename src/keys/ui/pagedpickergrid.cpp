/*
 * Keeps one page of a long key list in the grid and swaps it when the selection or the grid size
 * calls for another. Row moves and resizes arrive as callbacks, PagedWindow decides whether a page
 * must be read, and load() reads it through fill and reports the outcome back to PagedWindow.
 * m_loading holds off both callbacks while load() itself changes the grid. fill must be set before
 * a load, and watchSearch must come before resetSearch, which uses the field and the timer.
 */
#include "keys/ui/pagedpickergrid.h"

#include "platform/db/operatorerror.h"
#include "keys/ui/keyuitools.h"
#include "platform/db/db.h"
#include "platform/ui/grid.h"
#include "platform/ui/waitcursor.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QScrollBar>

namespace vessar::keys {

PagedPickerGrid::PagedPickerGrid(ui::StringGrid* grid) : QObject(grid), m_grid(grid)
{
    grid->SetRowChangeGuard([this](int row) { return onRowChanging(row); });
    FollowGridResize(grid, [this](int topRow) { onResized(topRow); });
}

void PagedPickerGrid::onResized(int topRow)
{
    if (m_loading || m_grid->DataRowCount() == 0)
        return;
    // A window grown taller than the page is filled from the row that was on top.
    m_paging.setVisibleRows(visibleRows());
    const paging::PagedWindow::ResizeResult r = m_paging.resized(m_grid->Row(), std::max(1, topRow));
    // Grid rows count from 1 and the scroll bar from 0, hence the minus one.
    m_grid->verticalScrollBar()->setValue(r.topRow - 1);
    if (r.step.kind == paging::Step::Kind::Load)
        load(r.step.page, m_grid->Cells(0, r.step.page.keyOfRow));
}

int PagedPickerGrid::visibleRows() const
{
    // A viewport 250 high with rows of 24 gives 10, the cut-off row not counted; the floors of 1
    // avoid a division by zero and a page of no rows.
    const int h = m_grid->verticalHeader()->defaultSectionSize();
    return std::max(1, m_grid->viewport()->height() / std::max(1, h));
}

bool PagedPickerGrid::loadFirst()
{
    m_paging.setVisibleRows(visibleRows());
    return load(m_paging.firstPage(), QString());
}

bool PagedPickerGrid::load(const paging::PageRequest& request, const QString& selectKey)
{
    QElapsedTimer timer;
    timer.start();
    ui::WaitCursor wait;
    m_loading = true;
    bool ok = true;
    try {
        m_grid->BeginUpdate();
        m_grid->Clear();
        const int rows = fill(request.first, request.last);
        m_grid->EndUpdate();
        // Stays 0 when there is no key to select or the key is not on the new page.
        int keyRow = 0;
        if (!selectKey.isEmpty())
            keyRow = std::max(0, m_grid->FindRow(0, selectKey));
        // Not counted: a full page stands for a list that goes on.
        const int total = request.first - 1 + rows + (rows >= m_paging.pageSize() ? m_paging.pageSize() : 0);
        // With pages of 100, a full first page gives a total of 200, while 40 rows from row 101 on
        // give 140, the true end.
        const paging::Shown shown = m_paging.pageLoaded(request, total, rows, keyRow);
        if (shown.row > 0) {
            m_grid->SetRow(shown.row);
            m_grid->verticalScrollBar()->setValue(shown.topRow - 1);
        }
    } catch (const db::DbError& e) {
        // fill may throw between BeginUpdate and EndUpdate, so the pair is closed here before the
        // grid is cleared.
        if (m_grid->IsUpdating())
            m_grid->EndUpdate();
        m_grid->Clear();
        m_paging.pageFailed();
        ok = false;
        if (failed)
            failed(vessar::db::OperatorDbErrorText(e, QStringLiteral("Список ключей не загружен")));
    }
    m_loading = false;
    m_lastMs = int(timer.elapsed());
    return ok;
}

bool PagedPickerGrid::onRowChanging(int newRow)
{
    if (m_loading)
        return true;
    m_paging.setVisibleRows(visibleRows());
    const paging::Step step = m_paging.rowChanging(newRow);
    if (step.kind == paging::Step::Kind::Load) {
        load(step.page, m_grid->Cells(0, step.page.keyOfRow));
        // load() has already placed the selection on the new page, so the move to the old row
        // number is refused.
        return false;
    }
    return true;
}

void PagedPickerGrid::watchSearch(QLineEdit* edit, QTimer* timer, bool withHolder, std::function<void()> reload)
{
    m_edit = edit;
    m_timer = timer;
    m_withHolder = withHolder;
    m_reload = std::move(reload);
    connect(edit, &QLineEdit::textChanged, this, &PagedPickerGrid::onSearchChanged);
    connect(timer, &QTimer::timeout, this, &PagedPickerGrid::onSearchTimer);
}

void PagedPickerGrid::onSearchChanged()
{
    m_timer->stop();
    const PickerFilter f = BuildPickerFilter(m_edit->text(), m_withHolder);
    if (f == m_filter)
        return;
    // Stored before the timer starts, so filter() already gives the new condition when m_reload
    // runs.
    m_filter = f;
    m_timer->start();
}

void PagedPickerGrid::onSearchTimer()
{
    // Makes a repeating timer fire once per change.
    m_timer->stop();
    // Disabling the field takes its focus away, so the focus and the caret are put back after the
    // reload.
    const int caret = m_edit->cursorPosition();
    m_edit->setEnabled(false);
    m_grid->setEnabled(false);
    m_reload();
    m_edit->setEnabled(true);
    m_grid->setEnabled(true);
    m_edit->setFocus();
    m_edit->setCursorPosition(caret);
    // Row 0 is the header, so a count of 1 means no keys.
    const bool none = !m_filter.where.isEmpty() && m_grid->RowCount() <= 1;
    m_edit->setStyleSheet(none ? QStringLiteral("QLineEdit { background: rgb(255,128,128); }") : QString());
}

void PagedPickerGrid::resetSearch()
{
    m_timer->stop();
    // Without the block, clear() would reach onSearchChanged and could start a reload.
    m_edit->blockSignals(true);
    m_edit->clear();
    m_edit->blockSignals(false);
    m_edit->setStyleSheet(QString());
    m_filter = {};
}

} // namespace vessar::keys
