#include "monitoring/videoserverclient.h"

#include "monitoring/log.h"

#include <QTcpSocket>

namespace vessar::monitoring {

namespace {

// Reads one line up to LF (a CR before it is dropped) within the time limit; false on time-out,
// a closed link or a line longer than the cap.
bool readLine(QTcpSocket& s, int timeoutMs, QString* line)
{
    QByteArray buf;
    while (true) {
        if (s.canReadLine()) {
            buf = s.readLine(4096);
            break;
        }
        if (s.bytesAvailable() > 4096)
            return false;
        if (!s.waitForReadyRead(timeoutMs))
            return false;
    }
    if (buf.endsWith('\n'))
        buf.chop(1);
    if (buf.endsWith('\r'))
        buf.chop(1);
    *line = QString::fromUtf8(buf);
    return true;
}

bool sendLine(QTcpSocket& s, const QString& text, int timeoutMs)
{
    const QByteArray bytes = text.toUtf8() + "\r\n";
    if (s.write(bytes) != bytes.size())
        return false;
    while (s.bytesToWrite() > 0)
        if (!s.waitForBytesWritten(timeoutMs))
            return false;
    return true;
}

bool connectTo(QTcpSocket& s, const VideoServerAddress& a, QString* error)
{
    s.connectToHost(a.host, a.port);
    if (s.waitForConnected(a.timeoutMs))
        return true;
    *error = s.errorString();
    return false;
}

// Connects, sends the request and reads the answer line. On failure the status says whether the
// connection or the exchange failed.
bool ask(QTcpSocket& s, const VideoServerAddress& a, const QString& request, QString* line, QString* error,
         VideoServerStatus* status)
{
    if (!connectTo(s, a, error)) {
        *status = VideoServerStatus::ConnectFailed;
        return false;
    }
    if (!sendLine(s, request, a.timeoutMs) || !readLine(s, a.timeoutMs, line)) {
        *error = s.errorString();
        *status = VideoServerStatus::Failed;
        qCWarning(lcMonitoring) << "video server:" << request << "failed:" << *error;
        return false;
    }
    return true;
}

} // namespace

int ArchiveKind(const QString& path)
{
    if (path.endsWith(QLatin1Char('1')))
        return 1;
    if (path.endsWith(QLatin1Char('2')))
        return 2;
    return 0;
}

FrameLookup LookupEventFrames(const VideoServerAddress& address, const QString& frameName)
{
    FrameLookup out;
    QTcpSocket s;
    QString line;
    if (!ask(s, address, QStringLiteral("R") + frameName, &line, &out.error, &out.status))
        return out;
    s.disconnectFromHost();
    if (line == QLatin1String("none") || line.isEmpty()) {
        out.status = VideoServerStatus::NotFound;
        return out;
    }
    out.status = VideoServerStatus::Ok;
    out.path = line;
    return out;
}

ArchiveFetch FetchArchiveFile(const VideoServerAddress& address, const QString& path)
{
    ArchiveFetch out;
    QTcpSocket s;
    QString line;
    if (!ask(s, address, QStringLiteral("F") + path, &line, &out.error, &out.status))
        return out;
    bool ok = false;
    const qint64 size = line.trimmed().toLongLong(&ok);
    if (!ok || size < 0 || size > address.maxFileBytes) {
        // A size we will not hold in memory (or no size at all) ends the exchange before any byte.
        // For the operator it is a file that cannot be shown, whatever its kind: "not found".
        qCWarning(lcMonitoring) << "video server: refused size line" << line << "for" << path;
        out.status = VideoServerStatus::NotFound;
        out.error = QStringLiteral("размер файла: ") + line;
        return out;
    }
    QByteArray data;
    data.reserve(static_cast<qsizetype>(size));
    while (data.size() < size) {
        if (s.bytesAvailable() == 0 && !s.waitForReadyRead(address.timeoutMs))
            break;
        data += s.read(size - data.size());
    }
    if (data.size() < kArchiveMinBytes) {
        sendLine(s, QStringLiteral("Q"), address.timeoutMs);
        out.status = VideoServerStatus::NotFound;
        return out;
    }
    if (data.size() < size) {
        out.error = s.error() == QAbstractSocket::UnknownSocketError ? QStringLiteral("время ожидания истекло")
                                                                     : s.errorString();
        return out;
    }
    s.disconnectFromHost();
    out.status = VideoServerStatus::Ok;
    out.data = data;
    return out;
}

ArchiveFetch ConnectWithoutFetch(const VideoServerAddress& address)
{
    ArchiveFetch out;
    QTcpSocket s;
    if (!connectTo(s, address, &out.error)) {
        out.status = VideoServerStatus::ConnectFailed;
        return out;
    }
    s.disconnectFromHost();
    out.status = VideoServerStatus::Ok;
    return out;
}

} // namespace vessar::monitoring
