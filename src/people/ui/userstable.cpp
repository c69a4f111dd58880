/*
 * Shows a long people list one page at a time in a grid, with a separate scroll bar that stands
 * for the whole list. The paging window m_window works out which rows to load or select, and this
 * code carries out its steps. Loads end in showPage, which takes rows from the read-ahead reader
 * or the database, fills the grid and then emits pageLoaded. Database reads go through
 * readWaiting, which marks the table busy, and a load, jump or search asked for meanwhile is put
 * off until the read has ended. The flags m_loading and m_settingScroll keep the table's own
 * changes to the grid and scroll bar from being handled as the operator's. The window must be told
 * the visible row count before it is asked for a step.
 */
#include "people/ui/userstable.h"
#include "platform/db/operatorerror.h"

#include "people/log.h"
#include "people/ui/sortnumberheader.h"
#include "people/userspagereader.h"
#include "people/userstablequeries.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/waitcursor.h"
#include "session/connectionthread.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

using vessar::paging::PageRequest;
using vessar::paging::Placement;
using vessar::paging::Step;

namespace vessar::people {

namespace {

// visibleRows divides the viewport height by this, so the constructor gives the grid's rows the
// same height.
constexpr int kRowHeight = 20;
// How many visible rows a page read ahead for a slide allows the grid to gain or lose.
constexpr int kMaxVisibleRowsChange = 50;

// The sort pictures of the header: a small triangle pointing up (ascending) or down.
QIcon sortIcon(bool descending)
{
    QPixmap pm(10, 10);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(90, 90, 90));
    p.setPen(Qt::NoPen);
    // Pixmap y grows downwards, so the apex at y = 2 with the base at y = 8 points up.
    const QPolygonF up{QPointF(1, 8), QPointF(9, 8), QPointF(5, 2)};
    const QPolygonF down{QPointF(1, 2), QPointF(9, 2), QPointF(5, 8)};
    p.drawPolygon(descending ? down : up);
    return QIcon(pm);
}

QStringList columnTitles()
{
    // The position of a title is its column index, so the order must follow the Col constants and
    // the fields of the loaded rows. The last three columns are hidden and have no title.
    return {QStringLiteral("id"), QStringLiteral("Табельный №"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
            QStringLiteral("Отчество"), QStringLiteral("Должность"), QStringLiteral("dolz"),
            QStringLiteral("Подразделение"), QStringLiteral("pod"), QStringLiteral("Свойство #1"),
            QStringLiteral("Свойство #2"), QStringLiteral("Свойство #3"), QStringLiteral("Свойство #4"),
            QStringLiteral("guest"), QStringLiteral("weblogin"), QStringLiteral("webpass"), QStringLiteral("Баланс"),
            QStringLiteral("Адрес рассылки"), QStringLiteral("Срок рассылки"), QString(), QString(), QString()};
}

// Read from the session state at each call, so a changed workstation filter takes effect with the
// next query built.
QString tableDepartmentFilter()
{
    return vessar::session::state().workstation().DepartmentFilter;
}

} // namespace

// Builds the grid, the list scroll bar and the labels, then wires them up. No page is read here:
// the table stays empty until a load is called.
UsersTable::UsersTable(QWidget* parent)
    : QWidget(parent)
    , m_grid(new vessar::ui::StringGrid(this))
    , m_header(new SortNumberHeader(m_grid))
    , m_scrollBar(new QScrollBar(Qt::Vertical, this))
    , m_positionLabel(new QLabel(this))
    , m_timeLabel(new QLabel(this))
    , m_ahead(new UsersPageReader(this))
    , m_reader(std::make_unique<vessar::session::ConnectionThread>(&vessar::session::MainConnectionParams,
                                                                    QStringLiteral("userstable")))
{
    m_grid->setObjectName(QStringLiteral("AdvStringGrid4"));
    m_grid->setToolTip(QString());
    m_grid->setProperty("hint", QStringLiteral("fasttable"));
    m_grid->setHorizontalHeader(m_header);
    // The header asks for a column's place in the sort order through this callback, so m_sort
    // stays the one source of it.
    m_header->placeOf = [this](int col) { return m_sort.placeOf(col); };
    m_grid->SetColCount(kUserColumnCount);
    m_grid->SetHeaders(columnTitles());
    // Hidden columns still hold their values: selectedId and the search for the row to reselect
    // read ColId from them.
    for (int col : {ColId, ColPositionId, ColDepartmentId, ColGuest, ColWebLogin, ColWebPass, ColDepartmentShort,
                    ColPhone, ColEmail})
        m_grid->HideColumn(col);
    // Sorting is done by the query over the whole list (see sortBy). The grid's own sort would
    // only reorder the loaded page.
    m_grid->SetSortOnHeaderClick(false);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->verticalHeader()->setMinimumSectionSize(kRowHeight);
    // The list scroll bar beside the grid moves through the whole list; the grid's own would only
    // move through the page.
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Indexed by column, so it needs at least kUserColumnCount entries. A zero means no width is
    // set, and the nine zeros go with the nine columns hidden above.
    const int widths[] = {0, 90, 140, 110, 130, 150, 0, 170, 0, 100, 100, 100, 100, 0, 0, 0, 70, 140, 90, 0, 0, 0};
    for (int c = 0; c < kUserColumnCount; ++c)
        if (widths[c] > 0)
            m_grid->SetColWidth(c, widths[c]);

    m_scrollBar->setObjectName(QStringLiteral("ScrollBar1"));
    // The bar's values are list numbers counted from 1, not pixels or page rows. With 500 people
    // it runs from 1 to 500.
    m_scrollBar->setMinimum(1);
    m_scrollBar->setMaximum(1);
    m_scrollBar->hide();
    m_positionLabel->setObjectName(QStringLiteral("DBHTMLabel1"));
    m_positionLabel->setTextFormat(Qt::RichText);
    m_positionLabel->setMinimumWidth(110);
    m_positionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_timeLabel->setObjectName(QStringLiteral("Label24"));
    m_timeLabel->setStyleSheet(QStringLiteral("color: gray"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_scrollBar);

    connect(m_grid, &vessar::ui::StringGrid::rowChanged, this, &UsersTable::onRowChanged);
    // Row 0 is the header, so a double click there is not passed on.
    connect(m_grid, &vessar::ui::StringGrid::cellDoubleClicked, this, [this](int, int row) {
        if (row > 0)
            emit doubleClicked(row);
    });
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int col) {
        sortBy(col, QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
    });
    // A drag only previews the number, because a read at each slider move would be too slow.
    // Changes made without holding the slider, such as the wheel or the arrows, take effect at
    // once. Values set by the code itself are skipped through the two flags.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (m_settingScroll || m_loading)
            return;
        if (m_scrollBar->isSliderDown())
            onScrollDragged(value);
        else
            onScrollReleased(value);
    });
    // The value may not change at the moment the slider is let go, so valueChanged alone would
    // miss the end of a drag.
    connect(m_scrollBar, &QScrollBar::sliderReleased, this, [this] {
        if (!m_loading)
            onScrollReleased(m_scrollBar->value());
    });
    // Keys arrive at the grid but size changes of the row area arrive at its viewport, so both are
    // watched.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    m_window.setVisibleRows(visibleRows());
    showPositionLabel();
}

