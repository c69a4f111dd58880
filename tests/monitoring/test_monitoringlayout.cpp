// The saved monitoring layout u_fav: the 13-line text, the grid's column state, save with the
// account matched whatever the letter case (a save that changes no row is a failure), reset, and
// the restore at start, which may start monitoring against the simulator.
#include "livefixture.h"

#include "monitoring/ui/filterpanel.h"
#include "monitoring/ui/gridcolumnstate.h"
#include "monitoring/ui/monitoringpanel.h"
#include "monitoring/ui/monitoringtoolbar.h"
#include "monitoring/monitoringlayout.h"
#include "platform/ui/grid.h"
#include "platform/dialogs/messages.h"
#include "serversim/serversim.h"
#include "session/eventlink.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace vessar::session;
using namespace vessar::monitoring;

namespace {

// Checks that a monitoring layout survives the trip into text, into the operator's account and
// back onto a panel. The codec tests work on plain values from sample() and on two bare grids. The
// fixture tests drive a panel and its toolbar against the live test databases: they set widgets,
// save, apply a layout and look at what the panel, the filter and the stored text then hold.
// Session state, the filter and the control hooks are shared by the process, so they have to be
// prepared before a test and put back after it. A local simulator plays the server where a layout
// is to start monitoring.
MonitoringLayout sample(bool photoMonitor)
{
    MonitoringLayout l;
    l.planPage = 2;
    l.pagerHeight = 300;
    l.photoPanelWidth = 220;
    l.monitoringRunning = true;
    l.photoMonitorShown = photoMonitor;
    l.screenWidth = 1920;
    l.screenHeight = 1080;
    if (photoMonitor) {
        // Different numbers in the size and position fields make two swapped fields show up in the
        // text. Only the first and the last of the sixteen cells are filled, which pins both ends
        // of the cell block.
        l.photoMonitor.width = 800;
        l.photoMonitor.height = 600;
        l.photoMonitor.top = 10;
        l.photoMonitor.left = 1000;
        l.photoMonitor.cellChoice = 3;
        l.photoMonitor.extraLine = 9;
        l.photoMonitor.keepProportions = true;
        l.photoMonitor.cells[0] = QStringLiteral("00003A1B2C01");
        l.photoMonitor.cells[15] = QStringLiteral("AABBCCDDEE02");
    }
    l.filterOn = true;
    l.excludedControllers = QStringList{QStringLiteral("0A0B0C"), QStringLiteral("1B2C03")};
    l.entryTicked = true;
    l.exitTicked = false;
    // Conditions 0, 3 and 6 are ticked and carry the texts т0, т3 and т6; the other five are
    // unticked with empty text, so both shapes of a condition line are produced.
    for (int i = 0; i < 8; ++i)
        l.conditions[size_t(i)] = FilterConditionLayout{i % 3 == 0, i % 3 == 0 ? QStringLiteral("т%1").arg(i) : QString()};
    l.gridColumns = QStringLiteral("15#1,2#0,1#1,0");
    l.menuPinned = false;
    return l;
}

} // namespace

