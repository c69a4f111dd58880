#pragma once
// A devices database with the simulated server and its controllers behind it, for the tests of
// the controller settings: the fire-alarm links, owners and journal start empty; a task's
// 20 seconds last 2 s and a CAN command's turns 5 ms.
#include "devicefixture.h"

#include "devices/cancommand.h"
#include "serversim/controllers_behaviour.h"
#include "support/linkfixture.h"

namespace devicetest {

class SettingsDb : public DevicesDb {
protected:
    void SetUp() override
    {
        DevicesDb::SetUp();
        for (const char* t : {"fb_SYL", "fb_fal", "fb_hst", "fb_gzn2"})
            d().exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        const auto& dbs = testsupport::TestDatabases::shared();
        sim = linktest::startLoggedIn(dbs.location(), testsupport::fbPassword());
        vessar::session::SetCommandDatabase([] { return &vessar::session::pFIBDatabase1(); });
        vessar::session::SetTaskTiming({0, 5, 1, 100});
        vessar::devices::SetCanCommandTiming({5, 2});
        controllers = std::make_unique<serversim::ControllersBehaviour>(*sim, dbs.mainParams());
    }
    void TearDown() override
    {
        panel.reset();
        controllers.reset();
        sim.reset();
        vessar::session::SetCommandDatabase({});
        vessar::session::SetTaskTiming({});
        vessar::devices::SetCanCommandTiming({});
        linktest::resetLink();
        DevicesDb::TearDown();
    }

    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<serversim::ControllersBehaviour> controllers;
};

} // namespace devicetest
