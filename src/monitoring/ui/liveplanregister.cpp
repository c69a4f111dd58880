/*
 * Loads the stored plans and their camera and fire-panel icons into the live pages and the plan
 * editor, and ties that loading to window creation and to the device plan service. Pages are
 * loaded first and objects afterwards, because the object icons are placed on pages that must
 * already exist. Each loader catches its own database error, logs it and tells the operator, so a
 * failed step does not stop the ones after it.
 */
#include "monitoring/ui/liveplanregister.h"

#include "mainwindow/ui/sectionregistry.h"
#include "monitoring/log.h"
#include "devices/planservice.h"
#include "devices/ui/devicessectionpanel.h"
#include "mainwindow/sectionmenu.h"
#include "monitoring/planobjects.h"
#include "monitoring/ui/cameratoolbarmenus.h"
#include "platform/ui/menubar.h"
#include "mainwindow/ui/mainwindow.h"
#include "monitoring/ui/liveplanpager.h"
#include "monitoring/ui/planeditorpanel.h"
#include "monitoring/ui/monitoringpanel.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "platform/db/operatorerror.h"

namespace vessar::monitoring {

bool RebuildLivePlans(LivePlanPager* pager)
{
    if (!pager)
        return false;
    try {
        // The pager swaps its pages in only once everything has been read, so the handler below
        // has nothing to undo.
        pager->rebuild(vessar::session::pFIBDatabase1(), vessar::session::pFIBDatabase2());
        return true;
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcMonitoring) << "live plans not rebuilt:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось загрузить планы")), pager);
        return false;
    }
}

namespace {

PlanEditorPanel* editorOf(QWidget* w)
{
    // Gives nullptr both outside a main window and when the section's panel is missing or of
    // another type; callers take that as nothing to reload.
    auto* frame = mainwindow::MainWindow::of(w);
    return frame ? qobject_cast<PlanEditorPanel*>(frame->sectionPanel(mainwindow::Section::PlanEditor)) : nullptr;
}

void reloadEditor(PlanEditorPanel* editor)
{
    if (!editor)
        return;
    try {
        editor->load(vessar::session::pFIBDatabase1(), vessar::session::pFIBDatabase2());
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcMonitoring) << "plan editor not loaded:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось загрузить планы")), editor);
    }
}

// The fire-panel journal's item of the left menu follows the module switch, within what the
// operator's menu allows (his type and the sections the workstation switches off).
void applyFireJournalItem(mainwindow::MainWindow* frame, bool moduleOn)
{
    const mainwindow::MenuPlan plan = mainwindow::OperatorMenuPlan(moduleOn);
    const auto& layout = mainwindow::MenuLayout();
    // SetItemVisible works by group and item position, so the section is searched for in the
    // layout first. A position the plan does not cover counts as false and hides the item.
    for (int g = 0; g < layout.size(); ++g)
        for (int i = 0; i < layout[g].items.size(); ++i)
            if (layout[g].items[i].section == mainwindow::Section::FirePanelJournal)
                frame->sectionMenu()->SetItemVisible(g, i, plan.itemVisible.value(g).value(i, false));
}

} // namespace

bool ReloadPlanObjects(QWidget* mainWindow)
{
    // Taken once, so the lists that are read and the journal's menu item follow the same switch
    // states.
    const PlanModules modules = CurrentPlanModules();
    PlanObjects objects;
    try {
        // All reading happens before any widget is touched; returning false from the handler
        // therefore leaves icons, menus and the current object set as they were.
        objects = LoadPlanObjects(vessar::session::pFIBDatabase1(), modules);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcMonitoring) << "camera and fire-panel icons not loaded:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось загрузить камеры и объекты ОПС планов")), mainWindow);
        return false;
    }
    MonitoringPanel* panel = MonitoringPanel::of(mainWindow);
    if (panel) {
        panel->livePlans->replaceObjects(objects);
        CameraToolbarMenus* menus = CameraToolbarMenus::of(panel);
        // Created only when the panel has none yet; later reloads refill the same menus.
        if (!menus)
            menus = new CameraToolbarMenus(panel);
        menus->fill(objects);
    }
    if (PlanEditorPanel* editor = editorOf(mainWindow))
        editor->reloadObjects(objects);
    if (auto* frame = mainwindow::MainWindow::of(mainWindow)) {
        if (auto* devices = qobject_cast<vessar::devices::DevicesSectionPanel*>(frame->sectionPanel(mainwindow::Section::Devices)))
            devices->ApplyPageVisibility();
        applyFireJournalItem(frame, modules.unitronik);
    }
    // Must stay last: the move gives the contents away, and the live pages, the toolbar menus and
    // the editor above all read `objects`.
    SetCurrentPlanObjects(std::move(objects));
    return true;
}

void RegisterLivePlans()
{
    // Deleting or replacing a controller changes the stored plans under both page sets.
    vessar::devices::planService().rebuild = [](QWidget* w) {
        if (MonitoringPanel* panel = MonitoringPanel::of(w))
            RebuildLivePlans(panel->livePlans);
        reloadEditor(editorOf(w));
        // Runs after both page sets are reloaded, even if one of them failed.
        ReloadPlanObjects(w ? w->window() : nullptr);
    };
    vessar::devices::planService().reloadObjects = [](QWidget* w) { ReloadPlanObjects(w ? w->window() : nullptr); };
    // There is no load step on opening: the editor's content comes from the Created hook below and
    // from the service's rebuild.
    mainwindow::RegisterSection(mainwindow::Section::PlanEditor, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new PlanEditorPanel(parent); },
        .load = {},
        .beforeLeave = {},
    });
    mainwindow::RegisterWindowHook(mainwindow::WindowHook::Created, [](QWidget* mainWindow) {
        if (MonitoringPanel* panel = MonitoringPanel::of(mainWindow)) {
            // The hooks are installed before the first rebuild, so the pager is already the one in
            // use when its pages appear. The result of the rebuild is not checked, as an error has
            // been reported by then and the window opens regardless.
            panel->livePlans->installHooks();
            RebuildLivePlans(panel->livePlans);
        }
        reloadEditor(editorOf(mainWindow));
        ReloadPlanObjects(mainWindow);
    });
}

} // namespace vessar::monitoring
