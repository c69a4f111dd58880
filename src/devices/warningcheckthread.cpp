/*
 * Runs one controller check off the caller's thread; the object must be created with new, because
 * it deletes itself after finishing.
 */
#include "devices/warningcheckthread.h"

#include "devices/changequeue.h"
#include "session/linkmonitor.h"

using namespace vessar::session;

namespace vessar::devices {

WarningCheckThread::WarningCheckThread(const vessar::db::ConnectionParams& params) : m_params(params)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void WarningCheckThread::run()
{
    RunWarningCheck(m_params);
    FinishWarningCheck();
}

} // namespace vessar::devices
