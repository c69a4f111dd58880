/*
 * Holds the session values that the windows share as plain globals, and keeps the access key and
 * the two link flags private behind one mutex. Each accessor takes the lock for a single read or
 * write, so two calls in a row are not one atomic step. ResetSessionState goes through the same
 * setters for those three.
 */
#include "shell/gvars.h"

#include "shell/convert.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTime>

#include <atomic>

namespace gvars {

QString ServerHost = QStringLiteral("localhost");
quint16 ServerPort = 7713;
quint16 EventPort = 7712;
QString SessionUniqueId;
QString ClientIdent;
QString OperatorLogin;
QString OperatorPassHash;
quint16 OperatorType = 0;
QString OperatorSet;
QString OperatorSet2;
QString OperatorSet3;
QString DbLocation;
bool DbPathSlash = false;
QString DbPassword;
std::array<quint16, 5> ServerVersion{0, 0, 0, 0, 0};
QString SettingsDir;
bool NoStartProgress = false;
quint8 PhotoSizeFactor = 1;
QString PropCaption1 = QStringLiteral("Свойство #1");
QString PropCaption2 = QStringLiteral("Свойство #2");
QString PropCaption3 = QStringLiteral("Свойство #3");
QString PropCaption4 = QStringLiteral("Свойство #4");
QString VideoServerHost;
QString EventImageHost, EventImagePort;

namespace {
QString g_accessKey;
bool g_serverOffline = false;
bool g_dbLost = false;
} // namespace

std::mutex& LinkStateLock()
{
    // Built on first use, which C++ makes thread-safe, so the mutex is ready even if another
    // file's global needs it during start-up.
    static std::mutex m;
    return m;
}

QString ServerAccessKey()
{
    std::lock_guard<std::mutex> l(LinkStateLock());
    return g_accessKey;
}

void SetServerAccessKey(const QString& key)
{
    std::lock_guard<std::mutex> l(LinkStateLock());
    g_accessKey = key;
}

bool ServerOffline()
{
    std::lock_guard<std::mutex> l(LinkStateLock());
    return g_serverOffline;
}

void SetServerOffline(bool on)
{
    std::lock_guard<std::mutex> l(LinkStateLock());
    g_serverOffline = on;
}

bool DbLost()
{
    std::lock_guard<std::mutex> l(LinkStateLock());
    return g_dbLost;
}

void SetDbLost(bool on)
{
    std::lock_guard<std::mutex> l(LinkStateLock());
    g_dbLost = on;
}

QString MakeSessionUniqueId()
{
    // In place of a window handle: the process id and a per-process counter make the text unique.
    static std::atomic<quint64> counter{0};
    // The shift leaves the low 20 bits to the counter: process 3 gives 3145728 + 1 = 3145729 on
    // its first call.
    const quint64 unique = (static_cast<quint64>(QCoreApplication::applicationPid()) << 20) + ++counter;
    const QString t = QString::number(unique) + QString::number(QRandomGenerator::global()->bounded(65535))
        + QString::number(QTime::currentTime().minute());
    return Md5DigestToHex(Md5OfText(t));
}

// SessionUniqueId, ClientIdent, DbPassword, SettingsDir and the video and event image hosts keep
// their values.
void ResetSessionState()
{
    ServerHost = QStringLiteral("localhost");
    ServerPort = 7713;
    EventPort = 7712;
    // Do not hold LinkStateLock around these three calls: each setter takes it, and a std::mutex
    // cannot be locked twice by one thread.
    SetServerAccessKey(QString());
    SetServerOffline(false);
    SetDbLost(false);
    OperatorLogin.clear();
    OperatorPassHash.clear();
    OperatorType = 0;
    OperatorSet.clear();
    OperatorSet2.clear();
    OperatorSet3.clear();
    DbLocation.clear();
    DbPathSlash = false;
    ServerVersion = {0, 0, 0, 0, 0};
    NoStartProgress = false;
    PhotoSizeFactor = 1;
    PropCaption1 = QStringLiteral("Свойство #1");
    PropCaption2 = QStringLiteral("Свойство #2");
    PropCaption3 = QStringLiteral("Свойство #3");
    PropCaption4 = QStringLiteral("Свойство #4");
}

} // namespace gvars
