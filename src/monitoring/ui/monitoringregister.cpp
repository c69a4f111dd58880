#include "monitoring/ui/monitoringregister.h"

#include "monitoring/ui/monitoringpanel.h"
#include "monitoring/ui/monitoringtoolbar.h"
#include "monitoring/monitoringfilter.h"
#include "mainwindow/ui/mainwindow.h"
#include "session/eventlink.h"
#include "mainwindow/ui/sectionregistry.h"

#include <QWidget>

using namespace vessar::session;

void RegisterMonitoringSections()
{
    using monitoring::MonitoringPanel;
    sections::RegisterSection(4, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new MonitoringPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<MonitoringPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
    sections::RegisterWindowHook(sections::WindowHook::Created, [](QWidget* mainWindow) {
        monitoring::ResetMonitoringFilter();
        auto* link = new EventLink(mainWindow);
        link->setObjectName(QStringLiteral("EventClientLink"));
        if (auto* form = qobject_cast<MainWindow*>(mainWindow))
            link->attachWatchdog(form->links());
        if (auto* panel = mainWindow->findChild<MonitoringPanel*>())
            panel->attachEventLink(link);
    });
    sections::RegisterWindowHook(sections::WindowHook::Closing, [](QWidget* mainWindow) {
        if (auto* link = mainWindow->findChild<EventLink*>())
            link->closeAll();
    });
    // The toolbar, filter, saved layout, Ctrl+Alt+F and passage confirmation (after the link).
    monitoring::RegisterMonitoringControls();
}
