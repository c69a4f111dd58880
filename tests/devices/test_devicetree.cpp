// The section tree on prepared sections and controllers: lazy opening, order, the section
// commands and their refusals, the move of a controller, the walk to a controller, the plan
// editor's menu and the replacement lists.
#include "devicefixture.h"

#include "devices/controllersave.h"
#include "devices/devicetree.h"
#include "devices/ui/devicepropertypager.h"
#include "devices/ui/devicetreemodel.h"
#include "platform/ui/grid.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>

using namespace vessar::devices;
using devicetest::DevicesDb;
namespace ui = vessar::ui;

namespace {

// Checks that the stored sections, the flags saying what they hold, and the tree on screen stay in
// step. The tests store sections and controllers, switch the panel to the tree view, and then
// drive it through its slots with model indexes. Answers to dialogs are queued in the message
// script before the slot that asks for them. Results are checked in the model and, for commands
// that write, in FB_DVS_TREE as well.
class DeviceTree : public DevicesDb {
protected:
    static constexpr qint64 kA = 1700000000001, kB = 1700000000002, kC = 1700000000003, kEmpty = 1700000000009;

    // ОРГАНИЗАЦИЯ / A / B / C (three deep, a controller in C), a section "b" beside A, and one
    // controller at the top.
    void nestedSections()
    {
        // The last two arguments are the hasdvs and hasdir flags. They are set by hand to match
        // the rows: A and B hold a section (0, 1) and C holds a controller (1, 0). The tree
        // decides on expand buttons from them before any children are read, so flags that disagree
        // with the rows would spoil the lazy-opening checks.
        section(kA, QStringLiteral("Альфа"), 0, 0, 1);
        section(kB, QStringLiteral("Бета"), kA, 0, 1);
        section(kC, QStringLiteral("Гамма"), kB, 1, 0);
        section(kEmpty, QStringLiteral("альфа-2"), 0);
        controller({.id = "00113A0000C1", .name = "В глубине", .group = kC});
        controller({.id = "00113A000001", .name = "Аа на верху"});
        controller({.id = "00CA3A000002", .name = "Б CAN", .group = 0});
    }
    // Sees just the rows the model has loaded: a section that was never opened gives an empty list
    // even when it has children in the database.
    QStringList childNames(DeviceTreeModel* m, const QModelIndex& parent) const
    {
        QStringList out;
        for (int i = 0; i < m->rowCount(parent); ++i)
            out << m->record(m->index(i, 0, parent))->name;
        return out;
    }
    QModelIndex sectionIndex(DeviceTreeModel* m, qint64 id) const
    {
        // Controllers are ruled out first, so the match rests on real section records.
        return m->find([id](const TVSTDvsRecord& r) { return !r.isController() && r.sectionId == id; });
    }
    int treeRows(qint64 id) { return count(QStringLiteral("select count(*) from FB_DVS_TREE where id=%1").arg(id)); }
    int flag(qint64 id, const char* col)
    {
        // A column name cannot be bound as a query parameter, so it is placed in the text; callers
        // pass fixed column names.
        return d().scalar(QStringLiteral("select %1 from FB_DVS_TREE where id=%2").arg(QLatin1String(col)).arg(id)).toInt();
    }
};

} // namespace

