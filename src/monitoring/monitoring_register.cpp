/*
 * Plugs the monitoring panel into the shell as section 4 and ties the event link to the main
 * window's life. The Created hook builds the link and hands it to the panel; the Closing hook
 * looks it up again with findChild, so no pointer is kept here.
 */
#include "monitoring/monitoring_register.h"

#include "monitoring/MonitoringPanel.h"
#include "monitoring/MonitoringToolbar.h"
#include "monitoring/monitoringfilter.h"
#include "shell/TForm1.h"
#include "shell/eventlink.h"
#include "shell/sections.h"

#include <QWidget>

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
        // The filter state outlives a window, so without this a new main window would start with
        // the previous one's filter.
        monitoring::ResetMonitoringFilter();
        auto* link = new EventLink(mainWindow);
        link->setObjectName(QStringLiteral("EventClientLink"));
        if (auto* form = qobject_cast<TForm1*>(mainWindow))
            link->attachWatchdog(form->links());
        // A window without the panel simply leaves the link unattached.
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
