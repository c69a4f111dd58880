/*
 * Shows the key table page by page with filters, sorting, a jump to a key, an export and a card
 * for the current row. The handlers change the filter or sort state, or ask m_paging which rows
 * are wanted; LoadPage then builds the condition, counts, reads and fills the grid, and finishLoad
 * brings the footer and the card in line. m_paging holds the position in the whole list, while
 * m_rowIds and m_rowEntries describe the rows on the grid, with index 0 standing for the header.
 * UpdateKeyTable is the exception that puts a list on the grid without paging.
 */
#include "keys/ui/keysectionpanel.h"
#include "keys/ui/keyuitools.h"

#include "keys/keymodel.h"
#include "keys/log.h"
#include "keys/ui/keycard.h"
#include "keys/ui/keygrouppage.h"
#include "keys/ui/keyrangedialog.h"
#include "keys/ui/keyuitools.h"
#include "platform/dialogs/messages.h"
#include "platform/text/conversionerror.h"
#include "platform/text/keynumbers.h"
#include "platform/ui/export.h"
#include "platform/ui/filejob.h"
#include "platform/ui/grid.h"
#include "platform/ui/waitcursor.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "platform/db/operatorerror.h"
#include "session/workerwait.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::keys {

using vessar::paging::PageRequest;
using vessar::paging::Step;

