#include "session/reconnectthread.h"

#include "platform/db/probe.h"
#include "session/dbconnections.h"
#include "session/log.h"

#include <chrono>
#include <mutex>

namespace vessar::session {

ReconnectThread::ReconnectThread(const vessar::db::ConnectionParams& params, int connectTimeoutSec, int lockWaitMs)
    : m_params(params), m_timeoutSec(connectTimeoutSec), m_lockWaitMs(lockWaitMs)
{
}

void ReconnectThread::run()
{
    std::unique_lock<ConnectLock> lock(DbConnectLock(), std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(m_lockWaitMs))) {
        m_outcome.store(LinkMonitor::ReconnectOutcome::Failed);
        return;
    }
    try {
        vessar::db::probeConnect(m_params, m_timeoutSec);
        m_outcome.store(LinkMonitor::ReconnectOutcome::Connected);
    } catch (const vessar::db::DbError& e) {
        // The expected failure while the server is away: the next tick tries again.
        m_outcome.store(LinkMonitor::ReconnectOutcome::Failed);
        qCDebug(lcSession) << "reconnect probe failed:" << e.message();
    } catch (const std::exception& e) {
        // Anything else the client library throws also means "not back yet"; it must not end the
        // thread with an exception.
        m_outcome.store(LinkMonitor::ReconnectOutcome::Failed);
        qCWarning(lcSession) << "reconnect probe failed:" << e.what();
    } catch (...) {
        // Same: an exception leaving run() would end the program.
        m_outcome.store(LinkMonitor::ReconnectOutcome::Failed);
        qCWarning(lcSession) << "reconnect probe failed with an unknown exception";
    }
}

} // namespace vessar::session
