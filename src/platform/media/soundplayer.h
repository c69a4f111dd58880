#pragma once
// The audio layer of the program: an output that plays short sound files on two streams, one for
// event sounds and one for the previews of the sound settings. A new sound on a stream stops and
// releases the one before it. SoundPlayer is the interface; QtSoundPlayer plays for real
// (Qt Multimedia), RecordingSoundPlayer records what would be heard (tests).
#include <QString>

namespace vessar::media {

enum class SoundStream { Event, Preview };

class SoundPlayer {
public:
    virtual ~SoundPlayer();
    // Starts the audio output (the default device); false when there is none. Nothing plays
    // before a successful start.
    virtual bool startOutput() = 0;
    virtual bool outputStarted() const = 0;
    // Stops and releases the stream's sound, then loads the file and plays it. False when the
    // file could not be loaded: the stream is silent then.
    virtual bool play(SoundStream stream, const QString& file) = 0;
    // Stops and releases the stream's sound.
    virtual void stop(SoundStream stream) = 0;
};

// Chooses the audio back-end that works without a sound device (ffmpeg); must run before the
// application object is made. A back-end chosen in the environment stays.
void SelectSoundBackend();

} // namespace vessar::media