namespace {

const QColor kTint = QColor(0xFF, 0xE6, 0xE6); // the colour value 15132415 (blue, green, red order)

QToolButton* toolButton(const QString& name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

void showSectionError(const QString& text, QWidget* parent)
{
    ui::message(text, QString::fromUtf8("Ошибка"), ui::Icon::Critical, {ui::Button::Ok}, ui::Button::Ok, parent);
}

db::Session& sectionDb() { return session::pFIBDatabase1(); }
} // namespace

KeySectionPanel::KeySectionPanel(QWidget* parent) : QWidget(parent)
{
    // The range dialog and the clock are reached through these two functions, so they can be
    // replaced without changing onRange or the loading code.
    runDialog = [](QDialog* d) { return d->exec(); };
    now = [] { return QDateTime::currentDateTime(); };

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QString::fromUtf8("Фильтр:"), this));
    typeFilterCombo = new QComboBox(this);
    typeFilterCombo->setObjectName(QStringLiteral("ComboBox36"));
    typeFilterCombo->addItems(KeyTypeFilterItems());
    bar->addWidget(typeFilterCombo);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QString::fromUtf8("Быстрый фильтр:"), this));
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("Edit47"));
    searchEdit->setMaxLength(20);
    bar->addWidget(searchEdit);
    bar->addWidget(new QLabel(QString::fromUtf8("по полю"), this));
    searchFieldCombo = new QComboBox(this);
    searchFieldCombo->setObjectName(QStringLiteral("ComboBox7"));
    searchFieldCombo->addItems({QString::fromUtf8("ключ"), QString::fromUtf8("пользователь"), QString::fromUtf8("комментарий")});
    bar->addWidget(searchFieldCombo);
    searchButton = toolButton(QStringLiteral("AdvToolBarButton22"), QString::fromUtf8("Применить"),
                              QString::fromUtf8("Применить фильтр"), this);
    searchButton->setCheckable(true);
    bar->addWidget(searchButton);
    rangeButton = toolButton(QStringLiteral("AdvToolBarButton88"), QString::fromUtf8("Интервал"),
                             QString::fromUtf8("Фильтр \"интервал значений\""), this);
    rangeButton->setCheckable(true);
    bar->addWidget(rangeButton);
    jumpButton = toolButton(QStringLiteral("AdvToolBarButton21"), QString::fromUtf8("Перейти"),
                            QString::fromUtf8("Перейти к ключу по номеру"), this);
    bar->addWidget(jumpButton);
    exportButton = toolButton(QStringLiteral("AdvToolBarButton32"), QString::fromUtf8("Excel"),
                              QString::fromUtf8("Сохранить таблицу в формате Excel"), this);
    bar->addWidget(exportButton);
    bar->addStretch();

    auto* top = new QWidget(this);
    auto* topLay = new QVBoxLayout(top);
    topLay->setContentsMargins(0, 0, 0, 0);
    topLay->addLayout(bar);
    keyGrid = new ui::StringGrid(top);
    keyGrid->setObjectName(QStringLiteral("AdvStringGrid5"));
    keyGrid->setToolTip(QStringLiteral("fasttable"));
    keyGrid->SetColCount(KeyColumnCount);
    keyGrid->SetHeaders({QString(), QStringLiteral("#"), QString::fromUtf8("Ключ"), QString::fromUtf8("Срок действия"),
                         QString::fromUtf8("Заблокирован"), QString::fromUtf8("Выдан"), QString::fromUtf8("Пользователь"),
                         QString::fromUtf8("Комментарий"), QStringLiteral("limit"), QStringLiteral("expt"),
                         QStringLiteral("sys"), QStringLiteral("user"), QStringLiteral("flag3"), QStringLiteral("flag4"),
                         QStringLiteral("odo"), QStringLiteral("extcode")});
    // This leaves columns 2 to 7 on view, from the key to the comment. The hidden ones keep their
    // place, so the column numbers used elsewhere do not shift.
    for (int c : {0, 1, 8, 9, 10, 11, 12, 13, 14, 15})
        keyGrid->HideColumn(c);
    keyGrid->SetColWidth(ColKey, 190);
    keyGrid->SetColWidth(ColExpiry, 110);
    keyGrid->SetColWidth(ColBlocked, 100);
    keyGrid->SetColWidth(ColIssued, 100);
    keyGrid->SetColWidth(ColHolder, 260);
    keyGrid->SetStretchLastColumn(true);
    // The panel sees the grid's key presses first; eventFilter takes Home, End and Delete from
    // them.
    keyGrid->installEventFilter(this);
    FollowGridResize(keyGrid, [this](int topRow) { onResized(topRow); });
    topLay->addWidget(keyGrid, 1);
    auto* footer = new QHBoxLayout;
    durationLabel = new QLabel(top);
    durationLabel->setObjectName(QStringLiteral("Label268"));
    footerLabel = new QLabel(top);
    footerLabel->setObjectName(QStringLiteral("DBHTMLabel2"));
    footerLabel->setTextFormat(Qt::RichText);
    footer->addWidget(durationLabel);
    footer->addStretch();
    footer->addWidget(footerLabel);
    topLay->addLayout(footer);

    card = new KeyCard(this);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(top);
    split->addWidget(card);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    lay->addWidget(split);

    rangeDialog = new KeyRangeDialog(this);

    // activated is emitted for a choice by the user only. That lets resetFilters set the index in
    // code without starting a load.
    connect(typeFilterCombo, &QComboBox::activated, this, [this] { onTypeFilterChanged(); });
    connect(searchButton, &QToolButton::clicked, this, [this] { onApplySearch(); });
    connect(rangeButton, &QToolButton::clicked, this, [this] { onRange(); });
    connect(jumpButton, &QToolButton::clicked, this, [this] { onJump(); });
    connect(exportButton, &QToolButton::clicked, this, [this] { onExport(); });
    connect(keyGrid, &ui::StringGrid::headerClicked, this, &KeySectionPanel::onHeaderClicked);
    // A row change only restarts the card's timer, so moving quickly through the rows does not
    // have to load a card for each one. After a page load finishLoad asks for the card directly.
    connect(keyGrid, &ui::StringGrid::rowChanged, card, [this](int) { card->restartCardTimer(); });
    connect(keyGrid, &ui::StringGrid::checkBoxToggled, card, [this](int col, int row, bool state) {
        if (col == ColTick)
            card->groupPage->onRowTicked(row, state);
    });
    // The guard can refuse a move. onRowChanging uses that when the move has led to another page,
    // with its own current row.
    keyGrid->SetRowChangeGuard([this](int row) { return onRowChanging(row); });
}

KeySectionPanel::~KeySectionPanel() = default;

// Collects the state that BuildKeyCondition needs. The keyword is the one last applied and not the
// text now in searchEdit, so typing without "Применить" has no effect on paging or sorting. The
// type and the field are read live from their combo boxes.
KeyTableFilter KeySectionPanel::Filter() const
{
    KeyTableFilter f;
    // A combo box without a selection has index -1, which counts as the first item here and in the
    // next line.
    f.typeFilter = typeFilterCombo->currentIndex() < 0 ? 0 : typeFilterCombo->currentIndex();
    f.field = KeySearchField(std::max(0, searchFieldCombo->currentIndex()));
    f.searchDown = searchButton->isChecked();
    f.keyword = m_searchKeyword;
    f.range = m_rangeKeyword;
    return f;
}

