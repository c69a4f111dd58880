// The plan editor on a fresh database: pages, placing, dragging, removing, deleting a page and the
// save with its checks, ending in the live plans of the same window.
#include "planfixture.h"
#include "livefixture.h"

#include "monitoring/planstore.h"
#include "monitoring/ui/planeditoricon.h"
#include "monitoring/ui/planeditorpanel.h"
#include "monitoring/ui/liveplanpager.h"
#include "devices/statepoll.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"

#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace vessar::monitoring;
namespace session = vessar::session;

namespace {

// Drives the plan editor against a database with three plans and checks what its save leaves in
// the tables. The editor loads plans and devices, then changes its own copy until onSave writes
// it, so the tests can compare the pages, the copy from plans() and the rows. Placing takes two
// steps: setClickPoint, then place, which puts the icon on the current page. Confirmation answers
// are queued before the call that asks. The last test goes on from the saved rows to the live
// pager.
class PlanEditor : public plantest::PlansDb {
protected:
    void SetUp() override
    {
        PlansDb::SetUp();
        controller({"000B3C1A2B3C", "Вход", 0, 0, 9});
        controller({"000B3C000002", "Склад"});
        // Plan -1 means the camera is on no plan, so it can be offered for placing.
        d().exec(QStringLiteral("insert into linia_cams (id,name,posx,posy,plan_id,rotate) values (7,'Ворота',0,0,-1,0)"));
        auto& ws = session::state().workstation();
        ws.ModuleLinia = true;
        ws.ModuleTrassir = false;
        ws.ModuleUnitronik = false;
        // Each plan names its picture by a key, K0 to K2, and the picture itself is stored under
        // that key in the second database.
        for (int i = 0; i < 3; ++i) {
            d().exec(QStringLiteral("insert into fb_plm (pos,name,filename) values (:p,:n,:k)"),
                     {{"p", i}, {"n", QStringLiteral("План %1").arg(i)}, {"k", QStringLiteral("K%1").arg(i)}});
            session::pFIBDatabase2().exec(QStringLiteral("insert into shg (id,cnt) values (:k,:c)"),
                                          {{"k", QStringLiteral("K%1").arg(i)}, {"c", livetest::jpeg(Qt::white, QSize(300, 200))}});
        }
        // This icon starts on the last plan, to show that deleting an earlier page moves its plan
        // number down.
        d().exec(QStringLiteral("insert into fb_pld (id,top_pos,left_pos,plan_id) values ('000B3C000002',5,5,2)"));
        editor.load(d(), session::pFIBDatabase2());
    }
    void TearDown() override
    {
        session::state().workstation().ModuleLinia = false;
        PlansDb::TearDown();
    }
    PlanEditorPanel editor;
};

TEST_F(PlanEditor, PlaceDragRemoveDeleteAndSave)
{
    ASSERT_EQ(editor.pager->count(), 3);
    EXPECT_FALSE(editor.saveButton->isEnabled());

    editor.pager->setCurrentIndex(0);
    editor.setClickPoint({100, 100});
    editor.place(IconKind::Controller, "000B3C1A2B3C");
    editor.place(IconKind::SubDevice, "000B3C1A2B3C_5");
    editor.pager->setCurrentIndex(1);
    editor.setClickPoint({40, 40});
    editor.place(IconKind::Linia, "7");
    EXPECT_TRUE(editor.saveButton->isEnabled());
    PlanEditorIcon* door = editor.icon(IconKind::Controller, "000B3C1A2B3C");
    ASSERT_NE(door, nullptr);
    // The icon is centred on the click point with an offset of 16: 100 - 16 = 84.
    EXPECT_EQ(door->pos(), QPoint(84, 84));
    EXPECT_EQ(door->toolTip(), "Вход");

    // Dragging stops one pixel beyond the left and top edges.
    QTest::mousePress(door, Qt::LeftButton, {}, QPoint(16, 16));
    // The pointer moves by -200 and +10. Left would become 84 - 200 = -116 and is refused, so it
    // stays 84, while top becomes 84 + 10 = 94: each axis is judged alone.
    QTest::mouseMove(door, QPoint(16 - 200, 16 + 10));
    // The release happens at the grabbed point of the icon where it now stands, so it adds no
    // movement of its own.
    QTest::mouseRelease(door, Qt::LeftButton, {}, door->mapFromParent(door->pos()) + QPoint(16, 16));
    EXPECT_EQ(editor.plans().controllers["000B3C1A2B3C"].left, 84);
    EXPECT_EQ(editor.plans().controllers["000B3C1A2B3C"].top, 94);

    // The camera leaves the placement menu while on a plan, and comes back when removed.
    auto liniaEntries = [&] {
        QStringList out;
        for (QAction* a : editor.buildPlacementMenu()->findChild<QMenu*>("N37")->actions())
            out << a->text();
        return out;
    };
    EXPECT_TRUE(liniaEntries().isEmpty());
    editor.remove(IconKind::Linia, "7");
    EXPECT_EQ(liniaEntries(), QStringList{"Ворота"});
    // Back on the second page, so that the deletion below has a camera to take along.
    editor.place(IconKind::Linia, "7");

    // Deleting the second of three pages: its camera goes, the third page's icon moves down.
    vessar::ui::MessageScript script;
    script.answer(vessar::ui::Button::Yes);
    editor.onClosePage(1);
    ASSERT_EQ(editor.pager->count(), 2);
    EXPECT_TRUE(editor.plans().linia.isEmpty());
    EXPECT_EQ(editor.plans().controllers["000B3C000002"].plan, 1);

    editor.onNewPage();
    EXPECT_EQ(editor.pager->tabText(2), "Безымянный1");
    // The new page has no picture: the save stops before writing anything.
    script.clear();
    EXPECT_FALSE(editor.onSave());
    EXPECT_EQ(script.lastText(), QStringLiteral("Необходимо загрузить изображение для плана Безымянный1"));
    EXPECT_EQ(editor.pager->currentIndex(), 2);
    EXPECT_EQ(d().scalar("select count(*) from fb_plm").toInt(), 3);

    // Deleting the page without a picture is what makes the save possible again.
    script.answer(vessar::ui::Button::Yes);
    editor.onClosePage(2);
    ASSERT_TRUE(editor.onSave());
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены."));
    EXPECT_FALSE(editor.saveButton->isEnabled());
    const vessar::db::Result rows = d().query("select id,plan_id from fb_pld order by id");
    QStringList got;
    for (const auto& r : rows.rows)
        got << r.value(0).toString() + "@" + r.value(1).toString();
    // The icon of the former third page is saved with plan 1 after the renumbering. A sub-device
    // is stored under the last six characters of its controller's id, so 000B3C1A2B3C_5 becomes
    // 1A2B3C_5.
    EXPECT_EQ(got, (QStringList{"000B3C000002@1", "000B3C1A2B3C@0", "1A2B3C_5@0"}));
    EXPECT_EQ(d().scalar("select plan_id from linia_cams where id=7").toInt(), -1);
}

TEST_F(PlanEditor, LastPageCannotBeDeleted)
{
    vessar::ui::MessageScript script;
    script.answer(vessar::ui::Button::Yes);
    script.answer(vessar::ui::Button::Yes);
    // Pages go from the last to the first, so the indexes stay valid. Only two answers are queued,
    // because the third call is refused with a message instead of deleting.
    editor.onClosePage(2);
    editor.onClosePage(1);
    editor.onClosePage(0);
    EXPECT_EQ(editor.pager->count(), 1);
    EXPECT_EQ(script.lastText(), QStringLiteral("В программе должен оставаться минимум один план"));
}

} // namespace

