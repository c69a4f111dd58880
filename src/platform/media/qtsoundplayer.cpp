/*
 * Plays sounds through Qt Multimedia. A successful startOutput() builds a player and an output for
 * both streams and sets the started flag. Until then the channel pointers are null, so play() and
 * stop() test the flag before they touch them. canLoad() uses none of this state and works with a
 * local player.
 */
#include "platform/media/qtsoundplayer.h"

#include "platform/log.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace vessar::media {

QtSoundPlayer::QtSoundPlayer() = default;

QtSoundPlayer::~QtSoundPlayer()
{
    // Without a successful start the pointers are null and delete does nothing. The player goes
    // first, while the output it was given still exists.
    for (Channel* c : {&m_event, &m_preview}) {
        delete c->player;
        delete c->output;
    }
}

bool QtSoundPlayer::startOutput()
{
    // A repeated call must not build new players over the ones the channels already own.
    if (m_started)
        return true;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || QMediaDevices::audioOutputs().isEmpty()) {
        qCWarning(vessar::platform::lcPlatform) << "sound: no audio output device; sounds are off";
        return false;
    }
    for (Channel* c : {&m_event, &m_preview}) {
        c->output = new QAudioOutput(device);
        c->player = new QMediaPlayer;
        c->player->setAudioOutput(c->output);
    }
    m_started = true;
    return true;
}

QtSoundPlayer::Channel& QtSoundPlayer::channel(SoundStream stream)
{
    return stream == SoundStream::Event ? m_event : m_preview;
}

bool QtSoundPlayer::play(SoundStream stream, const QString& file)
{
    if (!m_started)
        return false;
    Channel& c = channel(stream);
    c.player->stop();
    // Dropping the old source before the file is checked leaves the stream silent, not holding the
    // previous sound, when the new file is unreadable.
    c.player->setSource(QUrl());
    if (!QFileInfo(file).isReadable())
        return false;
    c.player->setSource(QUrl::fromLocalFile(file));
    if (c.player->error() != QMediaPlayer::NoError) {
        qCWarning(vessar::platform::lcPlatform) << "sound: cannot load" << file << c.player->errorString();
        return false;
    }
    c.player->play();
    return true;
}

void QtSoundPlayer::stop(SoundStream stream)
{
    if (!m_started)
        return;
    Channel& c = channel(stream);
    c.player->stop();
    c.player->setSource(QUrl());
}

bool QtSoundPlayer::canLoad(const QString& file, int timeoutMs)
{
    QMediaPlayer player;
    QEventLoop loop;
    bool loaded = false;
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::LoadedMedia) {
            loaded = true;
            loop.quit();
        } else if (s == QMediaPlayer::InvalidMedia) {
            loop.quit();
        }
    });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
    // Ends the wait when neither a verdict nor an error arrives; loaded is still false then.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    player.setSource(QUrl::fromLocalFile(file));
    // The file may already be loaded when setSource() returns. A quit() sent before exec() has no
    // effect, so waiting now would last until the timeout.
    if (player.mediaStatus() == QMediaPlayer::LoadedMedia)
        return true;
    loop.exec();
    return loaded && player.duration() > 0;
}

} // namespace vessar::media
