// The directories section (positions, the department tree) and the department picker, driven as
// the operator drives them on a small register that every test starts from afresh.
#include "mainwindow/departmenttree.h"
#include "people/departmentdirectory.h"
#include "people/ui/departmentpickerwindow.h"
#include "people/ui/departmentssectionpanel.h"
#include "people/ui/departmenttreewidget.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/colorselector.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "registersuite.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vessar::people;
using vessar::session::DbExec;
using vessar::session::DbScalar;
using vessar::ui::Button;
using vessar::ui::MessageScript;

namespace {

// Ids: 11 "Цех" under the root, 12 "Участок" under 11, 13 "Офис" under the root, 14 an orphan
// whose parent is gone, 5/15/25 three small ids for the list cleaning.
constexpr qint64 kCeh = 1700000000011;
constexpr qint64 kUchastok = 1700000000012;
constexpr qint64 kOffice = 1700000000013;
constexpr qint64 kOrphan = 1700000000014;

vessar::db::Session& Db()
{
    return vessar::session::pFIBDatabase1();
}

// Each test gets four freshly filled tables and a new panel, while the databases and connections
// stay shared by the suite. Tests act through the panel's own slots and then check both the
// widgets and the tables.
class Directories : public peopletest::RegisterSuite {
protected:
    void SetUp() override
    {
        // The operator accounts in FB_UZP are emptied too, because deleting a department looks
        // through their lists and a leftover account could block it.
        OpenSession({"FB_POD", "FB_DOL", "FB_USR", "FB_UZP"});
        // Some tests below set a department filter and do not restore it, so it is cleared here
        // for the next one.
        vessar::session::state().workstation().DepartmentFilter.clear();
        // Type 1 may move departments; the moving test switches to type 2 to see the drag refused.
        vessar::session::state().setOperatorType(1);
        const auto dep = [](qint64 id, qint64 parent, const QString& name) {
            DbExec(Db(), QStringLiteral("INSERT INTO FB_POD (ID,PARENT,NAME,SNAME,COLOR) VALUES (:i,:p,:n,'s','clRed')"),
                   {{QStringLiteral("i"), id}, {QStringLiteral("p"), parent}, {QStringLiteral("n"), name}});
        };
        dep(kCeh, 1001, QStringLiteral("Цех"));
        dep(kUchastok, kCeh, QStringLiteral("Участок"));
        dep(kOffice, 1001, QStringLiteral("Офис"));
        // No row has the id 42, so this department cannot be reached from the root.
        dep(kOrphan, 42, QStringLiteral("Сирота"));
        DbExec(Db(), QStringLiteral("INSERT INTO FB_DOL (ID,NAME) VALUES (101,'Слесарь')"));
        DbExec(Db(), QStringLiteral("INSERT INTO FB_DOL (ID,NAME) VALUES (102,'Бухгалтер')"));
        // One person with both a position and a department, so that deleting either has a
        // reference to reset.
        DbExec(Db(), QStringLiteral("INSERT INTO FB_USR (ID,LNAME,DOLZ,PODR) VALUES (1,'Иванов',101,:p)"),
               {{QStringLiteral("p"), kOffice}});
        // Built after the inserts, because OpenSection fills the list and the tree from the
        // tables.
        panel = std::make_unique<DepartmentsSectionPanel>();
        panel->resize(1200, 800);
        panel->show();
        panel->OpenSection();
    }
    void TearDown() override { panel.reset(); }

    QStringList positions() const
    {
        QStringList out;
        for (int i = 0; i < panel->positionList->count(); ++i)
            out << panel->positionList->item(i)->text();
        return out;
    }
    // Finds the item anew on each call, so a test need not keep a pointer across a change of the
    // tree. The result is null when the tree does not show the id, which the orphan and deletion
    // checks use.
    QTreeWidgetItem* node(qint64 id) const { return panel->tree->findById(id); }
    void select(qint64 id) const { panel->tree->setCurrentItem(node(id)); }
    // Reads the department list stored for an account, to compare it before and after a deletion.
    static QString listOf(const QString& login)
    {
        return DbScalar(Db(), QStringLiteral("SELECT U_SET2 FROM FB_UZP WHERE U_LOGIN=:l"), {{QStringLiteral("l"), login}})
            .toString();
    }

