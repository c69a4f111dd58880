#include "monitoring/ui/monitoringregister.h"

#include "devices/ui/devicesregister.h"
#include "monitoring/monitoringhooks.h"

#include "monitoring/ui/liveplanregister.h"
#include "monitoring/ui/monitoringpanel.h"
#include "monitoring/ui/monitoringtoolbar.h"
#include "monitoring/ui/soundsregister.h"
#include "monitoring/monitoringfilter.h"
#include "mainwindow/ui/mainwindow.h"
#include "session/eventlink.h"
#include "mainwindow/ui/sectionregistry.h"

#include <QWidget>

using namespace vessar::session;

namespace vessar::monitoring {

void RegisterMonitoringSections()
{
    mainwindow::RegisterSection(mainwindow::Section::Monitoring, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new MonitoringPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<MonitoringPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
    mainwindow::RegisterWindowHook(mainwindow::WindowHook::Created, [](QWidget* mainWindow) {
        ResetMonitoringFilter();
        auto* link = new EventLink(mainWindow);
        link->setObjectName(QStringLiteral("EventClientLink"));
        if (auto* form = qobject_cast<vessar::mainwindow::MainWindow*>(mainWindow))
            link->attachWatchdog(form->links());
        if (MonitoringPanel* panel = MonitoringPanel::of(mainWindow))
            panel->attachEventLink(link);
    });
    mainwindow::RegisterWindowHook(mainwindow::WindowHook::Closing, [](QWidget* mainWindow) {
        // The link is the window's own child (made above), whether or not the panel took it.
        if (auto* link = mainWindow->findChild<EventLink*>(QString(), Qt::FindDirectChildrenOnly))
            link->closeAll();
    });
    // Opening monitoring runs the controller-state poll once, so the live plans show the states
    // at once rather than 3 s later; whatever else the section's opening does runs first.
    monitoringHooks().sectionOpened = [before = monitoringHooks().sectionOpened](QWidget* panel) {
        if (before)
            before(panel);
        vessar::devices::RunStatePollOnce(panel);
    };
    // The toolbar, filter, saved layout, Ctrl+Alt+F and passage confirmation (after the link).
    RegisterMonitoringControls();
    RegisterEventSounds();
    RegisterLivePlans();
}

} // namespace vessar::monitoring
