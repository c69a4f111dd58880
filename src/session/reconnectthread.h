#pragma once
// The probe of the reconnect tick (LinkMonitor::dbreconnectTimer).
#include "platform/db/db.h"

#include <QThread>

#include <atomic>

namespace vessar::session {

// One bounded attach to the main database while DbConnectLock is held, then detach. Outcome:
// 0 running, 1 connected, 2 failed. Created by the tick, freed by the monitor after it has ended.
class ReconnectThread : public QThread {
public:
    ReconnectThread(const vessar::db::ConnectionParams& params, int connectTimeoutSec, int lockWaitMs);
    int outcome() const { return m_outcome.load(); }

protected:
    void run() override;

private:
    vessar::db::ConnectionParams m_params;
    int m_timeoutSec;
    int m_lockWaitMs;
    std::atomic<int> m_outcome{0};
};

} // namespace vessar::session