UsersTable::~UsersTable() = default;

int UsersTable::visibleRows() const
{
    // A row that is only partly visible is not counted: 410 pixels give 410 / 20 = 20 rows. The
    // result is at least 1, even before the grid has a height.
    return std::max(1, m_grid->viewport()->height() / kRowHeight);
}

bool UsersTable::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps these keys from the grid, whose own Home and End would stay within the
    // loaded page.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Home:
            onHome();
            return true;
        case Qt::Key_End:
            onEnd();
            return true;
        case Qt::Key_Delete:
            emit deleteRequested();
            return true;
        default:
            break;
        }
    }
    // The event is passed on afterwards, so the grid still lays itself out. Size changes during a
    // load are not handled here.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize && !m_loading)
        onResized();
    return QWidget::eventFilter(watched, event);
}

void UsersTable::setPropertyCaptions(const QStringList& captions)
{
    // Row 0 holds the headers. Captions past the fourth are ignored, and a shorter list leaves the
    // remaining headers as they were.
    for (int i = 0; i < 4 && i < captions.size(); ++i)
        m_grid->SetCells(ColDop1 + i, 0, captions[i]);
}

void UsersTable::showSortPictures()
{
    // Static, so the pixmaps are drawn once, on the first call, when the GUI application already
    // exists.
    static const QIcon ascending = sortIcon(false);
    static const QIcon descending = sortIcon(true);
    for (int col = 0; col < kUserColumnCount; ++col) {
        // 0 means the column is not sorted, 2 means descending and other values show as ascending.
        const int dir = m_sort.directionOf(col);
        m_grid->SetHeaderIcon(col, dir == 0 ? QIcon() : (dir == 2 ? descending : ascending));
    }
    // The place numbers come through placeOf, so the header has to be repainted when the sort
    // changes even if an icon stays the same.
    m_header->viewport()->update();
}