TEST(LayoutCodecTest, ThirteenLinesAtTheirPositionsAndBack)
{
    const QString text = EncodeMonitoringLayout(sample(true));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // The count is the packed first line, the excluded controllers, the directions, eight
    // condition lines, the grid columns and the menu pin: 1+1+1+8+1+1. The line break separates
    // lines and does not close the last one.
    ASSERT_EQ(lines.size(), 13);
    EXPECT_FALSE(text.endsWith(QStringLiteral("\n")));
    const QString& l1 = lines[0];
    // 44 characters of fixed fields, sixteen cells of 12 and one filter digit: 44 + 192 + 1 = 237.
    ASSERT_EQ(l1.size(), 237);
    EXPECT_EQ(l1.left(44), QStringLiteral("02012C00DC010107800438032002580") + QStringLiteral("00A03E8030901"));
    EXPECT_EQ(l1.mid(44, 12), QStringLiteral("00003A1B2C01"));
    // An empty cell is written as twelve zeros so that later cells keep their offsets; cell 15
    // starts at 44 + 15 * 12 = 224.
    EXPECT_EQ(l1.mid(56, 12), QStringLiteral("000000000000"));
    EXPECT_EQ(l1.mid(224, 12), QStringLiteral("AABBCCDDEE02"));
    EXPECT_EQ(l1.right(1), QStringLiteral("1"));
    // The ids stand side by side with no separator, so reading them back depends on the fixed
    // length of six characters.
    EXPECT_EQ(lines[1], QStringLiteral("0A0B0C1B2C03"));
    // Entry first, then exit: ticked and unticked give 10.
    EXPECT_EQ(lines[2], QStringLiteral("10"));
    // The first character of a condition line is the tick and the rest is the text; an unticked
    // condition without text is a bare 0.
    EXPECT_EQ(lines[3], QStringLiteral("1т0"));
    EXPECT_EQ(lines[4], QStringLiteral("0"));
    EXPECT_EQ(lines[11], QStringLiteral("15#1,2#0,1#1,0"));
    EXPECT_EQ(lines[12], QStringLiteral("0"));

    // Both shapes go round, because with the photo monitor closed its fields are defaults that
    // must come back from zeros.
    for (bool pm : {true, false}) {
        const MonitoringLayout in = sample(pm);
        const MonitoringLayout out = DecodeMonitoringLayout(EncodeMonitoringLayout(in));
        EXPECT_EQ(out.planPage, in.planPage);
        EXPECT_EQ(out.pagerHeight, in.pagerHeight);
        EXPECT_EQ(out.photoPanelWidth, in.photoPanelWidth);
        EXPECT_EQ(out.monitoringRunning, in.monitoringRunning);
        EXPECT_EQ(out.photoMonitorShown, in.photoMonitorShown);
        EXPECT_EQ(out.screenWidth, 1920);
        EXPECT_EQ(out.screenHeight, 1080);
        EXPECT_EQ(out.photoMonitor.width, in.photoMonitor.width);
        EXPECT_EQ(out.photoMonitor.left, in.photoMonitor.left);
        EXPECT_EQ(out.photoMonitor.extraLine, in.photoMonitor.extraLine);
        EXPECT_EQ(out.photoMonitor.keepProportions, in.photoMonitor.keepProportions);
        EXPECT_EQ(out.photoMonitor.cells, in.photoMonitor.cells);
        EXPECT_EQ(out.filterOn, in.filterOn);
        EXPECT_EQ(out.excludedControllers, in.excludedControllers);
        EXPECT_EQ(out.entryTicked, in.entryTicked);
        EXPECT_EQ(out.exitTicked, in.exitTicked);
        for (int i = 0; i < 8; ++i) {
            // A condition may be absent after decoding, so its presence is asserted before the two
            // lines below dereference it.
            ASSERT_TRUE(out.conditions[size_t(i)]);
            EXPECT_EQ(out.conditions[size_t(i)]->ticked, in.conditions[size_t(i)]->ticked);
            EXPECT_EQ(out.conditions[size_t(i)]->text, in.conditions[size_t(i)]->text);
        }
        EXPECT_EQ(out.gridColumns, in.gridColumns);
        EXPECT_EQ(out.menuPinned, in.menuPinned);
    }
    // Photo monitor closed: 22 zeros and 16 empty cells.
    const QString closed = EncodeMonitoringLayout(sample(false)).split(QStringLiteral("\r\n")).first();
    // Offset 22 is where the screen height ends: 2+4+4+2+2+4+4. Zeros fill the place of the photo
    // monitor's fields, so the cells still begin at 44 and the filter digit stays last.
    EXPECT_EQ(closed.mid(22, 22), QString(22, u'0'));
    EXPECT_EQ(closed.mid(44, 192), QString(192, u'0'));

    // Missing lines stay unset.
    const MonitoringLayout shortText = DecodeMonitoringLayout(l1 + QStringLiteral("\r\n0A0B0C"));
    // The text has two lines: the controllers are present, while directions, conditions and the
    // menu pin are missing and must not come out as set.
    EXPECT_EQ(shortText.excludedControllers, QStringList{QStringLiteral("0A0B0C")});
    EXPECT_FALSE(shortText.entryTicked);
    EXPECT_FALSE(shortText.conditions[0]);
    EXPECT_FALSE(shortText.menuPinned);

    // The factor is the present screen size over the saved one, so a layout from a wider screen
    // shrinks.
    EXPECT_DOUBLE_EQ(LayoutScale(1280, 1920), 1280.0 / 1920.0);
    EXPECT_DOUBLE_EQ(LayoutScale(1024, 1024), 1.0);
}

