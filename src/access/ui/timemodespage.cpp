/*
 * Lists the time modes in a grid and edits the selected one below it. Selecting a row runs
 * onRowSelected and then loadtinlist, which fills the editor from the database. Interval changes
 * stay in the list widgets until onSaveMode writes them together with name and colour. Each
 * successful add, save or delete ends in loadtrglist, which rebuilds the grid and empties the
 * editor, so anything needed afterwards must be copied first. The constructor loads nothing; the
 * page stays empty until loadtrglist is called.
 */
#include "access/ui/timemodespage.h"

#include "access/newrecord.h"
#include "platform/ui/colorselector.h"
#include "access/ui/guardedaction.h"
#include "access/ui/intervaltimeedits.h"
#include "devices/changequeue.h"
#include "platform/text/colortext.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vessar::access {

namespace {

db::Session& db() { return session::pFIBDatabase1(); }

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QLineEdit* timeEdit(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // Two characters are enough for an hour or a minute; the range is not limited here.
    e->setMaxLength(2);
    e->setFixedWidth(32);
    e->setAlignment(Qt::AlignCenter);
    return e;
}

} // namespace

TimeModesPage::TimeModesPage(QWidget* parent, const SchedulePagesSetup& setup) : QWidget(parent), m_setup(setup)
{
    modeGrid = new ui::StringGrid(this);
    modeGrid->setObjectName(m_setup.name("AdvStringGrid15"));
    modeGrid->SetColCount(6);
    modeGrid->SetHeaders({QStringLiteral("Наименование"), QStringLiteral("Кол-во интервалов"), QStringLiteral("Рабочее время"),
                          QStringLiteral("Цвет"), QString(), QStringLiteral("od_id")});
    // Column 5 carries the mode's id. It is hidden from the user, but currentModeId and
    // loadtinlist read it back, so its index must match the order of the AddRow values.
    modeGrid->HideColumn(5);
    modeGrid->SetColWidth(0, 260);
    modeGrid->SetColWidth(1, 150);
    modeGrid->SetColWidth(2, 110);
    modeGrid->SetColWidth(3, 60);
    modeGrid->SetStretchLastColumn(true);

    editorPager = new QTabWidget(this);
    editorPager->setObjectName(m_setup.name("AdvOfficePager13"));

    auto* addPage = new QWidget(editorPager);
    newNameEdit = new QLineEdit(addPage);
    newNameEdit->setObjectName(m_setup.name("Edit20"));
    addModeButton = button(m_setup.name("AdvGlowButton21"), QStringLiteral("Добавить"), addPage);
    auto* addLayout = new QHBoxLayout(addPage);
    addLayout->addWidget(new QLabel(QStringLiteral("Наименование:"), addPage));
    addLayout->addWidget(newNameEdit, 1);
    addLayout->addWidget(addModeButton);
    editorPager->addTab(addPage, QStringLiteral(" Добавить временной режим "));

    auto* editPage = new QWidget(editorPager);
    nameEdit = new QLineEdit(editPage);
    nameEdit->setObjectName(m_setup.name("Edit21"));
    colorSelector = new vessar::ui::ColorSelector(editPage);
    colorSelector->setObjectName(m_setup.name("AdvOfficeColorSelector1"));
    colorSelector->setToolTip(QStringLiteral("Цвет для отображения временного режима на графиках"));
    intervalList = new QListWidget(editPage);
    intervalList->setObjectName(m_setup.name("ListBox3"));
    intervalIds = new QListWidget(editPage);
    intervalIds->setObjectName(m_setup.name("ListBox3_1"));
    // A hidden twin of intervalList: the item at index i holds the id of the interval shown at
    // index i. Whatever adds, removes or clears items must do so in both lists.
    intervalIds->hide();
    startHourEdit = timeEdit(m_setup.name("Edit51"), editPage);
    startMinuteEdit = timeEdit(m_setup.name("Edit52"), editPage);
    endHourEdit = timeEdit(m_setup.name("Edit53"), editPage);
    endMinuteEdit = timeEdit(m_setup.name("Edit54"), editPage);
    addIntervalButton = button(m_setup.name("AdvGlowButton24"), QStringLiteral("+"), editPage);
    addIntervalButton->setToolTip(QStringLiteral("Добавить новый интервал"));
    removeIntervalButton = button(m_setup.name("AdvGlowButton25"), QStringLiteral("−"), editPage);
    removeIntervalButton->setToolTip(QStringLiteral("Удалить выбранный интервал"));
    totalLabel = new QLabel(QStringLiteral("0:00"), editPage);
    totalLabel->setObjectName(m_setup.name("Label114"));
    totalLabel->setMinimumWidth(60);
    saveModeButton = button(m_setup.name("AdvGlowButton22"), QStringLiteral("Изменить режим"), editPage);
    deleteModeButton = button(m_setup.name("AdvGlowButton23"), QStringLiteral("Удалить режим"), editPage);

    auto* editLayout = new QGridLayout(editPage);
    editLayout->addWidget(new QLabel(QStringLiteral("Наименование:"), editPage), 0, 0);
    editLayout->addWidget(nameEdit, 0, 1, 1, 3);
    editLayout->addWidget(colorSelector, 0, 4);
    editLayout->addWidget(intervalList, 1, 0, 4, 2);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(new QLabel(QStringLiteral("с"), editPage));
    timeRow->addWidget(startHourEdit);
    timeRow->addWidget(new QLabel(QStringLiteral(":"), editPage));
    timeRow->addWidget(startMinuteEdit);
    timeRow->addWidget(new QLabel(QStringLiteral("до"), editPage));
    timeRow->addWidget(endHourEdit);
    timeRow->addWidget(new QLabel(QStringLiteral(":"), editPage));
    timeRow->addWidget(endMinuteEdit);
    timeRow->addWidget(addIntervalButton);
    timeRow->addWidget(removeIntervalButton);
    timeRow->addStretch(1);
    editLayout->addLayout(timeRow, 1, 2, 1, 3);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(new QLabel(QStringLiteral("Итого:"), editPage));
    totalRow->addWidget(totalLabel);
    totalRow->addStretch(1);
    editLayout->addLayout(totalRow, 2, 2, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveModeButton);
    buttons->addWidget(deleteModeButton);
    editLayout->addLayout(buttons, 4, 2, 1, 3);
    intervalList->setMaximumWidth(260);
    editLayout->setColumnStretch(3, 1);
    // The interval list spans rows 1 to 4 and row 3 holds nothing else, so the spare height goes
    // there and the save and delete buttons stay at the bottom.
    editLayout->setRowStretch(3, 1);
    editorPager->addTab(editPage, QStringLiteral(" Изменить / удалить временной режим "));
    editorPager->setMaximumHeight(260);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(modeGrid, 1);
    layout->addWidget(editorPager);

    // Built after the four edits because it takes them as arguments; interval() and reset() on it
    // stand for all four.
    timeEdits = new IntervalTimeEdits(startHourEdit, startMinuteEdit, endHourEdit, endMinuteEdit, this);
    connect(modeGrid, &ui::StringGrid::rowChanged, this, &TimeModesPage::onRowSelected);
    connect(addModeButton, &QPushButton::clicked, this, &TimeModesPage::onAddMode);
    connect(addIntervalButton, &QPushButton::clicked, this, &TimeModesPage::onAddInterval);
    connect(removeIntervalButton, &QPushButton::clicked, this, &TimeModesPage::onRemoveInterval);
    connect(saveModeButton, &QPushButton::clicked, this, &TimeModesPage::onSaveMode);
    connect(deleteModeButton, &QPushButton::clicked, this, &TimeModesPage::onDeleteMode);
}