// Whole rows that fit the viewport, at least 1: a height of 310 with rows of 24 gives 12. The
// inner max keeps a section size of 0 from causing a division by zero.
int KeySectionPanel::VisibleRows() const
{
    const int h = keyGrid->verticalHeader()->defaultSectionSize();
    return std::max(1, keyGrid->viewport()->height() / std::max(1, h));
}

// Gives 0 for the header, for a row outside the loaded page and after a failed load, so callers
// need no range check of their own.
qint64 KeySectionPanel::RowKeyId(int row) const { return row > 0 && row < m_rowIds.size() ? m_rowIds[row] : 0; }

SelectedKey KeySectionPanel::RowEntry(int row) const
{
    return row > 0 && row < m_rowEntries.size() ? m_rowEntries[row] : SelectedKey{};
}

// Changes state only and loads nothing: setCurrentIndex does not emit activated, and setChecked
// does not emit clicked. The caller must load a page afterwards. Sort column 2 is the key.
void KeySectionPanel::resetFilters()
{
    searchEdit->clear();
    m_sortColumn = 2;
    m_sortDescending = false;
    typeFilterCombo->setCurrentIndex(0);
    searchFieldCombo->setCurrentIndex(0);
    rangeButton->setChecked(false);
    searchButton->setChecked(false);
    m_rangeKeyword.clear();
    m_searchKeyword.clear();
}

void KeySectionPanel::OpenSection()
{
    // The page is chosen before the load, because finishLoad switches the card to the add page
    // when the table turns out empty.
    card->showPage(KeyCard::EditPage);
    resetFilters();
    LoadFirstPage();
}

void KeySectionPanel::LoadFirstPage()
{
    // The window size goes to m_paging before it is asked for a page, as the grid may have changed
    // its height since the last load.
    m_paging.setVisibleRows(VisibleRows());
    LoadPage(m_paging.firstPage());
}

// Reads the rows around the current position again, for example after a change to a key. With
// selectId the cursor follows that key if it is on the reloaded page, even when its row has moved.
void KeySectionPanel::ReloadCurrentPage(std::optional<qint64> selectId)
{
    m_paging.setVisibleRows(VisibleRows());
    // Rows count from 1; the max covers a state in which no page is loaded.
    const int first = std::max(1, m_paging.firstRow());
    LoadPage(m_paging.pageAt(first, 1, paging::Placement::Bottom), selectId);
}

// Fills one grid row and its entry in m_rowEntries; LoadPage and UpdateKeyTable share it. The
// caller keeps m_rowIds in step itself.
void KeySectionPanel::fillRow(int row, const KeyListRow& key, const QDateTime& at)
{
    keyGrid->SetRowCells(row, KeyGridCells(key, WiegandView()));
    // Keys ticked for group processing come back ticked on every page that shows them.
    keyGrid->AddCheckBox(ColTick, row, card && card->groupPage->isTicked(key.id));
    // The list grows to row + 1 so that its index equals the grid row. For the first key, on row
    // 1, it gets two entries, of which entry 0 stands for the header.
    if (m_rowEntries.size() <= row)
        m_rowEntries.resize(row + 1);
    m_rowEntries[row] = SelectedKeyOf(key);
    const KeyType type = TableKeyType(key.flag2, key.flag3);
    keyGrid->SetCellFontStyle(ColKey, row, type == KeyType::System, type == KeyType::Guest);
    // The colour is set in both cases, so a row cannot keep the tint of a key shown there before.
    keyGrid->SetRowColor(row, KeyRowTinted(key, at) ? kTint : QColor(Qt::white));
}