// Empties the table without reading anything, leaving the window in the same state as after a
// failed load. m_settingScroll keeps the scroll bar's reset from being taken for a request to go
// to person 1.
void UsersTable::clearRows()
{
    m_grid->Clear();
    m_window.pageFailed();
    m_settingScroll = true;
    m_scrollBar->setValue(1);
    m_settingScroll = false;
    m_scrollBar->hide();
    showPositionLabel();
}

// Empty when no data row is selected, since row 0 is the header. selectedId follows the same rule.
QStringList UsersTable::selectedRowCells() const
{
    const int row = m_grid->Row();
    return row > 0 ? m_grid->RowCells(row) : QStringList();
}

int UsersTable::selectedRow() const
{
    return m_grid->Row();
}

QString UsersTable::selectedId() const
{
    const int row = m_grid->Row();
    return row > 0 ? m_grid->Cells(ColId, row) : QString();
}

void UsersTable::loadFirstPage()
{
    loadPage(m_window.firstPage());
}

// For loads that must come from the database: showPage drops the pages read ahead. targetId
// matters only if the request asks to select the target.
void UsersTable::loadPage(const PageRequest& request, const QString& targetId)
{
    showPage(request, targetId, false);
}

// For moves within the same list: a page read ahead may be used, which saves the wait.
void UsersTable::movePage(const PageRequest& request)
{
    showPage(request, {}, true);
}

// Returns true if the action was put off, and the caller must then return at once. Only one action
// is kept, so a later request replaces an earlier one.
bool UsersTable::deferWhileBusy(std::function<void()> action)
{
    if (!m_busy)
        return false;
    m_afterBusy = std::move(action);
    return true;
}

// Runs the read on the reader's connection and returns when it is done. Exceptions from the read
// reach the caller, and the callers here catch them. The function given may capture the caller's
// locals by reference, because they outlive the call.
void UsersTable::readWaiting(const std::function<void(vessar::db::Session&)>& read)
{
    vessar::ui::WaitCursor wait;
    // This stops input to the grid only. Requests from other controls can still come in, which is
    // why m_busy and deferWhileBusy are needed.
    m_grid->setEnabled(false);
    m_busy = true;
    // A destructor does the restoring so that the table does not stay busy and disabled when the
    // read throws.
    struct Done {
        UsersTable* table;
        ~Done()
        {
            table->m_busy = false;
            table->m_grid->setEnabled(true);
            // What was asked for meanwhile runs once this action has ended.
            if (table->m_afterBusy)
                QMetaObject::invokeMethod(
                    table,
                    [t = table] {
                        // Checked again because an earlier queued call may have taken the action
                        // already. The member is emptied before the action runs, so the action can
                        // itself leave a new one there.
                        if (t->m_afterBusy)
                            std::exchange(t->m_afterBusy, {})();
                    },
                    Qt::QueuedConnection);
        }
    } done{this};
    m_reader->call(read);
}