TEST(LayoutCodecTest, GridColumnStateRoundTrip)
{
    vessar::ui::StringGrid a, b;
    // Both grids start out alike with 15 columns of width 50. What differs in b after the state is
    // applied can therefore only have come from the text.
    for (auto* g : {&a, &b}) {
        g->SetColCount(15);
        for (int c = 0; c < 15; ++c)
            g->SetColWidth(c, 50);
    }
    a.SetColWidth(3, 140);
    a.HideColumn(5);
    a.HideColumn(14);
    // Moves the third column to the front; the visual order changes while the logical index stays
    // 2, which is what the check on b looks up.
    a.horizontalHeader()->moveSection(2, 0);
    const QString state = GridColumnState(a);
    EXPECT_TRUE(state.startsWith(QStringLiteral("15#")));
    ASSERT_TRUE(ApplyGridColumnState(b, state));
    // Encoding b again compares order, widths and hidden columns in one go; the checks that follow
    // name one example of each.
    EXPECT_EQ(GridColumnState(b), state);
    EXPECT_EQ(b.ColWidths(3), 140);
    EXPECT_TRUE(b.IsHiddenColumn(5));
    EXPECT_EQ(b.horizontalHeader()->logicalIndex(0), 2);
    // A state that opens with 14 does not belong to a grid of 15 columns, and text without the
    // expected form is refused by the return value as well.
    EXPECT_FALSE(ApplyGridColumnState(b, QStringLiteral("14#1#2#3")));
    EXPECT_FALSE(ApplyGridColumnState(b, QStringLiteral("rubbish")));
}

namespace {

// Gives each test a shown panel with its toolbar and an admin account whose stored layout is
// empty. The simulator and the event link exist only after startSimulator().
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        livetest::openConnections();
        vessar::session::state().setOperatorType(1);
        vessar::session::state().setOperatorLogin(QStringLiteral("ADMIN")); // stored as "admin"
        vessar::session::state().setOperatorPassHash(QStringLiteral("21232F297A57A5A743894A0E4A801FC3"));
        // Emptied before the panel is made, so that a later non-empty text can only come from a
        // save in the test itself.
        StoreLayoutText(pFIBDatabase1(), QStringLiteral("admin"), QString());
        panel = makePanel();
    }
    void TearDown() override
    {
        // The link goes first, then the panel it was attached to, and last the simulator it talks
        // to.
        link.reset();
        panel.reset();
        sim.reset();
        // The wait is a static setting of the toolbar class and would otherwise carry a shortened
        // value into later tests.
        MonitoringToolbar::setStartWaitMs(5000);
        StoreLayoutText(pFIBDatabase1(), QStringLiteral("admin"), QString()); // other tests start without one
        livetest::resetState();
    }
    std::unique_ptr<MonitoringPanel> makePanel()
    {
        auto p = std::make_unique<MonitoringPanel>();
        p->resize(1400, 600);
        p->show();
        // No pointer is kept here: controls() finds the toolbar again from its panel, so it has to
        // be asked anew once the panel has been replaced.
        new MonitoringToolbar(p.get());
        return p;
    }
    static MonitoringToolbar* controls(MonitoringPanel* p) { return MonitoringToolbar::of(p); }
    void startSimulator()
    {
        auto& dbs = livetest::liveDatabases();
        serversim::Options o;
        o.dbLocation = dbs.location();
        o.dbPassword = testsupport::fbPassword();
        sim = std::make_unique<serversim::ServerSim>(o);
        // The port is asked for after the start, and host and port are in the session state before
        // the link is created. A failed start leaves this helper early, with no link attached.
        ASSERT_TRUE(sim->start());
        vessar::session::state().setServerHost(QStringLiteral("127.0.0.1"));
        vessar::session::state().setEventPort(sim->eventPort());
        link = std::make_unique<EventLink>();
        // The panel gets a bare pointer; the fixture keeps ownership of the link.
        panel->attachEventLink(link.get());
    }

    std::unique_ptr<MonitoringPanel> panel;
    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<EventLink> link;
};

} // namespace