// Loads one page and selects a row on it. A database error is caught and shown here, so callers do
// not learn of it; the grid is then empty and m_paging is told. finishLoad runs either way,
// because it enables the grid again and ends m_loading.
void KeySectionPanel::LoadPage(const PageRequest& request, std::optional<qint64> selectId)
{
    QElapsedTimer timer;
    timer.start();
    // While this is set, onRowChanging lets every move through and onResized does nothing. Without
    // it the SetRow below could ask m_paging for yet another page in the middle of the load.
    m_loading = true;
    showSortIndicator();
    const KeyCondition condition = BuildKeyCondition(Filter());
    // The button follows the condition really built. If the search was not applied the button
    // comes up, and the next Filter() reads that state.
    searchButton->setChecked(condition.searchApplied);
    keyGrid->setEnabled(false);
    {
        ui::WaitCursor wait;
        try {
            // Stored before it is run, so the statement can be looked up on the grid even when the
            // count fails.
            m_lastCount = CountStatement(condition);
            keyGrid->setWhatsThis(m_lastCount);
            // The count uses the same condition as the read below. It gives m_paging the size of
            // the whole filtered list, not just of this page.
            const int total = CountKeys(sectionDb(), condition);
            const QVector<KeyListRow> rows =
                ReadKeys(sectionDb(), condition, KeyOrderBy(m_sortColumn, m_sortDescending), request.first, request.last);
            // Taken once, so that all rows of the page are judged for the tint at the same moment.
            const QDateTime at = now();
            keyGrid->BeginUpdate();
            keyGrid->Clear();
            keyGrid->SetRowCount(int(rows.size()) + 1);
            m_rowIds = QVector<qint64>(rows.size() + 1, 0);
            m_rowEntries.clear();
            // Stays 0 when no key was asked for or the key is not on this page; pageLoaded then
            // gets no row to prefer.
            int keyRow = 0;
            for (int i = 0; i < rows.size(); ++i) {
                fillRow(i + 1, rows[i], at);
                m_rowIds[i + 1] = rows[i].id;
                if (selectId && rows[i].id == *selectId)
                    keyRow = i + 1;
            }
            keyGrid->EndUpdate();
            // m_paging learns what was really read and answers with the row to select and the row
            // to show on top. A row of 0 means there is nothing to select.
            const paging::Shown shown = m_paging.pageLoaded(request, total, int(rows.size()), keyRow);
            if (shown.row > 0) {
                keyGrid->SetRow(shown.row);
                // topRow counts from 1 and the scroll bar from 0, so top row 1 is scroll position
                // 0.
                keyGrid->verticalScrollBar()->setValue(shown.topRow - 1);
            }
        } catch (const db::DbError& e) {
            // A failed read throws before BeginUpdate, a later error after it. The test closes the
            // update only when one is open.
            if (keyGrid->IsUpdating())
                keyGrid->EndUpdate();
            keyGrid->Clear();
            m_rowIds.clear();
            m_paging.pageFailed();
            showSectionError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Страница ключей не загружена")), this);
        }
    }
    finishLoad(timer.elapsed());
}

// Second half of a load, after success and failure alike. The grid is enabled before it gets the
// focus, since a disabled widget cannot take it.
void KeySectionPanel::finishLoad(qint64 elapsed)
{
    m_lastDurationMs = int(elapsed);
    keyGrid->setEnabled(true);
    keyGrid->setFocus();
    showFooter();
    durationLabel->setText(QString::number(m_lastDurationMs) + QString::fromUtf8("мс"));
    // Cleared before the card is touched, so that whatever the card does with the grid meets the
    // normal row guard again.
    m_loading = false;
    // The same row number may hold a different key now. The card therefore forgets its row before
    // loadCardNow reads the current one.
    card->forgetLoadedRow();
    if (keyGrid->DataRowCount() == 0) {
        card->showAddPageOnly();
    } else {
        card->enableEditPages();
        card->loadCardNow();
    }
}

void KeySectionPanel::showFooter()
{
    footerLabel->setText(QStringLiteral("<P align=\"right\"><b>%1</b> из <b>%2</b></p>")
                             .arg(m_paging.position())
                             .arg(m_paging.total()));
}

void KeySectionPanel::showSortIndicator()
{
    for (int c = ColKey; c <= ColComment; ++c)
        keyGrid->SetHeaderIcon(c, {});
    keyGrid->SetHeaderIcon(m_sortColumn, style()->standardIcon(m_sortDescending ? QStyle::SP_ArrowDown : QStyle::SP_ArrowUp));
}