// The one place where a page gets into the grid. moved tells a move within the same list, which
// may use pages read ahead, from a fresh load, which drops them. If a read is running, the whole
// call is put off and starts again from the top.
void UsersTable::showPage(const PageRequest& request, const QString& targetId, bool moved)
{
    if (deferWhileBusy([this, request, targetId, moved] { showPage(request, targetId, moved); }))
        return;
    m_window.setVisibleRows(visibleRows());
    showSortPictures();
    // The person to select again: the one at the asked-for row of the page loaded so far, or the
    // target of a jump.
    QString wantedId;
    // Must be read before the grid is cleared below, as keyOfRow counts rows of the page still
    // shown.
    if (request.keyOfRow > 0)
        wantedId = m_grid->Cells(ColId, request.keyOfRow);
    else if (request.keyOfTarget)
        wantedId = targetId;
    if (!moved)
        m_ahead->clear();

    QElapsedTimer clock;
    clock.start();
    m_loading = true;
    QVector<QStringList> rows;
    int total = 0;
    QString failure;
    // Built once, so the count, the page and the look-up in the read-ahead pages use the same
    // conditions.
    const SqlConditions cond = BuildUserConditions(m_filters, tableDepartmentFilter());
    std::optional<UsersPageReader::Page> ahead;
    if (moved)
        ahead = m_ahead->take(cond, m_sort, request.first, request.last);
    // The total comes with the page read ahead, so this way needs no query at all.
    if (ahead) {
        total = ahead->total;
        rows = std::move(ahead->rows);
    } else {
        // A copy, because sortBy changes m_sort before its load is put off, which could happen
        // while this read is running.
        const UserSortList sort = m_sort;
        try {
            readWaiting([&](vessar::db::Session& db) {
                total = CountUsers(db, cond);
                rows = LoadUsersPage(db, cond, sort, request.first, request.last);
            });
        } catch (const std::exception& e) {
            failure = vessar::db::OperatorErrorText(e, QStringLiteral("Список пользователей не прочитан"));
        }
    }
    m_grid->BeginUpdate();
    m_grid->Clear();
    if (failure.isEmpty()) {
        // One row more than the data, for the header: 30 people take 31 grid rows.
        m_grid->SetRowCount(int(rows.size()) + 1);
        int keyRow = 0;
        for (int r = 0; r < rows.size(); ++r) {
            m_grid->SetRowCells(r + 1, rows[r]);
            // Grid rows are counted from 1, so keyRow 0 means the wanted person is not on this
            // page. The first match is kept.
            if (!wantedId.isEmpty() && keyRow == 0 && rows[r].value(ColId) == wantedId)
                keyRow = r + 1;
        }
        const vessar::paging::Shown shown = m_window.pageLoaded(request, total, int(rows.size()), keyRow);
        m_grid->EndUpdate();
        // The row is set after EndUpdate but still under m_loading, so onRowChanged ignores it: no
        // further load starts and no rowSelected is emitted. The grid's scroll bar counts from 0,
        // so top row 1 means value 0.
        if (shown.row > 0) {
            m_grid->SetRow(shown.row);
            m_grid->verticalScrollBar()->setValue(shown.topRow - 1);
        }
    } else {
        // A failed load leaves no rows at all: a partial page would offer a card of the wrong
        // person and numbers that do not add up.
        m_window.pageFailed();
        m_grid->EndUpdate();
    }
    // Covers the filling of the grid as well as the read.
    m_loadMs = clock.elapsed();
    m_loading = false;
    // Disabling the grid during the read takes the keyboard focus from it, so it is given back
    // here.
    m_grid->setFocus();
    showScrollBar();
    showPositionLabel();
    m_timeLabel->setText(QString::number(m_loadMs) + QStringLiteral("мс"));
    // Shown only after the grid, the flags and the labels are in order again, as the message can
    // let other events in.
    if (!failure.isEmpty())
        showLoadFailure(failure);
    else
        readAheadAround();
    // Emitted after a failed load too. The receiver learns of the newly selected row this way, as
    // no rowSelected comes from a load.
    emit pageLoaded(m_grid->DataRowCount() > 0);
}

void UsersTable::readAheadAround()
{
    const SqlConditions cond = BuildUserConditions(m_filters, tableDepartmentFilter());
    // The moves that load a page: onto the last row (slide down), onto the first (slide up), End
    // and Home, each worked out on a copy of the window. The page a slide loads depends on the
    // visible rows, which a resize may change: the block read reaches a screen further on the
    // side the page may move to.
    const int pageRows = m_grid->DataRowCount();
    // For a slide down the block starts earlier, for a slide up it ends later. A slide down to a
    // page starting at 101 is read from 51, and one starting at 30 from 1, as list numbers begin
    // there. End and Home are read as worked out.
    const int slack = kMaxVisibleRowsChange;
    for (int move = 0; move < 4; ++move) {
        // A fresh copy for each move, so that trying it out does not shift the real window or
        // affect the next one tried.
        vessar::paging::PagedWindow w = m_window;
        const Step step = move == 0 ? w.rowChanging(pageRows) : move == 1 ? w.rowChanging(1) : move == 2 ? w.end() : w.home();
        if (step.kind != Step::Kind::Load)
            continue;
        int first = step.page.first;
        int last = step.page.last;
        if (move == 0)
            first = std::max(1, first - slack);
        else if (move == 1)
            last += slack;
        m_ahead->readAhead(cond, m_sort, first, last);
    }
}

