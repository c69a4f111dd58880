// The live plans above the monitoring grid: pages and icons from the stored plans, the operator's
// limits, the appearances the state poll sets, the event reactions, and rebuilding after a save.
#include "planfixture.h"
#include "livefixture.h"

#include "devices/statepoll.h"
#include "monitoring/monitoringhooks.h"
#include "monitoring/planstore.h"
#include "monitoring/ui/liveplanpager.h"
#include "monitoring/ui/planpictures.h"
#include "session/dbconnections.h"
#include "support/shellfixture.h"

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>

using namespace vessar::monitoring;
namespace session = vessar::session;

namespace {

// Stored plan rows go in and visible widgets come out: a test writes plans, placements and
// controller states to the fixture databases, has the pager build its tabs and labels from them,
// and finds those labels again by object name. Each name ends in the controller or sub-device id,
// so a check can tell which icon was built or painted. Rows must be written before rebuild(),
// since it reads them, and installHooks() must run before a poll or an event hook can reach the
// pager.
class LivePlans : public plantest::PlansDb {
protected:
    void SetUp() override
    {
        PlansDb::SetUp();
        controller({"000B3C1A2B3C", "Вход"});
        controller({"000B3C000002", "Склад"});
        controller({"00CA3A000004", "Турникет"});
    }
    // The hooks are process-wide, while the pager they lead to after installHooks() is a member of
    // this fixture and dies with it. Clearing them here keeps a later test from calling into a
    // destroyed pager.
    void TearDown() override
    {
        vessar::devices::planIconHooks() = {};
        monitoringHooks().subDeviceIcons = {};
        monitoringHooks().planHint = {};
        PlansDb::TearDown();
    }
    // The plan row and its picture live in different databases and are joined only by the key:
    // fb_plm.filename equals shg.id. Passing false for withPicture therefore leaves a plan whose
    // key leads nowhere.
    static void plan(int pos, const QString& name, const QString& key, bool withPicture = true)
    {
        d().exec(QStringLiteral("insert into fb_plm (pos,name,filename) values (:p,:n,:k)"), {{"p", pos}, {"n", name}, {"k", key}});
        if (withPicture)
            session::pFIBDatabase2().exec(QStringLiteral("insert into shg (id,cnt) values (:k,:c)"),
                                          {{"k", key}, {"c", livetest::jpeg(Qt::white, QSize(400, 300))}});
    }
    // Takes left before top, although the statement lists top_pos first. The id is either a full
    // controller id or, for a sub-device, the last six characters of its controller's id, an
    // underscore and a number, as in 1A2B3C_5.
    static void placed(const QString& id, int left, int top, int planId)
    {
        d().exec(QStringLiteral("insert into fb_pld (id,top_pos,left_pos,plan_id) values (:id,:t,:l,:p)"),
                 {{"id", id}, {"t", top}, {"l", left}, {"p", planId}});
    }
    // The search is recursive, so an icon is found on any page, not just the active one. A null
    // result means that no such label exists.
    static QLabel* named(QWidget* root, const QString& name) { return root->findChild<QLabel*>(name); }
    // Reads the picture's name from a dynamic property, so appearances can be compared without
    // comparing pixels.
    static QString pictureOf(QLabel* l) { return l->property("picture").toString(); }

    void rebuild() { pager.rebuild(d(), session::pFIBDatabase2()); }

    LivePlanPager pager;
};

TEST_F(LivePlans, PagesCountTheControllersTheOperatorMaySee)
{
    plan(0, "Первый", "P0");
    plan(1, "Второй", "P1", false);
    placed("000B3C1A2B3C", 10, 20, 0);
    placed("000B3C000002", 50, 20, 0);
    placed("1A2B3C_5", 30, 60, 0);
    placed("00CA3A000004", 100, 100, 1);

    // The first page holds three placements, but the sub-device is not counted, hence "(2)". An
    // empty allowed list for type 1 limits nothing; a list without 000B3C000002 brings the count
    // to 1. For type 3 the same result comes from the observer strings, where the first one names
    // the controller to hide.
    struct Case { int type; QString allowed; QStringList observer; QStringList captions; };
    const QString hideSecond = QStringLiteral("B,000B3C000002,");
    for (const Case& c : {Case{1, {}, {}, {"Первый (2)", "Второй (1)"}},
                          Case{1, "000B3C1A2B3C,00CA3A000004,", {}, {"Первый (1)", "Второй (1)"}},
                          Case{3, {}, {hideSecond, "B,", "B,", "B,", "B,", "B,"}, {"Первый (1)", "Второй (1)"}}}) {
        operatorIs(c.type, c.allowed, c.observer);
        rebuild();
        QStringList captions;
        for (int i = 0; i < pager.count(); ++i)
            captions << pager.tabText(i);
        EXPECT_EQ(captions, c.captions) << c.allowed.toStdString();
        // Caption and widgets must agree: the second icon exists exactly when the caption counts
        // two.
        EXPECT_EQ(named(&pager, "monitor_ico000B3C000002") != nullptr, c.captions[0] == "Первый (2)");
    }

    // The pages of the last case are still up, and its limit leaves this controller visible. The
    // placement was stored as 1A2B3C_5, yet the label carries the full controller id, so the short
    // form has been resolved.
    QLabel* sub = named(&pager, "monitor_cpico000B3C1A2B3C_5");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->toolTip(), "D5");
    EXPECT_EQ(sub->size(), QSize(16, 16));
    QLabel* door = named(&pager, "monitor_ico000B3C1A2B3C");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->toolTip(), "Вход");
    EXPECT_EQ(door->pos(), QPoint(10, 20));
    EXPECT_EQ(pager.iconWord("000B3C1A2B3C"), QString("control"));
    // The second page's picture row is missing: the page has no picture, its icon is still there.
    auto* second = qobject_cast<QScrollArea*>(pager.widget(1));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(qobject_cast<QLabel*>(second->widget())->pixmap().isNull());
    EXPECT_NE(second->findChild<QLabel*>("monitor_ico00CA3A000004"), nullptr);
}

