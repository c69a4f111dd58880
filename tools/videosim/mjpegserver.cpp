/*
 * Serves scripted documents and numbered picture streams over HTTP on a loopback port, with all
 * sockets and timers on one private thread. start() runs its work on that thread and waits for it,
 * while the setters and requests() share the scripts and the request log with it through m_lock.
 * onConnection() gathers a request head, serve() picks out path and credentials, serveDocument()
 * gets the first try, and the streams come after it. Scripts are copied out under the lock, so a
 * later change touches only later requests.
 */
#include "mjpegserver.h"

#include "videosim.h"

#include "platform/threadhandover.h"

#include <QCryptographicHash>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTcpServer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace videosim {

MjpegServer::MjpegServer()
{
    m_home = new QObject;
    m_home->moveToThread(&m_thread);
    vessar::platform::MarkThreadEnd(m_thread);
    m_thread.start();
}

MjpegServer::~MjpegServer()
{
    QObject* home = m_home;
    // Sockets and timers must be destroyed on the thread they live on, so the server and, with it,
    // its accepted sockets go here, while the event loop still runs.
    vessar::platform::RunBlockingOn(home, [home] { qDeleteAll(home->children()); });
    m_thread.quit();
    m_thread.wait();
    vessar::platform::TakeOver(&m_thread);
    delete m_home;
}

bool MjpegServer::start(quint16 port)
{
    bool ok = false;
    vessar::platform::RunBlockingOn(m_home, [&] {
        m_server = new QTcpServer(m_home);
        ok = m_server->listen(QHostAddress::LocalHost, port);
        if (!ok) {
            // A server that failed to listen goes at once, so startInRange() can try the next port
            // with a fresh one.
            delete m_server;
            m_server = nullptr;
            return;
        }
        m_port = m_server->serverPort();
        QObject::connect(m_server, &QTcpServer::newConnection, m_home, [this] { onConnection(); });
    });
    return ok;
}

bool MjpegServer::startInRange(quint16 first, quint16 last)
{
    // The counter is wider than a port: with last at 65535 a quint16 would wrap to 0 and the loop
    // could go on for ever.
    for (quint32 port = first; port <= last; ++port)
        if (start(static_cast<quint16>(port)))
            return true;
    return false;
}

QString MjpegServer::address(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void MjpegServer::setStream(const QString& path, const MjpegStream& stream)
{
    QMutexLocker l(&m_lock);
    m_streams.insert(path, stream);
}

void MjpegServer::setDocument(const QString& path, const DigestDocument& document)
{
    QMutexLocker l(&m_lock);
    m_documents.insert(path, document);
}

namespace {

QByteArray HexMd5(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// The name="value" or name=value pairs of a Digest header.
QHash<QByteArray, QByteArray> DigestFields(const QByteArray& header)
{
    QHash<QByteArray, QByteArray> fields;
    static const QRegularExpression pair(QStringLiteral("(\\w+)=(\"((?:[^\"]|\"\")*)\"|[^,\\s]*)"));
    auto it = pair.globalMatch(QString::fromUtf8(header));
    while (it.hasNext()) {
        const auto m = it.next();
        // Group 3 is null for an unquoted value, so nc=00000001 is read from group 2, and
        // uri="/list" from group 3 without its quotes.
        QString value = m.captured(3).isNull() ? m.captured(2) : m.captured(3);
        value.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        fields.insert(m.captured(1).toUtf8().toLower(), value.toUtf8());
    }
    return fields;
}

} // namespace

// Returns false, with nothing written or recorded, when the path has no document, so serve() can
// try the streams. True means the request is dealt with, even if its answer is still waiting on a
// timer.
bool MjpegServer::serveDocument(QTcpSocket* s, const QString& path, const QByteArray& authorization)
{
    DigestDocument doc;
    QByteArray nonce;
    {
        QMutexLocker l(&m_lock);
        if (!m_documents.contains(path))
            return false;
        doc = m_documents.value(path);
        nonce = HexMd5("nonce" + QByteArray::number(++m_nonces));
    }
    QString verdict = QStringLiteral("none");
    bool good = false;
    if (authorization.startsWith("Digest ")) {
        // mid(7) skips "Digest ". A header of another scheme, Basic for one, does not get here and
        // is recorded as none.
        const auto f = DigestFields(authorization.mid(7));
        const QByteArray ha1 = HexMd5(f.value("username") + ':' + doc.realm.toUtf8() + ':' + doc.password.toUtf8());
        const QByteArray ha2 = HexMd5("GET:" + f.value("uri"));
        const QByteArray expected = HexMd5(ha1 + ':' + f.value("nonce") + ':' + f.value("nc") + ':' + f.value("cnonce")
                                           + ':' + f.value("qop") + ':' + ha2);
        // A missing field reads as empty: without qop the verdict is bad, while a missing opaque
        // is right for a document that has none.
        good = f.value("username") == doc.login.toUtf8() && f.value("realm") == doc.realm.toUtf8()
               && f.value("uri") == path.toUtf8() && f.value("qop") == "auth" && f.value("response") == expected
               && f.value("opaque") == doc.opaque.toUtf8();
        verdict = good ? QStringLiteral("good") : QStringLiteral("bad");
    }
    {
        QMutexLocker l(&m_lock);
        m_requests << path + QLatin1Char(' ') + verdict;
    }
    QByteArray answer;
    if (good) {
        answer = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(doc.body.size())
                 + "\r\nConnection: close\r\n\r\n" + doc.body;
    } else {
        QByteArray challenge;
        if (!doc.withoutChallenge) {
            challenge = "WWW-Authenticate: Digest realm=\"" + doc.realm.toUtf8() + "\", qop=\"auth\", nonce=\"" + nonce + "\"";
            if (!doc.opaque.isEmpty())
                challenge += ", opaque=\"" + doc.opaque.toUtf8() + "\"";
            challenge += "\r\n";
        }
        answer = "HTTP/1.1 401 Unauthorized\r\n" + challenge + "Content-Length: 0\r\nConnection: close\r\n\r\n";
    }
    const auto send = [answer](QTcpSocket* to) {
        to->write(answer);
        to->flush();
        to->disconnectFromHost();
    };
    if (doc.answerDelayMs > 0) {
        // The wait is a timer, not a sleep, so other connections are served meanwhile; if the
        // client leaves first, the deletion of its socket cancels the send.
        QPointer<QTcpSocket> guard(s);
        QTimer::singleShot(doc.answerDelayMs, s, [guard, send] {
            if (guard)
                send(guard);
        });
    } else {
        send(s);
    }
    return true;
}

QStringList MjpegServer::requests() const
{
    QMutexLocker l(&m_lock);
    return m_requests;
}

void MjpegServer::onConnection()
{
    while (QTcpSocket* s = m_server->nextPendingConnection()) {
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        auto head = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, head] {
            if (head->endsWith("\r\n\r\n"))
                return; // already serving; whatever else comes is ignored
            *head += s->readAll();
            const qsizetype end = head->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Cutting off what follows the blank line makes the endsWith test above hold from now
            // on, so a connection is served only once.
            head->truncate(end + 4);
            serve(s, *head);
        });
    }
}