// The combo box is locked while the page loads and freed afterwards; LoadPage handles its database
// errors itself, so the second call is reached after a failed read as well.
void KeySectionPanel::onTypeFilterChanged()
{
    typeFilterCombo->setEnabled(false);
    LoadFirstPage();
    typeFilterCombo->setEnabled(true);
}

void KeySectionPanel::onApplySearch()
{
    // For a search by key the text is reduced to its digits and written back, so the operator sees
    // what is really searched for. The other two fields keep the text as typed.
    if (searchFieldCombo->currentIndex() == int(KeySearchField::Key))
        searchEdit->setText(DigitsOnly(searchEdit->text(), false));
    m_searchKeyword = searchEdit->text();
    // The button is checkable, so a click on a pressed one releases it before this handler runs.
    // Setting it down again makes a second click apply the new text; LoadPage releases it if no
    // search results from that.
    searchButton->setChecked(true);
    LoadFirstPage();
}

// In the Wiegand view no dialog opens and the range stays as it was. In the other view, closing
// the dialog without a button returns the old keyword, so nothing is reloaded.
void KeySectionPanel::onRange()
{
    const QString before = m_rangeKeyword;
    if (!WiegandView()) {
        rangeDialog->prepare();
        runDialog(rangeDialog);
        m_rangeKeyword = rangeDialog->keyword(before);
    }
    // The click has already toggled the button, so its state is restored from the keyword in
    // either view.
    rangeButton->setChecked(!m_rangeKeyword.isEmpty());
    if (m_rangeKeyword != before)
        LoadFirstPage();
}

void KeySectionPanel::onJump()
{
    const std::optional<QString> typed = ui::inputText(QString::fromUtf8("Перейти к ключу по номеру"),
                                                       QString::fromUtf8("Укажите номер ключа:"), {}, 0, this);
    // No value means the input was cancelled. A text without digits is dropped just as quietly
    // further down.
    if (!typed)
        return;
    const QString digits = DigitsOnly(*typed, true);
    if (!digits.isEmpty())
        JumpToKey(digits);
}

// Finds the page on which a key stands and selects the key there. The filters and the sort are
// reset first, because the position comes from the number of keys before it and fits the full list
// in key order only.
void KeySectionPanel::JumpToKey(const QString& keyText)
{
    if (keyText.isEmpty())
        return;
    resetFilters();
    const QString notFound = QString::fromUtf8("Ключ №") + keyText + QString::fromUtf8(" не найден!");
    qint64 id = 0;
    try {
        id = text::TextToUid(keyText);
    } catch (const text::ConversionError&) {
        showSectionError(notFound, this); // more digits than any key has
        return;
    }
    try {
        // An id of 0 counts as not found and saves the query.
        if (id == 0 || !KeyExists(sectionDb(), id)) {
            showSectionError(notFound, this);
            return;
        }
        m_paging.setVisibleRows(VisibleRows());
        // With 41 keys before it, the wanted key is number 42. m_paging turns that position into a
        // page, and the id passed to LoadPage finds the row on it.
        const Step step = m_paging.jumpTo(KeysBefore(sectionDb(), id) + 1);
        LoadPage(step.page, id);
    } catch (const db::DbError& e) {
        showSectionError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Переход к ключу не выполнен")), this);
    }
}

