// The live state poll: what one tick writes into the table, the rule for the property pages of
// the chosen controller in both views, the rows in view after scrolling, and the plan icons.
#include "devicefixture.h"

#include "devices/statepoll.h"
#include "devices/ui/devicepropertypager.h"
#include "devices/ui/devicetreemodel.h"
#include "platform/text/network.h"
#include "platform/ui/grid.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using namespace vessar::devices;
using devicetest::DevicesDb;

namespace {

// Fixture for the poll tests that need a database. Tests change fb_dvs behind the panel's back and
// then call wathdogTimer() by hand, so no test has to wait for a real timer.
class StatePoll : public DevicesDb {
protected:
    // Plays the part of the hardware by changing only the database row. The grid and the property
    // pages keep their old contents until the next tick reads the row.
    void drive(const QString& id, int stat, int ctr)
    {
        d().exec(QStringLiteral("update fb_dvs set stat=:s, ctr=:c where id=:id"), {{"s", stat}, {"c", ctr}, {"id", id}});
    }
    // The MAC column holds the formatted address, so the raw id must go through FormatMac before
    // the search or no row would match.
    int rowOf(DevicesSectionPanel& p, const QString& id) { return p.grid->FindRow(ColMac, vessar::text::FormatMac(id)); }
};

} // namespace

