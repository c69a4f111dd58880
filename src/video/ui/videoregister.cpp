#include "video/ui/videoregister.h"

// Linia video, IP cameras and the video monitor
#include "video/ui/ipcamerabuttons.h"
#include "video/ui/liniaregister.h"

namespace vessar::video {

void RegisterVideo()
{
    // Linia video, IP cameras and the video monitor
    RegisterLiniaVideo();
    RegisterIpCameras();
}

} // namespace vessar::video