TEST_F(DeviceTree, TopLevelSortsSectionsFirstAndOpensSectionsLazily)
{
    nestedSections();
    DevicesSectionPanel& p = shownPanel();
    // Checking the button switches the panel to the tree and fills it, so the sections and
    // controllers have to be stored before this line.
    p.viewSwitchButton->setChecked(true);
    DeviceTreeModel* m = p.treeModel();
    const QModelIndex top = m->topIndex();
    EXPECT_EQ(m->record(top)->name, QStringLiteral("ОРГАНИЗАЦИЯ"));
    // "Аа на верху" would sort ahead of "Альфа" by name alone; it comes third because sections
    // precede controllers. Within the sections letter case is ignored, so "альфа-2" follows
    // "Альфа".
    EXPECT_EQ(childNames(m, top),
              (QStringList{QStringLiteral("Альфа"), QStringLiteral("альфа-2"), QStringLiteral("Аа на верху"), QStringLiteral("Б CAN")}));
    EXPECT_EQ(p.treeCaption->text(), QStringLiteral("ОРГАНИЗАЦИЯ"));
    EXPECT_FALSE(p.pager->isVisible());

    const QModelIndex a = sectionIndex(m, kA);
    // The button comes from the stored hasdir flag while the row count is still 0. The empty
    // section has neither flag set and so gets no button.
    EXPECT_TRUE(m->hasChildren(a));                  // an expand button before loading
    EXPECT_EQ(m->rowCount(a), 0);
    EXPECT_FALSE(m->hasChildren(sectionIndex(m, kEmpty)));
    // Opening a section reads one level: Бета appears under Альфа, and Гамма inside it is not
    // asked for yet.
    p.tree->expand(a);
    EXPECT_EQ(childNames(m, a), QStringList{QStringLiteral("Бета")});
    EXPECT_TRUE(m->record(a)->loaded);

    // Pictures: controller 0, CAN 3, open section 2, closed 1; a controller's hint is its display id.
    const QModelIndex can = m->find([](const TVSTDvsRecord& r) { return r.dvsId == QLatin1String("00CA3A000002"); });
    EXPECT_EQ(m->data(can, Qt::UserRole).toInt(), 3);
    EXPECT_EQ(m->data(can, Qt::ToolTipRole).toString(), QStringLiteral("00:CA:3A:00:00:02"));
    EXPECT_EQ(m->data(a, Qt::UserRole).toInt(), 2);
    EXPECT_EQ(m->data(sectionIndex(m, kEmpty), Qt::UserRole).toInt(), 1);
}

TEST_F(DeviceTree, WalkToAControllerOpensEverySectionOnTheWay)
{
    nestedSections();
    DevicesSectionPanel& p = shownPanel();
    p.viewSwitchButton->setChecked(true);
    // The controller lies under three sections that have not been opened, so the walk has to load
    // A, then B, then C before it can focus the node.
    p.FillDeviceTree(QStringLiteral("00113A0000C1"));
    DeviceTreeModel* m = p.treeModel();
    const TVSTDvsRecord* focused = m->record(p.focusedNode());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->dvsId, QStringLiteral("00113A0000C1"));
    for (qint64 s : {kA, kB, kC})
        EXPECT_TRUE(p.tree->isExpanded(sectionIndex(m, s))) << s;
    // Sections off the path must stay unloaded; the walk is not allowed to read the whole tree to
    // find one controller.
    EXPECT_FALSE(m->record(sectionIndex(m, kEmpty))->loaded);
    // The path starts with the controller and goes outward from its own section to the outermost
    // one: C, B, A. The organisation node on top is not part of it.
    EXPECT_EQ(ControllerPathText(QStringLiteral("00113A0000C1"), ControllerSectionPath(d(), QStringLiteral("00113A0000C1"))),
              QStringLiteral("{00113A0000C1}{1700000000003}{1700000000002}{1700000000001}"));
    // The pages follow the focused controller.
    EXPECT_TRUE(p.treePagesTimer->isActive());
    // The slot is called directly in place of waiting for the timer checked above.
    p.onTreePagesTimer();
    EXPECT_TRUE(p.pager->isVisible());
    EXPECT_EQ(p.pager->shownId(), QStringLiteral("00113A0000C1"));

    // Back to the table with the focused controller chosen.
    p.viewSwitchButton->setChecked(false);
    EXPECT_EQ(p.grid->Cells(ColMac, p.grid->Row()), QStringLiteral("00:11:3A:00:00:C1"));
}