TEST_F(LivePlans, NoPlansGiveOneEmptyPage)
{
    // This placement points at plan 0, which has no row. Its icon must be dropped and not land on
    // the substitute page.
    placed("000B3C1A2B3C", 10, 20, 0);
    rebuild();
    ASSERT_EQ(pager.count(), 1);
    EXPECT_EQ(pager.tabText(0), "Безымянный");
    EXPECT_EQ(pager.controllerCount(0), 0);
    EXPECT_EQ(named(&pager, "monitor_ico000B3C1A2B3C"), nullptr);
}

TEST_F(LivePlans, FailedRebuildKeepsTheShownPages)
{
    plan(0, "Первый", "P0");
    placed("000B3C1A2B3C", 10, 20, 0);
    rebuild();
    // A session that was never opened makes the picture side fail while the plan side still works.
    // The old tab and icon must survive the exception.
    vessar::db::Session closed;
    EXPECT_ANY_THROW(pager.rebuild(d(), closed));
    ASSERT_EQ(pager.count(), 1);
    EXPECT_EQ(pager.tabText(0), "Первый (1)");
    EXPECT_NE(named(&pager, "monitor_ico000B3C1A2B3C"), nullptr);
}

TEST_F(LivePlans, PollPaintsTheIconsOfTheActivePageByTheirState)
{
    plan(0, "Первый", "P0");
    placed("000B3C1A2B3C", 10, 20, 0);
    placed("000B3C000002", 50, 20, 0);
    placed("00CA3A000004", 90, 20, 0);
    rebuild();
    pager.installHooks();

    // The cases run in order on the same pager, so each must replace the look left by the one
    // before. With stat 0, ctr 0x09 and 0x03 give different pictures but the same word. With stat
    // 3 the picture is image_lib_out and the word is empty, even though every bit of ctr 0xFF is
    // set.
    struct Case { const char* id; int stat; int ctr; const char* picture; const char* word; };
    for (const Case& c : {Case{"000B3C1A2B3C", 1, 0x00, "image_lib_open", "open"},
                          Case{"000B3C1A2B3C", 2, 0x01, "image_lib_close_sec", "closesec"},
                          Case{"000B3C1A2B3C", 0, 0x09, "image_lib_sec_alarm", "controlsec"},
                          Case{"000B3C1A2B3C", 0, 0x03, "Image_lib_sec_sound", "controlsec"},
                          Case{"000B3C000002", 3, 0xFF, "image_lib_out", ""},
                          Case{"00CA3A000004", 5, 0x00, "image_can", "active"},
                          Case{"00CA3A000004", 4, 0x00, "image_can_disconnect", ""}}) {
        d().exec(QStringLiteral("update fb_dvs set stat=:s, ctr=:c where id=:id"),
                 {{"s", c.stat}, {"c", c.ctr}, {"id", QString::fromLatin1(c.id)}});
        ASSERT_TRUE(vessar::devices::PollLivePlan(d()));
        QLabel* icon = named(&pager, QStringLiteral("monitor_ico") + QLatin1String(c.id));
        EXPECT_EQ(pictureOf(icon), QLatin1String(c.picture)) << c.id << " stat " << c.stat;
        EXPECT_EQ(pager.iconWord(QLatin1String(c.id)), QLatin1String(c.word));
    }
}