TEST_F(LayoutTest, SaveWithLoginInAnotherCaseAndRestoreEveryField)
{
    vessar::ui::MessageScript script;
    MonitoringToolbar* c = controls(panel.get());
    FilterPanel* f = c->filterPanel();
    // The operator's choices.
    panel->setPhotoPanelWidth(240);
    c->applyFilterButton->click(); // filter on
    c->filterSetupButton->click();
    // The list shows texts, so the id is taken out of each item's text to find the one controller
    // to exclude.
    for (int i = 0; i < f->controllerList->count(); ++i)
        if (FilterItemDeviceId(f->controllerList->item(i)->text()) == livetest::kStore)
            f->controllerList->item(i)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(f->onOk());
    // Directions and conditions are changed after onOk() and are still expected in the saved text,
    // so they do not wait for that button.
    f->directionList->item(0)->setCheckState(Qt::Unchecked);
    f->conditionBoxes[0]->setChecked(true);
    f->conditionEdits[0]->setText(QStringLiteral("T-17"));
    f->conditionBoxes[7]->setChecked(true);
    f->conditionEdits[7]->setText(QStringLiteral("с4"));
    panel->onColumnMenuItem(ColEvent); // hide "Событие"
    panel->eventGrid->SetColWidth(ColController, 211);

    ASSERT_TRUE(c->onSaveLayout());
    EXPECT_EQ(script.lastText(), QStringLiteral("Расположение элементов и настройка фильтра сохранены."));
    const QString saved = LoadLayoutText(pFIBDatabase1(), QStringLiteral("admin"));
    const QStringList lines = saved.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 13);
    // An excluded controller is stored by the last six characters of its id: 00003C1B2C03 becomes
    // 1B2C03.
    EXPECT_EQ(lines[1], livetest::kStore.right(6));
    // Item 0 of the direction list is the entry: it was unticked, the exit stayed ticked.
    EXPECT_EQ(lines[2], QStringLiteral("01"));
    EXPECT_EQ(lines[3], QStringLiteral("1T-17"));
    EXPECT_EQ(lines[10], QStringLiteral("1с4"));
    // Offset 6 follows the page (2) and the pager height (4).
    EXPECT_EQ(lines[0].mid(6, 4), QStringLiteral("00F0")); // 240
    EXPECT_EQ(lines[0].mid(10, 2), QStringLiteral("00"));   // monitoring was stopped
    EXPECT_EQ(lines[0].right(1), QStringLiteral("1"));

    // A new start: the process state back to its defaults, a fresh panel.
    const QString gridState = GridColumnState(*panel->eventGrid);
    panel.reset();
    // Without clearing the shared state and the filter, the checks below could pass on values left
    // over from the first panel.
    vessar::session::state().workstation() = {};
    ResetMonitoringFilter();
    panel = makePanel();
    c = controls(panel.get());
    f = c->filterPanel();
    // The login is still ADMIN here, so loading has to match the account regardless of case, as
    // saving did.
    c->applyLayout(DecodeMonitoringLayout(LoadLayoutText(pFIBDatabase1(), vessar::session::state().operatorLogin())), nullptr);
    EXPECT_TRUE(vessar::session::state().workstation().MonitoringFilterOn);
    EXPECT_TRUE(c->applyFilterButton->isChecked());
    EXPECT_EQ(c->applyFilterButton->toolTip(), QStringLiteral("Отменить фильтр"));
    // The text names what is excluded, while the filter in memory holds what is let through: the
    // main entrance is in the set and the store is not.
    EXPECT_FALSE(MonitoringFilter().FilterDeviceSet.isEmpty());
    EXPECT_FALSE(MonitoringFilter().FilterDeviceSet.contains(livetest::kStore));
    EXPECT_TRUE(MonitoringFilter().FilterDeviceSet.contains(livetest::kMainEntrance));
    EXPECT_FALSE(MonitoringFilter().entryTicked);
    EXPECT_TRUE(MonitoringFilter().exitTicked);
    EXPECT_TRUE(MonitoringFilter().conditions[0].ticked);
    EXPECT_EQ(MonitoringFilter().conditions[0].text, QStringLiteral("T-17"));
    EXPECT_EQ(MonitoringFilter().conditions[7].text, QStringLiteral("с4"));
    EXPECT_FALSE(MonitoringFilter().conditions[3].ticked);
    EXPECT_EQ(GridColumnState(*panel->eventGrid), gridState);
    EXPECT_TRUE(panel->eventGrid->IsHiddenColumn(ColEvent));
    // The menu's tick has to follow the restored grid, or the next click on the item would
    // disagree with what is shown.
    for (QAction* a : panel->columnMenu->actions())
        if (a->data().toInt() == ColEvent) {
            EXPECT_FALSE(a->isChecked());
        }
    EXPECT_EQ(panel->photoPanel->width(), 240);
    // Image 7 is the stopped state. The layout was saved with monitoring stopped, so applying it
    // must not start it.
    EXPECT_EQ(panel->monitoringImage(), 7);
    // Saved again unchanged: the same text.
    ASSERT_TRUE(c->onSaveLayout());
    // Equal text shows that restoring lost or altered none of the saved fields.
    EXPECT_EQ(LoadLayoutText(pFIBDatabase1(), QStringLiteral("admin")), saved);
}