// Returns 0 when no data row is current, which covers both the header row 0 and the -1 set by
// loadtrglist.
qint64 TimeModesPage::currentModeId() const
{
    const int row = modeGrid->Row();
    return row < 1 ? 0 : modeGrid->Cells(5, row).toLongLong();
}

// Rebuilds the grid with `loading` set, so that row changes during the rebuild do not open a mode
// in the editor. The wanted row is remembered while filling and made current only at the end, with
// the flag cleared, so that onRowSelected then loads its intervals. Without `selectId`, or when
// that mode is no longer listed, no row is current and the editor stays empty.
void TimeModesPage::loadtrglist(std::optional<qint64> selectId)
{
    loading = true;
    modeGrid->BeginUpdate();
    modeGrid->Clear();
    int selectRow = -1;
    RunGuarded(this, QStringLiteral("Список временных режимов не прочитан"), [&] {
        const QVector<TimeModeRow> modes = LoadTimeModes(db(), tables());
        for (const TimeModeRow& m : modes) {
            // The values follow the header order: the working time is computed from the mode's
            // fork, column 3 stays empty because it shows only the colour, and column 5 takes the
            // id.
            const int row = modeGrid->AddRow({m.name, QString::number(m.intervalCount), MinutesToHm(ForkMinutes(m.fork)),
                                              QString(), QString(), QString::number(m.id)});
            modeGrid->SetCellColor(3, row, text::TextToColor(m.color, QColor(0xA6, 0xCA, 0xF0)));
            if (selectId && *selectId == m.id)
                selectRow = row;
        }
    });
    modeGrid->EndUpdate();
    const bool any = modeGrid->DataRowCount() > 0;
    // With no modes there is nothing to edit, so the edit tab is disabled and the add tab shown;
    // otherwise the edit tab comes to the front.
    editorPager->setTabEnabled(1, any);
    editorPager->setCurrentIndex(any ? 1 : 0);
    newNameEdit->clear();
    nameEdit->clear();
    intervalList->clear();
    intervalIds->clear();
    timeEdits->reset();
    totalLabel->setText(QStringLiteral("0:00"));
    colorSelector->setColor(QColor(0xA6, 0xCA, 0xF0));
    // Still under `loading`, so dropping the current row does not reach the editor. It also makes
    // the later SetRow a real change of row, even when the wanted row has the same number as
    // before.
    modeGrid->SetRow(-1);
    loading = false;
    // Data rows start at 1, so the initial -1 means that the mode was not found.
    if (selectRow > 0)
        modeGrid->SetRow(selectRow);
}

