/*
 * Holds the process-wide hook set, empty until its functions are assigned.
 */
#include "video/camerapopuplinia.h"

namespace vessar::video {

CameraPopupLinia& cameraPopupLinia()
{
    static CameraPopupLinia hooks;
    return hooks;
}

} // namespace vessar::video
