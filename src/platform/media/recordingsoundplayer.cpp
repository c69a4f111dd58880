/*
 * Keeps two records: a log of calls and, for both streams, the file now sounding. A refused play()
 * adds nothing to the log, yet once the output has started it still silences the stream.
 */
#include "platform/media/recordingsoundplayer.h"

#include <QFileInfo>

namespace vessar::media {

bool RecordingSoundPlayer::startOutput()
{
    // Attempts are counted and logged even when there is no device and the start fails.
    ++startCount;
    calls << QStringLiteral("start");
    m_started = m_started || m_hasDevice;
    return m_hasDevice;
}

bool RecordingSoundPlayer::play(SoundStream stream, const QString& file)
{
    if (!m_started)
        return false;
    QString& now = stream == SoundStream::Event ? m_event : m_preview;
    now.clear(); // the previous sound is cut whatever follows
    const QFileInfo info(file);
    if (!info.isFile() || info.size() == 0)
        return false;
    now = file;
    calls << (stream == SoundStream::Event ? QStringLiteral("event:") : QStringLiteral("preview:")) + file;
    return true;
}

void RecordingSoundPlayer::stop(SoundStream stream)
{
    (stream == SoundStream::Event ? m_event : m_preview).clear();
    calls << (stream == SoundStream::Event ? QStringLiteral("stop:event") : QStringLiteral("stop:preview"));
}

} // namespace vessar::media
