// "Охрана" of a live plan's icon menu: the items send the guard command for the icon's controller
// and tell the operator what the controller answered.
#include "planfixture.h"

#include "monitoring/ui/liveplanpager.h"
#include "platform/dialogs/messages.h"
#include "session/servercommands.h"
#include "support/linkfixture.h"

#include <QAction>
#include <QMenu>

using namespace vessar::monitoring;

namespace {

// Triggers the arm and disarm items of a plan icon's guard menu and checks both ends: the command
// the simulated server received and the message the operator sees. The menu has to be opened for
// an icon first, because that choice gives the items their controller. The controller's reply is
// queued before the trigger, so that it is ready when the command asks for it.
class PlanGuard : public plantest::PlansDb {
protected:
    void SetUp() override
    {
        PlansDb::SetUp();
        d().exec(QStringLiteral("delete from fb_SYL"));
        const auto& dbs = testsupport::TestDatabases::shared();
        sim = linktest::startLoggedIn(dbs.location(), testsupport::fbPassword());
    }
    void TearDown() override
    {
        sim.reset();
        linktest::resetLink();
        PlansDb::TearDown();
    }
    QAction* item(const char* name) { return pager.guardMenu->findChild<QAction*>(QString::fromLatin1(name)); }

    std::unique_ptr<serversim::ServerSim> sim;
    vessar::ui::MessageScript script;
    LivePlanPager pager;
};

} // namespace

TEST_F(PlanGuard, ItemsArmAndDisarmTheIconsController)
{
    // findChild gives null for an unknown name, so both items are checked before they are used.
    ASSERT_NE(item("N41"), nullptr);
    ASSERT_NE(item("N46"), nullptr);
    EXPECT_TRUE(item("N41")->isEnabled());
    pager.openIconMenu(QStringLiteral("00113A000001"), QPoint());
    pager.iconMenu->hide();
    // Characters 23-24 "F0" in an answer of 27: the controller took it.
    sim->queueReply(QStringLiteral("getcomanswer"), serversim::Reply::ok(QStringLiteral("1B0400113A000001000000F0000")));
    item("N41")->trigger();
    EXPECT_EQ(sim->lastRequest().value(QStringLiteral("param1")).toString(), QStringLiteral("00113A000001"));
    EXPECT_EQ(sim->lastRequest().value(QStringLiteral("param2")).toString(), QStringLiteral("1B0401"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Контроллер поставлен на охрану"));

    // This answer has 28 characters and 00 at positions 23-24, so it does not count as taken, and
    // the operator is told of an error.
    sim->queueReply(QStringLiteral("getcomanswer"), serversim::Reply::ok(QStringLiteral("1B0400113A000001000000000000")));
    item("N46")->trigger();
    EXPECT_EQ(sim->lastRequest().value(QStringLiteral("param2")).toString(), QStringLiteral("1B0400"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Ошибка изменения режима"));
}
