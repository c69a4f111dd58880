// The plan editor on a fresh database: pages, placing, dragging, removing, deleting a page and the
// save with its checks, ending in the live plans of the same window.
#include "planfixture.h"
#include "livefixture.h"

#include "monitoring/planstore.h"
#include "monitoring/ui/planeditoricon.h"
#include "monitoring/ui/planeditorpanel.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"

#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace vessar::monitoring;
namespace session = vessar::session;

namespace {

class PlanEditor : public plantest::PlansDb {
protected:
    void SetUp() override
    {
        PlansDb::SetUp();
        controller({"000B3C1A2B3C", "Вход", 0, 0, 9});
        controller({"000B3C000002", "Склад"});
        d().exec(QStringLiteral("insert into linia_cams (id,name,posx,posy,plan_id,rotate) values (7,'Ворота',0,0,-1,0)"));
        auto& ws = session::state().workstation();
        ws.ModuleLinia = true;
        ws.ModuleTrassir = false;
        ws.ModuleUnitronik = false;
        for (int i = 0; i < 3; ++i) {
            d().exec(QStringLiteral("insert into fb_plm (pos,name,filename) values (:p,:n,:k)"),
                     {{"p", i}, {"n", QStringLiteral("План %1").arg(i)}, {"k", QStringLiteral("K%1").arg(i)}});
            session::pFIBDatabase2().exec(QStringLiteral("insert into shg (id,cnt) values (:k,:c)"),
                                          {{"k", QStringLiteral("K%1").arg(i)}, {"c", livetest::jpeg(Qt::white, QSize(300, 200))}});
        }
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
    EXPECT_EQ(door->pos(), QPoint(84, 84));
    EXPECT_EQ(door->toolTip(), "Вход");

    // Dragging stops one pixel beyond the left and top edges.
    QTest::mousePress(door, Qt::LeftButton, {}, QPoint(16, 16));
    QTest::mouseMove(door, QPoint(16 - 200, 16 + 10));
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

    script.answer(vessar::ui::Button::Yes);
    editor.onClosePage(2);
    ASSERT_TRUE(editor.onSave());
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены."));
    EXPECT_FALSE(editor.saveButton->isEnabled());
    const vessar::db::Result rows = d().query("select id,plan_id from fb_pld order by id");
    QStringList got;
    for (const auto& r : rows.rows)
        got << r.value(0).toString() + "@" + r.value(1).toString();
    EXPECT_EQ(got, (QStringList{"000B3C000002@1", "000B3C1A2B3C@0", "1A2B3C_5@0"}));
    EXPECT_EQ(d().scalar("select plan_id from linia_cams where id=7").toInt(), -1);
}

TEST_F(PlanEditor, LastPageCannotBeDeleted)
{
    vessar::ui::MessageScript script;
    script.answer(vessar::ui::Button::Yes);
    script.answer(vessar::ui::Button::Yes);
    editor.onClosePage(2);
    editor.onClosePage(1);
    editor.onClosePage(0);
    EXPECT_EQ(editor.pager->count(), 1);
    EXPECT_EQ(script.lastText(), QStringLiteral("В программе должен оставаться минимум один план"));
}

} // namespace