// The name comes from the grid, while intervals and colour are read afresh from the database by
// loadtinlist.
void TimeModesPage::onRowSelected(int row)
{
    if (loading || row < 1)
        return;
    editorPager->setCurrentIndex(1);
    nameEdit->setText(modeGrid->Cells(0, row));
    loadtinlist(row);
}

// Both lists are cleared before the read, so a failed read does not leave the intervals of the
// previously opened mode under the new name. Any interval edits not yet saved are dropped.
void TimeModesPage::loadtinlist(int row)
{
    intervalList->clear();
    intervalIds->clear();
    const qint64 id = modeGrid->Cells(5, row).toLongLong();
    RunGuarded(this, QStringLiteral("Интервалы временного режима не прочитаны"), [&] {
        for (const StoredInterval& i : LoadIntervals(db(), id, tables())) {
            intervalList->addItem(IntervalLine(i.span));
            intervalIds->addItem(QString::number(i.id));
        }
        colorSelector->setColor(text::TextToColor(LoadModeColor(db(), id, tables()), QColor(0xA6, 0xCA, 0xF0)));
    });
    timeEdits->reset();
    // Takes the total already computed for the grid; sumtinlist replaces it once the user adds or
    // removes an interval.
    totalLabel->setText(modeGrid->Cells(2, row));
}

// Adds up the lines as listed, so the total includes unsaved changes while the grid's working time
// column still shows the stored value.
void TimeModesPage::sumtinlist()
{
    QStringList lines;
    for (int i = 0; i < intervalList->count(); ++i)
        lines << intervalList->item(i)->text();
    totalLabel->setText(MinutesToHm(IntervalLinesTotal(lines)));
}

// Turns the visible lines back into minute spans and pairs each with the id at the same index. A
// line that does not parse is left out. The display text is thus the only copy of the span, and
// IntervalLine and ParseIntervalLine must keep agreeing on its format.
QVector<StoredInterval> TimeModesPage::editorIntervals() const
{
    QVector<StoredInterval> list;
    for (int i = 0; i < intervalList->count(); ++i)
        if (const auto span = ParseIntervalLine(intervalList->item(i)->text()))
            list.append(StoredInterval{intervalIds->item(i)->text().toLongLong(), *span});
    return list;
}

// Checks the typed interval against those now in the editor, including ones not saved yet. A
// refused interval stays in the edits so that the user can correct it.
void TimeModesPage::onAddInterval()
{
    if (modeGrid->Row() < 1) {
        ShowError(this, QStringLiteral("Не выбран режим!"));
        return;
    }
    const MinuteInterval typed = timeEdits->interval();
    QVector<MinuteInterval> listed;
    for (const StoredInterval& i : editorIntervals())
        listed.append(i.span);
    const IntervalCheck check = CheckNewInterval(typed, listed);
    if (check != IntervalCheck::Ok) {
        ShowError(this, IntervalCheckMessage(check));
        return;
    }
    intervalList->addItem(IntervalLine(typed));
    // The new interval gets its id now, although it reaches the database only with onSaveMode, so
    // editorIntervals can treat stored and new ones alike.
    intervalIds->addItem(QString::number(NewRecordId()));
    timeEdits->reset();
    // Ready for the next interval: the user can go on typing at the start hour.
    startHourEdit->setFocus();
    startHourEdit->selectAll();
    sumtinlist();
}