TEST_F(DeviceTree, SectionHoldingOnlyAHiddenControllerOpensEmptyAndCannotBeDeleted)
{
    // The flag says that the section holds a controller, but the operator's list names a different
    // one. The section therefore opens with no rows.
    section(kA, QStringLiteral("Скрытый"), 0, 1, 0);
    controller({.id = "00113A0000C1", .group = kA});
    operatorIs(1, QStringLiteral("00113A000001,"));
    DevicesSectionPanel& p = shownPanel();
    p.viewSwitchButton->setChecked(true);
    const QModelIndex a = sectionIndex(p.treeModel(), kA);
    p.tree->expand(a);
    EXPECT_EQ(p.treeModel()->rowCount(a), 0);
    p.tree->setCurrentIndex(a);
    // The row count on screen is 0, yet deletion must be refused. Judging emptiness by the visible
    // children would remove a section from around a controller this operator cannot see.
    p.onDeleteSection();
    EXPECT_EQ(script.lastText(), QStringLiteral("Нельзя удалять не пустые разделы"));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Внимание"));
    EXPECT_EQ(treeRows(kA), 1);

    // The top node has a refusal of its own, so the text tells the two cases apart.
    p.tree->setCurrentIndex(p.treeModel()->topIndex());
    p.onDeleteSection();
    EXPECT_EQ(script.lastText(), QStringLiteral("Нельзя удалять корневой раздел"));
}

TEST_F(DeviceTree, CreateRenameAndDeleteKeepTheFlagsOfTheParent)
{
    section(kA, QStringLiteral("Альфа"), 0);
    DevicesSectionPanel& p = shownPanel();
    p.viewSwitchButton->setChecked(true);
    DeviceTreeModel* m = p.treeModel();
    p.tree->setCurrentIndex(sectionIndex(m, kA));

    // The spaces around the answer are there to be trimmed before the name is stored.
    script.text(QStringLiteral("  Новый  "));
    p.onCreateSection();
    ASSERT_EQ(script.records().back().kind, QStringLiteral("input"));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Новый раздел"));
    // The new section becomes the focused node, which is why the rename and delete commands below
    // act on it without another selection.
    const TVSTDvsRecord* created = m->record(p.focusedNode());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->name, QStringLiteral("Новый"));
    EXPECT_EQ(QString::number(created->sectionId).size(), 13);
    EXPECT_EQ(created->parentId, kA);
    EXPECT_EQ(flag(kA, "hasdir"), 1);
    // The id is copied now because the pointer refers to a record in the model, and that record
    // goes away when the section is deleted.
    const qint64 newId = created->sectionId;

    // A cancelled or empty answer changes nothing.
    script.cancelText();
    p.onCreateSection();
    script.text(QStringLiteral("   "));
    p.onRenameSection();
    // Two rows are the parent and the section just made: the cancelled creation added none, and
    // the blank rename is ignored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from FB_DVS_TREE")), 2);

    // A name longer than 100 letters is cut rather than refused: 120 letters go in and 100 are
    // stored.
    script.text(QString(120, QChar(0x042F)));
    p.onRenameSection();
    EXPECT_EQ(d().scalar(QStringLiteral("select name from FB_DVS_TREE where id=:i"), {{"i", newId}}).toString(),
              QString(100, QChar(0x042F)));

    // Deleting the only subsection must also clear the parent's hasdir, or an expand button would
    // remain with nothing behind it. The focus moves to the parent.
    p.onDeleteSection();
    EXPECT_EQ(treeRows(newId), 0);
    EXPECT_EQ(flag(kA, "hasdir"), 0);
    EXPECT_EQ(m->record(p.focusedNode())->sectionId, kA);
}

TEST_F(DeviceTree, SectionMadeUnderAnUnopenedSectionShowsWhenItOpens)
{
    section(kA, QStringLiteral("Альфа"), 0, 1, 0);
    controller({.id = "00113A0000C1", .group = kA});
    // The section is made directly in the database before the tree exists. The parent starts with
    // hasdvs alone, and creation has to add hasdir. When the parent opens, the new section is
    // listed ahead of the controller.
    const qint64 id = CreateSection(d(), QStringLiteral("Внутри"), kA);
    EXPECT_EQ(flag(kA, "hasdir"), 1);
    DevicesSectionPanel& p = shownPanel();
    p.viewSwitchButton->setChecked(true);
    const QModelIndex a = sectionIndex(p.treeModel(), kA);
    p.tree->expand(a);
    EXPECT_EQ(childNames(p.treeModel(), a), (QStringList{QStringLiteral("Внутри"), QStringLiteral("Дверь 00113A0000C1")}));
    EXPECT_TRUE(sectionIndex(p.treeModel(), id).isValid());
}

