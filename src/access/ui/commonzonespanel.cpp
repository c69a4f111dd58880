/*
 * Lists common passage zones in a grid and edits the selected one's name and controllers. Opening
 * a row loads attached and free controllers into two pairs of parallel lists, visible names and
 * hidden ids, and the arrow buttons move entries between them without touching the database. Add,
 * save and delete write the change, reload the grid through `loadgznlist`, and reopen the zone
 * unless it was deleted. While the grid is rebuilt, `loading` keeps row events from opening a
 * zone.
 */
#include "access/ui/commonzonespanel.h"

#include "access/accessrefusal.h"
#include "access/newrecord.h"
#include "access/ui/guardedaction.h"
#include "access/ui/panelparts.h"
#include "access/zonestore.h"
#include "devices/changequeue.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vessar::access {

namespace {

// Hidden column with the zone id as text; loadgznlist has to put the id at this position.
constexpr int kZoneIdColumn = 3;

// Moves the selected item of one list pair to the end of the other; the first item left is selected.
void moveSelected(QListWidget* fromNames, QListWidget* fromIds, QListWidget* toNames, QListWidget* toIds)
{
    // An item can be current without being selected, for instance after the selection is cleared,
    // so both are tested. A negative row has to be ruled out first, because currentItem is null
    // then.
    const int i = fromNames->currentRow();
    if (i < 0 || !fromNames->currentItem()->isSelected())
        return;
    // Both texts are copied before the items are deleted. Name and id go to the end of their lists
    // in the same call, which keeps equal indexes pointing at the same controller.
    toNames->addItem(fromNames->item(i)->text());
    toIds->addItem(fromIds->item(i)->text());
    // takeItem gives up the list's ownership, so the item has to be deleted here.
    delete fromNames->takeItem(i);
    delete fromIds->takeItem(i);
    if (fromNames->count() > 0)
        fromNames->setCurrentRow(0);
}

} // namespace