void TimeModesPage::onRemoveInterval()
{
    const int i = intervalList->currentRow();
    // A list can have a current row that is not selected, so the selection is tested as well;
    // otherwise an interval that is not highlighted could be removed.
    if (i >= 0 && intervalList->currentItem() && intervalList->currentItem()->isSelected()) {
        // takeItem hands the item over to the caller, so it is deleted here. The same index goes
        // from both lists to keep them paired.
        delete intervalList->takeItem(i);
        delete intervalIds->takeItem(i);
    }
    sumtinlist();
}

// The reload opens the new mode in the editor through its id. If adding fails, the typed name
// stays in the field and the grid is not reloaded.
void TimeModesPage::onAddMode()
{
    qint64 id = 0;
    if (RunGuarded(this, QStringLiteral("Временной режим не добавлен"), [&] { id = AddTimeMode(db(), newNameEdit->text(), tables()); })) {
        newNameEdit->clear();
        loadtrglist(id);
    }
}

// Schedules using the mode are looked up first, because a change to it affects them too; the user
// may go on after confirming. If that lookup fails, nothing is saved.
void TimeModesPage::onSaveMode()
{
    const int row = modeGrid->Row();
    if (row < 1) {
        ShowError(this, QStringLiteral("Не выбран режим!"));
        return;
    }
    const qint64 id = currentModeId();
    QStringList users;
    if (!RunGuarded(this, QStringLiteral("Временной режим не сохранен"), [&] { users = SchedulesUsingMode(db(), id, tables()); }))
        return;
    if (!users.isEmpty() && !AskYesNo(this, ModeInUseQuestion(users, tables()), QStringLiteral("Внимание"), true))
        return;
    const bool saved = RunGuarded(this, QStringLiteral("Временной режим не сохранен"), [&] {
        // Cells(0, row) is the name as listed, passed as the old name beside the possibly edited
        // one in nameEdit. It has to be read before any reload.
        SaveTimeMode(db(), id, nameEdit->text(), text::ColorToText(colorSelector->color()), editorIntervals(),
                     modeGrid->Cells(0, row), tables());
    }, [this] { loadtrglist(); });
    if (!saved)
        return;
    // Runs only after a successful save and under its own guard: if it fails, the mode is saved
    // all the same, and the reload and the final message still follow.
    if (tables().reachesControllers)
        RunGuarded(this, PendingLoadNotRefreshedText(), [] { devices::RefreshPendingLoadAfterQueue(); });
    loadtrglist(id);
    ShowDone(this, QStringLiteral("Временной режим изменен."), QStringLiteral("Выполнено"));
}

// Unlike saving, deleting is refused outright while schedules use the mode. The confirmation is
// asked only when no schedule does.
void TimeModesPage::onDeleteMode()
{
    const int row = modeGrid->Row();
    if (row < 1) {
        ShowError(this, QStringLiteral("Не выбран режим!"));
        return;
    }
    // Id and name are copied here because the reload leaves no current row to read them from.
    const qint64 id = currentModeId();
    const QString name = modeGrid->Cells(0, row);
    QStringList users;
    if (!RunGuarded(this, QStringLiteral("Временной режим не удален"), [&] { users = SchedulesUsingMode(db(), id, tables()); }))
        return;
    if (!users.isEmpty()) {
        ShowError(this, ModeInUseRefusal(users));
        return;
    }
    if (!AskYesNo(this, QStringLiteral("Вы действительно хотите удалить временной режим \"") + name + QStringLiteral("\"?"),
                  QStringLiteral("Удалить временной режим"), false))
        return;
    if (!RunGuarded(this, QStringLiteral("Временной режим не удален"), [&] { DeleteTimeMode(db(), id, name, tables()); }, [this] { loadtrglist(); }))
        return;
    if (tables().reachesControllers)
        RunGuarded(this, PendingLoadNotRefreshedText(), [] { devices::RefreshPendingLoadAfterQueue(); });
    loadtrglist();
    ShowDone(this, QStringLiteral("Временной режим удален."), QStringLiteral("Выполнено"));
}

} // namespace vessar::access
