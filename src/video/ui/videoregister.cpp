#include "video/ui/videoregister.h"

namespace vessar::video {

void RegisterVideo()
{
}

} // namespace vessar::video
