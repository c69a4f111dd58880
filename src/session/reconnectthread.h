#pragma once
// The probe of the reconnect tick (LinkMonitor::dbreconnectTimer).
#include "platform/db/db.h"
#include "session/linkmonitor.h"

#include <QThread>

#include <atomic>

namespace vessar::session {

// One bounded attach to the main database while DbConnectLock is held, then detach. Outcome:
// Connected or Failed once the thread has ended. Created by the tick, freed by the monitor after
// it has ended.
class ReconnectThread : public QThread {
public:
    ReconnectThread(const vessar::db::ConnectionParams& params, int connectTimeoutSec, int lockWaitMs);
    LinkMonitor::ReconnectOutcome outcome() const { return m_outcome.load(); }

protected:
    void run() override;

private:
    vessar::db::ConnectionParams m_params;
    int m_timeoutSec;
    int m_lockWaitMs;
    std::atomic<LinkMonitor::ReconnectOutcome> m_outcome{LinkMonitor::ReconnectOutcome::TimedOut};
};

} // namespace vessar::session