TEST_F(DeviceTree, FailingSectionCommandLeavesNothingHalfDoneAndSaysWhy)
{
    section(kA, QStringLiteral("Альфа"), 0);
    // A database that refuses the parent's flag: the new row must not stay behind.
    d().exec(QStringLiteral("CREATE EXCEPTION E_TREE_LOCKED 'tree locked'"));
    // The trigger lets inserts through and stops updates. Creating a section inserts its row and
    // then sets the parent's flag, so the failure falls between the two steps, and the insert has
    // to be undone with it.
    d().exec(QStringLiteral("CREATE TRIGGER T_TREE_LOCKED FOR FB_DVS_TREE BEFORE UPDATE AS BEGIN EXCEPTION E_TREE_LOCKED; END"));
    DevicesSectionPanel& p = shownPanel();
    p.viewSwitchButton->setChecked(true);
    p.tree->setCurrentIndex(sectionIndex(p.treeModel(), kA));
    script.text(QStringLiteral("Новый"));
    p.onCreateSection();
    // The count is taken while the failure is fresh and checked after the clean-up. The trigger is
    // dropped before the exception because it depends on it.
    const int rowsAfter = count(QStringLiteral("select count(*) from FB_DVS_TREE"));
    d().exec(QStringLiteral("DROP TRIGGER T_TREE_LOCKED"));
    d().exec(QStringLiteral("DROP EXCEPTION E_TREE_LOCKED"));
    EXPECT_EQ(rowsAfter, 1);
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Раздел не создан: ошибка базы данных.\nСообщение сервера: ")))
        << script.lastText().toStdString();
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Ошибка"));
    // The tree must not show a node for a section that was never stored.
    EXPECT_EQ(p.treeModel()->rowCount(sectionIndex(p.treeModel(), kA)), 0);
}

TEST_F(DeviceTree, DropsAreAcceptedOnlyOnAnotherRealSection)
{
    // The rule is checked on records built by hand, without a database or a mouse drag.
    TVSTDvsRecord dvs;
    dvs.dvsId = QStringLiteral("00113A000001");
    dvs.parentId = kA;
    TVSTDvsRecord own, other, top = TreeTopNode(), ctl;
    own.sectionId = kA;
    other.sectionId = kB;
    ctl.dvsId = QStringLiteral("00113A000002");
    // The controller already lies in its own section, so this drop would change nothing. The top
    // node and another controller are refused as well, which leaves a different section as the
    // accepted target.
    EXPECT_FALSE(DropAccepted(dvs, own));
    EXPECT_FALSE(DropAccepted(dvs, top));
    EXPECT_FALSE(DropAccepted(dvs, ctl));
    EXPECT_TRUE(DropAccepted(dvs, other));
    EXPECT_FALSE(DropAccepted(other, own)); // only controllers move
}

TEST_F(DeviceTree, MovingTheLastControllerOutClearsTheOldSectionsFlag)
{
    section(kA, QStringLiteral("Альфа"), 0, 1, 0);
    section(kB, QStringLiteral("Бета"), 0, 0, 0);
    controller({.id = "00113A0000C1", .group = kA});
    operatorIs(1);
    DevicesSectionPanel& p = shownPanel();
    p.viewSwitchButton->setChecked(true);
    DeviceTreeModel* m = p.treeModel();
    // The old section has to be open, since the controller has a node to move only once its
    // section is loaded.
    p.tree->expand(sectionIndex(m, kA));
    const QModelIndex node = m->find([](const TVSTDvsRecord& r) { return r.dvsId == QLatin1String("00113A0000C1"); });
    // The move updates group_id and both sections' hasdvs flags: A loses its last controller and
    // goes to 0, B gains its first and goes to 1. The target is then opened and the moved
    // controller keeps the focus.
    p.onMoveController(node, sectionIndex(m, kB));
    EXPECT_EQ(d().scalar(QStringLiteral("select group_id from fb_dvs")).toLongLong(), kB);
    EXPECT_EQ(flag(kA, "hasdvs"), 0);
    EXPECT_EQ(flag(kB, "hasdvs"), 1);
    const QModelIndex b = sectionIndex(m, kB);
    EXPECT_TRUE(p.tree->isExpanded(b));
    EXPECT_EQ(childNames(m, b), QStringList{QStringLiteral("Дверь 00113A0000C1")});
    EXPECT_EQ(m->rowCount(sectionIndex(m, kA)), 0);
    EXPECT_EQ(m->record(p.focusedNode())->dvsId, QStringLiteral("00113A0000C1"));

    // After a rebuild the emptied section shows no expand button.
    p.FillDeviceTree(QString());
    EXPECT_FALSE(m->hasChildren(sectionIndex(m, kA)));
}

