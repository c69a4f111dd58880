/*
 * Adds the Trassir camera register to the modules panel: its buttons, the camera window and the
 * saving. The grid is the working copy. Adding, editing and deleting only change cells, the state
 * letter and the row colour, and saveTrassirRegister then hands every row to the database in one
 * call. The state decides what is allowed: rows marked "n" or "d" can be neither edited nor
 * viewed. RegisterTrassirPage ties this together by giving the panel a build and a save function.
 */
#include "video/ui/trassirpage.h"

#include "devices/planservice.h"
#include "integration/ui/modulepageextension.h"
#include "integration/ui/modulessectionpanel.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "video/log.h"
#include "video/trassirregister.h"
#include "video/ui/trassircamerawindow.h"
#include "video/ui/trassirvideo.h"
#include "platform/db/operatorerror.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace vessar::video {

using vessar::integration::ModulePage;
using vessar::integration::ModulesSectionPanel;

namespace {

// Colour of rows added or edited since the last save; the next one marks rows waiting to be
// deleted.
const QColor kChangedRow(230, 230, 230);
const QColor kDeletedRow(255, 206, 206);

ModulesSectionPanel::Page& page(ModulesSectionPanel& panel) { return panel.pages[int(ModulePage::Trassir)]; }
vessar::ui::StringGrid* grid(ModulesSectionPanel& panel) { return page(panel).grid; }

// The selected data row, or 0.
int selectedRow(ModulesSectionPanel& panel)
{
    const int row = grid(panel)->Row();
    return row >= 1 && row < grid(panel)->RowCount() ? row : 0;
}

// True for a row that the database should already hold, which includes one edited but not saved
// yet.
bool stored(const QString& state) { return state != QLatin1String("d") && state != QLatin1String("n"); }

QPushButton* pageButton(ModulesSectionPanel& panel, const QString& text, const QString& name)
{
    auto* b = new QPushButton(text, page(panel).widget);
    b->setObjectName(name);
    return b;
}

} // namespace

// Made on first use and found again by object name, so the name set in the window's constructor
// must stay the same as here. The panel is its parent and frees it. The callbacks are set once,
// when the window is made.
TrassirCameraWindow* trassirCameraWindow(ModulesSectionPanel& panel)
{
    auto* w = panel.findChild<TrassirCameraWindow*>(QStringLiteral("TForm62"));
    if (w)
        return w;
    w = new TrassirCameraWindow(&panel);
    w->setWindowFlag(Qt::Window);
    // The callbacks hold a guarded pointer instead of the reference, so they do nothing once the
    // panel is gone.
    QPointer<ModulesSectionPanel> host(&panel);
    w->added = [host](const QVector<TrassirRegisterRow>& rows) {
        if (!host)
            return;
        for (const TrassirRegisterRow& r : rows) {
            const int row = grid(*host)->AddRow(r.cells());
            grid(*host)->SetRowColor(row, kChangedRow);
        }
    };
    w->edited = [host](const TrassirRegisterRow& r) {
        if (!host)
            return;
        const int row = grid(*host)->FindRow(kTcId, r.id);
        // Row 0 is the header, so a result below 1 means the edited row is not in the grid and the
        // change is dropped.
        if (row < 1)
            return;
        grid(*host)->SetRowCells(row, r.cells());
        grid(*host)->SetRowColor(row, kChangedRow);
    };
    return w;
}

// Passes on the guids of all data rows, those marked for deletion included. A camera deleted in
// the grid therefore counts as known until the register is saved and refilled.
void onAddTrassirCamera(ModulesSectionPanel& panel)
{
    QSet<QString> known;
    for (int r = 1; r < grid(panel)->RowCount(); ++r)
        known.insert(grid(panel)->Cells(kTcGuid, r));
    trassirCameraWindow(panel)->openAdd(known);
}

void onEditTrassirCamera(ModulesSectionPanel& panel)
{
    const int row = selectedRow(panel);
    if (row == 0 || !stored(grid(panel)->Cells(kTcState, row)))
        return;
    trassirCameraWindow(panel)->openEdit(TrassirRegisterRow::fromCells(grid(panel)->RowCells(row)));
}

// Only marks the row, which stays visible in its colour until the save. A new row that was never
// saved is marked in the same way.
void onDeleteTrassirCamera(ModulesSectionPanel& panel)
{
    const int row = selectedRow(panel);
    if (row == 0)
        return;
    grid(panel)->SetCells(kTcState, row, QStringLiteral("d"));
    grid(panel)->SetRowColor(row, kDeletedRow);
}

