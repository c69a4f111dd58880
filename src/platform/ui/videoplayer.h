#pragma once
// The video player of the program (libvlc): plays a stream address or a file inside a widget.
// On an X11 display the picture goes straight into the widget's window; elsewhere (the offscreen
// platform of the tests and screenshots), or when frame capture is asked for, every decoded
// frame comes back through libvlc's video callbacks as a QImage, is announced by frameReady()
// and painted by the widget itself, scaled keeping its aspect. libvlc works on its own threads:
// every signal arrives on the widget's (user-interface) thread.
#include <QImage>
#include <QMutex>
#include <QString>
#include <QWidget>

#include <memory>

struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_event_t;

namespace vessar::media {

class VideoPlayer : public QWidget {
    Q_OBJECT
public:
    explicit VideoPlayer(QWidget* parent = nullptr);
    ~VideoPlayer() override;

    // What play() opens: an address libvlc understands (http://, rtsp://, file path, ...).
    void setSource(const QString& address);
    QString source() const { return m_source; }
    // User and password for the stream (http and rtsp); they go to libvlc only, source() and
    // the log never carry them.
    void setCredentials(const QString& login, const QString& password);
    // Frames through the callbacks even on an X11 display (the picture is then painted by the
    // widget). Takes effect at the next play().
    void setFrameCapture(bool on) { m_forceCapture = on; }
    bool capturesFrames() const;
    // Scaled keeping the picture's aspect (default) or stretched over the widget.
    void setKeepAspect(bool on);

    // Stops what plays and opens the source. False when libvlc could not be started or the
    // source is empty (nothing plays then).
    bool play();
    // Stops and waits until libvlc has let go of the stream.
    void stop();
    // True from opened() until the stream is stopped, lost or ends.
    bool isPlaying() const { return m_playing; }
    // The last frame received through the callbacks (null before the first one).
    QImage lastFrame() const;
    int framesReceived() const { return m_frames; }

    // Whether libvlc could be loaded at all (plugins found).
    static bool available();

signals:
    // Playback has started (the first picture is on its way).
    void opened();
    // The stream could not be opened, broke off or ended; reason is a short English text for the log.
    void lost(const QString& reason);
    // A new frame arrived through the callbacks.
    void frameReady(const QImage& frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Callbacks;
    void release();
    void onVlcEvent(int type);
    void takeFrame();

    static void handleEvent(const libvlc_event_t* event, void* self);

    QString m_source;
    QString m_login;
    QString m_password;
    bool m_forceCapture = false;
    bool m_keepAspect = true;
    bool m_capturing = false;
    bool m_playing = false;
    int m_frames = 0;
    QImage m_shown;

    libvlc_media_player_t* m_player = nullptr;
    // The playback under way; signals of a playback stopped meanwhile are dropped by its number.
    std::unique_ptr<Callbacks> m_cb;
};

} // namespace vessar::media