TEST_F(DeviceTree, MenusFollowTheNodeAndTheOperatorType)
{
    section(kA, QStringLiteral("Альфа"), 0, 1, 0);
    controller({.id = "00113A0000C1", .group = 0});
    operatorIs(2);
    DevicesSectionPanel& p = shownPanel();
    p.viewSwitchButton->setChecked(true);
    DeviceTreeModel* m = p.treeModel();
    // The slot returns the menu it chose, so the choice can be checked directly. For operator type
    // 2 the section menu still opens, but its three commands are disabled and controllers cannot
    // be dragged.
    EXPECT_EQ(p.onTreeContextMenu(sectionIndex(m, kA), nullptr), p.sectionMenu);
    EXPECT_FALSE(p.createSectionAction->isEnabled());
    EXPECT_FALSE(p.deleteSectionAction->isEnabled());
    EXPECT_FALSE(p.renameSectionAction->isEnabled());
    EXPECT_FALSE(m->flags(m->find([](const TVSTDvsRecord& r) { return r.isController(); })) & Qt::ItemIsDragEnabled);
    const QModelIndex dvs = m->find([](const TVSTDvsRecord& r) { return r.isController(); });
    EXPECT_EQ(p.onTreeContextMenu(dvs, nullptr), p.deviceMenu);
    // Opening a menu moves the focus to its node first; the commands work on the focused node and
    // would otherwise hit the one selected before.
    EXPECT_EQ(p.focusedNode(), dvs);

    operatorIs(1);
    // The tree is rebuilt after the operator changes, and the indexes are looked up again rather
    // than kept across the rebuild.
    p.FillDeviceTree(QString());
    EXPECT_EQ(p.onTreeContextMenu(sectionIndex(m, kA), nullptr), p.sectionMenu);
    EXPECT_TRUE(p.createSectionAction->isEnabled());
    EXPECT_TRUE(m->flags(m->find([](const TVSTDvsRecord& r) { return r.isController(); })) & Qt::ItemIsDragEnabled);
}

TEST_F(DeviceTree, PlanMenuListsSectionsAndControllersWithTheOnesOnPlansDisabled)
{
    section(kA, QStringLiteral("Альфа"), 0, 1, 0);
    section(kB, QStringLiteral("Пустой"), 0, 0, 0);
    controller({.id = "00113A000001", .name = "Дверь 1"});
    controller({.id = "00113A000002", .name = "Дверь 2"});
    controller({.id = "0011FC000009", .name = "Плата", .vtype = 9});
    controller({.id = "00113A0000C1", .name = "Внутри", .group = kA});
    // Answers whether one numbered part of a board is already on a plan; here parts 2 and 16 are.
    const auto subIcon = [](const QString& id, int n) { return id == QLatin1String("0011FC000009") && (n == 2 || n == 16); };
    // An empty hint asks for the top level. The third argument lists the controllers already
    // placed, each id in brackets. Sections come first and then controllers by name, which gives
    // the five items checked below.
    const QVector<PlanMenuItem> items = N71Click(d(), QString(), QStringLiteral("[00113A000002]"), subIcon);
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0].caption, QStringLiteral("Альфа"));
    EXPECT_EQ(items[0].hint, QString::number(kA));
    EXPECT_TRUE(items[0].submenu);
    EXPECT_EQ(items[0].tag, 2);
    EXPECT_EQ(items[1].caption, QStringLiteral("Пустой"));
    // A section with neither flag set is listed without a submenu, as there is nothing to open.
    EXPECT_FALSE(items[1].submenu);
    EXPECT_TRUE(items[2].placesController);
    EXPECT_EQ(items[2].tag, 1);
    EXPECT_FALSE(items[3].enabled);                  // already on a plan
    EXPECT_FALSE(items[3].placesController);
    // The board offers D1 to D16 without the two placed ones, so 14 remain. D1 is at index 0 and
    // D3 moves up to index 1. The hint joins the controller id and the number, and the tag repeats
    // the number.
    ASSERT_EQ(items[4].children.size(), 14);         // D2 and D16 already placed
    EXPECT_EQ(items[4].children[1].caption, QStringLiteral("D3"));
    EXPECT_EQ(items[4].children[1].hint, QStringLiteral("0011FC000009_3"));
    EXPECT_EQ(items[4].children[1].tag, 3);

    // The hint of a section item is its id as text; passing it back returns what that section
    // holds. This is how a submenu gets its items.
    const QVector<PlanMenuItem> inner = N71Click(d(), QString::number(kA), QString(), {});
    ASSERT_EQ(inner.size(), 1);
    EXPECT_EQ(inner[0].hint, QStringLiteral("00113A0000C1"));
    EXPECT_TRUE(N71Click(d(), QStringLiteral("123"), QString(), {}).isEmpty()); // a hint that is no section id
}