void UsersTable::showLoadFailure(const QString& reason)
{
    qCWarning(lcPeople) << "users page load failed:" << reason;
    vessar::ui::error(QStringLiteral("Не удалось загрузить список пользователей:\n") + reason, this);
}

// Brings the list scroll bar in line with the window. Setting its value would otherwise come back
// through valueChanged and ask for a load, hence the flag.
void UsersTable::showScrollBar()
{
    m_settingScroll = true;
    const int total = m_window.total();
    if (total > 0) {
        // The maximum goes first, because the bar cuts a value to its range: with the maximum
        // still at 1, position 40 would become 1.
        m_scrollBar->setMaximum(total);
        m_scrollBar->setValue(std::max(1, m_window.position()));
    }
    // The hint of the scroll bar is the list number it stands at.
    m_scrollBar->setToolTip(QString::number(m_scrollBar->value()));
    m_scrollBar->setPageStep(std::max(1, visibleRows()));
    m_scrollBar->setVisible(m_window.scrollBarVisible());
    m_settingScroll = false;
}

void UsersTable::showPositionLabel()
{
    m_positionLabel->setText(QStringLiteral("<P align=\"right\"><b>%1</b> из <b>%2</b></p>")
                                 .arg(m_window.position())
                                 .arg(m_window.total()));
}

// Carries out what the window decided. Kinds other than Load and Select leave the table as it is.
void UsersTable::applyStep(const Step& step)
{
    switch (step.kind) {
    case Step::Kind::Load:
        movePage(step.page);
        break;
    case Step::Kind::Select:
        m_grid->SetRow(step.row);
        break;
    default:
        break;
    }
}

// Follows the operator through the page. When the window answers that the new row needs another
// page, that page is loaded and pageLoaded takes the place of rowSelected; otherwise the number,
// the scroll bar and the selection are reported at once.
void UsersTable::onRowChanged(int row)
{
    if (m_loading || row < 1)
        return;
    m_window.setVisibleRows(visibleRows());
    const Step step = m_window.rowChanging(row);
    if (step.kind == Step::Kind::Load) {
        movePage(step.page);
        return;
    }
    showScrollBar();
    showPositionLabel();
    emit rowSelected(row);
}

void UsersTable::onHome()
{
    m_window.setVisibleRows(visibleRows());
    applyStep(m_window.home());
}

void UsersTable::onEnd()
{
    m_window.setVisibleRows(visibleRows());
    applyStep(m_window.end());
}

// Shows the number under the slider in gray without reading or moving the window. onScrollReleased
// later writes the real position.
void UsersTable::onScrollDragged(int value)
{
    m_scrollBar->setToolTip(QString::number(value));
    m_positionLabel->setText(
        QStringLiteral("<P align=\"right\"><FONT color=\"gray\"><b>%1</b></font> из <b>%2</b></p>")
            .arg(value)
            .arg(m_window.total()));
}

void UsersTable::onScrollReleased(int value)
{
    m_window.setVisibleRows(visibleRows());
    applyStep(m_window.scrollReleased(value));
    // The bar is set to the window's position, which may differ from the value where the slider
    // was let go.
    showScrollBar();
    showPositionLabel();
}

void UsersTable::onResized()
{
    m_window.setVisibleRows(visibleRows());
    const int selected = m_grid->Row();
    // The grid's scroll bar counts from 0 and the window counts rows from 1, so 1 is added here
    // and taken off again below.
    const int top = m_grid->verticalScrollBar()->value() + 1;
    const auto result = m_window.resized(selected, top);
    if (result.topRow != top)
        m_grid->verticalScrollBar()->setValue(result.topRow - 1);
    // Goes through loadPage and not movePage, so pages read ahead for the former height are
    // dropped.
    if (result.step.kind == Step::Kind::Load)
        loadPage(result.step.page);
    m_scrollBar->setVisible(m_window.scrollBarVisible());
}

// Only columns 1 to 12, from the personnel number to the fourth property, can be sorted; clicks on
// others are ignored. With shift the click is passed on as such, for sorting by several columns.
void UsersTable::sortBy(int col, bool shift)
{
    if (col < 1 || col > 12)
        return;
    m_sort.headerClicked(col, shift);
    // The last found number belongs to the former order and would point at another person in the
    // new one.
    m_window.resetLastFound();
    loadFirstPage();
}