    std::unique_ptr<DepartmentsSectionPanel> panel;
};

TEST(DepartmentLists, RemovingADepartmentTakesOnlyWholeElements)
{
    // An element in the middle goes together with one comma, while the first or the last leaves
    // its comma behind: taking 111 out of "111,222,333" gives ",222,333". Elements are compared
    // whole, so removing 5 leaves "15,25" as it is, although both numbers end in that digit.
    const struct {
        QString list;
        qint64 id;
        QString expected;
    } cases[] = {
        {QStringLiteral("111,222,333"), 222, QStringLiteral("111,333")},
        {QStringLiteral("111,222,333"), 111, QStringLiteral(",222,333")},
        {QStringLiteral("111,222,333"), 333, QStringLiteral("111,222,")},
        {QStringLiteral("15,5,25"), 5, QStringLiteral("15,25")},
        {QStringLiteral("15,25"), 5, QStringLiteral("15,25")},
        {QStringLiteral("5"), 5, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListWithoutDepartment(c.list, c.id), c.expected) << c.list.toStdString() << " - " << c.id;
    // Since a removal can leave stray commas, a list counts as empty when it holds nothing but
    // separators, not only when its text is empty.
    EXPECT_TRUE(ListNamesNoDepartment(QStringLiteral(",")));
    EXPECT_FALSE(ListNamesNoDepartment(QStringLiteral(",222,")));
}

TEST(DepartmentLists, PlacementFollowsParentsAndLeavesOrphansAndLoopsOut)
{
    // Rows by name: a child listed before its parent, an orphan, and two rows pointing at each other.
    const QVector<QString> ids{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("7"),
                               QStringLiteral("8"), QStringLiteral("2")};
    const QVector<QString> parents{QStringLiteral("1"), QStringLiteral("1001"), QStringLiteral("42"),
                                   QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("1001")};
    // Placement starts at the root and goes down: "1" comes first, then its child "3" although
    // that row was listed earlier, then "2". Row "9" has an unknown parent, and "7" and "8" lead
    // only to each other, so none of the three is reached and the walk still ends.
    const auto placed = vessar::mainwindow::PlaceUnderRoot(ids, parents, QStringLiteral("1001"));
    QStringList order;
    // A negative parentRow means directly under the root; otherwise it is an index into the input
    // rows, not into the placed ones.
    for (const auto& p : placed)
        order << ids.at(p.row) + QLatin1Char('<') + (p.parentRow < 0 ? QStringLiteral("root") : ids.at(p.parentRow));
    EXPECT_EQ(order, (QStringList{QStringLiteral("1<root"), QStringLiteral("3<1"), QStringLiteral("2<root")}));
}

TEST(DepartmentLists, DropRules)
{
    // The arguments are the moved department, its present parent, the target, and all ids below
    // the moved one. That last list is what keeps a department from being hung under its own
    // descendant, which would cut the branch off from the root.
    const QVector<qint64> below{20, 21};
    EXPECT_FALSE(DropAccepted(10, 1001, 10, below));  // itself
    EXPECT_FALSE(DropAccepted(10, 1001, 1001, below)); // present parent
    EXPECT_FALSE(DropAccepted(10, 1001, 21, below));  // a descendant
    EXPECT_TRUE(DropAccepted(10, 5, 1001, below));    // to the top level
    EXPECT_TRUE(DropAccepted(10, 1001, 30, below));
}

TEST_F(Directories, PositionsRefuseDuplicatesOnAddOnly)
{
    EXPECT_EQ(positions(), (QStringList{QStringLiteral("Бухгалтер"), QStringLiteral("Слесарь")}));
    MessageScript script;
    // Both texts match an existing position only after trimming and with case ignored, Cyrillic
    // letters included.
    for (const QString& typed : {QStringLiteral("  слесарь "), QStringLiteral("БУХГАЛТЕР")}) {
        panel->newPositionEdit->setText(typed);
        panel->onAddPosition();
        EXPECT_EQ(script.lastText(), QStringLiteral("Данная должность уже существует."));
    }
    panel->newPositionEdit->setText(QStringLiteral("   "));
    panel->onAddPosition();
    EXPECT_EQ(script.lastText(), QStringLiteral("Укажите, пожалуйста, название должности."));
    panel->newPositionEdit->setText(QStringLiteral("  Охранник "));
    panel->onAddPosition();
    // The new name is stored without its spaces and takes its alphabetical place between the other
    // two.
    EXPECT_EQ(positions(), (QStringList{QStringLiteral("Бухгалтер"), QStringLiteral("Охранник"), QStringLiteral("Слесарь")}));
    EXPECT_TRUE(panel->newPositionEdit->text().isEmpty());

    // A rename to an existing name passes.
    panel->positionList->setCurrentRow(1);
    panel->onPositionClicked();
    EXPECT_EQ(panel->positionEdit->text(), QStringLiteral("Охранник"));
    panel->positionEdit->setText(QStringLiteral("Слесарь"));
    panel->onRenamePosition();
    EXPECT_EQ(positions().count(QStringLiteral("Слесарь")), 2);
    // Two duplicates and one blank name make three messages; the successful add and the rename are
    // silent.
    EXPECT_EQ(script.records().size(), 3u);
}

TEST_F(Directories, DeletingAPositionLeavesItsPeopleWithout)
{
    MessageScript script;
    panel->positionList->setCurrentRow(positions().indexOf(QStringLiteral("Слесарь")));
    panel->onDeletePosition();
    EXPECT_EQ(positions(), QStringList{QStringLiteral("Бухгалтер")});
    // The person stays and only the reference is reset, with 0 meaning no position.
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT DOLZ FROM FB_USR WHERE ID=1")).toLongLong(), 0);
    // Positions are deleted without a question, unlike departments.
    EXPECT_TRUE(script.records().empty());
}

TEST_F(Directories, TreeShowsTheRootAndHidesOrphans)
{
    QTreeWidgetItem* root = panel->tree->root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("ОРГАНИЗАЦИЯ"));
    // Only "Офис" and "Цех" sit under the root, in order of name: "Цех" was inserted first but
    // comes second.
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Офис"));
    EXPECT_EQ(root->child(1)->child(0)->text(0), QStringLiteral("Участок"));
    EXPECT_EQ(node(kOrphan), nullptr);

    select(kUchastok);
    EXPECT_EQ(panel->nameEdit->text(), QStringLiteral("Участок"));
    EXPECT_EQ(panel->idEdit->text(), QString::number(kUchastok));
    // The stored colour is the name 'clRed', so this also checks that colour names are understood.
    EXPECT_EQ(panel->color->color(), QColor(Qt::red));
    // 1001 is the id of the organisation itself, which has no row in FB_POD. Selecting it must
    // clear what the previous department left in the fields.
    select(1001);
    EXPECT_TRUE(panel->nameEdit->text().isEmpty());
    EXPECT_EQ(panel->color->color(), QColor(Qt::white));
}

TEST_F(Directories, AddEditDeleteWithTheirMessages)
{
    MessageScript script;
    // A valid name is typed but no parent is selected, so the message shows that the missing
    // parent is what is refused.
    panel->tree->setCurrentItem(nullptr);
    panel->newNameEdit->setText(QStringLiteral("Склад"));
    panel->onAddDepartment();
    EXPECT_EQ(script.lastText(), QStringLiteral("Укажите родительское подразделение."));
    select(kOffice);
    panel->newNameEdit->setText(QStringLiteral("  "));
    panel->onAddDepartment();
    EXPECT_EQ(script.lastText(), QStringLiteral("Укажите, пожалуйста, название подразделения."));

    panel->newNameEdit->setText(QStringLiteral("Склад"));
    panel->newSnameEdit->setText(QStringLiteral("СК"));
    panel->newColor->setColor(QColor(0x12, 0x34, 0x56));
    panel->onAddDepartment();
    EXPECT_EQ(script.lastText(), QStringLiteral("Подразделение добавлено"));
    ASSERT_EQ(node(kOffice)->childCount(), 1);
    // The id is assigned while adding, so the test takes it from the new tree item.
    const qint64 added = DepartmentTreeWidget::recordOf(node(kOffice)->child(0)).id;
    // The colour is stored with blue first and red last: red 0x12, green 0x34 and blue 0x56 become
    // "$00563412".
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT COLOR FROM FB_POD WHERE ID=:i AND PARENT=:p AND SNAME='СК'"),
                       {{QStringLiteral("i"), added}, {QStringLiteral("p"), kOffice}})
                  .toString(),
              QStringLiteral("$00563412"));

    select(added);
    panel->nameEdit->setText(QStringLiteral("Склад 2"));
    panel->onEditDepartment();
    EXPECT_EQ(script.lastText(), QStringLiteral("Подразделение изменено"));
    EXPECT_EQ(node(added)->text(0), QStringLiteral("Склад 2"));
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT NAME FROM FB_POD WHERE ID=:i"), {{QStringLiteral("i"), added}}).toString(),
              QStringLiteral("Склад 2"));

    // A No keeps it; a Yes deletes it and its people lose it.
    DbExec(Db(), QStringLiteral("UPDATE FB_USR SET PODR=:p"), {{QStringLiteral("p"), added}});
    script.answer(Button::No);
    panel->onDeleteDepartment();
    EXPECT_EQ(script.lastText(), QStringLiteral("Вы действительно хотите удалить подразделение \"Склад 2\"?"));
    // Looked up again after the "No", to show that the question alone removes nothing.
    EXPECT_NE(node(added), nullptr);
    script.answer(Button::Yes);
    panel->onDeleteDepartment();
    EXPECT_EQ(script.lastText(), QStringLiteral("Подразделение удалено"));
    EXPECT_EQ(node(added), nullptr);
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT PODR FROM FB_USR WHERE ID=1")).toLongLong(), 0);
}

