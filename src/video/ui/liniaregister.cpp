/*
 * Connects the Linia page, pop-ups and archive to callers elsewhere in the program by filling
 * shared hook tables with lambdas. The lambdas take the main window from one pointer, which the
 * window-created hook sets, and read it when they are called, not when they are registered.
 */
#include "video/ui/liniaregister.h"

#include "mainwindow/ui/sectionregistry.h"
#include "monitoring/monitoringcontrolhooks.h"
#include "video/camerapopuplinia.h"
#include "video/ui/liniaclient.h"
#include "video/ui/liniapage.h"
#include "video/ui/liniawindow.h"

#include <QPointer>
#include <QWidget>

namespace vessar::video {

namespace {
// Null until the Created hook has run, and null again by itself once that window is destroyed; the
// lambdas below then pass null on.
QPointer<QWidget> g_liniaMainWindow;
} // namespace

void RegisterLiniaVideo()
{
    RegisterLiniaPage();
    vessar::mainwindow::RegisterWindowHook(vessar::mainwindow::WindowHook::Created,
                                           [](QWidget* mainWindow) { g_liniaMainWindow = mainWindow; });
    auto& hooks = vessar::monitoring::monitoringControlHooks();
    hooks.openLiniaCamera = [](const QString& id, const QString&) { ShowLiniaCamera(g_liniaMainWindow, id, 0); };
    hooks.openLiniaArchive = [](const QString& id) { ShowLiniaArchive(g_liniaMainWindow, id); };
    // The camera pop-ups of live events and the journal's archive button.
    auto& popups = cameraPopupLinia();
    popups.showLiniaCamera = [](const QString& id, int closeSeconds) { ShowLiniaCamera(g_liniaMainWindow, id, closeSeconds); };
    popups.startLiniaArchiveAt = [](const QString& id, const QDateTime& when) {
        return StartLiniaArchiveAt(g_liniaMainWindow, id, when);
    };
}

} // namespace vessar::video
