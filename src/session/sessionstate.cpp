/*
 * Holds the values one client session shares between threads: server address and access key,
 * operator login, database settings, captions and link flags. Callers reach the object through
 * state(), which hands out the installed instance or a default one, and then read or write single
 * fields. Each accessor takes the same mutex and passes values by copy, so a worker that runs
 * ExchangeServerCommand can read while the user-interface thread writes. Setters store what they
 * get, without a check or a notification; whoever needs to react has to ask again. Values that
 * belong together have methods that handle them under one lock.
 */
#include "session/sessionstate.h"

#include "platform/crypto/digests.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTime>

#include <atomic>

using vessar::crypto::Md5DigestToHex;
using vessar::crypto::Md5OfText;

namespace vessar::session {

namespace {

// Null means that nothing is installed and state() falls back to defaultState(). The pointer is
// not owned, and m_lock does not cover it.
SessionState* g_installed = nullptr;

SessionState& defaultState()
{
    // Built on the first call that finds nothing installed. The language runs this initialisation
    // once, even when several threads arrive together.
    static SessionState s;
    return s;
}

} // namespace

// The starting host, ports, photo factor and captions are repeated as literals in reset(). Change
// a default in both places, or a reset session will differ from a new one.
SessionState::SessionState()
    : m_serverHost(QStringLiteral("localhost")),
      m_serverPort(7713),
      m_eventPort(7712),
      m_sessionUniqueId(QString()),
      m_clientIdent(QString()),
      m_operatorLogin(QString()),
      m_operatorPassHash(QString()),
      m_operatorType(0),
      m_operatorSet(QString()),
      m_operatorSet2(QString()),
      m_operatorSet3(QString()),
      m_dbLocation(QString()),
      m_dbPathSlash(false),
      m_dbPassword(QString()),
      m_serverVersion(ServerVersionNumbers{0, 0, 0, 0, 0}),
      m_settingsDir(QString()),
      m_noStartProgress(false),
      m_photoSizeFactor(1),
      m_propCaption1(QStringLiteral("Свойство #1")),
      m_propCaption2(QStringLiteral("Свойство #2")),
      m_propCaption3(QStringLiteral("Свойство #3")),
      m_propCaption4(QStringLiteral("Свойство #4")),
      m_videoServerHost(QString()),
      m_eventImageHost(QString()),
      m_eventImagePort(QString()),
      m_serverAccessKey(QString()),
      m_serverOffline(false),
      m_dbLost(false),
      m_eventClientConnected(false),
      m_captureKeyClientConnected(false)
{
}

QString SessionState::serverHost() const
{
    std::lock_guard<std::mutex> l(m_lock);
    // The return value is copied before the guard is destroyed, so the copy happens under the
    // lock. Returning a reference would let the caller read the field after the mutex is released.
    return m_serverHost;
}

void SessionState::setServerHost(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_serverHost = value;
}

quint16 SessionState::serverPort() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_serverPort;
}

// Host and port are locked separately. A request built between setServerHost and this call
// combines the new host with the old port, so set both before requests start.
void SessionState::setServerPort(quint16 value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_serverPort = value;
}

quint16 SessionState::eventPort() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_eventPort;
}

void SessionState::setEventPort(quint16 value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_eventPort = value;
}

// Sent as "uniqueid" when ExchangeServerCommand logs in again, so it has to stay the same for the
// whole session; reset() leaves it alone.
QString SessionState::sessionUniqueId() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_sessionUniqueId;
}

void SessionState::setSessionUniqueId(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_sessionUniqueId = value;
}

QString SessionState::clientIdent() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_clientIdent;
}

void SessionState::setClientIdent(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_clientIdent = value;
}

QString SessionState::operatorLogin() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_operatorLogin;
}

void SessionState::setOperatorLogin(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_operatorLogin = value;
}

QString SessionState::operatorPassHash() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_operatorPassHash;
}

// Stores the text as given and does no hashing. The renewed login sends it unchanged as
// "password", so the caller must pass the finished hash. To change the login as well, use
// setOperatorCredentials.
void SessionState::setOperatorPassHash(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_operatorPassHash = value;
}

quint16 SessionState::operatorType() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_operatorType;
}

void SessionState::setOperatorType(quint16 value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_operatorType = value;
}

QString SessionState::operatorSet() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_operatorSet;
}

void SessionState::setOperatorSet(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_operatorSet = value;
}

QString SessionState::operatorSet2() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_operatorSet2;
}

void SessionState::setOperatorSet2(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_operatorSet2 = value;
}

QString SessionState::operatorSet3() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_operatorSet3;
}

void SessionState::setOperatorSet3(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_operatorSet3 = value;
}

QString SessionState::dbLocation() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_dbLocation;
}

void SessionState::setDbLocation(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_dbLocation = value;
}

bool SessionState::dbPathSlash() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_dbPathSlash;
}

void SessionState::setDbPathSlash(bool value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_dbPathSlash = value;
}

QString SessionState::dbPassword() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_dbPassword;
}

void SessionState::setDbPassword(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_dbPassword = value;
}

ServerVersionNumbers SessionState::serverVersion() const
{
    std::lock_guard<std::mutex> l(m_lock);
    // The whole struct is copied under one lock, so its numbers come from the same
    // setServerVersion call. All zeros is the state before a version is set and after reset().
    return m_serverVersion;
}

void SessionState::setServerVersion(const ServerVersionNumbers& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_serverVersion = value;
}

QString SessionState::settingsDir() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_settingsDir;
}

void SessionState::setSettingsDir(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_settingsDir = value;
}

bool SessionState::noStartProgress() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_noStartProgress;
}

void SessionState::setNoStartProgress(bool value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_noStartProgress = value;
}

