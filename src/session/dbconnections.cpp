#include "session/dbconnections.h"

#include "platform/dialogs/messages.h"
#include "session/sessionstate.h"
#include "session/linkmonitor.h"
#include "session/log.h"
#include "session/workerwait.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace vessar::session {

using vessar::db::ConnectionParams;
using vessar::db::DbError;
using vessar::db::Session;

ConnectLock& DbConnectLock()
{
    static ConnectLock m;
    return m;
}

namespace {

ConnectionParams standardParams(const QString& file)
{
    ConnectionParams p;
    p.location = vessar::session::state().dbLocation();
    p.file = file;
    p.slash = vessar::session::state().dbPathSlash();
    p.user = QStringLiteral("SYSDBA");
    p.password = vessar::session::state().dbPassword();
    p.charset = QStringLiteral("UTF8");
    return p;
}

// The main pair. A reconnect opens a fresh pair on a worker thread and puts it in place here on
// the user-interface thread; the pair it replaces (closed by the lost-link hook) is kept until
// the next reconnect, so that a caller still holding a reference to it meets a closed connection
// rather than a freed one.
struct MainPair {
    std::unique_ptr<Session> main = std::make_unique<Session>();
    std::unique_ptr<Session> image = std::make_unique<Session>();
};
MainPair g_pair;
MainPair g_retired;

Session& mainSession(int which) { return which == 1 ? *g_pair.main : *g_pair.image; }

// The parameters each main connection was last opened with (a closed Session keeps them too,
// but an unopened one has none).
ConnectionParams g_mainParams;
ConnectionParams g_imageParams;
bool g_mainKnown = false;

std::unique_ptr<Session> g_eventDb;
std::unique_ptr<Session> g_eventImageDb;
std::unique_ptr<Session> openOrRecover(const ConnectionParams& params)
{
    auto s = std::make_unique<Session>();
    try {
        ConnectSession(*s, params);
    } catch (const DbError& e) {
        // A database restarting behind a server whose event link is already up: the workstation
        // rides it out with the banner and the reconnect timer instead of ending.
        qCWarning(lcSession) << "event-side connection not opened, the link recovery starts:" << e.message();
        if (!pFibErrorHandler1FIBErrorEvent(e))
            StartDbLinkRecovery();
    }
    return s;
}

} // namespace

ConnectionParams StandardMainParams() { return standardParams(QStringLiteral("CBASE.FDB")); }
ConnectionParams StandardImageParams() { return standardParams(QStringLiteral("GBASE.FDB")); }

void ConnectSession(Session& session, const ConnectionParams& params)
{
    std::lock_guard<ConnectLock> lock(DbConnectLock());
    session.open(params);
}

void ConnectSessionWithin(Session& session, const ConnectionParams& params, std::chrono::milliseconds lockWait)
{
    std::unique_lock<ConnectLock> lock(DbConnectLock(), std::defer_lock);
    if (!lock.try_lock_for(lockWait))
        throw DbError::notConnectedError(QStringLiteral("подключение занято другим потоком"));
    session.open(params);
}

Session& pFIBDatabase1() { return mainSession(1); }
Session& pFIBDatabase2() { return mainSession(2); }

void OpenMainConnections(const ConnectionParams& main, const ConnectionParams& image)
{
    g_mainParams = main;
    g_imageParams = image;
    g_mainKnown = true;
    try {
        ConnectSession(pFIBDatabase1(), main);
        ConnectSession(pFIBDatabase2(), image);
    } catch (const DbError&) {
        CloseMainConnections(); // the creation of the main window reports it
        throw;
    }
}

void OpenMainConnections() { OpenMainConnections(StandardMainParams(), StandardImageParams()); }

void CloseMainConnections()
{
    pFIBDatabase1().close();
    pFIBDatabase2().close();
}

void ReconnectMainConnections(std::chrono::milliseconds lockWait)
{
    const ConnectionParams main = MainConnectionParams();
    const ConnectionParams image = ImageConnectionParams();
    MainPair fresh;
    try {
        // The connects may wait for the lock and the server for seconds: on a worker, while the
        // window keeps painting and the event link's frames are handled.
        RunOnWorkerAndWait([&] {
            std::unique_lock<ConnectLock> lock(DbConnectLock(), std::defer_lock);
            if (!lock.try_lock_for(lockWait))
                throw DbError::notConnectedError(QStringLiteral("подключение занято другим потоком"));
            fresh.main->open(main);
            fresh.image->open(image);
        });
    } catch (const DbError&) {
        CloseMainConnections();
        throw;
    }
    CloseMainConnections();
    g_retired = std::move(g_pair);
    g_pair = std::move(fresh);
}

ConnectionParams MainConnectionParams() { return g_mainKnown ? g_mainParams : StandardMainParams(); }
ConnectionParams ImageConnectionParams() { return g_mainKnown ? g_imageParams : StandardImageParams(); }

vessar::db::Result DbQuery(Session& session, const QString& sql, const vessar::db::Params& params)
{
    return WithLinkHook([&] { return session.query(sql, params); });
}

long long DbExec(Session& session, const QString& sql, const vessar::db::Params& params)
{
    return WithLinkHook([&] { return session.exec(sql, params); });
}

QVariant DbScalar(Session& session, const QString& sql, const vessar::db::Params& params, const QVariant& def)
{
    return WithLinkHook([&] { return session.scalar(sql, params, def); });
}

std::unique_ptr<Session> OpenWorkerSession(const ConnectionParams& params)
{
    auto s = std::make_unique<Session>();
    WithLinkHook([&] { ConnectSession(*s, params); });
    return s;
}

std::unique_ptr<Session> OpenEventDatabase() { return openOrRecover(MainConnectionParams()); }
std::unique_ptr<Session> OpenEventImageDatabase() { return openOrRecover(ImageConnectionParams()); }

void CreateEventsDB()
{
    if (g_eventDb)
        CloseEventsDB();
    if (vessar::session::state().dbLost())
        return;
    std::unique_ptr<Session> s = OpenEventDatabase();
    if (s->isOpen())
        g_eventDb = std::move(s);
}

void CreateEventsGDB()
{
    if (g_eventImageDb)
        CloseEventsGDB();
    if (vessar::session::state().dbLost())
        return;
    std::unique_ptr<Session> s = OpenEventImageDatabase();
    if (s->isOpen())
        g_eventImageDb = std::move(s);
}

void CloseEventsDB()
{
    std::unique_ptr<Session> s = std::move(g_eventDb);
    if (s)
        s->close();
}

void CloseEventsGDB()
{
    std::unique_ptr<Session> s = std::move(g_eventImageDb);
    if (s)
        s->close();
}

Session* EventDatabase() { return g_eventDb.get(); }
Session* EventImageDatabase() { return g_eventImageDb.get(); }

} // namespace vessar::session
