#pragma once
// Fresh databases with the session pointed at them, and the Linia/camera stand-in on the loopback.
#include "people/registersuite.h"
#include "videosim/mjpegserver.h"

namespace videotest {

class LiniaSuite : public peopletest::RegisterSuite {
protected:
    void SetUp() override
    {
        OpenSession({"FB_MIN", "LINIA_CAMS", "FB_CMS", "FB_IPC"});
        vessar::session::state().workstation() = {};
        // The camera window's port fields take 100..9999 only.
        ASSERT_TRUE(sim.startInRange(9300, 9999));
    }
    static void Exec(const QString& sql, const vessar::db::Params& params = {})
    {
        vessar::session::DbExec(vessar::session::pFIBDatabase1(), sql, params);
    }
    static vessar::db::Session& Db() { return vessar::session::pFIBDatabase1(); }
    QString base() const { return QStringLiteral("127.0.0.1:%1").arg(sim.port()); }

    videosim::MjpegServer sim;
};

} // namespace videotest