TEST_F(LayoutTest, SaveForAMissingAccountFailsAndResetEmptiesTheLayout)
{
    vessar::ui::MessageScript script;
    MonitoringToolbar* c = controls(panel.get());
    // No account has this login, so the update touches no row and must be reported as a failure
    // instead of a silent success.
    vessar::session::state().setOperatorLogin(QStringLiteral("nobody"));
    EXPECT_FALSE(c->onSaveLayout());
    EXPECT_EQ(script.lastText(), QStringLiteral("Не удалось сохранить расположение элементов: учетная запись оператора не найдена."));
    EXPECT_FALSE(script.contains(QStringLiteral("Расположение элементов и настройка фильтра сохранены.")));

    // A Cyrillic login typed in capitals.
    pFIBDatabase1().exec(QStringLiteral("UPDATE OR INSERT INTO fb_uzp (u_login, u_type) VALUES ('дежурный', 3) MATCHING (u_login)"));
    vessar::session::state().setOperatorLogin(QStringLiteral("ДЕЖУРНЫЙ"));
    EXPECT_TRUE(c->onSaveLayout()) << script.lastText().toStdString();
    // Saved under capitals, read back under a mixed-case login: the match ignores case for
    // Cyrillic letters too.
    EXPECT_FALSE(LoadLayoutText(pFIBDatabase1(), QStringLiteral("Дежурный")).isEmpty());

    vessar::session::state().setOperatorLogin(QStringLiteral("Admin"));
    ASSERT_TRUE(c->onSaveLayout());
    EXPECT_FALSE(LoadLayoutText(pFIBDatabase1(), QStringLiteral("admin")).isEmpty());
    // The layout is known to be stored at this point, so the empty text at the end is the work of
    // the reset.
    script.clear();
    EXPECT_TRUE(c->onResetLayout());
    EXPECT_EQ(script.lastText(), QStringLiteral("Расположение элементов сброшено к первоначальному виду.\r\nДля вступления "
                                                "изменений в силу, необходимо перезапустить программу."));
    EXPECT_TRUE(LoadLayoutText(pFIBDatabase1(), QStringLiteral("admin")).isEmpty());
}