void onViewTrassirCamera(ModulesSectionPanel& panel)
{
    const int row = selectedRow(panel);
    if (row == 0 || !stored(grid(panel)->Cells(kTcState, row)))
        return;
    TrassirVideoService::instance().ShowTrassirVideo(grid(panel)->Cells(kTcGuid, row), 0, grid(panel)->Cells(kTcName, row),
                                                     false, {});
}

// Sends the rows with their states and the module switch together. On a database error it returns
// before anything else is touched, so the grid keeps the operator's changes and the save can be
// repeated.
void saveTrassirRegister(ModulesSectionPanel& panel)
{
    QVector<TrassirRegisterRow> rows;
    for (int r = 1; r < grid(panel)->RowCount(); ++r)
        rows << TrassirRegisterRow::fromCells(grid(panel)->RowCells(r));
    const bool on = page(panel).switchBox->isChecked();
    try {
        SaveTrassirRegister(vessar::session::pFIBDatabase1(), on, rows);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcVideo) << "Trassir register not saved:" << e.message();
        vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Изменения не сохранены")), QStringLiteral("Ошибка"),
                            vessar::ui::Icon::Critical);
        return;
    }
    // Set only after the database has accepted the switch, so the running session does not get
    // ahead of what is stored.
    vessar::session::state().workstation().ModuleTrassir = on;
    page(panel).unsaved = false;
    // The refill clears the row states; the plans, menus and camera list follow the new register.
    panel.onPageChanged(panel.pager->currentIndex());
    vessar::devices::ReloadPlanObjects(panel.window());
    vessar::ui::message(QStringLiteral("Изменения успешно сохранены."), QStringLiteral("Выполнено"), vessar::ui::Icon::Information);
}

void RegisterTrassirPage()
{
    vessar::integration::ModulePageExtension ext;
    // Runs with the panel's page already made: its save button, button row, grid and switch are
    // used here, not created.
    ext.build = [](ModulesSectionPanel& panel, ModulePage) {
        ModulesSectionPanel::Page& p = page(panel);
        p.saveButton->setObjectName(QStringLiteral("AdvGlowButton208"));
        auto* add = pageButton(panel, QStringLiteral("Добавить камеру"), QStringLiteral("AdvGlowButton210"));
        auto* edit = pageButton(panel, QStringLiteral("Редактировать камеру"), QStringLiteral("AdvGlowButton214"));
        auto* del = pageButton(panel, QStringLiteral("Удалить камеру"), QStringLiteral("AdvGlowButton209"));
        // A second delete button, hidden but connected to the same handler as the visible one.
        auto* delTwin = pageButton(panel, QStringLiteral("Удалить камеру"), QStringLiteral("AdvGlowButton211"));
        delTwin->hide();
        auto* view = pageButton(panel, QStringLiteral("Просмотреть камеру"), QStringLiteral("AdvGlowButton215"));
        int at = 0;
        // Inserts at 0, 1, 2 and 3, so the buttons stand in this order before whatever the row
        // already holds; the hidden one follows at 4.
        for (QPushButton* b : {add, edit, del, view})
            p.buttonRow->insertWidget(at++, b);
        p.buttonRow->insertWidget(at, delTwin);
        // The panel is also the context object of each connection below, so Qt drops them when it
        // is destroyed and the lambdas cannot run with a dead pointer.
        ModulesSectionPanel* host = &panel;
        QObject::connect(add, &QPushButton::clicked, host, [host] { onAddTrassirCamera(*host); });
        QObject::connect(edit, &QPushButton::clicked, host, [host] { onEditTrassirCamera(*host); });
        QObject::connect(del, &QPushButton::clicked, host, [host] { onDeleteTrassirCamera(*host); });
        QObject::connect(delTwin, &QPushButton::clicked, host, [host] { onDeleteTrassirCamera(*host); });
        QObject::connect(view, &QPushButton::clicked, host, [host] { onViewTrassirCamera(*host); });
        // The clicked row is used only to rule out the header; the row that opens is the grid's
        // selected one, under the same state check as the button.
        QObject::connect(p.grid, &vessar::ui::StringGrid::cellDoubleClicked, host, [host](int, int row) {
            if (row >= 1)
                onEditTrassirCamera(*host);
        });
    };
    ext.save = [](ModulesSectionPanel& panel, ModulePage) { saveTrassirRegister(panel); };
    vessar::integration::RegisterModulePageExtension(ModulePage::Trassir, std::move(ext));
}

} // namespace vessar::video