void MjpegServer::serve(QTcpSocket* s, const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    const QString path = QString::fromUtf8(first.value(1));
    QByteArray authorization;
    // Header names are compared in lower case, but the value is cut from the line as sent; 14 is
    // the length of "authorization:". A repeated header overrides the earlier one.
    for (const QByteArray& line : lines) {
        if (line.toLower().startsWith("authorization:"))
            authorization = line.mid(14).trimmed();
    }
    if (serveDocument(s, path, authorization))
        return;
    MjpegStream stream;
    bool known = false;
    {
        QMutexLocker l(&m_lock);
        known = m_streams.contains(path);
        stream = m_streams.value(path);
    }
    const bool needsCredentials = !stream.login.isEmpty() || !stream.password.isEmpty();
    const QByteArray expected = "Basic " + (stream.login + QLatin1Char(':') + stream.password).toUtf8().toBase64();
    const QString credentials = authorization.isEmpty() ? QStringLiteral("none")
                                : authorization == expected ? QStringLiteral("good")
                                                            : QStringLiteral("bad");
    {
        QMutexLocker l(&m_lock);
        m_requests << path + QLatin1Char(' ') + credentials;
    }
    auto answer = [s](const QByteArray& status, const QByteArray& extra) {
        s->write("HTTP/1.0 " + status + "\r\n" + extra + "Content-Length: 0\r\nConnection: close\r\n\r\n");
        s->flush();
        s->disconnectFromHost();
    };
    if (!known) {
        answer("404 Not Found", QByteArray());
        return;
    }
    if (needsCredentials && authorization != expected) {
        answer("401 Unauthorized", "WWW-Authenticate: Basic realm=\"camera\"\r\n");
        return;
    }
    s->write("HTTP/1.0 200 OK\r\nCache-Control: no-cache\r\nConnection: close\r\n"
             "Content-Type: multipart/x-mixed-replace; boundary=frame\r\n\r\n");
    auto* timer = new QTimer(s);
    auto sent = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, s, [s, timer, sent, stream] {
        // Checked before a picture is sent: with dropAfter 3, ticks 1 to 3 send pictures and tick
        // 4 cuts the link, and 0 cuts it before the first picture. It stands before the proper
        // end, so the cut wins when both limits are reached. abort() discards data not yet sent.
        if (stream.dropAfter >= 0 && *sent >= stream.dropAfter) {
            timer->stop();
            s->abort();
            return;
        }
        if (stream.frames > 0 && *sent >= stream.frames) {
            timer->stop();
            s->write("--frame--\r\n");
            s->flush();
            s->disconnectFromHost();
            return;
        }
        ++*sent;
        const QString text = (stream.label.isEmpty() ? QString() : stream.label + QLatin1Char('\n'))
                             + QStringLiteral("кадр %1").arg(*sent);
        const QByteArray jpeg = VideoSim::makeJpeg(text, *sent * 15, stream.size.width(), stream.size.height());
        s->write("--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(jpeg.size())
                 + "\r\n\r\n" + jpeg + "\r\n");
    });
    // 10 a second gives 100 ms and 30 gives 33 ms; zero or less is taken as 1, a picture a second.
    // The first picture leaves one interval after the header.
    timer->start(1000 / qMax(1, stream.framesPerSecond));
}

} // namespace videosim
