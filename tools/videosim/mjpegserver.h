#pragma once
// Stand-in for an IP camera's MJPEG stream over HTTP (multipart/x-mixed-replace) on 127.0.0.1:
// numbered pictures at a steady rate, endless or a given number, optionally dropped without an
// end, optionally behind Basic credentials. It also serves documents behind HTTP Digest (RFC 2617,
// "auth"), as a Linia video server does its camera list. Runs on a thread of its own; every
// request is recorded.
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QThread>

class QTcpServer;
class QTcpSocket;

namespace videosim {

struct MjpegStream {
    int frames = 0;          // pictures sent before the stream ends properly (0: endless)
    int dropAfter = -1;      // the link is cut after this many pictures, without an end (-1: never)
    QString login;           // non-empty: Basic credentials are required
    QString password;
    int framesPerSecond = 10;
    QSize size{320, 240};
    QString label;           // written on every picture above the frame number
};

// A document behind a Digest challenge; the response of the client is checked in full.
struct DigestDocument {
    QByteArray body;
    QString login;
    QString password;
    QString realm = QStringLiteral("Linia");
    QString opaque;          // sent in the challenge when not empty
    bool withoutChallenge = false; // a 401 with no Digest challenge at all
    int answerDelayMs = 0;   // every answer leaves this long after its request (a slow server)
};

class MjpegServer : public QObject {
    Q_OBJECT
public:
    MjpegServer();
    ~MjpegServer() override;

    bool start(quint16 port = 0);
    // Listens on the first free port from `first` to `last` (a client whose port field takes only
    // some ports, as the Linia camera window's 100 to 9999).
    bool startInRange(quint16 first, quint16 last);
    quint16 port() const { return m_port; }
    QString address(const QString& path) const;

    // A path not set answers 404.
    void setStream(const QString& path, const MjpegStream& stream);
    void setDocument(const QString& path, const DigestDocument& document);
    // Every request as "<path> <credentials: none|good|bad>", in arrival order.
    QStringList requests() const;

private:
    void onConnection();
    void serve(QTcpSocket* s, const QByteArray& head);
    bool serveDocument(QTcpSocket* s, const QString& path, const QByteArray& authorization);

    QThread m_thread;
    QObject* m_home = nullptr;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_lock;
    QHash<QString, MjpegStream> m_streams;
    QHash<QString, DigestDocument> m_documents;
    int m_nonces = 0;
    QStringList m_requests;
};

} // namespace videosim