quint8 SessionState::photoSizeFactor() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_photoSizeFactor;
}

// Takes any quint8, 0 included; the starting value is 1.
void SessionState::setPhotoSizeFactor(quint8 value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_photoSizeFactor = value;
}

QString SessionState::propCaption1() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_propCaption1;
}

void SessionState::setPropCaption1(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_propCaption1 = value;
}

QString SessionState::propCaption2() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_propCaption2;
}

void SessionState::setPropCaption2(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_propCaption2 = value;
}

QString SessionState::propCaption3() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_propCaption3;
}

void SessionState::setPropCaption3(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_propCaption3 = value;
}

QString SessionState::propCaption4() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_propCaption4;
}

// Reads the four fields directly instead of calling propCaption1() and its siblings: m_lock is a
// plain std::mutex, and locking it again on the same thread would deadlock.
QStringList SessionState::propCaptions() const
{
    std::lock_guard<std::mutex> l(m_lock);
    // The order is fixed: index 0 holds caption 1 and index 3 holds caption 4.
    return {m_propCaption1, m_propCaption2, m_propCaption3, m_propCaption4};
}

void SessionState::setPropCaption4(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_propCaption4 = value;
}

QString SessionState::videoServerHost() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_videoServerHost;
}

void SessionState::setVideoServerHost(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_videoServerHost = value;
}

QString SessionState::eventImageHost() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_eventImageHost;
}

void SessionState::setEventImageHost(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_eventImageHost = value;
}

QString SessionState::eventImagePort() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_eventImagePort;
}

void SessionState::setEventImagePort(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_eventImagePort = value;
}

QString SessionState::serverAccessKey() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_serverAccessKey;
}

// After a renewed login the worker stores the new key here and then resends; the resend reads the
// key afresh, so this store must come first.
void SessionState::setServerAccessKey(const QString& value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_serverAccessKey = value;
}

bool SessionState::serverOffline() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_serverOffline;
}

// ExecServerCommand sets this after a broken exchange and from then on returns Offline without
// sending, until someone sets it back to false or calls reset().
void SessionState::setServerOffline(bool value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_serverOffline = value;
}

bool SessionState::dbLost() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_dbLost;
}

// Set to true when a database error reports a lost link while a pending row is written or deleted.
void SessionState::setDbLost(bool value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_dbLost = value;
}

bool SessionState::eventClientConnected() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_eventClientConnected;
}

void SessionState::setEventClientConnected(bool value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_eventClientConnected = value;
}

bool SessionState::captureKeyClientConnected() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_captureKeyClientConnected;
}

void SessionState::setCaptureKeyClientConnected(bool value)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_captureKeyClientConnected = value;
}

// Writes both halves under one lock. With two separate setter calls, a login renewed in between
// could send the new name with the old hash.
void SessionState::setOperatorCredentials(const QString& login, const QString& passHash)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_operatorLogin = login;
    m_operatorPassHash = passHash;
}

// The reading half of setOperatorCredentials: login first, hash second, both from the same moment.
std::pair<QString, QString> SessionState::operatorCredentials() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return {m_operatorLogin, m_operatorPassHash};
}

// Puts the fields listed below back to their starting values in one locked step. Fields not listed
// keep their values, among them the session id, client ident, database password, settings
// directory, image and video hosts and the two client-connected flags.
void SessionState::reset()
{
    std::lock_guard<std::mutex> l(m_lock);
    m_serverHost = QStringLiteral("localhost");
    m_serverPort = 7713;
    m_eventPort = 7712;
    m_operatorLogin = QString();
    m_operatorPassHash = QString();
    m_operatorType = 0;
    m_operatorSet = QString();
    m_operatorSet2 = QString();
    m_operatorSet3 = QString();
    m_dbLocation = QString();
    m_dbPathSlash = false;
    m_serverVersion = ServerVersionNumbers{0, 0, 0, 0, 0};
    m_noStartProgress = false;
    m_photoSizeFactor = 1;
    m_propCaption1 = QStringLiteral("Свойство #1");
    m_propCaption2 = QStringLiteral("Свойство #2");
    m_propCaption3 = QStringLiteral("Свойство #3");
    m_propCaption4 = QStringLiteral("Свойство #4");
    m_serverAccessKey = QString();
    m_serverOffline = false;
    m_dbLost = false;
}

// Keeps only the pointer: the caller must keep the object alive until another one or null is
// installed. Null brings back the default instance. Call it while no other thread uses state(),
// because the pointer is read without a lock.
void SessionState::install(SessionState* state)
{
    g_installed = state;
}

SessionState& state()
{
    // The choice is made anew on each call, so a reference kept from before install() still points
    // to the earlier object.
    return g_installed ? *g_installed : defaultState();
}

QString MakeSessionUniqueId()
{
    // In place of a window handle: the process id and a per-process counter make the text unique.
    static std::atomic<quint64> counter{0};
    // Shifting by 20 bits leaves room for 1048575 calls before the sum reaches the range of the
    // next process id. Process 1000 gets 1048576001 on its first call. The atomic increment gives
    // concurrent callers different numbers.
    const quint64 unique = (static_cast<quint64>(QCoreApplication::applicationPid()) << 20) + ++counter;
    // The parts are joined as decimal digits with no separator or padding. The draw is 0 to 65534,
    // as the bound is exclusive. With 1048576001, a draw of 42 and minute 7, the text is
    // "1048576001427".
    const QString t = QString::number(unique) + QString::number(QRandomGenerator::global()->bounded(65535))
        + QString::number(QTime::currentTime().minute());
    // Hashing gives the id a fixed length, however many digits the joined text has.
    return Md5DigestToHex(Md5OfText(t));
}

} // namespace vessar::session