TEST_F(DeviceTree, ReplacementListsHoldTheTwoFamiliesThatCanBeReplaced)
{
    controller({.id = "00113B000002", .name = "Б", .tpn = 1});
    controller({.id = "00113A000001", .name = "А"});
    controller({.id = "00113C000003", .name = "В"});
    // The 3A and 3B controllers are listed and the 3C one is left out. The list is ordered by
    // name, so А comes first although Б was stored first, and each item keeps its controller's
    // tpn.
    const QVector<ReplaceListItem> items = FillReplaceControllerList(d());
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].text, QStringLiteral("[00:11:3A:00:00:01] А"));
    EXPECT_EQ(items[1].tpn, 1);
}

// A section name or a controller name with a letter the database cannot store is refused with
// the field's name; nothing is written.
TEST_F(DeviceTree, NamesTheDatabaseCannotStoreAreRefused)
{
    section(kA, QStringLiteral("Альфа"), 0);
    DevicesSectionPanel& p = shownPanel();
    p.viewSwitchButton->setChecked(true);
    p.tree->setCurrentIndex(sectionIndex(p.treeModel(), kA));
    // The first letter of this name has no place in the database's character set. The refusal has
    // to name the field and the letter, so that the operator knows what to replace.
    script.text(QStringLiteral("Әлиев"));
    p.onCreateSection();
    EXPECT_EQ(script.lastText(), QStringLiteral("Раздел не создан.\nПоле \"Название раздела\" содержит знак \"Ә\", который база "
                                                "данных не может сохранить. Замените его, пожалуйста."));
    // The refused creation left the focus on the existing section, so the rename is tried on that
    // one.
    script.text(QStringLiteral("Łukasz"));
    p.onRenameSection();
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Раздел не переименован.\nПоле \"Название раздела\" содержит знак \"Ł\"")))
        << script.lastText().toStdString();
    // One row with its old name proves that neither refused command wrote anything.
    EXPECT_EQ(count(QStringLiteral("select count(*) from FB_DVS_TREE")), 1);
    EXPECT_EQ(d().scalar(QStringLiteral("select name from FB_DVS_TREE")).toString(), QStringLiteral("Альфа"));

    ControllerSave save;
    save.row.id = QStringLiteral("000BFC000001"); // a virtual controller: no server link needed
    save.row.name = QStringLiteral("Дверь Łukasz");
    EXPECT_EQ(CheckControllerSave(save),
              QStringLiteral("Поле \"Название контроллера\" содержит знак \"Ł\", который база данных не может сохранить. "
                             "Замените его, пожалуйста."));
    // These letters can all be stored, so the length alone causes the refusal: 256 is one over the
    // limit of 255, and the message gives both numbers.
    save.row.name = QString(256, QChar(u'Д'));
    EXPECT_EQ(CheckControllerSave(save), QStringLiteral("Поле \"Название контроллера\" может содержать не более 255 знаков (сейчас 256)."));
}