namespace {

// Every icon kind placed and saved, and a live page with polled appearances and a hint; pictures
// of the editor, its placement menu and the live page on the side when VESSAR_SCREENSHOT_DIR is set.
TEST_F(PlanEditor, EveryIconKindSavesAndShowsLive)
{
    const QString dir = QString::fromLocal8Bit(qgetenv("VESSAR_SCREENSHOT_DIR"));
    auto picture = [&](QWidget* w, const char* name) {
        if (!dir.isEmpty())
            w->grab().save(dir + QLatin1Char('/') + QLatin1String(name));
    };
    auto& ws = session::state().workstation();
    // The modules are switched on and the new rows inserted before the editor loads again, because
    // the fixture loaded it without them.
    ws.ModuleTrassir = ws.ModuleUnitronik = true;
    controller({"00CA3A000004", "Турникет"});
    d().exec("insert into trassir_cams (id,name,guid,server,posx,posy,plan_id,rotate) values (9,'Двор','g9','srv1',0,0,-1,0)");
    d().exec("insert into unitronik (id,name,parent_id,tip,posx,posy,plan_id) values (1,'ППК-1',0,2,0,0,-1)");
    d().exec("insert into unitronik (id,name,parent_id,tip,posx,posy,plan_id) values (11,'Дым',2,25,0,0,-1)");
    d().exec("insert into unitronik (id,name,parent_id,tip,posx,posy,plan_id) values (2,'ППК-2',0,2,0,0,-1)");
    d().exec("insert into unitronik (id,name,parent_id,tip,posx,posy,plan_id) values (12,'Кнопка',2,26,0,0,-1)");
    editor.load(d(), session::pFIBDatabase2());
    editor.resize(900, 600);
    editor.show();
    editor.pager->setCurrentIndex(0);
    struct P { IconKind k; const char* id; int x, y; };
    for (const P& p : {P{IconKind::Controller, "000B3C1A2B3C", 60, 60}, P{IconKind::Controller, "00CA3A000004", 140, 60},
                       P{IconKind::SubDevice, "000B3C1A2B3C_1", 60, 110}, P{IconKind::SubDevice, "000B3C1A2B3C_2", 90, 110},
                       P{IconKind::Linia, "7", 220, 60}, P{IconKind::Trassir, "9", 220, 130}, P{IconKind::Unitronik, "1", 60, 170},
                       P{IconKind::Unitronik, "11", 100, 170}, P{IconKind::Unitronik, "12", 140, 170}}) {
        editor.setClickPoint({p.x, p.y});
        editor.place(p.k, QString::fromLatin1(p.id));
    }
    editor.rotate(IconKind::Linia, "7", true);
    editor.rotate(IconKind::Trassir, "9", false);
    QMenu* menu = editor.buildPlacementMenu();
    // popup returns at once, unlike exec, so the test can go on while the menu is open and take
    // its picture.
    menu->popup(editor.mapToGlobal(QPoint(300, 200)));
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu->actions().isEmpty());
    picture(&editor, "plan_editor.png");
    picture(menu, "plan_editor_menu.png");
    menu->hide();

    vessar::ui::MessageScript script;
    ASSERT_TRUE(editor.onSave());
    LivePlanPager live;
    live.resize(900, 400);
    live.rebuild(d(), session::pFIBDatabase2());
    // The poll below is given only the database, not the pager, so the hooks are installed before
    // it runs.
    live.installHooks();
    d().exec("update fb_dvs set stat=1, ctr=1 where id='000B3C1A2B3C'");
    d().exec("update fb_dvs set stat=5 where id='00CA3A000004'");
    vessar::devices::PollLivePlan(d());
    live.setSubDevices("000B3C1A2B3C", {{1, true}});
    live.show();
    live.showHint("000B3C1A2B3C", "Проход разрешен", QColor(200, 255, 200));
    QCoreApplication::processEvents();
    picture(&live, "live_plan.png");
    // TearDown switches off only ModuleLinia, so the two flags this test set are put back here.
    ws.ModuleTrassir = ws.ModuleUnitronik = false;
}

} // namespace
