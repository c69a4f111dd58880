// The devices section in the real main window: registered as section 1 (panel1_1), filled when
// opened, the bottom bar of the [dops] dops8756 switch with its two commands, and the state poll
// that the monitoring section asks for when it opens.
#include "devices/ui/devicesregister.h"
#include "devices/ui/devicessectionpanel.h"
#include "mainwindow/keepalive.h"
#include "mainwindow/ui/mainwindow.h"
#include "mainwindow/ui/sectionregistry.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "serversim/serversim.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/shellfixture.h"

#include <QFrame>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vessar::devices;

namespace {

// Runs one pass through the real main window on the suite's demo databases. The simulator and the
// session are both given the location held in s_dbs, so they work on the same data. The class adds
// nothing to its base and only gives the test a suite name.
class DevicesInTheMainWindow : public testsupport::DemoDatabasesSuite {};

} // namespace

TEST_F(DevicesInTheMainWindow, SectionAndForcedLoadBarAreMadeWithTheWindow)
{
    serversim::Options o;
    o.dbLocation = s_dbs->location();
    o.dbPassword = testsupport::fbPassword();
    serversim::ServerSim sim(o);
    ASSERT_TRUE(sim.start());
    QTemporaryDir settings;
    testsupport::UseTestSession(*s_dbs, settings.path(), sim.cmdPort(), sim.eventPort());
    // The switch is written before the window is created, because the bottom bar is looked for
    // right after creation with no later command to build it.
    testsupport::writeSetting(QStringLiteral("dops"), QStringLiteral("dops8756"), QStringLiteral("1"));
    vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
    vessar::session::state().setOperatorType(1);
    vessar::mainwindow::SetKeepAliveFactory([] { return vessar::mainwindow::KeepAlive{}; });
    vessar::ui::MessageScript script;
    // The registry belongs to the process, so it is emptied first and then holds just the devices
    // section. Registration has to come before create().
    vessar::mainwindow::ClearRegistry();
    RegisterDevicesSection();
    {
        // The inner block destroys the window before the registry and the keep-alive factory it
        // was made with are taken away.
        vessar::mainwindow::MainWindow window;
        ASSERT_TRUE(window.create());
        window.resize(1400, 800);
        window.show();
        window.showSectionPanel(vessar::mainwindow::Section::Devices);
        window.openSection(vessar::mainwindow::Section::Devices);
        auto* panel = qobject_cast<DevicesSectionPanel*>(window.sectionPanel(vessar::mainwindow::Section::Devices));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->objectName(), QStringLiteral("panel1_1"));
        EXPECT_EQ(DevicesSectionPanel::of(&window), panel);
        EXPECT_EQ(panel->grid->DataRowCount(), 6);
        EXPECT_TRUE(panel->pollTimer->isActive());

        auto* bar = window.findChild<QFrame*>(QStringLiteral("yanpanel"));
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->findChildren<QPushButton*>().size(), 2);

        // The poll a monitoring opening asks for reads the table in view.
        vessar::session::pFIBDatabase1().exec(QStringLiteral("update fb_dvs set stat=2 where id='00003A1B2C01'"));
        // One poll is run by hand instead of waiting for the timer. The table shows the id with
        // colons while the database keeps it without them, so the row is found by the colon form;
        // stat 2 must then read as closed.
        RunStatePollOnce(&window);
        const int row = panel->grid->FindRow(1, QStringLiteral("00:00:3A:1B:2C:01"));
        EXPECT_EQ(panel->grid->Cells(3, row), QStringLiteral("закрыт"));
        vessar::session::pFIBDatabase1().exec(QStringLiteral("update fb_dvs set stat=0 where id='00003A1B2C01'"));
        window.shutDown();
    }
    vessar::mainwindow::ClearRegistry();
    vessar::mainwindow::SetKeepAliveFactory(nullptr);
    // The flag sits in the global session state and would outlive the window, so it is switched
    // off for the tests that run after this one.
    vessar::session::state().workstation().ForcedLoadPanel = false;
}
