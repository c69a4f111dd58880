#include "monitoring/ui/liveplanregister.h"

#include "mainwindow/ui/sectionregistry.h"
#include "monitoring/log.h"
#include "monitoring/ui/liveplanpager.h"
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

void RegisterLivePlans()
{
    mainwindow::RegisterWindowHook(mainwindow::WindowHook::Created, [](QWidget* mainWindow) {
        MonitoringPanel* panel = MonitoringPanel::of(mainWindow);
        if (!panel)
            return;
        panel->livePlans->installHooks();
        RebuildLivePlans(panel->livePlans);
    });
}

} // namespace vessar::monitoring