TEST_F(Directories, ADepartmentWithChildrenIsKeptAfterTheQuestion)
{
    MessageScript script;
    select(kCeh);
    script.answer(Button::Yes);
    panel->onDeleteDepartment();
    // The question comes first and the refusal second, so the children are checked only after the
    // operator has confirmed.
    ASSERT_EQ(script.records().size(), 2u);
    EXPECT_EQ(script.records()[0].caption, QStringLiteral("Удалить подразделение"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Необходимо сначала удалить вложенные подразделения."));
    EXPECT_NE(node(kCeh), nullptr);
}

TEST_F(Directories, DeletionCleansRestrictedListsAndRefusesToEmptyOne)
{
    const QString idText = QString::number(kOffice);
    const QString other = QString::number(kCeh);
    // kOffice + 1 shares the id's text as a prefix: the old substring cleaning corrupted it.
    const QString lookalike = QString::number(kOffice) + QStringLiteral("7");
    const auto account = [](const QString& login, int type, const QString& list) {
        DbExec(Db(), QStringLiteral("INSERT INTO FB_UZP (U_LOGIN,U_TYPE,U_SET2) VALUES (:l,:t,:s)"),
               {{QStringLiteral("l"), login}, {QStringLiteral("t"), type}, {QStringLiteral("s"), list}});
    };
    // Accounts of type 4 have their lists cleaned on deletion. This list puts the deleted id
    // between two others, one of which begins with the same digits.
    account(QStringLiteral("kadry"), 4, other + QLatin1Char(',') + idText + QLatin1Char(',') + lookalike);
    account(QStringLiteral("analyst"), 2, idText);
    // Taking the id out of this list would leave a bare comma, which names no department. The
    // deletion is refused rather than leave such an account with an empty restriction.
    account(QStringLiteral("only"), 4, idText + QLatin1Char(','));

    MessageScript script;
    select(kOffice);
    script.answer(Button::Yes);
    panel->onDeleteDepartment();
    EXPECT_TRUE(script.lastText().contains(QStringLiteral("only"))) << script.lastText().toStdString();
    EXPECT_FALSE(script.lastText().contains(QStringLiteral("kadry")));
    EXPECT_NE(node(kOffice), nullptr);
    // A refusal is all or nothing: this list could have been cleaned, yet it stays whole because
    // another account blocked the deletion.
    EXPECT_EQ(listOf(QStringLiteral("kadry")), other + QLatin1Char(',') + idText + QLatin1Char(',') + lookalike);

    // With the blocking account gone the same deletion goes through.
    DbExec(Db(), QStringLiteral("DELETE FROM FB_UZP WHERE U_LOGIN='only'"));
    script.answer(Button::Yes);
    panel->onDeleteDepartment();
    EXPECT_EQ(script.lastText(), QStringLiteral("Подразделение удалено"));
    // Only the whole element and one comma are gone; the longer id that starts with the same
    // digits survives.
    EXPECT_EQ(listOf(QStringLiteral("kadry")), other + QLatin1Char(',') + lookalike);
    EXPECT_EQ(listOf(QStringLiteral("analyst")), idText); // other account types are not touched
}

TEST_F(Directories, OutsideTheFilterNothingHappensSilently)
{
    // The filter names two departments, so both "Офис" and the organisation's root lie outside it.
    vessar::session::state().workstation().DepartmentFilter = QString::number(kCeh) + QLatin1Char(',') + QString::number(kUchastok);
    MessageScript script;
    select(kOffice);
    panel->newNameEdit->setText(QStringLiteral("Склад"));
    panel->onAddDepartment();
    panel->nameEdit->setText(QStringLiteral("Переименован"));
    panel->onEditDepartment();
    panel->onDeleteDepartment();
    // With a filter set, adding directly under the organisation is not allowed either.
    select(1001);
    panel->newNameEdit->setText(QStringLiteral("Склад"));
    panel->onAddDepartment();
    EXPECT_TRUE(script.records().empty());
    // The four rows are the ones SetUp inserted, the orphan among them.
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT COUNT(*) FROM FB_POD")).toInt(), 4);
    EXPECT_EQ(node(kOffice)->text(0), QStringLiteral("Офис"));

    // The same action inside the filter succeeds, so the silence above came from the filter and
    // not from a broken button.
    select(kCeh);
    panel->newNameEdit->setText(QStringLiteral("Склад"));
    panel->onAddDepartment();
    EXPECT_EQ(script.lastText(), QStringLiteral("Подразделение добавлено"));
}

TEST_F(Directories, MovingADepartment)
{
    DepartmentTreeWidget* tree = panel->tree;
    select(kCeh);
    // A drag needs an operator of type 1 and a selected department other than the root; the next
    // lines take away one condition at a time.
    EXPECT_TRUE(tree->canStartDrag());
    vessar::session::state().setOperatorType(2);
    EXPECT_FALSE(tree->canStartDrag());
    vessar::session::state().setOperatorType(1);
    select(1001);
    EXPECT_FALSE(tree->canStartDrag());

    // The first target is a child of the moved department, the second is the parent it already
    // has.
    EXPECT_FALSE(tree->canDrop(node(kCeh), node(kUchastok)));
    EXPECT_FALSE(tree->canDrop(node(kUchastok), node(kCeh)));
    EXPECT_FALSE(tree->moveDepartment(node(kCeh), node(kCeh)));

    // Moved with its child still inside, so "Участок" stays below "Цех" until it is moved itself.
    EXPECT_TRUE(tree->moveDepartment(node(kCeh), node(kOffice)));
    EXPECT_EQ(node(kCeh)->parent(), node(kOffice));
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT PARENT FROM FB_POD WHERE ID=:i"), {{QStringLiteral("i"), kCeh}}).toLongLong(),
              kOffice);
    // Dropping on the root stores 1001 as the parent, the same value that top-level rows have from
    // the start.
    EXPECT_TRUE(tree->moveDepartment(node(kUchastok), tree->root()));
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT PARENT FROM FB_POD WHERE ID=:i"), {{QStringLiteral("i"), kUchastok}})
                  .toLongLong(),
              1001);

    // A failed store leaves the node where the database has it.
    MessageScript script;
    // The tree writes a move through this replaceable function, so a throwing one imitates a
    // database error without touching the tables.
    tree->store = [](qint64, qint64) { throw vessar::db::DbError(QStringLiteral("lock conflict")); };
    EXPECT_FALSE(tree->moveDepartment(node(kOffice), node(kUchastok)));
    EXPECT_EQ(node(kOffice)->parent(), tree->root());
    // The error is caught inside moveDepartment and its text is shown to the operator.
    EXPECT_TRUE(script.lastText().contains(QStringLiteral("lock conflict")));
}

