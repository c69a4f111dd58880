#pragma once
// The HTTPS interface of a Trassir server: login, channel list, video token, archive play, and the
// MJPEG stream address. Every request runs asynchronously on the caller's event loop (the window
// never waits), with a 5 s limit each; values are percent-encoded; the server's certificate is
// verified against the system's authorities plus the one named by [trassir] cafile.
#include <QDateTime>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace vessar::video {

struct TrassirServer {
    QString server;
    quint16 port = 8080;
    QString login;
    QString pass;
};

struct TrassirLogin {
    QString error; // the failure text for the operator; empty on success
    QString sid;
};

struct TrassirChannelList {
    QString error;
    QString body;
};

struct TrassirVideo {
    QString error;       // the failure text; empty when the video address was obtained
    bool silent = false; // the failure is shown to nobody (an empty token answer)
    QUrl address;        // "http://" + server + ":" + stream port + "/" + token
};

// The request addresses (exposed for the stand-in's tests and the log).
QUrl TrassirLoginUrl(const TrassirServer& s);
QUrl TrassirObjectsUrl(const TrassirServer& s);
QUrl TrassirVideoUrl(const TrassirServer& s, const QString& guid, bool archive, const QString& sid);
QUrl TrassirArchivePlayUrl(const TrassirServer& s, const QString& token, const QDateTime& eventTime, const QString& sid);
QUrl TrassirStreamUrl(const QString& server, const QString& token);

// [trassir] streamport (555) and [trassir] cafile.
quint16 TrassirStreamPort();
// The TLS settings of every request: the default authorities plus the extra certificate (PEM or
// DER) of [trassir] cafile when it is set and readable.
QSslConfiguration TrassirTlsConfiguration();

class TrassirClient : public QObject {
    Q_OBJECT
public:
    explicit TrassirClient(QObject* parent = nullptr);

    // The limit of each request (5000 ms; tests shorten it).
    static void setTimeoutMs(int ms);
    static int timeoutMs();

    void login(const TrassirServer& s, std::function<void(const TrassirLogin&)> done);
    // Login, then the list; failures of the login carry its texts.
    void channels(const TrassirServer& s, std::function<void(const TrassirChannelList&)> done);
    // Login, then the video token; for the archive with an event time the stream is touched once
    // (its headers only) and the play command sent for the five seconds either side of it.
    void video(const TrassirServer& s, const QString& guid, bool archive, const QDateTime& eventTime,
               std::function<void(const TrassirVideo&)> done);

private:
    struct Answer {
        bool answered = false; // an HTTP answer came
        QString error;         // the transport's error text when something else went wrong
        QByteArray body;
    };
    void get(const QUrl& url, std::function<void(const Answer&)> done);
    // Reads the stream's headers and lets it go.
    void touch(const QUrl& url, std::function<void()> done);

    QNetworkAccessManager* m_net;
};

} // namespace vessar::video