TEST_F(StatePoll, TickWritesStateAndInputLabelsOfTheRowsInView)
{
    controller({.id = "00113A000001", .name = "А"});
    controller({.id = "00113A000002", .name = "Б"});
    controller({.id = "00113A000003", .name = "В"});
    DevicesSectionPanel& p = shownPanel();
    p.FillDeviceTable(QString(), false);

    struct Case {
        const char* what;
        int stat;
        int ctr;
        bool brask;
        QString state;
        QString inputs;
    };
    // ctr is a bit mask. 137 is 0x89: 0x80 lights input 1, 0x08 lights input 5 and 0x01 adds the
    // guard word after the brackets. Brask1507Mode changes the labels, not the bits, so the same
    // 137 reads КНП and ОХР in the second case. State 3 wins over the mask, even with all eight
    // bits set.
    const Case cases[] = {
        {"inputs 1 and 5 with guard", 0, 137, false, "контроль", "[ВХ1][   ][   ][   ][ВХ5] контроль"},
        {"the brask1507 labels", 1, 137, true, "открыт", "[КНП][   ][   ][   ][ОХР] контроль"},
        {"state 3 hides every input", 3, 0xFF, false, "отключен", ""},
        {"a state without a text", 9, 0x80, false, "", "[ВХ1][   ][   ][   ][   ]"},
        {"low byte 0", 2, 0x100, false, "закрыт", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Session state shared by the whole process. The last case has brask false, so the loop
        // also leaves the mode switched off.
        vessar::session::state().workstation().Brask1507Mode = c.brask;
        drive(QStringLiteral("00113A000002"), c.stat, c.ctr);
        p.wathdogTimer();
        const int row = rowOf(p, QStringLiteral("00113A000002"));
        EXPECT_EQ(p.grid->Cells(ColState, row), c.state);
        EXPECT_EQ(p.grid->Cells(ColInputs, row), c.inputs);
    }
    // This controller was never driven, so its text must survive all five ticks. A poll that wrote
    // one row's state into another would show up here.
    EXPECT_EQ(p.grid->Cells(ColState, rowOf(p, QStringLiteral("00113A000001"))), QStringLiteral("контроль"));

    // While the database link is lost nothing is read.
    drive(QStringLiteral("00113A000002"), 1, 0);
    vessar::session::state().setDbLost(true);
    p.wathdogTimer();
    // Cleared before the check, so that a failed expectation cannot leave the link marked as lost
    // for later tests. The cell still shows state 2 from the last case, although the database now
    // holds state 1.
    vessar::session::state().setDbLost(false);
    EXPECT_EQ(p.grid->Cells(ColState, rowOf(p, QStringLiteral("00113A000002"))), QStringLiteral("закрыт"));
}

TEST_F(StatePoll, ScrolledRowsArePolledThreeSecondsAfterTheScroll)
{
    for (int i = 1; i <= 80; ++i)
        controller({.id = QStringLiteral("00113A%1").arg(i, 6, 10, QLatin1Char('0')), .name = QStringLiteral("Дверь %1").arg(i, 3, 10, QLatin1Char('0'))});
    DevicesSectionPanel& p = shownPanel();
    // A fixed size, too low for 80 rows, keeps the first and last rows from being in view
    // together.
    p.resize(900, 500);
    p.FillDeviceTable(QString(), false);
    // Updates all 80 controllers after the fill, so a row that still shows its old text proves
    // that the tick did not read it.
    d().exec(QStringLiteral("update fb_dvs set stat=2"));
    // With the timer stopped first, an active timer after scrolling can only have been started by
    // the scroll itself.
    p.pollTimer->stop();
    p.grid->scrollToBottom();
    EXPECT_TRUE(p.pollTimer->isActive());
    // The full delay is three seconds. The bound of 2500 ms leaves half a second for a slow
    // machine, yet still fails if an older, shorter delay was left running.
    EXPECT_GT(p.pollTimer->remainingTime(), 2500);
    p.wathdogTimer(); // the timer's tick
    EXPECT_EQ(p.grid->Cells(ColState, 80), QStringLiteral("закрыт"));
    EXPECT_EQ(p.grid->Cells(ColState, 1), QStringLiteral("контроль")); // out of view, not read
}

TEST(PageRule, OneRuleForTableAndTreeCanDevicesIncluded)
{
    struct Case {
        const char* id;
        int stat;
        bool panel11Shown;
        PageAction action;
    };
    // The same state means different things by device kind: 5 gives CanOnline for the 00CA3A id,
    // whatever the flag, but None for the 00113A id. State 3 likewise splits into CanOffline and
    // DisablePages.
    const Case cases[] = {
        {"00CA3A000001", 5, true, PageAction::CanOnline},
        {"00CA3A000001", 5, false, PageAction::CanOnline},
        {"00CA3A000001", 3, false, PageAction::CanOffline},
        {"00113A000001", 0, true, PageAction::EnablePages},
        {"00113A000001", 2, false, PageAction::None},
        {"00113A000001", 3, false, PageAction::DisablePages},
        {"00113A000001", 5, true, PageAction::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageActionForState(QString::fromLatin1(c.id), c.stat, c.panel11Shown), c.action) << c.id << " " << c.stat;
}

TEST_F(StatePoll, ChosenControllersPagesFollowItsStateInBothViews)
{
    controller({.id = "00113A000001", .name = "А"});
    // Starts in state 3, so its mode page is covered when it is first chosen in the tree and the
    // later change to state 5 has something to uncover.
    controller({.id = "00CA3A000002", .name = "Б CAN", .stat = 3});
    DevicesSectionPanel& p = shownPanel();
    p.FillDeviceTable(QStringLiteral("00113A000001"), false);
    drive(QStringLiteral("00113A000001"), 3, 0);
    p.wathdogTimer();
    EXPECT_FALSE(p.pager->modeCover->isHidden());
    EXPECT_FALSE(p.pager->extraCover->isHidden());
    EXPECT_FALSE(p.pager->nameEdit->isEnabled());
    drive(QStringLiteral("00113A000001"), 1, 0);
    p.wathdogTimer();
    EXPECT_TRUE(p.pager->modeCover->isHidden());
    EXPECT_TRUE(p.pager->nameEdit->isEnabled());

    // The CAN device in the tree: "включен" uncovers the mode page, as in the table.
    p.viewSwitchButton->setChecked(true);
    DeviceTreeModel* m = p.treeModel();
    p.tree->setCurrentIndex(m->find([](const TVSTDvsRecord& r) { return r.dvsId == QLatin1String("00CA3A000002"); }));
    // Called directly in place of its timer, so the pages belong to the tree's current device
    // before the covers are checked.
    p.onTreePagesTimer();
    EXPECT_FALSE(p.pager->modeCover->isHidden());
    EXPECT_FALSE(p.pager->macLabels[1]->isEnabled());
    drive(QStringLiteral("00CA3A000002"), 5, 0);
    p.wathdogTimer();
    EXPECT_TRUE(p.pager->modeCover->isHidden());
    // Unlike the mode page, the extra page stays covered for a CAN device that is online.
    EXPECT_FALSE(p.pager->extraCover->isHidden());
    EXPECT_TRUE(p.pager->macLabels[1]->isEnabled());
}

TEST(PlanIcons, PictureFollowsStateGuardAlarmAndSound)
{
    struct Case {
        const char* id;
        int stat;
        int ctr;
        const char* word;
        bool changes;
        const char* picture;
        const char* newWord;
    };
    // The word column is what the icon carries before the tick. An unchanged word normally means
    // no redraw, as with "control" in state 0, but 0x0B in state 2 redraws over the same
    // "closesec". In these rows 0x01 is the guard, 0x02 the sound and 0x08 the alarm, which takes
    // precedence over the sound.
    const Case cases[] = {
        {"00113A000001", 2, 0x03, "", true, "image_lib_close_sec_sound", "closesec"},
        {"00113A000001", 2, 0x0B, "closesec", true, "image_lib_close_sec_alarm", "closesec"}, // guarded: every tick
        {"00113A000001", 0, 0x03, "", true, "Image_lib_sec_sound", "controlsec"},
        {"00113A000001", 0, 0x01, "", true, "image_lib_sec", "controlsec"},
        {"00113A000001", 0, 0x00, "control", false, "", ""},
        {"00113A000001", 1, 0x80, "control", true, "image_lib_open", "open"},
        {"00113A000001", 3, 0xFF, "open", true, "image_lib_out", ""},
        {"00113A000001", 3, 0xFF, "", false, "", ""},
        {"00CA3A000001", 4, 0, "active", true, "image_can_disconnect", ""},
        {"00CA3A000001", 5, 0, "", true, "image_can", "active"},
        {"00CA3A000001", 5, 0, "active", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto change = PlanIconDecision(QString::fromLatin1(c.id), c.stat, c.ctr, QString::fromLatin1(c.word));
        // A mismatch ends the test, since a row that expects no change has no picture or word to
        // compare with.
        ASSERT_EQ(change.has_value(), c.changes) << c.stat << " " << c.ctr << " " << c.word;
        if (change) {
            EXPECT_EQ(change->picture, QString::fromLatin1(c.picture));
            EXPECT_EQ(change->word, QString::fromLatin1(c.newWord));
        }
    }
}

TEST_F(StatePoll, LivePlanIsPolledThroughTheHooksOnlyForATaggedPage)
{
    controller({.id = "00113A000001", .stat = 2, .ctr = 0x03});
    controller({.id = "00113A000002", .stat = 0});
    d().exec(QStringLiteral("insert into fb_pld (id,plan_id) values ('00113A000001',4)"));
    d().exec(QStringLiteral("insert into fb_pld (id,plan_id) values ('00113A000002',4)"));
    d().exec(QStringLiteral("insert into fb_pld (id,plan_id) values ('00113A00000F',4)")); // no controller row
    QStringList applied;
    int tag = 1;
    PlanIconHooks& h = planIconHooks();
    // Captured by reference, so setting tag to 0 later changes what the poll sees without
    // installing the hook again.
    h.activePlanTag = [&] { return tag; };
    // Matches the plan_id of the three fb_pld rows above, which makes all of them candidates for
    // the poll.
    h.activePlanIndex = [] { return 4; };
    h.iconWord = [](const QString& id) -> std::optional<QString> {
        if (id == QLatin1String("00113A000002"))
            return QStringLiteral("control");
        return QString();
    };
    h.applyIcon = [&](const QString& id, const PlanIconChange& c) { applied << id + QLatin1Char('=') + c.picture; };
    EXPECT_TRUE(PollLivePlan(d()));
    // Only one icon is applied: the second controller already carries the word for state 0, and
    // the third id has no state to read.
    EXPECT_EQ(applied, QStringList{QStringLiteral("00113A000001=image_lib_close_sec_sound")});
    tag = 0;
    applied.clear();
    EXPECT_FALSE(PollLivePlan(d()));
    EXPECT_TRUE(applied.isEmpty());
    // The hooks outlive this test but refer to its local tag and applied, so they must be emptied
    // before those go out of scope.
    h = PlanIconHooks{};
}

TEST(RowsInView, FromTheTopRowToWhatTheHeightHolds)
{
    // 330 / 30 gives 11 whole rows, and the range 1 to 12 takes in one more, so a partly visible
    // row is polled too. From row 75 the same sum passes the end and is cut to the 80 rows
    // present. A zero fourth argument yields last row 0, an empty range.
    EXPECT_EQ(RowsInView(1, 330, 30, 30, 80), std::make_pair(1, 12));
    EXPECT_EQ(RowsInView(75, 330, 30, 30, 80), std::make_pair(75, 80));
    EXPECT_EQ(RowsInView(1, 330, 30, 0, 80).second, 0);
}