TEST_F(Directories, PickerSearchesAndChooses)
{
    // A second name containing "цех", in capitals and under "Офис", so the search has two hits and
    // has to ignore case.
    DbExec(Db(), QStringLiteral("INSERT INTO FB_POD (ID,PARENT,NAME) VALUES (1700000000021,:p,'ЦЕХОВАЯ КЛАДОВАЯ')"),
           {{QStringLiteral("p"), kOffice}});
    DepartmentPickerWindow picker;
    // Preparing with an id selects that department in the tree and starts with no search, hence
    // the zero counter and the disabled button.
    picker.prepare(kUchastok);
    EXPECT_EQ(picker.tree->currentItem()->text(0), QStringLiteral("Участок"));
    EXPECT_EQ(picker.counter->text(), QStringLiteral("0 из 0"));
    EXPECT_FALSE(picker.nextButton->isEnabled());

    picker.searchEdit->setText(QStringLiteral("цех"));
    // Typing only starts a 200 ms timer. The test calls runSearch itself instead of waiting for
    // it.
    EXPECT_TRUE(picker.searchTimer->isActive());
    EXPECT_EQ(picker.searchTimer->interval(), 200);
    picker.runSearch();
    EXPECT_EQ(picker.counter->text(), QStringLiteral("1 из 2"));
    // Hits are numbered in tree order: "Офис" sorts before "Цех", so the department inside it
    // comes first.
    EXPECT_EQ(picker.tree->currentItem()->text(0), QStringLiteral("ЦЕХОВАЯ КЛАДОВАЯ"));
    picker.findNext();
    EXPECT_EQ(picker.counter->text(), QStringLiteral("2 из 2"));
    // Going past the last hit returns to the first, and stepping back from the first leads to the
    // last, "Цех".
    picker.findNext();
    EXPECT_EQ(picker.counter->text(), QStringLiteral("1 из 2"));
    picker.findPrevious();
    EXPECT_EQ(picker.tree->currentItem()->text(0), QStringLiteral("Цех"));

    // The root's title contains this text, yet nothing is found: the organisation itself is not
    // searched.
    picker.searchEdit->setText(QStringLiteral("организ"));
    picker.runSearch();
    EXPECT_EQ(picker.counter->text(), QStringLiteral("0 из 0"));
    // A search without hits colours the field; clearing the text restores white at once, without
    // starting the timer.
    EXPECT_EQ(picker.searchEdit->palette().color(QPalette::Base), QColor(0xFF, 0x7F, 0x80));
    picker.searchEdit->clear();
    EXPECT_FALSE(picker.searchTimer->isActive());
    EXPECT_EQ(picker.searchEdit->palette().color(QPalette::Base), QColor(Qt::white));

    // The orphan is not listed; the root empties the target; outside the filter nothing is chosen.
    QStringList names;
    for (QTreeWidgetItemIterator it(picker.tree); *it; ++it)
        names << (*it)->text(0);
    EXPECT_FALSE(names.contains(QStringLiteral("Сирота")));
    picker.tree->setCurrentItem(picker.tree->topLevelItem(0));
    picker.choose();
    ASSERT_TRUE(picker.chosen.has_value());
    // Choosing the root is still a choice, so the value is present, with id 0 and no name. That
    // differs from an absent value, which means nothing was chosen.
    EXPECT_EQ(picker.chosen->id, 0);
    EXPECT_TRUE(picker.chosen->name.isEmpty());

    // From here only "Цех" may be chosen. The earlier choice must also disappear, or the check
    // after choosing "Офис" would see the old value.
    vessar::session::state().workstation().DepartmentFilter = QString::number(kCeh);
    picker.prepare(kOffice);
    picker.choose();
    EXPECT_FALSE(picker.chosen.has_value());
    picker.prepare(kCeh);
    picker.choose();
    ASSERT_TRUE(picker.chosen.has_value());
    EXPECT_EQ(picker.chosen->id, kCeh);
    EXPECT_EQ(picker.chosen->name, QStringLiteral("Цех"));
}

} // namespace

