/*
 * Runs two loopback servers on one private thread: a line protocol that looks up and hands out
 * photo files, and an HTTP server for event images. The setters fill tables under m_lock, and the
 * handlers read them under the same lock while answering. A client can send R to learn a path and
 * then F with that path on the same link. Scripted entries come before demo pictures, and the
 * plain "none", empty file or 404 comes last. Requests are recorded before they are answered, so a
 * client that has its reply finds its request in the log.
 */
#include "videosim.h"

#include "monitoring/photoseries.h"

#include "platform/threadhandover.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMutexLocker>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>

namespace videosim {

VideoSim::VideoSim()
{
    m_home = new QObject;
    // Only an object without a parent can be moved to another thread. With it as their context,
    // the lambdas connected in start() run on m_thread.
    m_home->moveToThread(&m_thread);
    vessar::platform::MarkThreadEnd(m_thread);
    m_thread.start();
}

VideoSim::~VideoSim()
{
    // The servers and their links end on their own thread; the empty home goes afterwards.
    QObject* home = m_home;
    vessar::platform::RunBlockingOn(home, [home] { qDeleteAll(home->children()); });
    m_thread.quit();
    m_thread.wait();
    vessar::platform::TakeOver(&m_thread);
    delete m_home;
}

bool VideoSim::start(quint16 photoPort, quint16 imagePort)
{
    bool ok = false;
    vessar::platform::RunBlockingOn(m_home, [&] {
        m_photo = new QTcpServer(m_home);
        m_image = new QTcpServer(m_home);
        // A taken photo port leaves the image port untried, and its number then reads 0. When port
        // 0 is asked for, serverPort() gives the port the system chose.
        ok = m_photo->listen(QHostAddress::LocalHost, photoPort) && m_image->listen(QHostAddress::LocalHost, imagePort);
        m_photoPort = m_photo->serverPort();
        m_imagePort = m_image->serverPort();
        QObject::connect(m_photo, &QTcpServer::newConnection, m_home, [this] { onPhotoConnection(); });
        QObject::connect(m_image, &QTcpServer::newConnection, m_home, [this] { onImageConnection(); });
    });
    return ok;
}

void VideoSim::setFrames(const QString& frameName, const QString& path)
{
    QMutexLocker l(&m_lock);
    m_frames.insert(frameName, path);
}

void VideoSim::setSilentLookup(const QString& frameName)
{
    QMutexLocker l(&m_lock);
    m_silent.insert(frameName);
}

void VideoSim::setFile(const QString& path, const ArchiveFile& file)
{
    QMutexLocker l(&m_lock);
    m_files.insert(path, file);
}

void VideoSim::setDemoMode(bool on)
{
    QMutexLocker l(&m_lock);
    m_demo = on;
}

void VideoSim::setImage(const QString& eventId, const ImageAnswer& answer)
{
    QMutexLocker l(&m_lock);
    m_images.insert(eventId, answer);
}

QStringList VideoSim::requests() const
{
    QMutexLocker l(&m_lock);
    return m_requests;
}

void VideoSim::clearRequests()
{
    QMutexLocker l(&m_lock);
    m_requests.clear();
}

void VideoSim::record(const QString& line)
{
    // m_lock is not recursive, so this must not be called with it held; the handlers record before
    // they lock.
    QMutexLocker l(&m_lock);
    m_requests << line;
}

QByteArray VideoSim::makeJpeg(const QString& text, int hue, int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(hue % 360, 120, 200));
    QPainter p(&img);
    p.setPen(Qt::black);
    QFont f = p.font();
    // A height of 240 gives 30-pixel letters; under 8 the size would be 0, which Qt does not
    // accept.
    f.setPixelSize(height / 8);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 85);
    return bytes;
}

void VideoSim::onPhotoConnection()
{
    while (QTcpSocket* s = m_photo->nextPendingConnection()) {
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
            // One read can bring several lines or half of one; the half stays in the socket until
            // its end arrives.
            while (s->canReadLine()) {
                QByteArray line = s->readLine();
                while (line.endsWith('\n') || line.endsWith('\r'))
                    line.chop(1);
                handlePhotoLine(s, QString::fromUtf8(line));
            }
        });
    }
}

void VideoSim::handlePhotoLine(QTcpSocket* s, const QString& line)
{
    record(line);
    if (line.startsWith(QLatin1Char('R'))) {
        const QString name = line.mid(1);
        QString answer;
        {
            QMutexLocker l(&m_lock);
            // Silence beats both a scripted path and demo mode; the line is already recorded by
            // now.
            if (m_silent.contains(name))
                return;
            answer = m_frames.value(name, m_demo ? QStringLiteral("/archive/") + name + QStringLiteral(".2")
                                                 : QStringLiteral("none"));
        }
        s->write(answer.toUtf8() + "\r\n");
        return;
    }
    if (line.startsWith(QLatin1Char('F'))) {
        const QString path = line.mid(1);
        ArchiveFile file;
        {
            QMutexLocker l(&m_lock);
            if (m_files.contains(path)) {
                file = m_files.value(path);
            } else if (m_demo) {
                // /archive/A17.2 gives the name A17 and a series of three pictures with hues 90,
                // 180 and 270; a path ending in 1 gets the first picture alone.
                const QString name = path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
                QList<QByteArray> frames;
                for (int i = 1; i <= 3; ++i)
                    frames << makeJpeg(name + QStringLiteral("\nкадр %1").arg(i), i * 90);
                file.data = path.endsWith(QLatin1Char('1')) ? frames.first()
                                                            : vessar::monitoring::BuildPhotoSeries(frames);
            }
        }
        // The size line and the bytes sent are set apart: 1000 bytes of data with declaredSize
        // 1500 and sendBytes 400 announce 1500 and send 400. A sendBytes above the data's size
        // sends all of it. Outside demo mode a path with no file set answers size 0.
        const qint64 size = file.declaredSize >= 0 ? file.declaredSize : file.data.size();
        s->write(QByteArray::number(size) + "\r\n");
        const qint64 n = file.sendBytes >= 0 ? qMin<qint64>(file.sendBytes, file.data.size()) : file.data.size();
        s->write(file.data.left(static_cast<qsizetype>(n)));
        if (file.drop) {
            s->flush();
            s->disconnectFromHost();
        }
        return;
    }
    // "Q" and anything else: recorded only.
}

void VideoSim::onImageConnection()
{
    while (QTcpSocket* s = m_image->nextPendingConnection()) {
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
            *buffer += s->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
            const QString target = first.size() > 1 ? QString::fromUtf8(first.at(1)) : QString();
            buffer->clear();
            record(target);
            // 6 is the length of "/?img=", so "/?img=77" gives 77; the id is compared as sent,
            // with no percent decoding.
            const QString id = target.startsWith(QStringLiteral("/?img=")) ? target.mid(6) : QString();
            ImageAnswer a;
            {
                QMutexLocker l(&m_lock);
                if (m_images.contains(id))
                    a = m_images.value(id);
                else if (m_demo)
                    a.body = makeJpeg(QStringLiteral("событие ") + id, 200);
                else
                    a = ImageAnswer{404, "text/plain", "not found", false};
            }
            // The link stays open with nothing written, so the client runs into its own time-out.
            if (a.silent)
                return;
            const QByteArray reason = a.status == 200 ? "OK" : a.status == 404 ? "Not Found" : "Error";
            s->write("HTTP/1.1 " + QByteArray::number(a.status) + " " + reason + "\r\nContent-Type: " + a.contentType
                     + "\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n"
                     + a.body);
            s->flush();
            s->disconnectFromHost();
        });
    }
}

} // namespace videosim
