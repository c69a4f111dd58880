#pragma once
// The database connections of the process: the main pair of the user-interface thread
// (pFIBDatabase1 on CBASE.FDB, pFIBDatabase2 on GBASE.FDB), the event-side pair of the live-event
// handlers, the pairs of the photo monitor and the private connection of every worker thread.
// Every connect runs while DbConnectLock is held; only the connect itself, never a query.
//
// Statements that should take part in the lost-link recovery go through DbQuery / DbExec /
// DbScalar (or WithLinkHook, linkrecovery.h): a database error passes the lost-link hook and then
// reaches the caller unchanged, so an operation that met a lost link fails visibly.
#include "platform/db/db.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace vessar::session {

// A lock that a waiter can give up on after a while (std::lock_guard / std::unique_lock take it).
// Built on a plain mutex and a condition variable rather than std::timed_mutex, whose timed wait
// goes through a call the thread sanitizer does not follow, so that every ordering it makes stays
// visible to the sanitizer.
class ConnectLock {
public:
    void lock()
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        m_free.wait(guard, [this] { return !m_held; });
        m_held = true;
    }
    bool try_lock()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_held)
            return false;
        m_held = true;
        return true;
    }
    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& wait)
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        if (!m_free.wait_for(guard, wait, [this] { return !m_held; }))
            return false;
        m_held = true;
        return true;
    }
    void unlock()
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_held = false;
        }
        m_free.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_free;
    bool m_held = false;
};

// Held around every connect of every connection of the process. Waiters may give up, so that the
// reconnect probe and the reconnect of the main pair need not wait without end.
ConnectLock& DbConnectLock();

// Parameters from the session state: DbLocation + "/CBASE.FDB" (or "\CBASE.FDB" when DbPathSlash
// is not set), user "SYSDBA", DbPassword, connection character set UTF8.
vessar::db::ConnectionParams StandardMainParams();
// The same for "GBASE.FDB".
vessar::db::ConnectionParams StandardImageParams();

// Opens the session with the parameters while DbConnectLock is held. Throws DbError.
void ConnectSession(vessar::db::Session& session, const vessar::db::ConnectionParams& params);
// As above, but gives up with a DbError ("Нет соединения с базой данных: ...") when the lock is
// not free within lockWait.
void ConnectSessionWithin(vessar::db::Session& session, const vessar::db::ConnectionParams& params,
                          std::chrono::milliseconds lockWait);

// ---- The main pair (user-interface thread only) ---------------------------------------------

vessar::db::Session& pFIBDatabase1();
vessar::db::Session& pFIBDatabase2();

// Connects both main connections (main first). Throws DbError, which does not pass the lost-link
// hook (the creation of the main window reports it); a failure leaves both closed.
void OpenMainConnections(const vessar::db::ConnectionParams& main, const vessar::db::ConnectionParams& image);
void OpenMainConnections(); // with StandardMainParams() and StandardImageParams()
// Disconnects both (the lost-link hook does this on the user-interface thread).
void CloseMainConnections();
// Connects both again with the parameters they were last opened with, main first, while
// DbConnectLock is held (waiting at most lockWait for it). The connects run on a worker thread
// while the calling (user-interface) thread waits with its event loop running; the new pair then
// takes the place of the old one. Throws DbError; a failure leaves both closed.
void ReconnectMainConnections(std::chrono::milliseconds lockWait = std::chrono::milliseconds(10000));

// The parameters worker threads and clones copy: those the main connection was last opened with
// (its password included), or StandardMainParams() when it was never opened.
vessar::db::ConnectionParams MainConnectionParams();
// The same for the image connection.
vessar::db::ConnectionParams ImageConnectionParams();

// ---- Statements through the lost-link hook --------------------------------------------------

vessar::db::Result DbQuery(vessar::db::Session& session, const QString& sql, const vessar::db::Params& params = {});
long long DbExec(vessar::db::Session& session, const QString& sql, const vessar::db::Params& params = {});
QVariant DbScalar(vessar::db::Session& session, const QString& sql, const vessar::db::Params& params = {},
                  const QVariant& def = {});

// ---- Private connections of worker threads --------------------------------------------------

// A new connection of the calling thread, connected under DbConnectLock. Throws DbError (the
// error has passed the lost-link hook).
std::unique_ptr<vessar::db::Session> OpenWorkerSession(const vessar::db::ConnectionParams& params);

// ---- The event-side pair and the photo monitor's pair (user-interface thread) ----------------

// A new connection to the main (image) database with the parameters of pFIBDatabase1
// (pFIBDatabase2), connected under DbConnectLock. The main window is up when these run: a connect
// that fails does not end the program but starts the lost-link recovery (the banner, the retries
// of the reconnect timer); the unconnected session is still returned.
std::unique_ptr<vessar::db::Session> OpenEventDatabase();
std::unique_ptr<vessar::db::Session> OpenEventImageDatabase();

// Rebuilds the event-side connection (closing an existing one first). When the connect fails
// the pair stays empty. While the database link is lost (DbLost) no connect is tried and the
// pair stays empty: the recovery probes the database, not each event; the first event after it
// opens the pair again.
void CreateEventsDB();
void CreateEventsGDB();
// Disconnects and frees the pair; nothing when there is none.
void CloseEventsDB();
void CloseEventsGDB();
// The event-side connections; nullptr while the pair is empty.
vessar::db::Session* EventDatabase();
vessar::db::Session* EventImageDatabase();

inline constexpr char kDbConnectFailedText[] = "Невозможно соединиться с базой данных. Приложение будет закрыто!";

} // namespace vessar::session
