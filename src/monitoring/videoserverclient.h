#pragma once
// The line protocol of the installation's video server (photo archive): "R" + frame name asks
// for the path of an event's archive file (answer: the path or "none"), "F" + path fetches the
// file (answer: its size in bytes on a line, then the bytes), "Q" is sent before closing when the
// file is too small to hold a picture. Lines end with CR LF. Every request has its own
// connection, and every wait is bounded. Blocking: run it off the user-interface thread.
#include <QByteArray>
#include <QString>

namespace vessar::monitoring {

struct VideoServerAddress {
    QString host;
    quint16 port = 7727;
    int timeoutMs = 5000;             // connect, and each wait for data
    qint64 maxFileBytes = 64 * 1024 * 1024;
};

enum class VideoServerStatus {
    Ok,
    NotFound,       // "none", a file under 100 bytes, or a size line refused (no number, over the cap)
    ConnectFailed,
    Failed,         // the exchange broke or timed out
};

struct FrameLookup {
    VideoServerStatus status = VideoServerStatus::Failed;
    QString path;
    QString error;
};
FrameLookup LookupEventFrames(const VideoServerAddress& address, const QString& frameName);

struct ArchiveFetch {
    VideoServerStatus status = VideoServerStatus::Failed;
    QByteArray data;
    QString error;
};
// A file shorter than 100 bytes is answered with "Q" and counts as not found.
ArchiveFetch FetchArchiveFile(const VideoServerAddress& address, const QString& path);
// For a path of no kind the viewer only connects, fetches nothing and closes the link: Ok with no
// data, or ConnectFailed.
ArchiveFetch ConnectWithoutFetch(const VideoServerAddress& address);

// What the archive path's last character says: 1 one picture, 2 a series, 0 nothing to show.
int ArchiveKind(const QString& path);

inline constexpr int kArchiveMinBytes = 100;

} // namespace vessar::monitoring