// Puts the matching keys on the grid as one list without paging, ordered by id, and selects the
// key whose id equals keyIdText. The header arrows are removed because none of the visible sort
// orders applies to this list.
void KeySectionPanel::UpdateKeyTable(const QString& keyIdText)
{
    keyGrid->ClearSortIndicator();
    for (int c = ColKey; c <= ColComment; ++c)
        keyGrid->SetHeaderIcon(c, {});
    KeyTableFilter f = Filter();
    const KeyCondition condition = BuildKeyCondition(f, false, true);
    const QString departments = session::state().workstation().DepartmentFilter;
    // Stays -1 when the wanted key is not among the rows shown.
    int selectRow = -1;
    {
        ui::WaitCursor wait;
        try {
            const QVector<KeyListRow> rows = ReadKeys(sectionDb(), condition, QStringLiteral("a.id"));
            const QDateTime at = now();
            keyGrid->BeginUpdate();
            keyGrid->Clear();
            // Starts with the header's 0 and grows by one id for each added row, so that
            // m_rowIds[row] matches the grid.
            m_rowIds = QVector<qint64>(1, 0);
            m_rowEntries.clear();
            for (const KeyListRow& key : rows) {
                // Skipped before AddRow, so a key outside the departments takes up neither a row
                // nor an id. With three keys read and the second one hidden, the third stands on
                // row 2.
                if (!KeyVisibleForDepartments(key, departments))
                    continue;
                const int row = keyGrid->AddRow();
                fillRow(row, key, at);
                m_rowIds << key.id;
                if (QString::number(key.id) == keyIdText)
                    selectRow = row;
            }
            keyGrid->EndUpdate();
        } catch (const db::DbError& e) {
            if (keyGrid->IsUpdating())
                keyGrid->EndUpdate();
            showSectionError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Список ключей не обновлен")), this);
        }
    }
    // The whole list is on the grid: no page slides until the next paged load.
    m_paging.pageFailed();
    card->resetAddPage();
    card->forgetLoadedRow();
    keyGrid->SetRow(selectRow);
    if (keyGrid->DataRowCount() > 0)
        card->enableEditPages();
    else
        card->showAddPageOnly();
    // m_paging has no position to offer for this list, so the footer shows the number of rows in
    // place of "position of total".
    footerLabel->setText(QString::fromUtf8("<P align=\"right\">Показано ключей: <b>%1</b></p>").arg(keyGrid->DataRowCount()));
}

void KeySectionPanel::onExport()
{
    // One export per panel at a time. A second one is refused here before a file name is even
    // asked for.
    if (ui::FileJob::runningOf(this)) {
        ui::info(QString::fromUtf8("Сохранение таблицы в файл ещё не закончено. Дождитесь его окончания или нажмите \"Отмена\"."), this);
        return;
    }
    QString file = ui::saveFileName(QString::fromUtf8("Сохранить таблицу в формате Excel"), {},
                                    QStringLiteral("Excel files (*.xlsx)"), this);
    if (file.isEmpty())
        return;
    // Only a name without a suffix is extended: "keys" becomes "keys.xlsx", while "keys.old" stays
    // as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".xlsx");
    // From here on everything the worker needs is taken into local copies while still in the
    // window's thread. The worker then touches no widget, and a filter changed during the export
    // does not alter the file.
    KeyTableFilter f = Filter();
    const KeyCondition condition = BuildKeyCondition(f, true, false);
    const QString orderBy = KeyOrderBy(m_sortColumn, m_sortDescending);
    const bool wiegand = WiegandView();
    const db::ConnectionParams params = session::MainConnectionParams();
    // The read and the workbook take seconds on a large directory: they run on a worker with its
    // own connection under the progress panel while the window goes on; "Отмена" stops the
    // workbook and leaves no file.
    auto written = std::make_shared<int>(0);
    ui::FileJob::start(
        this, QString::fromUtf8("Сохранение таблицы ключей в файл"), QString::fromUtf8("Строка"), 0,
        [=](ui::JobControl& control) {
            QString error;
            try {
                // One read: the rows written are the rows counted.
                const QVector<KeyListRow> keys = ReadKeys(*session::OpenWorkerSession(params), condition, orderBy);
                // The read itself does not look at the stop request, so it is tested right after.
                // The empty text returned is not taken for success, because the final callback
                // tests stopped first.
                if (control.stopRequested())
                    return QString();
                // The job starts with a total of 0, as the number of rows is known only after the
                // read.
                control.setTotal(int(keys.size()));
                QVector<QStringList> rows;
                rows.reserve(keys.size() + 1);
                // The headings are row 0 of the sheet. The column indexes 1 and 3 given the date
                // kind below count from zero in this list, so a column added or moved here must be
                // matched there and in KeyExportCells.
                rows.push_back({QString::fromUtf8("Ключ"), QString::fromUtf8("Срок действия"), QString::fromUtf8("Заблокирован"),
                                QString::fromUtf8("Выдан"), QString::fromUtf8("Пользователь"), QString::fromUtf8("Комментарий")});
                for (const KeyListRow& k : keys)
                    rows.push_back(KeyExportCells(k, wiegand));
                // The validity and issue dates as dates a spreadsheet sorts; the key numbers stay text.
                if (ui::ExportRowsToXlsx(rows, file, &error, [&control](int row) { return control.step(row); },
                                         {{1, ui::CellKind::Date}, {3, ui::CellKind::Date}}, QStringLiteral("Ключи")))
                    *written = int(keys.size());
                else if (error.isEmpty())
                    error = QString::fromUtf8("Список ключей не выгружен в файл");
            } catch (const db::DbError& e) {
                error = vessar::db::OperatorDbErrorText(e, QStringLiteral("Список ключей не выгружен в файл"));
            }
            // An empty text reports success to the callback below, which takes the number of keys
            // from written; any other text is shown as the error.
            return error;
        },
        [this, file, written](const QString& error, bool stopped) {
            if (stopped)
                return;
            if (error.isEmpty())
                ui::message(QString::number(*written) + QString::fromUtf8(" ключей сохранено в файл ") + file,
                            QString::fromUtf8("Выполнено"), ui::Icon::Information, {ui::Button::Ok}, ui::Button::Ok, this);
            else
                showSectionError(error, this);
        });
}

