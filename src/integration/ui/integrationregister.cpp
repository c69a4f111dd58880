/*
 * Connects the photo monitor and the integration sections to the rest of the program by
 * registering callbacks. One photo monitor window is shared by the callbacks: PhotoMonitor()
 * creates it on first use, and the main window's Closing hook deletes it. Sections are registered
 * as functions that create a panel and later load it.
 */
#include "integration/ui/integrationregister.h"

#include "integration/ui/modulessectionpanel.h"
#include "integration/ui/photomonitorwindow.h"
#include "integration/ui/unitronikregister.h"
#include "integration/ui/notificationsectionpanel.h"
#include "integration/ui/watchlistpanel.h"
#include "mainwindow/ui/mainwindow.h"
#include "mainwindow/ui/sectionregistry.h"
#include "monitoring/monitoringcontrolhooks.h"
#include "monitoring/monitoringhooks.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/windows.h"

#include <QCheckBox>
#include <QPointer>

namespace vessar::integration {

namespace {
// QPointer becomes null when its object is destroyed, so a deleted window is noticed and
// PhotoMonitor() makes a new one.
QPointer<PhotoMonitorWindow> g_photoMonitor;
QPointer<QWidget> g_mainWindow;
} // namespace

PhotoMonitorWindow* PhotoMonitor()
{
    if (!g_photoMonitor) {
        g_photoMonitor = new PhotoMonitorWindow;
        // g_mainWindow is read at each call, not captured, so the monitor may be created before
        // the Created hook has set it. Without a main window or status panels the clock text is
        // empty.
        g_photoMonitor->SetClockText([] {
            auto* main = vessar::mainwindow::MainWindow::of(g_mainWindow);
            return main && main->statusPanels() ? main->statusPanels()->PanelText(1) : QString();
        });
    }
    return g_photoMonitor;
}

void RegisterPhotoMonitorHooks()
{
    using namespace vessar::monitoring;
    monitoringHooks().photoMonitor = [](const PhotoMonitorEvent& ev) {
        PhotoMonitorWindow* w = PhotoMonitor();
        // Events are dropped while the window is hidden and when the card has no id. The first
        // event still creates the window, without showing it.
        if (!w->isVisible() || ev.card.id.isEmpty())
            return;
        const int cell = w->cellForController(ev.dvs);
        // A negative cell means the controller is bound to none, and the event is ignored.
        if (cell >= 0)
            w->ShowEventInCell(cell, ev);
    };
    monitoringControlHooks().photoMonitorState = []() -> std::optional<PhotoMonitorLayout> {
        PhotoMonitorWindow* w = PhotoMonitor();
        // A hidden monitor reports no layout, so the caller can tell it from an open one.
        if (!w->isVisible())
            return std::nullopt;
        return w->layoutState();
    };
    monitoringControlHooks().openPhotoMonitor = [] {
        PhotoMonitorWindow* w = PhotoMonitor();
        // Each opening clears the resize lock, whatever it was before.
        w->resizeLock->setChecked(false);
        vessar::ui::ShowWithoutTakingFocus(w);
        return w->isVisible();
    };
    monitoringControlHooks().applyPhotoMonitor = [](const PhotoMonitorLayout& layout) { PhotoMonitor()->applyLayout(layout); };
    vessar::mainwindow::RegisterWindowHook(vessar::mainwindow::WindowHook::Created, [](QWidget* mainWindow) {
        g_mainWindow = mainWindow;
    });
    vessar::mainwindow::RegisterWindowHook(vessar::mainwindow::WindowHook::Closing, [](QWidget*) {
        // Deleting null does nothing, so closing without ever having used the monitor is fine.
        delete g_photoMonitor.data();
    });
}

void RegisterIntegrationSections()
{
    RegisterPhotoMonitorHooks();
    RegisterUnitronik(); // the Unitronik fire panel
    using vessar::mainwindow::RegisterSection;
    using vessar::mainwindow::Section;
    RegisterSection(Section::Modules, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new ModulesSectionPanel(parent); },
        .load = [](QWidget* panel) {
            // The callback receives a plain QWidget, so the cast guards against a panel of another
            // type or null.
            if (auto* p = qobject_cast<ModulesSectionPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = [](QWidget* panel) {
            if (auto* p = qobject_cast<ModulesSectionPanel*>(panel))
                p->BeforeLeaveSection();
        },
    });
    RegisterSection(Section::NotificationMailing, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new NotificationSectionPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<NotificationSectionPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
    // Mind the names: Notifications opens WatchListPanel, while NotificationSectionPanel belongs
    // to NotificationMailing. Neither has a leave callback; only Modules does.
    RegisterSection(Section::Notifications, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new WatchListPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<WatchListPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
}

} // namespace vessar::integration
