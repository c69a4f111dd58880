/*
 * Adds camera editing to the Linia page of the modules section. RegisterLiniaPage supplies two
 * callbacks: one attaches a LiniaPage to the panel, the other finds it again and saves. The grid
 * is the working copy: adding, editing and deleting only change its rows and their State, and
 * saveCameraRegister hands the rows with the module switch to the database in one go. After a
 * successful save the page is filled again and the plan objects are reloaded.
 */
#include "video/ui/liniapage.h"

#include "devices/planservice.h"
#include "integration/modulepages.h"
#include "integration/ui/modulepageextension.h"
#include "integration/ui/modulessectionpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "video/liniacameras.h"
#include "video/log.h"
#include "video/ui/liniacameradialog.h"
#include "platform/db/operatorerror.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>

namespace vessar::video {

using vessar::integration::ModulePage;
using vessar::integration::ModulesSectionPanel;

namespace {

// Shared by all pages; when off, the handlers prepare the window and return without showing it.
bool g_modal = true;

ModulesSectionPanel::Page& LiniaTab(ModulesSectionPanel& panel)
{
    return panel.pages[static_cast<int>(ModulePage::Linia)];
}

} // namespace

void LiniaPage::setModalRuns(bool on) { g_modal = on; }

LiniaPage::LiniaPage(ModulesSectionPanel& panel) : QObject(&panel), m_panel(panel)
{
    setObjectName(QStringLiteral("LiniaPage"));
    ModulesSectionPanel::Page& p = LiniaTab(panel);
    // Inserting at 0, 1 and 2 places the three buttons ahead of whatever the row already holds.
    auto make = [&](const char* name, const QString& caption, int at) {
        auto* b = new QPushButton(caption, p.widget);
        b->setObjectName(QLatin1String(name));
        p.buttonRow->insertWidget(at, b);
        return b;
    };
    addButton = make("AdvGlowButton170", QStringLiteral("Добавить камеру"), 0);
    editButton = make("AdvGlowButton171", QStringLiteral("Редактировать камеру"), 1);
    deleteButton = make("AdvGlowButton172", QStringLiteral("Удалить камеру"), 2);
    p.saveButton->setObjectName(QStringLiteral("AdvGlowButton169"));
    connect(addButton, &QPushButton::clicked, this, &LiniaPage::onAddCamera);
    connect(editButton, &QPushButton::clicked, this, &LiniaPage::onEditCamera);
    connect(deleteButton, &QPushButton::clicked, this, &LiniaPage::onDeleteCamera);
    // The clicked row serves only to ignore the header; onEditCamera works on the grid's current
    // row.
    connect(p.grid, &vessar::ui::StringGrid::cellDoubleClicked, this, [this](int, int row) {
        if (row > 0)
            onEditCamera();
    });
}

// Matches the object name set in the constructor, among direct children only; null when the page
// was not built.
LiniaPage* LiniaPage::of(ModulesSectionPanel& panel)
{
    return panel.findChild<LiniaPage*>(QStringLiteral("LiniaPage"), Qt::FindDirectChildrenOnly);
}

// One window serves both adding and editing, so callers must prepare it before each use. It
// belongs to the panel's top-level window, which deletes it.
LiniaCameraDialog* LiniaPage::cameraDialog()
{
    if (!m_dialog)
        m_dialog = new LiniaCameraDialog(LiniaTab(m_panel).grid, m_panel.window());
    return m_dialog;
}

void LiniaPage::onAddCamera()
{
    cameraDialog()->prepareAdd();
    if (g_modal)
        cameraDialog()->exec();
}

void LiniaPage::onEditCamera()
{
    vessar::ui::StringGrid* grid = LiniaTab(m_panel).grid;
    const int row = grid->Row();
    // Without a selected camera row, or on a row marked for deletion, nothing opens. This also
    // keeps onApply from working on a deleted row.
    if (row < 1 || grid->Cells(LiniaCameraDialog::State, row) == QLatin1String("d"))
        return;
    cameraDialog()->prepareEdit(row);
    if (g_modal)
        cameraDialog()->exec();
}

// The row is only marked and painted, and stays in the table until the register is saved. The mark
// replaces an "n" or "e" that was there.
void LiniaPage::onDeleteCamera()
{
    vessar::ui::StringGrid* grid = LiniaTab(m_panel).grid;
    const int row = grid->Row();
    if (row < 1)
        return;
    grid->SetCells(LiniaCameraDialog::State, row, QStringLiteral("d"));
    PaintLiniaRow(grid, row);
}

// The order matters: the database comes first, and the switch in memory, the refill and the plan
// follow only once it has succeeded. A failure therefore leaves the running program on its former
// switch.
void LiniaPage::saveCameraRegister()
{
    ModulesSectionPanel::Page& p = LiniaTab(m_panel);
    const bool on = p.switchBox->isChecked();
    QVector<LiniaRegisterRow> rows;
    // All camera rows are passed, unmarked ones included, each with its State. The fields are
    // given by position, in the order of LiniaRegisterRow.
    for (int row = 1; row < p.grid->RowCount(); ++row) {
        const QStringList c = p.grid->RowCells(row);
        using D = LiniaCameraDialog;
        rows << LiniaRegisterRow{c.value(D::Name),  c.value(D::Server), c.value(D::Port),  c.value(D::WebPort),
                                 c.value(D::Index), c.value(D::Descr),  c.value(D::Id),    c.value(D::Login),
                                 c.value(D::Password), c.value(D::State), c.value(D::Image), c.value(D::Video)};
    }
    // On failure nothing was written: the table keeps its states for a retry.
    QString failure;
    try {
        SaveLiniaRegister(vessar::session::pFIBDatabase1(), on, rows);
    } catch (const std::exception& e) { // a database error, or an id that is no number
        failure = vessar::db::OperatorErrorText(e, QStringLiteral("Изменения не сохранены"));
    }
    if (!failure.isEmpty()) {
        qCWarning(lcVideo) << "Linia register not saved:" << failure;
        vessar::ui::message(QStringLiteral("Не удалось сохранить список камер СВН Линия: ") + failure,
                            QStringLiteral("Ошибка"), vessar::ui::Icon::Critical);
        return;
    }
    vessar::integration::SetModuleSwitch(vessar::session::state().workstation(), ModulePage::Linia, on);
    // The register is already stored at this point, so a failed refill is logged and the save
    // still counts as done. Passing the current index keeps the operator on the same tab.
    try {
        m_panel.FillModulesSection(m_panel.pager->currentIndex());
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcVideo) << "modules page not refilled:" << e.message();
    }
    vessar::devices::ReloadPlanObjects(m_panel.window());
    vessar::ui::message(QStringLiteral("Изменения успешно сохранены."), QStringLiteral("Выполнено"),
                        vessar::ui::Icon::Information);
}

void RegisterLiniaPage()
{
    vessar::integration::ModulePageExtension ext;
    // The panel becomes the parent and deletes the page, so the pointer need not be kept; of()
    // finds it by name.
    ext.build = [](ModulesSectionPanel& panel, ModulePage) { new LiniaPage(panel); };
    ext.save = [](ModulesSectionPanel& panel, ModulePage) {
        if (LiniaPage* page = LiniaPage::of(panel))
            page->saveCameraRegister();
    };
    vessar::integration::RegisterModulePageExtension(ModulePage::Linia, std::move(ext));
}

} // namespace vessar::video
