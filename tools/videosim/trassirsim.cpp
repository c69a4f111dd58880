/*
 * Plays a video server on two loopback ports, with JSON answers over TLS on one and endless MJPEG
 * over plain HTTP on the other. Its sockets live on the thread that owns the object and nothing is
 * locked, so that thread's event loop must run, and a client that blocks it gets no answer.
 * onHttps() collects a request, logs it and writes what answer() picks, a scripted body before a
 * built-in one. onStream() counts the request and starts a timer for the connection. Bytes read so
 * far sit in a property of each socket.
 */
#include "trassirsim.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace videosim {

namespace {

QByteArray httpAnswer(const QByteArray& body, const QByteArray& type = "application/json")
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray frameJpeg(int n)
{
    QImage img(320, 240, QImage::Format_RGB32);
    // Green stays between 80 and 220 and repeats after 15 frames: frame 7 gives 80 + 140 = 220,
    // frame 8 wraps to 90.
    img.fill(QColor(40, 80 + (n * 20) % 150, 120));
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("Trassir %1").arg(n));
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 80);
    return bytes;
}

// The request line's target once the header block is complete; empty while incomplete.
QByteArray requestTarget(const QByteArray& data)
{
    if (!data.contains("\r\n\r\n"))
        return {};
    const QList<QByteArray> parts = data.left(data.indexOf("\r\n")).split(' ');
    // A first line without a second word gives an empty target too, so the callers go on waiting
    // as for an unfinished head.
    return parts.value(1);
}

} // namespace

QString TrassirSim::Request::value(const QString& key) const
{
    for (const auto& [k, v] : query)
        if (k == key)
            return v;
    return {};
}

TrassirSim::TrassirSim(QObject* parent) : QObject(parent) {}
TrassirSim::~TrassirSim() = default;

bool TrassirSim::start(const QString& certFile, const QString& keyFile, quint16 httpsPort, quint16 streamPort)
{
    QFile cf(certFile), kf(keyFile);
    if (!cf.open(QIODevice::ReadOnly) || !kf.open(QIODevice::ReadOnly))
        return false;
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(QSslCertificate(&cf, QSsl::Pem));
    conf.setPrivateKey(QSslKey(&kf, QSsl::Rsa, QSsl::Pem));
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_https = new QSslServer(this);
    m_https->setSslConfiguration(conf);
    // QSslServer queues a socket only after its TLS handshake, so this signal is used rather than
    // newConnection, which can come before there is a socket to take.
    connect(m_https, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* s = m_https->nextPendingConnection())
            onHttps(s);
    });
    m_stream = new QTcpServer(this);
    connect(m_stream, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_stream->nextPendingConnection())
            onStream(s);
    });
    return m_https->listen(QHostAddress::LocalHost, httpsPort) && m_stream->listen(QHostAddress::LocalHost, streamPort);
}

quint16 TrassirSim::httpsPort() const { return m_https ? m_https->serverPort() : 0; }
quint16 TrassirSim::streamPort() const { return m_stream ? m_stream->serverPort() : 0; }

void TrassirSim::clearScripts()
{
    // Brings back the built-in answers; the log, the password and the channels stay.
    m_scripts.clear();
    m_silent.clear();
}

QStringList TrassirSim::paths() const
{
    QStringList out;
    for (const Request& r : m_log)
        out << r.path;
    return out;
}

void TrassirSim::onHttps(QTcpSocket* s)
{
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    connect(s, &QTcpSocket::readyRead, s, [this, s] {
        const QByteArray buffered = s->property("buffer").toByteArray() + s->readAll();
        s->setProperty("buffer", buffered);
        const QByteArray target = requestTarget(buffered);
        if (target.isEmpty())
            return;
        const QUrl url(QString::fromLatin1(target), QUrl::StrictMode);
        Request r;
        r.path = url.path();
        r.query = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        m_log << r;
        // The request is logged first, so a silenced path still shows in paths(). Silence also
        // beats a script for the same path, and the link stays open until the client gives up.
        if (m_silent.contains(r.path))
            return;
        s->write(httpAnswer(answer(r)));
        s->disconnectFromHost();
    });
}

QByteArray TrassirSim::answer(const Request& r) const
{
    if (m_scripts.contains(r.path))
        return m_scripts.value(r.path);
    if (r.path == QLatin1String("/login")) {
        if (r.value(QStringLiteral("username")) == QLatin1String("Admin") && r.value(QStringLiteral("password")) == m_password)
            return R"({"success": 1, "sid": "SID42"})";
        return R"({"success": 0})";
    }
    if (r.path == QLatin1String("/objects/")) {
        if (r.value(QStringLiteral("password")) != m_password)
            return "{\n\"error\": \"forbidden\"\n}\n";
        // Each channel entry ends with a comma because the Server entry follows, which keeps the
        // array well formed with no channels at all.
        QByteArray body = "[\n";
        for (const Channel& c : m_channels)
            body += "{\n\t\"name\" : \"" + c.name.toUtf8() + "\",\n\t\"guid\" : \"" + c.guid.toUtf8()
                    + "\",\n\t\"class\" : \"Channel\"\n},\n";
        body += "{\n\t\"name\" : \"Server\",\n\t\"guid\" : \"srv\",\n\t\"class\" : \"Server\"\n}\n]\n";
        return body;
    }
    if (r.path == QLatin1String("/get_video")) {
        if (r.value(QStringLiteral("sid")) != QLatin1String("SID42"))
            return R"({"success": 0})";
        // channel=g1 and stream=main give the token tok-g1-main.
        return R"({"success": 1, "token": "tok-)" + r.value(QStringLiteral("channel")).toUtf8() + "-"
               + r.value(QStringLiteral("stream")).toUtf8() + "\"}";
    }
    // Paths not handled above succeed, /archive_command among them; /objects without its last
    // slash lands here too.
    return R"({"success": 1})";
}

void TrassirSim::onStream(QTcpSocket* s)
{
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    connect(s, &QTcpSocket::readyRead, s, [this, s] {
        const QByteArray buffered = s->property("buffer").toByteArray() + s->readAll();
        s->setProperty("buffer", buffered);
        const QByteArray target = requestTarget(buffered);
        // The property lets a connection start one stream only: later bytes from the client would
        // find the head complete again.
        if (target.isEmpty() || s->property("streaming").toBool())
            return;
        s->setProperty("streaming", true);
        ++m_streamRequests;
        m_streamPaths << QString::fromLatin1(target);
        s->write("HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=frame\r\n\r\n");
        // An endless MJPEG stream: a numbered frame every 100 ms while the client stays.
        auto* timer = new QTimer(s);
        int n = 0;
        // mutable lets the lambda's own copy of n count on between ticks, so every connection
        // starts at frame 1.
        connect(timer, &QTimer::timeout, s, [s, n]() mutable {
            const QByteArray jpeg = frameJpeg(++n);
            s->write("--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(jpeg.size()) + "\r\n\r\n"
                     + jpeg + "\r\n");
        });
        timer->start(100);
    });
}

} // namespace videosim
