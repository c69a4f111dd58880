#include "video/ui/videoregister.h"
#include "video/ui/trassirvideoregister.h" // Trassir video, camera bindings and pop-ups

namespace vessar::video {

void RegisterVideo()
{
    RegisterTrassirVideo(); // Trassir video, camera bindings and pop-ups
}

} // namespace vessar::video
