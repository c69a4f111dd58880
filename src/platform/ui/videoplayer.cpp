#include "platform/ui/videoplayer.h"

#include "platform/log.h"
#include "platform/threadhandover.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>

#include <vlc/vlc.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace vessar::media {

using vessar::platform::lcPlatform;

namespace {

// One libvlc instance serves every player of the program; it lives until the program ends
// (libvlc's own threads may still be winding down while static objects go).
libvlc_instance_t* VlcInstance()
{
    static libvlc_instance_t* instance = [] {
        const char* const args[] = {"--quiet", "--no-video-title-show", "--no-stats", "--no-snapshot-preview",
                                    "--no-audio", "--network-caching=300"};
        libvlc_instance_t* made = libvlc_new(static_cast<int>(std::size(args)), args);
        if (!made)
            qCWarning(lcPlatform) << "libvlc could not be started:" << libvlc_errmsg();
        return made;
    }();
    return instance;
}

bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

// What the libvlc threads of one playback share with the widget: the picture buffer and the way
// back to the user-interface thread. Made for every play(), freed after libvlc has stopped.
struct VideoPlayer::Callbacks {
    QPointer<VideoPlayer> owner;
    int generation = 0;
    QMutex lock;
    std::vector<uchar> buffer;
    unsigned width = 0;
    unsigned height = 0;
    QImage latest;                    // guarded by lock
    std::atomic<bool> pending{false}; // a frame is on its way to the widget

    static unsigned format(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                           unsigned* lines)
    {
        auto* cb = static_cast<Callbacks*>(*opaque);
        // RV32 is byte for byte what QImage::Format_RGB32 holds on a little-endian machine.
        std::memcpy(chroma, "RV32", 4);
        QMutexLocker l(&cb->lock);
        cb->width = *width;
        cb->height = *height;
        pitches[0] = *width * 4;
        lines[0] = *height;
        cb->buffer.assign(static_cast<size_t>(pitches[0]) * lines[0], 0);
        return 1;
    }

    static void cleanup(void*) {}

    static void* lockPicture(void* opaque, void** planes)
    {
        auto* cb = static_cast<Callbacks*>(opaque);
        planes[0] = cb->buffer.data();
        return nullptr;
    }