// The layout saved with the database down: the box says the link is lost and that the stored
// layout is as it was, then the client library's text; never "Ошибка базы данных." alone.
TEST_F(LayoutTest, SaveWithTheDatabaseDownCallsTheLostLinkSo)
{
    vessar::ui::MessageScript script;
    MonitoringToolbar* c = controls(panel.get());
    // Closed under the running panel, so the failure surfaces in the save itself.
    pFIBDatabase1().close();
    EXPECT_FALSE(c->onSaveLayout());
    EXPECT_EQ(script.lastText(), QStringLiteral("Связь с базой данных потеряна: расположение элементов не сохранено, сохраненное ранее не "
                                                "изменено.\nСообщение сервера: Нет соединения с базой данных"));
    EXPECT_FALSE(c->onResetLayout());
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Связь с базой данных потеряна: расположение элементов не сброшено")));
    // The loss flag sits in the shared session state. It is cleared and the connections are opened
    // again because TearDown() writes to the same database.
    vessar::session::state().setDbLost(false);
    livetest::openConnections();
}

TEST_F(LayoutTest, HotKeySavesOnlyWhileMonitoringIsShown)
{
    vessar::ui::MessageScript script;
    MonitoringToolbar* c = controls(panel.get());
    // A hidden panel makes the hot key do nothing: neither a message nor a stored text. The same
    // key then works once the panel is shown.
    panel->hide();
    c->onLayoutHotKey();
    EXPECT_TRUE(script.records().empty());
    EXPECT_TRUE(LoadLayoutText(pFIBDatabase1(), QStringLiteral("admin")).isEmpty());
    panel->show();
    c->onLayoutHotKey();
    EXPECT_EQ(script.lastText(), QStringLiteral("Расположение элементов и настройка фильтра сохранены."));
    EXPECT_FALSE(LoadLayoutText(pFIBDatabase1(), QStringLiteral("admin")).isEmpty());
}

TEST_F(LayoutTest, RestoreStartsMonitoringOrSaysItCouldNot)
{
    vessar::ui::MessageScript script;
    startSimulator();

    MonitoringLayout l;
    l.monitoringRunning = true;
    l.pagerHeight = 5000; // no plans here: nothing to cap, nothing breaks
    controls(panel.get())->applyLayout(l, nullptr);
    // No waiting is needed here: applyLayout() returns with the link already connected. The
    // simulator's own count may follow a little later, hence the wait for it.
    EXPECT_TRUE(link->EventClientConnected());
    EXPECT_EQ(panel->monitoringImage(), 8);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim->events().welcomedLinks() == 1; }, 10000));
    EXPECT_TRUE(script.records().empty());

    // The server unreachable: the message after the wait, and the rest goes on.
    link->toggleMonitoring();
    // Both the link and the button image must have settled in the stopped state, otherwise the
    // second restore would find monitoring still running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link->EventClientConnected() && panel->monitoringImage() == 7; }, 10000));
    sim->events().setReachable(false);
    // Keeps the wait for the unreachable server short; TearDown() sets it back to 5000.
    MonitoringToolbar::setStartWaitMs(300);
    // Set for the second call alone, so the filter being on at the end shows that the restore
    // continued after the failed start.
    l.filterOn = true;
    controls(panel.get())->applyLayout(l, nullptr);
    EXPECT_EQ(script.lastText(), QStringLiteral("Не удалось запустить мониторинг."));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(vessar::session::state().workstation().MonitoringFilterOn);
}

