/*
 * Fills the hooks through which the controller pages and the monitoring control reach the video
 * code, so those callers need no video types. Both video systems share one slot builder and differ
 * only in the value it captures.
 */
#include "video/ui/trassirvideoregister.h"

#include "devices/controllerpagehooks.h"
#include "monitoring/monitoringcontrolhooks.h"
#include "video/ui/camerabindingtab.h"
#include "video/ui/camerapopup.h"
#include "video/ui/trassirpage.h"
#include "video/ui/trassirvideo.h"

namespace vessar::video {

namespace {

vessar::devices::ControllerPageSlot bindingSlot(VideoSystem system)
{
    vessar::devices::ControllerPageSlot slot;
    slot.make = [system](QWidget* parent) -> QWidget* { return new CameraBindingTab(system, parent); };
    // The slot hands back a plain QWidget, so the cast checks the type; a page of another type is
    // left untouched.
    slot.load = [](QWidget* page, const QString& id) {
        if (auto* tab = qobject_cast<CameraBindingTab*>(page))
            tab->showBinding(id);
    };
    return slot;
}

} // namespace

void RegisterTrassirVideo()
{
    RegisterTrassirPage();
    RegisterCameraPopups();
    vessar::devices::controllerPageHooks().trassirVideo = bindingSlot(VideoSystem::Trassir);
    vessar::devices::controllerPageHooks().liniaVideo = bindingSlot(VideoSystem::Linia);
    // The origin stays at its default, Operator, so a repeated failure is not muted as one from a
    // live event is.
    vessar::monitoring::monitoringControlHooks().openTrassirCamera = [](const QString& guid, const QString& caption) {
        TrassirVideoService::instance().ShowTrassirVideo(guid, 0, caption, false, {});
    };
}

} // namespace vessar::video