TEST_F(LivePlans, PlaceRemoveSaveThenTheRightIconsArePainted)
{
    plan(0, "Первый", "P0");
    placed("000B3C1A2B3C", 10, 20, 0);
    placed("000B3C000002", 50, 20, 0);
    // The editor removes the first controller and places the CAN one; after the save the poll
    // must paint each icon by its own id.
    PlanSet set = LoadPlanSet(d(), session::pFIBDatabase2(), OperatorControllerFilter());
    // These edits touch only the set in memory; the tables change with SavePlanSet and the labels
    // with the rebuild after it.
    set.controllers.remove("000B3C1A2B3C");
    set.controllers.insert("00CA3A000004", PlanIcon{IconKind::Controller, "00CA3A000004", 80, 80, 0});
    SavePlanSet(d(), session::pFIBDatabase2(), set);
    rebuild();
    pager.installHooks();
    // The two remaining controllers get different states, so an icon painted with the other's
    // state would show.
    d().exec(QStringLiteral("update fb_dvs set stat=1 where id='000B3C000002'"));
    d().exec(QStringLiteral("update fb_dvs set stat=5 where id='00CA3A000004'"));
    ASSERT_TRUE(vessar::devices::PollLivePlan(d()));
    EXPECT_EQ(named(&pager, "monitor_ico000B3C1A2B3C"), nullptr);
    EXPECT_EQ(pictureOf(named(&pager, "monitor_ico000B3C000002")), "image_lib_open");
    EXPECT_EQ(pictureOf(named(&pager, "monitor_ico00CA3A000004")), "image_can");
    // One controller went and one came, so the count stays at 2 and cannot reveal the swap; the
    // checks by name do.
    EXPECT_EQ(pager.tabText(0), "Первый (2)");
}

TEST_F(LivePlans, EventReactionsLightPlatesAndShowOneHint)
{
    plan(0, "Первый", "P0");
    placed("000B3C1A2B3C", 10, 20, 0);
    placed("1A2B3C_5", 30, 60, 0);
    rebuild();
    pager.installHooks();
    QLabel* plate = named(&pager, "monitor_cpico000B3C1A2B3C_5");
    // Taken before the hook fires, to prove that the plate really changed. Images are compared
    // because QPixmap has no equality operator.
    const QImage off = plate->pixmap().toImage();
    // Sub-device 6 has no placement on the plan; its entry must not disturb the lighting of plate
    // 5.
    monitoringHooks().subDeviceIcons("000B3C1A2B3C", {{5, true}, {6, true}});
    EXPECT_EQ(plate->pixmap().toImage(), PlanPicture("image_controlplate_a").toImage());
    EXPECT_NE(plate->pixmap().toImage(), off);

    monitoringHooks().planHint("000B3C1A2B3C", "Проход", QColor(Qt::green));
    monitoringHooks().planHint("000B3C1A2B3C", "Отказ", QColor(Qt::red));
    // Collects all labels of that name, since a single lookup would not reveal an older hint left
    // beside the new one.
    const auto hints = pager.findChildren<QLabel*>("monitor_hint000B3C1A2B3C");
    int shown = 0;
    for (QLabel* h : hints)
        if (h->text() == "Отказ") {
            ++shown;
            // The icon was placed at left 10, top 20, so the hint sits 2 to the right and 30 down
            // from there.
            EXPECT_EQ(h->pos(), QPoint(12, 50));
        }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hints.size(), 1) << "the newer hint replaces the older one";
}

TEST_F(LivePlans, EachControllerKeepsItsOwnHintForItsOwnTime)
{
    plan(0, "Первый", "P0");
    placed("000B3C1A2B3C", 10, 20, 0);
    placed("000B3C000002", 200, 20, 0);
    rebuild();
    pager.installHooks();
    monitoringHooks().planHint("000B3C1A2B3C", "Проход", QColor(Qt::green));
    monitoringHooks().planHint("000B3C000002", "Отказ", QColor(Qt::red));
    // The event of the second controller leaves the first one's hint in place.
    ASSERT_NE(named(&pager, "monitor_hint000B3C1A2B3C"), nullptr);
    ASSERT_NE(named(&pager, "monitor_hint000B3C000002"), nullptr);
    // Each timer's name carries its controller's id, which lets the test end one hint early
    // without touching the other.
    auto* timerA = pager.findChild<QTimer*>("monitor_hint_timer000B3C1A2B3C");
    auto* timerB = pager.findChild<QTimer*>("monitor_hint_timer000B3C000002");
    ASSERT_NE(timerA, nullptr);
    ASSERT_NE(timerB, nullptr);
    EXPECT_TRUE(timerB->isActive());
    // The first one's time runs out: only its hint goes.
    timerA->start(0);
    // A zero interval fires once events are processed again, so the hint is waited for and not
    // checked at once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return named(&pager, "monitor_hint000B3C1A2B3C") == nullptr; }, 5000));
    EXPECT_NE(named(&pager, "monitor_hint000B3C000002"), nullptr);
    EXPECT_TRUE(timerB->isActive());
}

} // namespace
