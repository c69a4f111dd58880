/*
 * Shows access schemes in a grid and edits the selected one on a two-page pager below it.
 * Selecting a row copies its name and flags into the edit page and loads two pairs of parallel
 * lists, visible names and hidden ids: one pair for attached controllers, one for free ones.
 * Attach and detach shift items between the pairs, while add, save and delete write to the
 * database and then reload the grid. The `loading` flag keeps a reload from being taken for a
 * user's row selection. Database access runs inside RunGuarded, and its false result ends the
 * handler.
 */
#include "access/ui/accessschemespanel.h"

#include "access/accessrefusal.h"
#include "access/newrecord.h"
#include "access/schemehooks.h"
#include "access/ui/guardedaction.h"
#include "access/ui/panelparts.h"
#include "devices/changequeue.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vessar::access {

namespace {

// The capacity is stored on the item of the name list, not on its partner in the id list, so it
// has to be read back from the name item.
constexpr int kCapacityRole = Qt::UserRole;
// Hidden column holding the scheme id as text. It has to match the position of the id in the
// AddRow call of loadodolist.
constexpr int kIdColumn = 5;

// Appends to both lists together, because the rest of the panel pairs them by index: item i of
// `names` and item i of `ids` are the same controller. Sorting or removing from one list alone
// would attach the wrong ids.
void addController(QListWidget* names, QListWidget* ids, const SchemeController& c)
{
    auto* item = new QListWidgetItem(c.name, names);
    item->setData(kCapacityRole, c.capacity);
    item->setToolTip(QStringLiteral("Емкость ключей: %1").arg(c.capacity));
    ids->addItem(c.id);
}

// The hourglass while the database is asked.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each push needs one pop. The destructor supplies it
    // even when the scope is left by an exception.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

// Builds and connects the widgets but reads no schemes; the grid stays empty until OpenSection or
// loadodolist is called.
AccessSchemesPanel::AccessSchemesPanel(QWidget* parent) : QWidget(parent)
{
    schemeGrid = Named(new ui::StringGrid(this), "AdvStringGrid13");
    schemeGrid->SetColCount(8);
    // The header order is also the cell order: loadodolist fills the columns by position, and
    // onRowSelected reads name, employee flag and guest flag back from columns 0, 2 and 3.
    schemeGrid->SetHeaders({QStringLiteral("Наименование схемы доступа"), QStringLiteral("Кол-во контроллеров"),
                            QStringLiteral("По умолчанию для сотрудников"), QStringLiteral("По умолчанию для гостей"), QString(),
                            QStringLiteral("od_id"), QStringLiteral("maxkeys"), QStringLiteral("keys")});
    for (int c : {5, 6, 7})
        schemeGrid->HideColumn(c);
    schemeGrid->SetColWidth(0, 320);
    schemeGrid->SetColWidth(1, 150);
    schemeGrid->SetColWidth(2, 230);
    schemeGrid->SetColWidth(3, 200);
    schemeGrid->SetStretchLastColumn(true);

    pager = Named(new QTabWidget(this), "AdvOfficePager9");
    auto* addPage = new QWidget(pager);
    newNameEdit = Named(new QLineEdit(addPage), "Edit22");
    addButton = Named(new QPushButton(QStringLiteral("Добавить"), addPage), "AdvGlowButton33");
    virtualCheck = Named(new QCheckBox(QStringLiteral("Виртуальная"), addPage), "CheckBox47");
    virtualNumber = Named(new QSpinBox(addPage), "SpinEdit16");
    virtualNumber->setRange(1, 16);
    auto* addLayout = new QHBoxLayout(addPage);
    addLayout->addWidget(new QLabel(QStringLiteral("Наименование:"), addPage));
    addLayout->addWidget(newNameEdit, 1);
    addLayout->addWidget(virtualCheck);
    addLayout->addWidget(virtualNumber);
    addLayout->addWidget(addButton);
    pager->addTab(addPage, QStringLiteral(" Добавить схему доступа "));

    auto* editPage = new QWidget(pager);
    nameEdit = Named(new QLineEdit(editPage), "Edit24");
    employeesDefault = Named(new QCheckBox(QStringLiteral("Использовать как \"схема по умолчанию\" для новых сотрудников"), editPage), "CheckBox10");
    guestsDefault = Named(new QCheckBox(QStringLiteral("Использовать как \"схема по умолчанию\" для новых гостей"), editPage), "CheckBox11");
    attachedList = Named(new QListWidget(editPage), "ListBox7");
    attachedIds = Named(new QListWidget(editPage), "ListBox7_1");
    freeList = Named(new QListWidget(editPage), "ListBox8");
    freeIds = Named(new QListWidget(editPage), "ListBox8_1");
    storedIds = Named(new QListWidget(editPage), "ListBox9");
    // These lists carry ids for the code and belong to no layout, so if left visible they would be
    // drawn over the top left corner of the page.
    for (QListWidget* hidden : {attachedIds, freeIds, storedIds})
        hidden->hide();
    attachButton = Named(new QPushButton(QStringLiteral("<"), editPage), "AdvGlowButton34");
    attachButton->setToolTip(QStringLiteral("закрепить"));
    detachButton = Named(new QPushButton(QStringLiteral(">"), editPage), "AdvGlowButton35");
    detachButton->setToolTip(QStringLiteral("открепить"));
    saveButton = Named(new QPushButton(QStringLiteral("Изменить схему"), editPage), "AdvGlowButton37");
    deleteButton = Named(new QPushButton(QStringLiteral("Удалить схему"), editPage), "AdvGlowButton39");
    peopleButton = Named(new QPushButton(QStringLiteral("Показать пользователей"), editPage), "AdvGlowButton137");
    keyCountButton = Named(new QPushButton(QStringLiteral("Количество ключей"), editPage), "AdvGlowButton243");

    auto* editLayout = new QGridLayout(editPage);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Наименование:"), editPage));
    nameRow->addWidget(nameEdit, 1);
    editLayout->addLayout(nameRow, 0, 0, 1, 3);
    editLayout->addWidget(employeesDefault, 1, 0, 1, 3);
    editLayout->addWidget(guestsDefault, 2, 0, 1, 3);
    editLayout->addWidget(new QLabel(QStringLiteral("Закрепленные за схемой контроллеры:"), editPage), 3, 0);
    editLayout->addWidget(new QLabel(QStringLiteral("Доступные для закрепления контроллеры:"), editPage), 3, 2);
    editLayout->addWidget(attachedList, 4, 0);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(attachButton);
    arrows->addWidget(detachButton);
    arrows->addStretch(1);
    editLayout->addLayout(arrows, 4, 1);
    editLayout->addWidget(freeList, 4, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(peopleButton);
    buttons->addWidget(keyCountButton);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(deleteButton);
    editLayout->addLayout(buttons, 5, 0, 1, 3);
    editLayout->setColumnStretch(0, 1);
    editLayout->setColumnStretch(2, 1);
    pager->addTab(editPage, QStringLiteral(" Изменить / удалить схему доступа "));
    pager->setMaximumHeight(380);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(schemeGrid, 1);
    layout->addWidget(pager);

    // Read once here and kept for the life of the panel. It decides both whether the virtual
    // controls are visible and whether a number can be passed to AddScheme.
    virtualSchemes = session::state().workstation().VirtualSchemesEnabled;
    virtualCheck->setVisible(virtualSchemes);
    virtualNumber->setVisible(virtualSchemes);
    virtualNumber->setEnabled(false);
    peopleButton->setEnabled(static_cast<bool>(SchemePeople()));

    // Selection made by code also comes through this signal: loadodolist opens a scheme just by
    // setting the grid row.
    connect(schemeGrid, &ui::StringGrid::rowChanged, this, &AccessSchemesPanel::onRowSelected);
    connect(addButton, &QPushButton::clicked, this, &AccessSchemesPanel::onAddScheme);
    connect(virtualCheck, &QCheckBox::toggled, virtualNumber, &QSpinBox::setEnabled);
    connect(attachButton, &QPushButton::clicked, this, &AccessSchemesPanel::onAttach);
    // The double-clicked item is not passed on. The slot works from the current row, which the
    // first click of the double click has already set.
    connect(freeList, &QListWidget::itemDoubleClicked, this, &AccessSchemesPanel::onAttach);
    connect(detachButton, &QPushButton::clicked, this, &AccessSchemesPanel::onDetach);
    connect(attachedList, &QListWidget::itemDoubleClicked, this, &AccessSchemesPanel::onDetach);
    connect(saveButton, &QPushButton::clicked, this, &AccessSchemesPanel::onSaveScheme);
    connect(deleteButton, &QPushButton::clicked, this, &AccessSchemesPanel::onDeleteScheme);
    connect(keyCountButton, &QPushButton::clicked, this, &AccessSchemesPanel::onKeyCounts);
    connect(peopleButton, &QPushButton::clicked, this, &AccessSchemesPanel::onShowPeople);
}

// Returns the virtual controls to unchecked, number 1 and disabled. The box is disabled explicitly
// because `toggled` fires only when the check state really changes.
void AccessSchemesPanel::resetVirtualControls()
{
    if (!virtualSchemes)
        return;
    virtualCheck->setChecked(false);
    virtualNumber->setValue(1);
    virtualNumber->setEnabled(false);
}

void AccessSchemesPanel::OpenSection()
{
    newNameEdit->clear();
    resetVirtualControls();
    // Tested again on each opening, since the hook can be registered after the panel was
    // constructed.
    peopleButton->setEnabled(static_cast<bool>(SchemePeople()));
    loadodolist();
}

// Returns 0 when no data row is current. Row 0 is the header and -1 means no selection, so both
// fall under `row < 1`; callers treat 0 as "no scheme".
qint64 AccessSchemesPanel::currentSchemeId() const
{
    const int row = schemeGrid->Row();
    return row < 1 ? 0 : schemeGrid->Cells(kIdColumn, row).toLongLong();
}

// Rebuilds the grid in two phases: everything is cleared and refilled with row events ignored,
// then the wanted row is set with events active, so that onRowSelected fills the editor. Without
// `selectId` the editor stays empty and no row is current. If the read fails before adding rows,
// the edit tab is disabled and the add page is shown.
void AccessSchemesPanel::loadodolist(std::optional<qint64> selectId)
{
    // Clearing the grid and setting its row can emit rowChanged. With this flag set, onRowSelected
    // ignores those events instead of querying controllers for a half-built list.
    loading = true;
    nameEdit->clear();
    for (QListWidget* l : {attachedList, attachedIds, freeList, freeIds})
        l->clear();
    employeesDefault->setChecked(false);
    guestsDefault->setChecked(false);
    schemeGrid->BeginUpdate();
    schemeGrid->Clear();
    int selectRow = -1;
    RunGuarded(this, QStringLiteral("Список схем доступа не прочитан"), [&] {
        for (const SchemeRow& r : LoadSchemes(MainDb())) {
            const int row = schemeGrid->AddRow({r.name, QString::number(r.controllerCount), r.forEmployees ? QStringLiteral("+") : QString(),
                                                r.forGuests ? QStringLiteral("+") : QString(), QString(), QString::number(r.id)});
            if (selectId && *selectId == r.id)
                selectRow = row;
        }
    });
    schemeGrid->EndUpdate();
    const bool any = schemeGrid->DataRowCount() > 0;
    pager->setTabEnabled(1, any);
    pager->setCurrentIndex(any ? 1 : 0);
    // The selection is dropped while events are still ignored, so the SetRow below is a real
    // change. After saving the scheme in row 3, the row goes from 3 to -1 silently and then back
    // to 3 with onRowSelected running.
    schemeGrid->SetRow(-1);
    loading = false;
    // `selectRow` is still -1 when no id was asked for or the id is not among the loaded schemes;
    // then nothing is opened.
    if (selectRow > 0)
        schemeGrid->SetRow(selectRow);
}

// Fills the name and flags from the grid text, where "+" stands for a set flag, and queries only
// the controllers. A different mark in loadodolist would have to be changed here as well.
void AccessSchemesPanel::onRowSelected(int row)
{
    if (loading || row < 1)
        return;
    storedIds->clear();
    pager->setCurrentIndex(1);
    nameEdit->setText(schemeGrid->Cells(0, row));
    employeesDefault->setChecked(schemeGrid->Cells(2, row) == QLatin1String("+"));
    guestsDefault->setChecked(schemeGrid->Cells(3, row) == QLatin1String("+"));
    loadodo2list(row);
}

// Replaces both list pairs with what the database holds, so attach and detach moves not yet saved
// are dropped when another row is opened. The attached pair is filled first; if the second query
// fails, it stays shown beside an empty free list.
void AccessSchemesPanel::loadodo2list(int row)
{
    for (QListWidget* l : {storedIds, attachedList, attachedIds, freeList, freeIds})
        l->clear();
    const qint64 id = schemeGrid->Cells(kIdColumn, row).toLongLong();
    RunGuarded(this, QStringLiteral("Контроллеры схемы доступа не прочитаны"), [&] {
        for (const SchemeController& c : LoadSchemeControllers(MainDb(), id)) {
            addController(attachedList, attachedIds, c);
            storedIds->addItem(c.id);
        }
        for (const SchemeController& c : LoadFreeControllers(MainDb(), id))
            addController(freeList, freeIds, c);
    });
}

// Rebuilds the controllers from the lists on screen, not from the database, so moves not yet saved
// are included. onAttach passes the result to CheckAttach.
QVector<SchemeController> AccessSchemesPanel::attachedControllers() const
{
    QVector<SchemeController> list;
    for (int i = 0; i < attachedList->count(); ++i)
        list.append(SchemeController{attachedIds->item(i)->text(), attachedList->item(i)->text(),
                                     attachedList->item(i)->data(kCapacityRole).toInt()});
    return list;
}

// Moves the selected free controller to the attached lists if CheckAttach accepts it. The check
// may put a question to the user through the callback, and its result alone decides; nothing is
// stored here.
void AccessSchemesPanel::onAttach()
{
    const int i = freeList->currentRow();
    // The order matters: `i < 0` is tested first because currentItem is null then. An item can be
    // current without being selected, so the selection is tested separately.
    if (i < 0 || !freeList->currentItem()->isSelected() || schemeGrid->DataRowCount() < 1 || currentSchemeId() == 0)
        return;
    const SchemeController picked{freeIds->item(i)->text(), freeList->item(i)->text(), freeList->item(i)->data(kCapacityRole).toInt()};
    // Starts as false, so a check that ends in an exception counts as a refusal.
    bool accepted = false;
    {
        WaitCursor wait;
        RunGuarded(this, QStringLiteral("Контроллер не добавлен в схему доступа"), [&] {
            accepted = CheckAttach(MainDb(), currentSchemeId(), picked, attachedControllers(), [this](const QString& q) {
                // The hourglass is popped while the question is open and pushed again afterwards.
                // The push keeps the stack balanced for the WaitCursor destructor, which pops once
                // more when the block ends.
                QGuiApplication::restoreOverrideCursor();
                const bool yes = AskYesNo(this, q, QStringLiteral("ВНИМАНИЕ!"), true);
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
                return yes;
            });
        });
    }
    if (!accepted)
        return;
    addController(attachedList, attachedIds, picked);
    // takeItem removes the item from the list and hands its ownership to the caller, hence the
    // delete. Both lists drop the same index to stay paired.
    delete freeList->takeItem(i);
    delete freeIds->takeItem(i);
    // Keeps the selection in place so that several controllers can be attached in a row. With five
    // items and index 4 taken, four remain and row 3 is selected; with index 1 taken, row 1 now
    // holds the next item.
    if (freeList->count() > 0)
        freeList->setCurrentRow(std::min(i, freeList->count() - 1));
}

// The reverse move needs no check or question. The controller goes to the end of the free lists,
// and the first remaining attached one becomes current.
void AccessSchemesPanel::onDetach()
{
    const int i = attachedList->currentRow();
    if (i < 0 || !attachedList->currentItem()->isSelected())
        return;
    addController(freeList, freeIds, SchemeController{attachedIds->item(i)->text(), attachedList->item(i)->text(),
                                                      attachedList->item(i)->data(kCapacityRole).toInt()});
    delete attachedList->takeItem(i);
    delete attachedIds->takeItem(i);
    if (attachedList->count() > 0)
        attachedList->setCurrentRow(0);
}

// Adds a scheme from the add page and opens it in the editor. The names already in the grid are
// passed along for comparison, so they are as fresh as the last reload.
void AccessSchemesPanel::onAddScheme()
{
    QStringList names;
    // Data rows are numbered from 1 below the header, so the last one is DataRowCount itself.
    for (int r = 1; r <= schemeGrid->DataRowCount(); ++r)
        names << schemeGrid->Cells(0, r);
    // The number is passed only when virtual schemes are enabled and the box is ticked; otherwise
    // AddScheme gets no value.
    const std::optional<int> number = virtualSchemes && virtualCheck->isChecked() ? std::optional<int>(virtualNumber->value()) : std::nullopt;
    qint64 id = 0;
    bool duplicate = false;
    const bool added = RunGuarded(this, QStringLiteral("Схема доступа не добавлена"), [&] {
        // The inner catch just notes whether the refusal was about a duplicate, then rethrows so
        // that RunGuarded still handles it. The cases are told apart by message text, so both
        // sides have to use DuplicateSchemeText.
        try {
            id = AddScheme(MainDb(), newNameEdit->text(), names, number);
        } catch (const AccessRefusal& e) {
            duplicate = e.message() == DuplicateSchemeText();
            throw;
        }
    });
    if (!added) {
        // A duplicate name is cleared; after other failures the typed text and the virtual
        // settings stay for another try.
        if (duplicate) {
            newNameEdit->clear();
            resetVirtualControls();
        }
        return;
    }
    newNameEdit->clear();
    resetVirtualControls();
    loadodolist(id);
}

// Saves the name, flags and the complete list of attached ids, not the differences from the stored
// state. The name still in the grid is passed too, alongside the edited one.
void AccessSchemesPanel::onSaveScheme()
{
    const int row = schemeGrid->Row();
    if (row < 1)
        return;
    const qint64 id = currentSchemeId();
    QStringList ids;
    for (int i = 0; i < attachedIds->count(); ++i)
        ids << attachedIds->item(i)->text();
    const bool saved = RunGuarded(this, QStringLiteral("Схема доступа не сохранена"), [&] {
        // The last argument gives RunGuarded its own way to reload the grid; the reload further
        // down is reached only after a successful save.
        SaveScheme(MainDb(), id, nameEdit->text(), employeesDefault->isChecked(), guestsDefault->isChecked(), ids,
                   schemeGrid->Cells(0, row), virtualSchemes);
    }, [this] { loadodolist(); });
    if (!saved)
        return;
    // Guarded separately because the scheme is already saved at this point. A failure here has its
    // own text and does not hold back the reload.
    RunGuarded(this, PendingLoadNotRefreshedText(), [] { devices::waitupdate(); });
    newNameEdit->clear();
    resetVirtualControls();
    loadodolist(id);
    ShowDone(this, QStringLiteral("Схема доступа изменена."), QStringLiteral("Выполнено"));
}

// Asks the database for a reason to refuse before asking the user, so no confirmation is requested
// for a scheme that cannot be deleted.
void AccessSchemesPanel::onDeleteScheme()
{
    const int row = schemeGrid->Row();
    if (row < 1)
        return;
    const qint64 id = currentSchemeId();
    QString refusal;
    if (!RunGuarded(this, QStringLiteral("Схема доступа не удалена"), [&] { refusal = SchemeDeleteRefusal(MainDb(), id); }))
        return;
    // An empty text means the deletion may go on. A failed check has already returned above, so it
    // is not mistaken for permission.
    if (!refusal.isEmpty()) {
        ShowError(this, refusal);
        return;
    }
    if (!AskYesNo(this, QStringLiteral("Вы действительно хотите удалить схему доступа ") + QuotedName(schemeGrid->Cells(0, row)) + QLatin1Char('?'),
                  QStringLiteral("Удалить схему"), false))
        return;
    if (!RunGuarded(this, QStringLiteral("Схема доступа не удалена"), [&] { DeleteScheme(MainDb(), id, nameEdit->text()); },
                    [this] { loadodolist(); }))
        return;
    newNameEdit->clear();
    resetVirtualControls();
    loadodolist();
    ShowDone(this, QStringLiteral("Схема доступа удалена."), QStringLiteral("Выполнено"));
}

// Counts the keys with the panel disabled and the hourglass on. Both are undone before the result
// is shown, so the message box appears with a normal cursor.
void AccessSchemesPanel::onKeyCounts()
{
    const qint64 id = currentSchemeId();
    if (id == 0)
        return;
    SchemeKeyCounts counts;
    bool read = false;
    {
        WaitCursor wait;
        setEnabled(false);
        read = RunGuarded(this, QStringLiteral("Ключи схемы доступа не подсчитаны"), [&] { counts = CountSchemeKeys(MainDb(), id); });
        setEnabled(true);
    }
    if (read)
        ui::message(SchemeKeyCountsText(counts), {}, ui::Icon::Information, {ui::Button::Ok}, ui::Button::Ok, this);
}

void AccessSchemesPanel::onShowPeople()
{
    const int row = schemeGrid->Row();
    // The hook is tested here as well, so the method does not depend on the button having been
    // disabled.
    if (row < 1 || !SchemePeople())
        return;
    SchemePeople()(this, currentSchemeId(), schemeGrid->Cells(0, row));
}

} // namespace vessar::access