TEST_F(LayoutTest, PhotoMonitorAndPlansAreRestoredScaledAndCapped)
{
    MonitoringControlHooks& h = monitoringControlHooks();
    std::optional<PhotoMonitorLayout> applied;
    int page = -1, pagerHeight = -1, opened = 0;
    // Reports a closed photo monitor until openPhotoMonitor has been called, then an open one with
    // default values.
    h.photoMonitorState = [&]() -> std::optional<PhotoMonitorLayout> {
        return opened ? std::optional<PhotoMonitorLayout>(PhotoMonitorLayout{}) : std::nullopt;
    };
    h.openPhotoMonitor = [&] { ++opened; return true; };
    h.applyPhotoMonitor = [&](const PhotoMonitorLayout& p) { applied = p; };
    h.planPageCount = [] { return 3; };
    h.setPlanPage = [&](int p) { page = p; };
    h.setPagerHeight = [&](int v) { pagerHeight = v; };
    // The hooks are global and their lambdas refer to locals of this test. Declared after those
    // locals, this guard is destroyed before them, also when an ASSERT leaves the test early.
    struct Reset {
        ~Reset() { monitoringControlHooks() = MonitoringControlHooks{}; }
    } reset;

    MonitoringLayout l = sample(true);
    l.monitoringRunning = false;
    l.planPage = 5;       // no such page
    l.pagerHeight = 4000; // more than the panel allows
    l.photoMonitor.extraLine = 12;
    l.photoMonitor.cells[1] = livetest::kStore; // not among the operator's controllers
    // The allowed controllers are a comma-separated list: cells 0 and 15 are on it, cell 1 is not.
    vessar::session::state().workstation().AllowedDevices = livetest::kMainEntrance + QStringLiteral(",") + QStringLiteral("AABBCCDDEE02,");
    // The photo monitor only opens while monitoring runs: stopped, nothing is applied.
    controls(panel.get())->applyLayout(l, nullptr);
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(applied);
    // Page 5 does not exist among three, so the setter is not called and -1 remains.
    EXPECT_EQ(page, -1);
    // The pager is capped at the panel's height less 65: with a panel 600 high, 4000 becomes 535.
    EXPECT_EQ(pagerHeight, panel->height() - 65);

    // Monitoring started by the layout: opened, scaled to this screen, cells checked.
    startSimulator();
    l.planPage = 2;
    l.monitoringRunning = true;
    controls(panel.get())->applyLayout(l, nullptr);
    EXPECT_EQ(panel->monitoringImage(), 8);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(applied);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Horizontal values scale by screen width and vertical ones by height. On a 1280 by 720
    // screen, width 800 gives 533, left 1000 gives 667, height 600 gives 400 and top 10 gives 7.
    EXPECT_EQ(applied->width, qRound(800.0 * screen.width() / 1920));
    EXPECT_EQ(applied->left, qRound(1000.0 * screen.width() / 1920));
    EXPECT_EQ(applied->height, qRound(600.0 * screen.height() / 1080));
    EXPECT_EQ(applied->top, qRound(10.0 * screen.height() / 1080));
    // The saved 12 is not taken over but replaced by 0.
    EXPECT_EQ(applied->extraLine, 0);
    EXPECT_EQ(applied->cells[0], livetest::kMainEntrance);
    // The cell with the controller the operator may not see is emptied; the others keep their
    // places.
    EXPECT_TRUE(applied->cells[1].isEmpty());
    EXPECT_EQ(applied->cells[15], QStringLiteral("AABBCCDDEE02"));
}
