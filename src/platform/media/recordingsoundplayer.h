#pragma once
// An audio output that records what would be heard: which file each stream plays and when a
// stream is stopped. A file counts as loadable when it exists and is not empty. The output can
// be made to have no device.
#include "platform/media/soundplayer.h"

#include <QStringList>

namespace vessar::media {

class RecordingSoundPlayer : public SoundPlayer {
public:
    explicit RecordingSoundPlayer(bool hasDevice = true) : m_hasDevice(hasDevice) {}

    bool startOutput() override;
    bool outputStarted() const override { return m_started; }
    bool play(SoundStream stream, const QString& file) override;
    void stop(SoundStream stream) override;

    // "start", "event:<file>", "preview:<file>", "stop:event", "stop:preview" in order.
    QStringList calls;
    // The file each stream is playing now (empty when silent).
    QString playing(SoundStream stream) const { return stream == SoundStream::Event ? m_event : m_preview; }
    int startCount = 0;

private:
    bool m_hasDevice;
    bool m_started = false;
    QString m_event;
    QString m_preview;
};

} // namespace vessar::media