// Texts the database cannot store (a letter outside its code page, more than the column holds)
// are refused with the field's name before anything is written.
TEST_F(Directories, TextsTheDatabaseCannotStoreAreRefusedBeforeAnyWrite)
{
    // Packs two counts into one number, 4 departments and 2 positions giving 4002, so a single
    // comparison notices a row added to or removed from either table. RDB$DATABASE always has one
    // row, which makes it a convenient source for a bare expression.
    const auto rows = [] {
        return DbScalar(Db(), QStringLiteral("SELECT (SELECT COUNT(*) FROM FB_POD) * 1000 + (SELECT COUNT(*) FROM FB_DOL) FROM RDB$DATABASE"))
            .toInt();
    };
    // Joins the names of both tables, since a rename would leave the counts unchanged.
    const auto names = [] {
        return DbScalar(Db(), QStringLiteral("SELECT LIST(NAME, '|') FROM (SELECT NAME FROM FB_POD UNION ALL SELECT NAME FROM FB_DOL)"))
            .toString();
    };
    const int before = rows();
    const QString namesBefore = names();
    MessageScript script;
    struct Case {
        const char* what;
        std::function<void()> act;
        QString message;
    };
    // The cases cover adding and editing for both positions and departments. Two use a letter
    // outside the code page, and two are exactly one character too long, 256 against 255 and 101
    // against 100. They run in turn on one panel, which works because each must leave the data
    // untouched.
    const Case cases[] = {
        {"new position", [&] { panel->newPositionEdit->setText(QStringLiteral("Әлиев")); panel->onAddPosition(); },
         QStringLiteral("Поле \"Должность\" содержит знак \"Ә\", который база данных не может сохранить. Замените его, пожалуйста.")},
        {"renamed position", [&] {
             panel->positionList->setCurrentRow(0);
             panel->positionEdit->setText(QString(256, QChar(u'ж')));
             panel->onRenamePosition();
         },
         QStringLiteral("Поле \"Должность\" может содержать не более 255 знаков (сейчас 256).")},
        {"new department", [&] {
             select(kCeh);
             panel->newNameEdit->setText(QStringLiteral("Łukasz"));
             panel->onAddDepartment();
         },
         QStringLiteral("Поле \"Название подразделения\" содержит знак \"Ł\", который база данных не может сохранить. Замените "
                        "его, пожалуйста.")},
        {"edited department", [&] {
             // Selecting first fills the fields with the stored values, so the short name is the
             // only wrong one.
             select(kOffice);
             panel->snameEdit->setText(QString(101, QChar(u'О')));
             panel->onEditDepartment();
         },
         QStringLiteral("Поле \"Краткое название\" может содержать не более 100 знаков (сейчас 101).")},
    };
    for (const Case& c : cases) {
        // Cleared so that a case which shows no message cannot pass on the text of the one before.
        script.clear();
        c.act();
        EXPECT_EQ(script.lastText(), c.message) << c.what;
        EXPECT_EQ(rows(), before) << c.what;
        EXPECT_EQ(names(), namesBefore) << c.what << ": nothing written";
    }
}
