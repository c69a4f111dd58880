// The monitoring section in the real main window: registered as section 4 (panel3_1), its event
// link created with the window and driven by the window's reopen timer, live events shown, and
// both links closed with 1000 "bye" when the window closes.
#include "livefixture.h"

#include "monitoring/ui/monitoringpanel.h"
#include "monitoring/ui/monitoringregister.h"
#include "platform/ui/grid.h"
#include "platform/dialogs/messages.h"
#include "serversim/serversim.h"
#include "mainwindow/ui/mainwindow.h"
#include "session/eventlink.h"
#include "session/linkmonitor.h"
#include "mainwindow/ui/sectionregistry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>

#include "support/shellfixture.h"

#include <gtest/gtest.h>

using namespace vessar::session;
using namespace vessar::monitoring;

// Runs the real main window against a simulated server and follows the monitoring section's event
// link from creation to close. The simulator starts first, because the test session is given its
// command and event ports, and the section is registered before the window is created. A click on
// the panel button then brings the link up, demo frames travel from the simulator to the grid, and
// the shutdown is checked from the simulator's side.
TEST(MonitoringSection, RegisteredInTheMainWindowWithItsEventLink)
{
    auto& dbs = livetest::liveDatabases();
    serversim::Options o;
    o.dbLocation = dbs.location();
    o.dbPassword = testsupport::fbPassword();
    serversim::ServerSim sim(o);
    ASSERT_TRUE(sim.start());

    QTemporaryDir settings;
    testsupport::UseTestSession(dbs, settings.path(), sim.cmdPort(), sim.eventPort());
    vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
    vessar::session::state().setOperatorPassHash(QStringLiteral("21232F297A57A5A743894A0E4A801FC3"));
    vessar::session::state().setOperatorType(1);
    vessar::mainwindow::SetKeepAliveFactory([] { return vessar::mainwindow::KeepAlive{}; });
    vessar::ui::MessageScript script;
    vessar::mainwindow::ClearRegistry();
    RegisterMonitoringSections();
    ASSERT_TRUE(vessar::mainwindow::IsSectionRegistered(vessar::mainwindow::Section::Monitoring));

    {
        // The block ends the window's life before the registry is cleared and the keep-alive
        // factory is taken away below.
        vessar::mainwindow::MainWindow window;
        ASSERT_TRUE(window.create());
        window.resize(1400, 800);
        window.show();
        window.showSectionPanel(vessar::mainwindow::Section::Monitoring);
        window.openSection(vessar::mainwindow::Section::Monitoring);
        auto* panel = qobject_cast<vessar::monitoring::MonitoringPanel*>(window.sectionPanel(vessar::mainwindow::Section::Monitoring));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->objectName(), QStringLiteral("panel3_1"));
        EventLink* link = window.findChild<EventLink*>();
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link, EventLink::current());
        EXPECT_EQ(panel->eventLink(), link);
        EXPECT_EQ(link->wsconnectwd(), window.links()->wsconnectwd());

        panel->monitoringButton->click();
        // The link comes up through the event loop, so the test waits for the welcome before it
        // pushes frames.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim.events().welcomedLinks() == 1; }, 10000));
        EXPECT_TRUE(window.links()->wsconnectwd()->isActive());
        QStringList frames;
        for (int i = 0; i < 30; ++i)
            frames << sim.events().nextDemoFrame();
        sim.events().push(frames);
        ASSERT_TRUE(QTest::qWaitFor([&] { return link->handledEventFrames() == 30; }, 10000));
        // Row 0 is not an event row, so 30 handled frames give 31 rows.
        EXPECT_EQ(panel->eventGrid->RowCount(), 31);

        const QByteArray dir = qgetenv("VESSAR_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QCoreApplication::processEvents();
            window.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("monitoring_window.png")));
        }

        window.shutDown();
        // The close needs the event loop to run until the simulator sees it. The list is checked
        // next because last() must not be called on an empty list.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim.events().openLinks() == 0; }, 10000));
        ASSERT_FALSE(sim.events().closes().isEmpty());
        EXPECT_EQ(sim.events().closes().last().code, 1000);
        EXPECT_EQ(sim.events().closes().last().reason, QStringLiteral("bye"));
    }
    // Registry, factory and session state outlive the window, so they are put back for the tests
    // that follow.
    vessar::mainwindow::ClearRegistry();
    vessar::mainwindow::SetKeepAliveFactory(nullptr);
    livetest::resetState();
}
