#pragma once
// The real audio output through Qt Multimedia: one media player with its audio output per
// stream. Without an output device the start fails and nothing is ever played (playing without
// one would bring the process down).
#include "platform/media/soundplayer.h"

#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace vessar::media {

class QtSoundPlayer : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;

    bool startOutput() override;
    bool outputStarted() const override { return m_started; }
    bool play(SoundStream stream, const QString& file) override;
    void stop(SoundStream stream) override;

    // Loads the file with the real decoder without playing it and waits (at most timeoutMs) for
    // the verdict: true when it can be played.
    static bool canLoad(const QString& file, int timeoutMs = 5000);

private:
    struct Channel {
        QMediaPlayer* player = nullptr;
        QAudioOutput* output = nullptr;
    };
    Channel& channel(SoundStream stream);

    bool m_started = false;
    Channel m_event;
    Channel m_preview;
};

} // namespace vessar::media