// Finds the person's number in the list under the current filters and sorting, then loads the page
// around it. A person whom the filters leave out is therefore reported as not found.
void UsersTable::jumpTo(const QString& personId)
{
    if (personId.isEmpty() || deferWhileBusy([this, personId] { jumpTo(personId); }))
        return;
    bool ok = false;
    const qint64 id = personId.toLongLong(&ok);
    // Stays -1 when the text is not a number; no read is made then and the window gets -1.
    int number = -1;
    try {
        if (ok) {
            const SqlConditions cond = BuildUserConditions(m_filters, tableDepartmentFilter());
            const UserSortList sort = m_sort;
            readWaiting([&](vessar::db::Session& db) { number = UserListNumber(db, cond, sort, id); });
        }
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "row number of a person failed:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось найти пользователя")), this);
        return;
    }
    m_window.setVisibleRows(visibleRows());
    const Step step = m_window.jumpTo(number);
    if (step.kind == Step::Kind::NotFound) {
        vessar::ui::message(QStringLiteral("Пользователь №") + personId + QStringLiteral(" не найден!"), QString(),
                            vessar::ui::Icon::None, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
        return;
    }
    // The id is written anew from the number because showPage compares it as text: "007" becomes
    // "7".
    loadPage(step.page, QString::number(id));
}

// Looks in the loaded page first and goes to the database only when that does not settle it. Empty
// text or a column that cannot be searched does nothing.
void UsersTable::findNext(const QString& text, int searchColumn)
{
    if (text.isEmpty() || !IsSearchColumn(searchColumn)
        || deferWhileBusy([this, text, searchColumn] { findNext(text, searchColumn); }))
        return;
    // First within the loaded page, from the selected row on.
    const int selected = std::max(1, m_grid->Row());
    // If the selected row itself matches, the loop stops and the database search takes over, even
    // if a later row matches too. With row 3 selected and a match in row 7, row 7 is selected
    // without a read only if row 3 does not match.
    for (int r = selected; r <= m_grid->DataRowCount(); ++r) {
        if (m_grid->Cells(searchColumn, r).contains(text, Qt::CaseInsensitive)) {
            if (r != selected) {
                m_grid->SetRow(r);
                m_window.noteFound();
                // SetRow can reach onRowChanged and load another page when r is at the page's
                // edge, so the id is taken from the row now selected and not from r.
                m_lastFoundId = m_grid->Cells(ColId, m_grid->Row()).toLongLong();
                return;
            }
            break;
        }
    }
    UserMatchWalk walk;
    try {
        const SqlConditions cond = BuildUserConditions(m_filters, tableDepartmentFilter());
        const UserSortList sort = m_sort;
        // m_lastFoundId counts only while the window holds a last found number. Otherwise 0 is
        // passed, meaning no previous match.
        const qint64 after = m_window.lastFound() > 0 ? m_lastFoundId : 0;
        readWaiting([&](vessar::db::Session& db) { walk = FindUserMatches(db, cond, sort, searchColumn, text, after); });
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "search in the users list failed:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось выполнить поиск")), this);
        return;
    }
    // The walk only needs the first match and the one after the last shown.
    QList<int> numbers;
    QHash<int, qint64> ids;
    // Either match may be absent, and both may be the same person, who is then entered once. The
    // ids are kept by list number because the window works with numbers only.
    for (const auto& m : {walk.first, walk.next}) {
        if (m && !numbers.contains(m->number)) {
            numbers << m->number;
            ids.insert(m->number, m->id);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    m_window.setVisibleRows(visibleRows());
    const Step step = m_window.findNext(numbers);
    if (step.kind == Step::Kind::NotFound) {
        vessar::ui::message(QStringLiteral("Не удается найти \"") + text + QLatin1Char('"'), QStringLiteral("Найти"),
                            vessar::ui::Icon::Information, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
        return;
    }
    if (step.kind != Step::Kind::Load)
        return;
    // The window has just noted the number it chose, and the map turns it back into the person's
    // id. That id selects the row after the load and is where the next search goes on from.
    m_lastFoundId = ids.value(m_window.lastFound());
    loadPage(step.page, QString::number(m_lastFoundId));
}

} // namespace vessar::people
