#include "platform/media/soundplayer.h"

#include <cstdlib>

namespace vessar::media {

SoundPlayer::~SoundPlayer() = default;

void SelectSoundBackend()
{
    // Qt's GStreamer back-end crashes on load without a sound device; ffmpeg only reports that
    // there is no output.
    setenv("QT_MEDIA_BACKEND", "ffmpeg", 0);
}

} // namespace vessar::media