void KeySectionPanel::onHeaderClicked(int col)
{
    if (col < ColKey || col > ColComment)
        return;
    // Worked out while m_sortColumn still holds the old column: the same column flips its
    // direction, a new one starts ascending. Clicking the comment column twice thus gives
    // ascending, then descending.
    m_sortDescending = col == m_sortColumn && !m_sortDescending;
    m_sortColumn = col;
    LoadFirstPage();
}

// Asks m_paging whether a move stays on the page. The result tells the grid whether it may carry
// out the move itself.
bool KeySectionPanel::onRowChanging(int newRow)
{
    // Moves made by LoadPage come through here as well and must not start another load.
    if (m_loading)
        return true;
    m_paging.setVisibleRows(VisibleRows());
    const Step step = m_paging.rowChanging(newRow);
    switch (step.kind) {
    case Step::Kind::Load:
        // The id is looked up before LoadPage replaces m_rowIds, so it belongs to the old page and
        // finds the same key on the new one. false then stops the grid's own move, since LoadPage
        // has set the row already.
        LoadPage(step.page, RowKeyId(step.page.keyOfRow));
        return false;
    case Step::Kind::Allow:
        showFooter();
        return true;
    default:
        return true;
    }
}

// Carries out what m_paging decided for Home and End: load another page, or select a row on the
// page at hand. For a selection m_paging is told of the row first, so that showFooter prints the
// new position.
void KeySectionPanel::runStep(const Step& step)
{
    if (step.kind == Step::Kind::Load) {
        LoadPage(step.page);
    } else if (step.kind == Step::Kind::Select) {
        m_paging.rowChanging(step.row);
        keyGrid->SetRow(step.row);
        showFooter();
    }
}

void KeySectionPanel::onHome()
{
    m_paging.setVisibleRows(VisibleRows());
    runStep(m_paging.home());
}

void KeySectionPanel::onEnd()
{
    m_paging.setVisibleRows(VisibleRows());
    runStep(m_paging.end());
}

// Fits the page to a new grid height. m_paging gets the current and the top row and says where to
// scroll and whether other rows must be read; if so, the key it names by row is selected again
// after the load.
void KeySectionPanel::onResized(int topRow)
{
    // A load in progress sets its own rows, and an empty table has none to keep in view.
    if (m_loading || keyGrid->DataRowCount() == 0)
        return;
    m_paging.setVisibleRows(VisibleRows());
    const paging::PagedWindow::ResizeResult r = m_paging.resized(keyGrid->Row(), std::max(1, topRow));
    keyGrid->verticalScrollBar()->setValue(r.topRow - 1);
    if (r.step.kind == Step::Kind::Load)
        LoadPage(r.step.page, RowKeyId(r.step.page.keyOfRow));
}

// Returning true keeps the key from the grid. Home and End are thus answered by m_paging for the
// whole list, where the grid itself knows just the loaded page, and Delete goes to the card. Other
// keys pass on unchanged.
bool KeySectionPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == keyGrid && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Home: onHome(); return true;
        case Qt::Key_End: onEnd(); return true;
        case Qt::Key_Delete: card->onDelete(); return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vessar::keys
