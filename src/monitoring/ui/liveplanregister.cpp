#include "monitoring/ui/liveplanregister.h"

#include "mainwindow/ui/sectionregistry.h"
#include "monitoring/log.h"
#include "devices/planservice.h"
#include "mainwindow/ui/mainwindow.h"
#include "monitoring/ui/liveplanpager.h"
#include "monitoring/ui/planeditorpanel.h"
#include "monitoring/ui/monitoringpanel.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"

namespace vessar::monitoring {

bool RebuildLivePlans(LivePlanPager* pager)
{
    if (!pager)
        return false;
    try {
        pager->rebuild(vessar::session::pFIBDatabase1(), vessar::session::pFIBDatabase2());
        return true;
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcMonitoring) << "live plans not rebuilt:" << e.message();
        vessar::ui::error(QStringLiteral("Не удалось загрузить планы: ") + e.message(), pager);
        return false;
    }
}

namespace {

PlanEditorPanel* editorOf(QWidget* w)
{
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
        vessar::ui::error(QStringLiteral("Не удалось загрузить планы: ") + e.message(), editor);
    }
}

} // namespace

void RegisterLivePlans()
{
    // Deleting or replacing a controller changes the stored plans under both page sets.
    vessar::devices::planService().rebuild = [](QWidget* w) {
        if (MonitoringPanel* panel = MonitoringPanel::of(w))
            RebuildLivePlans(panel->livePlans);
        reloadEditor(editorOf(w));
    };
    mainwindow::RegisterSection(mainwindow::Section::PlanEditor, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new PlanEditorPanel(parent); },
        .load = {},
        .beforeLeave = {},
    });
    mainwindow::RegisterWindowHook(mainwindow::WindowHook::Created, [](QWidget* mainWindow) {
        if (MonitoringPanel* panel = MonitoringPanel::of(mainWindow)) {
            panel->livePlans->installHooks();
            RebuildLivePlans(panel->livePlans);
        }
        reloadEditor(editorOf(mainWindow));
    });
}

} // namespace vessar::monitoring