// Builds and connects the widgets without reading anything; the zones appear when OpenSection is
// called.
CommonZonesPanel::CommonZonesPanel(QWidget* parent) : QWidget(parent)
{
    zoneGrid = Named(new ui::StringGrid(this), "AdvStringGrid14");
    zoneGrid->SetColCount(4);
    zoneGrid->SetHeaders({QStringLiteral("Наименование общей зоны прохода"), QStringLiteral("Кол-во контроллеров"), QString(),
                          QStringLiteral("od_id")});
    zoneGrid->HideColumn(kZoneIdColumn);
    zoneGrid->SetColWidth(0, 340);
    zoneGrid->SetColWidth(1, 150);
    zoneGrid->SetStretchLastColumn(true);

    pager = Named(new QTabWidget(this), "AdvOfficePager10");
    auto* addPage = new QWidget(pager);
    newNameEdit = Named(new QLineEdit(addPage), "Edit62");
    addButton = Named(new QPushButton(QStringLiteral("Добавить"), addPage), "AdvGlowButton95");
    auto* addLayout = new QHBoxLayout(addPage);
    addLayout->addWidget(new QLabel(QStringLiteral("Наименование:"), addPage));
    addLayout->addWidget(newNameEdit, 1);
    addLayout->addWidget(addButton);
    pager->addTab(addPage, QStringLiteral(" Добавить зону прохода "));

    auto* editPage = new QWidget(pager);
    nameEdit = Named(new QLineEdit(editPage), "Edit63");
    zoneList = Named(new QListWidget(editPage), "ListBox13");
    zoneIds = Named(new QListWidget(editPage), "ListBox13_1");
    freeList = Named(new QListWidget(editPage), "ListBox14");
    freeIds = Named(new QListWidget(editPage), "ListBox14_1");
    storedIds = Named(new QListWidget(editPage), "ListBox5");
    // The id lists serve the code and are in no layout; left visible, they would cover the corner
    // of the page.
    for (QListWidget* hidden : {zoneIds, freeIds, storedIds})
        hidden->hide();
    attachButton = Named(new QPushButton(QStringLiteral("<"), editPage), "AdvGlowButton101");
    attachButton->setToolTip(QStringLiteral("закрепить"));
    detachButton = Named(new QPushButton(QStringLiteral(">"), editPage), "AdvGlowButton102");
    detachButton->setToolTip(QStringLiteral("открепить"));
    saveButton = Named(new QPushButton(QStringLiteral("Изменить зону"), editPage), "AdvGlowButton96");
    deleteButton = Named(new QPushButton(QStringLiteral("Удалить зону"), editPage), "AdvGlowButton93");

    auto* editLayout = new QGridLayout(editPage);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Наименование:"), editPage));
    nameRow->addWidget(nameEdit, 1);
    editLayout->addLayout(nameRow, 0, 0, 1, 3);
    editLayout->addWidget(new QLabel(QStringLiteral("Закрепленные за зоной контроллеры:"), editPage), 1, 0);
    editLayout->addWidget(new QLabel(QStringLiteral("Доступные для закрепления контроллеры:"), editPage), 1, 2);
    editLayout->addWidget(zoneList, 2, 0);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(attachButton);
    arrows->addWidget(detachButton);
    arrows->addStretch(1);
    editLayout->addLayout(arrows, 2, 1);
    editLayout->addWidget(freeList, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(deleteButton);
    editLayout->addLayout(buttons, 3, 0, 1, 3);
    editLayout->setColumnStretch(0, 1);
    editLayout->setColumnStretch(2, 1);
    pager->addTab(editPage, QStringLiteral(" Изменить / удалить зону прохода "));
    pager->setMaximumHeight(340);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(zoneGrid, 1);
    layout->addWidget(pager);

    connect(zoneGrid, &ui::StringGrid::rowChanged, this, &CommonZonesPanel::onRowSelected);
    connect(addButton, &QPushButton::clicked, this, &CommonZonesPanel::onAddZone);
    connect(attachButton, &QPushButton::clicked, this, &CommonZonesPanel::onAttach);
    // The slot ignores which item was double-clicked and moves the current one, which is the same
    // item by then.
    connect(freeList, &QListWidget::itemDoubleClicked, this, &CommonZonesPanel::onAttach);
    connect(detachButton, &QPushButton::clicked, this, &CommonZonesPanel::onDetach);
    connect(zoneList, &QListWidget::itemDoubleClicked, this, &CommonZonesPanel::onDetach);
    connect(saveButton, &QPushButton::clicked, this, &CommonZonesPanel::onSaveZone);
    connect(deleteButton, &QPushButton::clicked, this, &CommonZonesPanel::onDeleteZone);
}

void CommonZonesPanel::OpenSection()
{
    newNameEdit->clear();
    loadgznlist();
}

// Returns 0 if the header or nothing is current, since data rows start at 1.
qint64 CommonZonesPanel::currentZoneId() const
{
    const int row = zoneGrid->Row();
    return row < 1 ? 0 : zoneGrid->Cells(kZoneIdColumn, row).toLongLong();
}

// Clears the editor and refills the grid with row events ignored, then selects the zone of
// `selectId`, if it is found, with events active so that onRowSelected opens it. Without an id no
// row is current and the editor stays empty. With no zones the edit tab is disabled and the add
// page comes forward.
void CommonZonesPanel::loadgznlist(std::optional<qint64> selectId)
{
    loading = true;
    nameEdit->clear();
    for (QListWidget* l : {zoneList, zoneIds, freeList, freeIds, storedIds})
        l->clear();
    zoneGrid->BeginUpdate();
    zoneGrid->Clear();
    int selectRow = -1;
    RunGuarded(this, QStringLiteral("Список общих зон прохода не прочитан"), [&] {
        for (const ZoneRow& z : LoadZones(MainDb())) {
            const int row = zoneGrid->AddRow({z.name, QString::number(z.controllerCount), QString(), QString::number(z.id)});
            if (selectId && *selectId == z.id)
                selectRow = row;
        }
    });
    zoneGrid->EndUpdate();
    const bool any = zoneGrid->DataRowCount() > 0;
    pager->setTabEnabled(1, any);
    pager->setCurrentIndex(any ? 1 : 0);
    // Has to happen before `loading` is dropped. The selection is cleared silently, so setting the
    // same row again below counts as a change and the editor is filled anew.
    zoneGrid->SetRow(-1);
    loading = false;
    if (selectRow > 0)
        zoneGrid->SetRow(selectRow);
}

void CommonZonesPanel::onRowSelected(int row)
{
    if (loading || row < 1)
        return;
    pager->setCurrentIndex(1);
    nameEdit->setText(zoneGrid->Cells(0, row));
    loadgzn2list(row);
}

// Discards moves that were not saved and loads the stored state of the zone. Attached controllers
// come first, so they remain visible if reading the free ones fails.
void CommonZonesPanel::loadgzn2list(int row)
{
    for (QListWidget* l : {zoneList, zoneIds, freeList, freeIds, storedIds})
        l->clear();
    const qint64 id = zoneGrid->Cells(kZoneIdColumn, row).toLongLong();
    RunGuarded(this, QStringLiteral("Контроллеры общей зоны прохода не прочитаны"), [&] {
        for (const ZoneController& c : LoadZoneControllers(MainDb(), id)) {
            zoneList->addItem(c.name);
            zoneIds->addItem(c.id);
            storedIds->addItem(c.id);
        }
        // The free controllers are queried without a zone id, so the query is the same for
        // whichever zone is open.
        for (const ZoneController& c : LoadFreeZoneControllers(MainDb())) {
            freeList->addItem(c.name);
            freeIds->addItem(c.id);
        }
    });
}

void CommonZonesPanel::onAttach()
{
    if (zoneGrid->DataRowCount() < 1)
        return;
    moveSelected(freeList, freeIds, zoneList, zoneIds);
}

// Needs no test of the grid: the zone lists get their entries from an opened zone, and
// moveSelected does nothing on an empty list.
void CommonZonesPanel::onDetach() { moveSelected(zoneList, zoneIds, freeList, freeIds); }

// Passes the typed name with the names now in the grid to AddZone and opens the new zone
// afterwards. A failure leaves the grid as it was.
void CommonZonesPanel::onAddZone()
{
    QStringList names;
    for (int r = 1; r <= zoneGrid->DataRowCount(); ++r)
        names << zoneGrid->Cells(0, r);
    qint64 id = 0;
    bool blank = false;
    const bool added = RunGuarded(this, QStringLiteral("Общая зона прохода не добавлена"), [&] {
        try {
            id = AddZone(MainDb(), newNameEdit->text(), names);
        } catch (const AccessRefusal&) {
            // Notes whether the refused name consisted of spaces alone, then rethrows so that
            // RunGuarded handles the refusal. Tabs are not removed, so they count as text.
            blank = QString(newNameEdit->text()).remove(QLatin1Char(' ')).isEmpty();
            throw;
        }
    });
    if (!added) {
        // A refused blank entry is left alone, while other failures clear the field. Three spaces
        // stay in the box; a refused "Hall" is erased. Errors other than AccessRefusal leave
        // `blank` false, so they clear it too.
        if (!blank)
            newNameEdit->clear();
        return;
    }
    newNameEdit->clear();
    loadgznlist(id);
}

// Sends the whole list of attached ids as it stands on screen, which is how moves made with the
// arrows reach the database. The name in the grid goes along with the edited one.
void CommonZonesPanel::onSaveZone()
{
    const int row = zoneGrid->Row();
    if (row < 1)
        return;
    const qint64 id = currentZoneId();
    QStringList ids;
    for (int i = 0; i < zoneIds->count(); ++i)
        ids << zoneIds->item(i)->text();
    // RunGuarded is given its own reload of the grid; on failure this method returns without
    // reaching the reload below, which would reopen the zone.
    if (!RunGuarded(this, QStringLiteral("Общая зона прохода не сохранена"), [&] { SaveZone(MainDb(), id, nameEdit->text(), ids, zoneGrid->Cells(0, row)); },
                    [this] { loadgznlist(); }))
        return;
    // The zone is already stored, so a failed refresh is guarded on its own and does not stop the
    // reload and the confirmation.
    RunGuarded(this, PendingLoadNotRefreshedText(), [] { devices::waitupdate(); });
    newNameEdit->clear();
    loadgznlist(id);
    ShowDone(this, QStringLiteral("Общая зона прохода изменена."), QStringLiteral("Выполнено"));
}

void CommonZonesPanel::onDeleteZone()
{
    const int row = zoneGrid->Row();
    if (row < 1)
        return;
    // Copied once, so the question and the DeleteZone call use the same stored name, even if the
    // name field has been edited.
    const QString name = zoneGrid->Cells(0, row);
    if (!AskYesNo(this, QStringLiteral("Вы действительно хотите удалить общую зону прохода ") + QuotedName(name) + QLatin1Char('?'),
                  QStringLiteral("Удалить зону прохода"), false))
        return;
    bool queued = false;
    if (!RunGuarded(this, QStringLiteral("Общая зона прохода не удалена"), [&] { queued = DeleteZone(MainDb(), currentZoneId(), name); }, [this] { loadgznlist(); }))
        return;
    // DeleteZone reports whether it queued anything; the pending load is refreshed only in that
    // case, whereas saving a zone refreshes it each time.
    if (queued)
        RunGuarded(this, PendingLoadNotRefreshedText(), [] { devices::RefreshPendingLoadAfterQueue(); });
    newNameEdit->clear();
    // Reloads without an id, because the zone is gone: no row is current and the editor is empty
    // before the confirmation appears.
    loadgznlist();
    ShowDone(this, QStringLiteral("Общая зона прохода удалена."), QStringLiteral("Выполнено"));
}

} // namespace vessar::access