    static void display(void* opaque, void*)
    {
        auto* cb = static_cast<Callbacks*>(opaque);
        if (cb->width == 0 || cb->height == 0)
            return;
        QImage frame(cb->buffer.data(), static_cast<int>(cb->width), static_cast<int>(cb->height),
                     static_cast<qsizetype>(cb->width) * 4, QImage::Format_RGB32);
        QImage copy = frame.copy();
        // libvlc leaves the fourth byte undefined; RGB32 wants it opaque.
        for (int y = 0; y < copy.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(copy.scanLine(y));
            for (int x = 0; x < copy.width(); ++x)
                line[x] |= 0xff000000u;
        }
        {
            QMutexLocker l(&cb->lock);
            cb->latest = std::move(copy);
        }
        // One frame in flight at a time: a busy window sees the newest picture, not a backlog.
        if (cb->pending.exchange(true))
            return;
        const QPointer<VideoPlayer> owner = cb->owner;
        const int generation = cb->generation;
        if (owner)
            vessar::platform::RunQueuedOn(owner.data(), [owner, generation] {
                if (owner && owner->m_cb && owner->m_cb->generation == generation)
                    owner->takeFrame();
            });
    }
};

VideoPlayer::VideoPlayer(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(false);
}

VideoPlayer::~VideoPlayer()
{
    release();
}

bool VideoPlayer::available()
{
    return VlcInstance() != nullptr;
}

void VideoPlayer::setSource(const QString& address)
{
    m_source = address;
}

void VideoPlayer::setCredentials(const QString& login, const QString& password)
{
    m_login = login;
    m_password = password;
}

bool VideoPlayer::capturesFrames() const
{
    return m_forceCapture || !OnX11();
}

void VideoPlayer::setKeepAspect(bool on)
{
    m_keepAspect = on;
    update();
}

QImage VideoPlayer::lastFrame() const
{
    return m_shown;
}

bool VideoPlayer::play()
{
    release();
    libvlc_instance_t* vlc = VlcInstance();
    if (!vlc || m_source.isEmpty())
        return false;
    const bool network = m_source.contains(QLatin1String("://"));
    QByteArray address = m_source.toUtf8();
    if (network && (!m_login.isEmpty() || !m_password.isEmpty())) {
        // libvlc's http and rtsp access take the credentials from the address only (its
        // options for them are not read by the http access); percent-encoded, any character of
        // the password survives.
        QUrl url(m_source);
        url.setUserName(m_login, QUrl::DecodedMode);
        url.setPassword(m_password, QUrl::DecodedMode);
        address = url.toEncoded();
    }
    libvlc_media_t* media = network ? libvlc_media_new_location(vlc, address.constData())
                                    : libvlc_media_new_path(vlc, address.constData());
    if (!media) {
        qCWarning(lcPlatform) << "libvlc refused the address" << m_source;
        return false;
    }
    m_player = libvlc_media_player_new_from_media(media);
    libvlc_media_release(media);
    if (!m_player) {
        qCWarning(lcPlatform) << "libvlc could not make a player:" << libvlc_errmsg();
        return false;
    }
    m_cb = std::make_unique<Callbacks>();
    m_cb->owner = this;
    static int generations = 0;
    m_cb->generation = ++generations;
    // Clicks and keys stay with the window, not with libvlc.
    libvlc_video_set_mouse_input(m_player, 0);
    libvlc_video_set_key_input(m_player, 0);
    m_capturing = capturesFrames();
    if (m_capturing) {
        libvlc_video_set_callbacks(m_player, &Callbacks::lockPicture, nullptr, &Callbacks::display, m_cb.get());
        libvlc_video_set_format_callbacks(m_player, &Callbacks::format, &Callbacks::cleanup);
    } else {
        libvlc_media_player_set_xwindow(m_player, static_cast<uint32_t>(winId()));
        libvlc_video_set_scale(m_player, 0); // fit the window
        if (!m_keepAspect)
            libvlc_video_set_aspect_ratio(m_player,
                                          QByteArray::number(width()).append(':').append(QByteArray::number(height()))
                                              .constData());
    }
    libvlc_event_manager_t* events = libvlc_media_player_event_manager(m_player);
    for (libvlc_event_e type : {libvlc_MediaPlayerPlaying, libvlc_MediaPlayerEncounteredError,
                                libvlc_MediaPlayerEndReached})
        libvlc_event_attach(events, type, &VideoPlayer::handleEvent, m_cb.get());
    m_frames = 0;
    m_shown = QImage();
    update();
    if (libvlc_media_player_play(m_player) != 0) {
        qCWarning(lcPlatform) << "libvlc could not start" << m_source;
        release();
        return false;
    }
    return true;
}

void VideoPlayer::stop()
{
    release();
    update();
}

void VideoPlayer::release()
{
    m_playing = false;
    if (m_player) {
        // libvlc stops synchronously: no callback of this playback runs after this line.
        libvlc_media_player_stop(m_player);
        libvlc_media_player_release(m_player);
        m_player = nullptr;
    }
    m_cb.reset();
}

void VideoPlayer::handleEvent(const libvlc_event_t* event, void* opaque)
{
    auto* cb = static_cast<Callbacks*>(opaque);
    const QPointer<VideoPlayer> owner = cb->owner;
    const int generation = cb->generation;
    const int type = event->type;
    if (owner)
        vessar::platform::RunQueuedOn(owner.data(), [owner, generation, type] {
            if (owner && owner->m_cb && owner->m_cb->generation == generation)
                owner->onVlcEvent(type);
        });
}

void VideoPlayer::onVlcEvent(int type)
{
    switch (type) {
    case libvlc_MediaPlayerPlaying:
        if (!m_playing) {
            m_playing = true;
            emit opened();
        }
        break;
    case libvlc_MediaPlayerEncounteredError:
        m_playing = false;
        emit lost(QStringLiteral("the stream could not be opened or broke off"));
        break;
    case libvlc_MediaPlayerEndReached:
        m_playing = false;
        emit lost(QStringLiteral("the stream ended"));
        break;
    default:
        break;
    }
}

void VideoPlayer::takeFrame()
{
    QImage frame;
    {
        QMutexLocker l(&m_cb->lock);
        frame = m_cb->latest;
    }
    m_cb->pending = false;
    if (frame.isNull())
        return;
    // The decoder's buffer may be taller or wider than the picture (rounded up to whole blocks).
    unsigned visibleWidth = 0;
    unsigned visibleHeight = 0;
    if (libvlc_video_get_size(m_player, 0, &visibleWidth, &visibleHeight) == 0 && visibleWidth > 0
        && visibleHeight > 0 && (int(visibleWidth) < frame.width() || int(visibleHeight) < frame.height()))
        frame = frame.copy(0, 0, qMin(int(visibleWidth), frame.width()), qMin(int(visibleHeight), frame.height()));
    m_shown = frame;
    ++m_frames;
    update();
    emit frameReady(frame);
}

void VideoPlayer::paintEvent(QPaintEvent*)
{
    if (m_player && !m_capturing)
        return; // libvlc paints the window itself
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_shown.isNull())
        return;
    QSize size = m_shown.size();
    size.scale(this->size(), m_keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(rect().center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_shown);
}

} // namespace vessar::media
