#pragma once
// The thread of the background controller check (TWarningThread).
#include "platform/db/db.h"

#include <QThread>

namespace vessar::devices {

// Runs RunWarningCheck (changequeue.h), clears WarnCheckRunning at its end and frees itself.
class WarningCheckThread : public QThread {
public:
    explicit WarningCheckThread(const vessar::db::ConnectionParams& params);

protected:
    void run() override;

private:
    vessar::db::ConnectionParams m_params;
};

} // namespace vessar::devices
