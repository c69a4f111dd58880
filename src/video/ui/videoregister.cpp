#include "video/ui/videoregister.h"
#include "video/ui/trassirvideoregister.h" // Trassir video, camera bindings and pop-ups

// Linia video, IP cameras and the video monitor
#include "video/ui/ipcamerabuttons.h"
#include "video/ui/liniaregister.h"

namespace vessar::video {

void RegisterVideo()
{
    // Linia video, IP cameras and the video monitor
    RegisterLiniaVideo();
    RegisterIpCameras();
    RegisterTrassirVideo(); // Trassir video, camera bindings and pop-ups
}

} // namespace vessar::video
