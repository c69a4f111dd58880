#pragma once
// Stand-in for the installation's video server (photo archive, a line protocol on TCP) and for
// the event-image server (HTTP GET "/?img=<event id>"), on 127.0.0.1. Answers are scripted per
// test; every request line is recorded. Both servers run on a thread of their own, so a client
// may block on them from any thread.
#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThread>

class QTcpServer;
class QTcpSocket;

namespace videosim {

// How the photo-archive server hands out one file.
struct ArchiveFile {
    QByteArray data;
    qint64 declaredSize = -1;  // the size line (-1: the real size)
    qint64 sendBytes = -1;     // bytes sent before the behaviour below (-1: all)
    bool stall = false;        // after sendBytes: keep the link open and send nothing more
    bool drop = false;         // after sendBytes: close the link
};

struct ImageAnswer {
    int status = 200;
    QByteArray contentType = "image/jpeg";
    QByteArray body;
    bool silent = false;       // accept the request and never answer
};

class VideoSim : public QObject {
    Q_OBJECT
public:
    VideoSim();
    ~VideoSim() override;

    // Listens on 127.0.0.1 (port 0: any free port). False when a port cannot be had.
    bool start(quint16 photoPort = 0, quint16 imagePort = 0);
    quint16 photoPort() const { return m_photoPort; }
    quint16 imagePort() const { return m_imagePort; }

    // ---- photo archive script
    // "R" + frameName answers path; a name not set answers "none" (or a generated series in demo
    // mode).
    void setFrames(const QString& frameName, const QString& path);
    void setSilentLookup(const QString& frameName);        // "R" gets no answer
    void setFile(const QString& path, const ArchiveFile& file);
    // Demo mode: every frame name has a series of three generated pictures.
    void setDemoMode(bool on);

    // ---- event-image script (by event id); an id not set answers 404 (a picture in demo mode)
    void setImage(const QString& eventId, const ImageAnswer& answer);

    // Every request line (photo archive) and request target (images), in arrival order.
    QStringList requests() const;
    void clearRequests();

    // A JPEG picture of the given size and colour with a text on it.
    static QByteArray makeJpeg(const QString& text, int hue, int width = 320, int height = 240);

private:
    void onPhotoConnection();
    void onImageConnection();
    void handlePhotoLine(QTcpSocket* s, const QString& line);
    void record(const QString& line);

    QThread m_thread;
    QObject* m_home = nullptr;       // lives on m_thread; parent of the servers
    QTcpServer* m_photo = nullptr;
    QTcpServer* m_image = nullptr;
    quint16 m_photoPort = 0;
    quint16 m_imagePort = 0;

    mutable QMutex m_lock;
    QHash<QString, QString> m_frames;
    QSet<QString> m_silent;
    QHash<QString, ArchiveFile> m_files;
    QHash<QString, ImageAnswer> m_images;
    QStringList m_requests;
    bool m_demo = false;
};

} // namespace videosim
