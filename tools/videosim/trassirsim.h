// Stand-in for a Trassir video server on the loopback: its HTTPS interface (login, channel list,
// video token, archive command) with a test certificate, and the plain-HTTP MJPEG stream port.
// Answers are scripted per path; every request is logged with its query decoded.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

class QSslServer;
class QTcpServer;
class QTcpSocket;

namespace videosim {

class TrassirSim : public QObject {
    Q_OBJECT
public:
    struct Channel {
        QString name;
        QString guid;
    };
    // One logged request: the path and its decoded query items.
    struct Request {
        QString path;
        QList<std::pair<QString, QString>> query;
        QString value(const QString& key) const;
    };

    explicit TrassirSim(QObject* parent = nullptr);
    ~TrassirSim() override;

    // Listens on 127.0.0.1 (0: any free port) with the PEM certificate and key.
    bool start(const QString& certFile, const QString& keyFile, quint16 httpsPort = 0, quint16 streamPort = 0);
    quint16 httpsPort() const;
    quint16 streamPort() const;

    // The server's users and channels (defaults: Admin / "secret", no channels).
    void setPassword(const QString& password) { m_password = password; }
    void setChannels(const QList<Channel>& channels) { m_channels = channels; }
    // Replaces the answer of a path ("/login", "/objects/", "/get_video", "/archive_command").
    void script(const QString& path, const QByteArray& body) { m_scripts.insert(path, body); }
    // A path that is accepted but never answered (time-out).
    void silence(const QString& path) { m_silent << path; }
    void clearScripts();

    const QList<Request>& requests() const { return m_log; }
    QStringList paths() const;
    int streamRequests() const { return m_streamRequests; }
    QStringList streamPaths() const { return m_streamPaths; }

private:
    void onHttps(QTcpSocket* s);
    void onStream(QTcpSocket* s);
    QByteArray answer(const Request& r) const;

    QSslServer* m_https = nullptr;
    QTcpServer* m_stream = nullptr;
    QString m_password = QStringLiteral("secret");
    QList<Channel> m_channels;
    QHash<QString, QByteArray> m_scripts;
    QStringList m_silent;
    QList<Request> m_log;
    int m_streamRequests = 0;
    QStringList m_streamPaths;
};

} // namespace videosim
