// The users section on a small register, driven as the operator drives it: opening, the switch,
// the quick filter, the search, the jump, the header sort, the filter dialogs, the edit panel and
// the card timer, a failed page load, and a long list paged by the scroll bar.
#include "peoplefixture.h"
#include "people/peopleservice.h"
#include "people/ui/gridfilterdialog.h"
#include "people/ui/gridsearch.h"
#include "people/ui/peoplefilterdialog.h"
#include "people/ui/peoplehooks.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "people/userspagereader.h"
#include "people/userstablequeries.h"
#include "mainwindow/mainwindowcreation.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfilter.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/shellfixture.h"
#include "support/dblinkproxy.h"
#include "support/linkfixture.h"
#include "support/liveprobe.h"
#include "support/stallmeter.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace vessar::people;
using namespace peopletest;
using vessar::ui::MessageScript;

namespace {

class UsersSection : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dbs = new testsupport::TestDatabases(
            false, registerSql()
                       + QStringLiteral("ALTER TABLE FB_USR ADD DOP5 VARCHAR(254);\nALTER TABLE FB_USR ADD DOP7 VARCHAR(254);\n"
                                        "ALTER TABLE FB_USR ADD DOP12 VARCHAR(254);\nALTER TABLE FB_USR ADD DOPX VARCHAR(10);\n"));
        s_settings = new QTemporaryDir;
    }
    static void TearDownTestSuite()
    {
        vessar::session::CloseMainConnections();
        delete s_settings;
        delete s_dbs;
    }
    void SetUp() override
    {
        testsupport::UseTestSession(*s_dbs, s_settings->path());
        vessar::session::OpenMainConnections(s_dbs->mainParams(), s_dbs->imageParams());
        vessar::session::state().workstation().DepartmentFilter.clear();
        SetUserCardHooks({});
        panel = std::make_unique<UsersSectionPanel>();
        panel->resize(1400, 900);
        panel->show();
        panel->OpenSection();
    }
    void TearDown() override { panel.reset(); }

    vessar::ui::StringGrid* grid() const { return panel->table()->grid(); }
    QStringList column(int col) const
    {
        QStringList out;
        for (int r = 1; r <= grid()->DataRowCount(); ++r)
            out << grid()->Cells(col, r);
        return out;
    }
    QString label() const { return panel->table()->positionLabel()->text(); }
    static QString positionText(int position, int total)
    {
        return QStringLiteral("<P align=\"right\"><b>%1</b> из <b>%2</b></p>").arg(position).arg(total);
    }
    vessar::db::Session& db() { return vessar::session::pFIBDatabase1(); }
    // 993 more people, so the list has 1000: numbered surnames sort after the register's own.
    // They go again at the end of the test.
    void addNumberedPeople()
    {
        vessar::db::Transaction t(db());
        for (int i = 1; i <= 993; ++i)
            db().exec(QStringLiteral("INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, GUEST) VALUES (:id, :tab, :lname, "
                                     "'Тест', 0)"),
                      {{QStringLiteral("id"), 1800000000000LL + i},
                       {QStringLiteral("tab"), QStringLiteral("T%1").arg(i)},
                       {QStringLiteral("lname"), QStringLiteral("Я%1").arg(i, 4, 10, QLatin1Char('0'))}});
        t.commit();
    }
    struct NumberedPeopleCleanup {
        vessar::db::Session& db;
        ~NumberedPeopleCleanup() { db.exec(QStringLiteral("DELETE FROM FB_USR WHERE ID > 1800000000000")); }
    };

    std::unique_ptr<UsersSectionPanel> panel;
    static testsupport::TestDatabases* s_dbs;
    static QTemporaryDir* s_settings;
};

testsupport::TestDatabases* UsersSection::s_dbs = nullptr;
QTemporaryDir* UsersSection::s_settings = nullptr;

const QStringList kBySurname{kNoName, kONeil, kYolkin, kIvanov, kIvanova, kPetrov, kSidorov};

// Keys as the operator types them (QTest's own key clicks know Latin letters only).
void typeInto(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

TEST_F(UsersSection, OpeningShowsEverybodyAndResetsTheSection)
{
    EXPECT_EQ(column(ColId), kBySurname);
    EXPECT_EQ(label(), positionText(1, 7));
    EXPECT_EQ(grid()->Row(), 1);
    EXPECT_TRUE(grid()->IsHiddenColumn(ColId));
    EXPECT_TRUE(grid()->IsHiddenColumn(ColPhone));
    EXPECT_FALSE(grid()->IsHiddenColumn(ColMailUntil));
    EXPECT_TRUE(panel->cardHost().saveButton->isEnabled());

    // The switch walks 34 -> 35 -> 33 -> 34.
    struct Step { int picture; int rows; };
    const Step steps[] = {{35, 5}, {33, 2}, {34, 7}};
    for (const auto& s : steps) {
        panel->onGuestSwitch();
        EXPECT_EQ(panel->guestSwitchPicture(), s.picture);
        EXPECT_EQ(grid()->DataRowCount(), s.rows) << s.picture;
    }
    // After guests, a surname sort and a filter, opening again starts over.
    panel->onGuestSwitch();
    panel->onGuestSwitch();
    panel->table()->sortBy(5, false);
    panel->chooseQuickPosition(kFitter.toLongLong());
    panel->searchField->setText(QStringLiteral("x"));
    panel->searchColumn->setCurrentIndex(4);
    panel->OpenSection();
    EXPECT_EQ(panel->guestSwitchPicture(), 34);
    EXPECT_EQ(panel->table()->sortList().text(), QStringLiteral("12"));
    EXPECT_FALSE(panel->table()->filters().on);
    EXPECT_FALSE(panel->table()->filters().anyColumnFilter());
    EXPECT_EQ(panel->searchField->text(), QString());
    EXPECT_EQ(panel->searchColumn->currentText(), QStringLiteral("Фамилия"));
    EXPECT_EQ(column(ColId), kBySurname);
    panel->onGuestSwitch();
    EXPECT_EQ(panel->guestSwitchPicture(), 35);
    // The pass colours were read for the card.
    EXPECT_EQ(DepartmentColor(kUchastok), QColor(255, 0, 0));
    EXPECT_EQ(DepartmentColor(QStringLiteral("0")), QColor(Qt::white));
}

TEST_F(UsersSection, EmptyListAndDepartmentLimit)
{
    vessar::session::state().workstation().DepartmentFilter = QStringLiteral("42");
    panel->OpenSection();
    EXPECT_EQ(grid()->DataRowCount(), 0);
    EXPECT_EQ(label(), positionText(0, 0));
    EXPECT_FALSE(panel->table()->scrollBar()->isVisible());
    EXPECT_FALSE(panel->cardHost().saveButton->isEnabled());
    EXPECT_FALSE(panel->cardHost().deleteButton->isEnabled());
    EXPECT_FALSE(panel->cardHost().cardButton->isEnabled());
    EXPECT_FALSE(panel->cardHost().pager->isEnabled());
    EXPECT_EQ(panel->cardHost().caption->text(), QString());

    // Limited to the workshop and its section: a person of the office is not found.
    vessar::session::state().workstation().DepartmentFilter = kCeh + QStringLiteral(",") + kUchastok;
    panel->OpenSection();
    EXPECT_EQ(grid()->DataRowCount(), 4);
    MessageScript script;
    panel->table()->jumpTo(kPetrov);
    EXPECT_EQ(script.lastText(), QStringLiteral("Пользователь №") + kPetrov + QStringLiteral(" не найден!"));
}

TEST_F(UsersSection, JumpById)
{
    MessageScript script;
    // Anything but 13 digits (leading zeros dropped) says why and stays where it is.
    for (const QString& typed : {QStringLiteral("0170000000100"), QStringLiteral("абв12"), QString()}) {
        script.clear();
        script.text(typed);
        panel->onJumpById();
        EXPECT_EQ(script.lastText(), QStringLiteral("ID пользователя должен состоять из 13 цифр, а введено «%1».").arg(typed));
        EXPECT_EQ(grid()->Row(), 1);
    }
    // Thirteen digits among other characters: the person is selected.
    script.text(QStringLiteral(" 17000-0000-1007 "));
    panel->onJumpById();
    EXPECT_EQ(panel->table()->selectedId(), kSidorov);
    EXPECT_EQ(label(), positionText(7, 7));
    // Cancelled: nothing.
    script.cancelText();
    panel->onJumpById();
    EXPECT_EQ(panel->table()->selectedId(), kSidorov);
    // An id nobody has.
    script.clear();
    script.text(QStringLiteral("1234567890123"));
    panel->onJumpById();
    EXPECT_TRUE(script.contains(QStringLiteral("Пользователь №1234567890123 не найден!")));
    // The service other subsystems call.
    JumpToUser(kYolkin);
    EXPECT_EQ(panel->table()->selectedId(), kYolkin);
}

TEST_F(UsersSection, NextMatch)
{
    MessageScript script;
    // Only blanks: the field is emptied, nothing is searched.
    panel->searchField->setText(QStringLiteral("   "));
    panel->onFindNext();
    EXPECT_EQ(panel->searchField->text(), QString());
    EXPECT_TRUE(script.records().empty());

    // "иван" in surnames: Иванов (4), Иванова (5), then back to Иванов.
    panel->searchField->setText(QStringLiteral(" иван "));
    const QStringList expected{kIvanov, kIvanova, kIvanov};
    for (const QString& id : expected) {
        panel->onFindNext();
        EXPECT_EQ(panel->table()->selectedId(), id);
    }
    EXPECT_EQ(panel->searchField->text(), QStringLiteral("иван"));
    // A single match already shown: nothing moves, no message.
    panel->searchField->setText(QStringLiteral("ёлк"));
    panel->onFindNext();
    EXPECT_EQ(panel->table()->selectedId(), kYolkin);
    panel->onFindNext();
    EXPECT_EQ(panel->table()->selectedId(), kYolkin);
    EXPECT_TRUE(script.records().empty());
    // None: the message with the quoted text.
    panel->searchField->setText(QStringLiteral("%"));
    panel->onFindNext();
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.records()[0].text, QStringLiteral("Не удается найти \"%\""));
    EXPECT_EQ(script.records()[0].caption, QStringLiteral("Найти"));
    // Another column: position names. The selected person (Ёлкин) is one of them, so the search
    // goes on from there.
    script.clear();
    panel->searchColumn->setCurrentIndex(4);
    panel->searchField->setText(QStringLiteral("бух"));
    panel->onFindNext();
    EXPECT_EQ(panel->table()->selectedId(), kIvanova);
    panel->onFindNext();
    EXPECT_EQ(panel->table()->selectedId(), kYolkin);
    EXPECT_TRUE(script.records().empty());
}

TEST_F(UsersSection, HeaderSortAndItsNumbers)
{
    panel->table()->sortBy(5, false);
    panel->table()->sortBy(2, true);
    EXPECT_EQ(panel->table()->sortList().text(), QStringLiteral("15\n12"));
    EXPECT_EQ(column(ColId), (QStringList{kONeil, kSidorov, kYolkin, kIvanova, kNoName, kIvanov, kPetrov}));
    EXPECT_EQ(panel->table()->sortList().placeOf(5), 1);
    EXPECT_EQ(panel->table()->sortList().placeOf(2), 2);
    EXPECT_FALSE(grid()->model()->headerData(5, Qt::Horizontal, Qt::DecorationRole).isNull());
    EXPECT_FALSE(grid()->model()->headerData(2, Qt::Horizontal, Qt::DecorationRole).isNull());
    EXPECT_TRUE(grid()->model()->headerData(3, Qt::Horizontal, Qt::DecorationRole).isNull());
    panel->table()->sortBy(2, false);
    EXPECT_EQ(panel->table()->sortList().text(), QStringLiteral("22"));
    EXPECT_TRUE(grid()->model()->headerData(5, Qt::Horizontal, Qt::DecorationRole).isNull());
    EXPECT_EQ(column(ColId).first(), kSidorov);
}

TEST_F(UsersSection, QuickFilter)
{
    // A surname filter set in the dialog is dropped by the quick filter.
    panel->table()->filters().setPattern(SurnameSlot, QStringLiteral("ИВАН%"));
    panel->setFilterOn(true);
    panel->buildQuickFilterMenu();
    QStringList positions;
    for (QAction* a : panel->quickPositionMenu->actions())
        positions << a->text();
    EXPECT_EQ(positions, (QStringList{QStringLiteral("Бухгалтер"), QStringLiteral("Слесарь")}));
    // "Цех" has a section below it: only a sub-menu; "Участок" and "Офис" can be chosen.
    QStringList top;
    for (QAction* a : panel->quickDepartmentMenu->actions())
        top << a->text() + (a->menu() ? QStringLiteral(">") : QString());
    EXPECT_EQ(top, (QStringList{QStringLiteral("Офис"), QStringLiteral("Цех>")}));
    QAction* ceh = panel->quickDepartmentMenu->actions().at(1);
    ASSERT_EQ(ceh->menu()->actions().size(), 1);
    ceh->menu()->actions().at(0)->trigger();
    EXPECT_EQ(column(ColId), (QStringList{kYolkin, kSidorov}));
    EXPECT_TRUE(panel->table()->filters().on);
    EXPECT_EQ(panel->filterIcon->property("tag").toInt(), 1);
    EXPECT_EQ(panel->table()->filters().pattern(SurnameSlot), QString());
    panel->quickPositionMenu->actions().at(1)->trigger();
    EXPECT_EQ(sorted(column(ColId)), sorted({kIvanov, kPetrov, kNoName}));
    EXPECT_FALSE(panel->table()->filters().department.has_value());
}

TEST_F(UsersSection, EditPanelAndCardTimer)
{
    QStringList loaded;
    UserCardHooks hooks;
    hooks.load = [&](const UserCardHost&, const QStringList& row) { loaded << row.value(ColId); };
    bool pending = false;
    hooks.newPersonPending = [&] { return pending; };
    SetUserCardHooks(hooks);
    panel->OpenSection();
    // Closed: no card loads, neither after the page load nor after moves.
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_FALSE(panel->editPanelOpen());
    grid()->SetRow(3);
    EXPECT_TRUE(panel->cardTimer()->isActive());
    panel->onCardTimer();
    EXPECT_TRUE(loaded.isEmpty());

    // Opening: the card of the selected row after 10 ms.
    panel->editPanelButton->setChecked(true);
    panel->onEditPanelButton();
    EXPECT_TRUE(panel->editPanelOpen());
    EXPECT_EQ(panel->cardHost().panel->height(), 384);
    EXPECT_EQ(panel->arrowBar->property("glyph").toString(), QStringLiteral("6"));
    EXPECT_EQ(panel->editPanelButton->toolTip(), QStringLiteral("скрыть панель редактирования"));
    EXPECT_TRUE(panel->cardTimer()->isActive());
    EXPECT_EQ(panel->cardTimer()->interval(), 10);
    panel->onCardTimer();
    EXPECT_EQ(loaded, QStringList{kYolkin});
    EXPECT_EQ(panel->cardTimer()->interval(), 200);
    // The same row again: no second load; another row: after 200 ms.
    panel->onCardTimer();
    EXPECT_EQ(loaded.size(), 1);
    grid()->SetRow(4);
    EXPECT_EQ(panel->cardTimer()->interval(), 200);
    EXPECT_TRUE(panel->cardTimer()->isActive());
    panel->onCardTimer();
    EXPECT_EQ(loaded.last(), kIvanov);
    // A page load loads the card at once.
    panel->table()->loadFirstPage();
    EXPECT_EQ(loaded.last(), kNoName);

    // A double click closes the open panel; the arrow bar shows "5" again.
    panel->onGridDoubleClick(2);
    EXPECT_FALSE(panel->editPanelOpen());
    EXPECT_EQ(panel->arrowBar->property("glyph").toString(), QStringLiteral("5"));
    // And opens it on the clicked row.
    grid()->SetRow(2);
    panel->onGridDoubleClick(2);
    EXPECT_TRUE(panel->editPanelOpen());
    panel->onCardTimer();
    EXPECT_EQ(loaded.last(), kONeil);

    // A new person being entered: every click on the section warns once.
    MessageScript script;
    panel->onSectionClicked();
    EXPECT_TRUE(script.records().empty());
    pending = true;
    panel->onSectionClicked();
    panel->onSectionClicked();
    ASSERT_EQ(script.records().size(), 2u);
    EXPECT_EQ(script.records()[0].text,
              QStringLiteral("Сохраните нового пользователя нажав кнопку \"Добавить\" или отмените добавление нажав "
                             "кнопку \"Отменить\""));
    EXPECT_EQ(script.records()[0].caption, QStringLiteral("Предупреждение"));
}

TEST_F(UsersSection, FailedPageLoadLeavesNothing)
{
    // The table reads through a relay whose links are cut, as a lost network would.
    testsupport::DbLinkProxy proxy;
    vessar::session::OpenMainConnections(proxy.through(s_dbs->mainParams()), proxy.through(s_dbs->imageParams()));
    panel = std::make_unique<UsersSectionPanel>();
    panel->OpenSection();
    ASSERT_EQ(grid()->DataRowCount(), 7);
    MessageScript script;
    proxy.resetAll();
    panel->table()->loadFirstPage();
    EXPECT_EQ(grid()->DataRowCount(), 0);
    EXPECT_EQ(label(), positionText(0, 0));
    EXPECT_FALSE(panel->cardHost().saveButton->isEnabled());
    EXPECT_FALSE(panel->table()->scrollBar()->isVisible());
    ASSERT_FALSE(script.records().empty());
    EXPECT_TRUE(script.records().back().text.startsWith(QStringLiteral("Не удалось загрузить список пользователей")));
    panel.reset();
}

TEST_F(UsersSection, FilterDialogRoundTrip)
{
    PeopleFilterDialog dialog;
    UserFilters& f = panel->table()->filters();
    // A position chosen by the quick filter shows selected; "Применить фильтр" keeps exactly it.
    panel->chooseQuickPosition(kClerk.toLongLong());
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.positionList->currentText(), QStringLiteral("Бухгалтер"));
        dialog.apply();
    });
    EXPECT_EQ(dialog.run(f), PeopleFilterDialog::Outcome::Applied);
    EXPECT_EQ(f.position, kClerk.toLongLong());
    EXPECT_FALSE(f.department.has_value());

    // Typed texts turn upper case; "Отменить фильтр" stores them and the table switches off.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.firstNameField->clear();
        typeInto(dialog.firstNameField, QStringLiteral("иван%"));
        dialog.surnameField->setText(QStringLiteral("  ИВАНОВ  "));
        dialog.balanceOp->setCurrentIndex(3);
        dialog.balanceValue->setValue(0);
        dialog.cancelFilter();
    });
    EXPECT_EQ(dialog.run(f), PeopleFilterDialog::Outcome::Cancelled);
    EXPECT_EQ(f.pattern(FirstNameSlot), QStringLiteral("ИВАН%"));
    EXPECT_EQ(f.pattern(SurnameSlot), QStringLiteral("ИВАНОВ"));
    EXPECT_EQ(dialog.surnameField->text(), QStringLiteral("ИВАНОВ"));
    ASSERT_TRUE(f.balance.has_value());
    EXPECT_EQ(f.balance->op, BalanceOp::NotEqual);

    // Opening again shows the same conditions; a department of 13 digits shows its name.
    f.department = kUchastok.toLongLong();
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.firstNameField->text(), QStringLiteral("ИВАН%"));
        EXPECT_EQ(dialog.departmentField->text(), QStringLiteral("Участок"));
        EXPECT_EQ(dialog.balanceOp->currentText(), QStringLiteral("не равно <>"));
        // "Очистить фильтр" empties the slots at once; closing with the frame keeps that.
        dialog.clearFilter();
        EXPECT_FALSE(f.anyColumnFilter());
        dialog.reject();
    });
    EXPECT_EQ(dialog.run(f), PeopleFilterDialog::Outcome::Closed);
    EXPECT_FALSE(f.anyColumnFilter());
    // A department id that is not 13 digits shows empty, and applying drops it.
    f.department = 42;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.departmentField->text(), QString());
        dialog.apply();
    });
    EXPECT_EQ(dialog.run(f), PeopleFilterDialog::Outcome::Applied);
    EXPECT_FALSE(f.department.has_value());

    // From the filter icon: applied with a condition, the switch goes on; cancelled, off with the
    // conditions kept.
    PeopleFilterDialog* shared = PeopleFilterDialog::instance();
    QTimer::singleShot(0, shared, [&] {
        shared->surnameField->setText(QStringLiteral("O'NEIL"));
        shared->apply();
    });
    panel->onFilterIcon();
    EXPECT_TRUE(f.on);
    EXPECT_EQ(column(ColId), QStringList{kONeil});
    QTimer::singleShot(0, shared, [&] { shared->cancelFilter(); });
    panel->onFilterIcon();
    EXPECT_FALSE(f.on);
    EXPECT_EQ(f.pattern(SurnameSlot), QStringLiteral("O'NEIL"));
    EXPECT_EQ(grid()->DataRowCount(), 7);
    // Applied with every field empty: off.
    QTimer::singleShot(0, shared, [&] {
        shared->clearFilter();
        shared->apply();
    });
    panel->onFilterIcon();
    EXPECT_FALSE(f.on);
}

TEST_F(UsersSection, DepartmentPickerOfTheFilterDialog)
{
    PeopleFilterDialog dialog;
    UserFilters f;
    qint64 preselected = -1;
    SetDepartmentPicker([&](QWidget*, qint64 pre) -> std::optional<PickedDepartment> {
        preselected = pre;
        return PickedDepartment{kOffice.toLongLong(), QStringLiteral("Офис")};
    });
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.departmentButton->isEnabled());
        dialog.onPickDepartment();
        dialog.apply();
    });
    dialog.run(f);
    EXPECT_EQ(preselected, 0);
    EXPECT_EQ(f.department, kOffice.toLongLong());
    // The root clears the field.
    SetDepartmentPicker([&](QWidget*, qint64 pre) -> std::optional<PickedDepartment> {
        preselected = pre;
        return PickedDepartment{0, {}};
    });
    QTimer::singleShot(0, &dialog, [&] {
        dialog.onPickDepartment();
        EXPECT_EQ(dialog.departmentField->text(), QString());
        dialog.apply();
    });
    dialog.run(f);
    EXPECT_EQ(preselected, kOffice.toLongLong());
    EXPECT_FALSE(f.department.has_value());
    SetDepartmentPicker({});
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_FALSE(dialog.departmentButton->isEnabled());
        dialog.reject();
    });
    dialog.run(f);
}

TEST_F(UsersSection, GridFilterDialog)
{
    // The report people list stand-in: columns as that list has them.
    vessar::ui::StringGrid list;
    list.SetColCount(14);
    const QStringList rows[] = {
        {"", kIvanov, "001", "Иванов", "Иван", "", "Слесарь", kFitter, "Цех", kCeh, "", "", "", ""},
        {"", kYolkin, "002", "Ёлкин", "Пётр", "", "Бухгалтер", kClerk, "Участок", kUchastok, "", "", "", ""},
        {"", kPetrov, "004", "Петров", "Иван", "", "Слесарь", kFitter, "Офис", kOffice, "", "", "", ""},
        {"", kONeil, "003", "Mac Neil", "John", "", "", "", "", "", "", "", "", ""},
    };
    for (const auto& r : rows)
        list.AddRow(r);
    SetFilterGridSource(11, [&] { return &list; });
    vessar::ui::GridFilter::of(&list)->setActive(true);

    GridFilterDialog* d = GridFilterDialog::instance();
    EXPECT_EQ(GridFilterDialog::existing(), d);
    d->clearAll();
    // Two words with one blank: the blank is quoted.
    d->surnameField->setText(QStringLiteral("Mac Neil"));
    d->onOk();
    auto* filter = vessar::ui::GridFilter::of(&list);
    ASSERT_EQ(filter->conditions().size(), 1);
    EXPECT_EQ(filter->conditions()[0].first, 3);
    EXPECT_EQ(filter->conditions()[0].second, QStringLiteral("Mac\" \"Neil"));
    EXPECT_TRUE(filter->isActive()); // as it was
    EXPECT_TRUE(list.isRowHidden(0));
    EXPECT_FALSE(list.isRowHidden(3));

    // The department tree: the workshop with its section, joined by "^".
    d->clearAll();
    d->showDepartmentTree();
    EXPECT_TRUE(d->departmentTree->isVisibleTo(d));
    EXPECT_FALSE(d->legend->isVisibleTo(d));
    QTreeWidgetItem* root = d->departmentTree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("ОРГАНИЗАЦИЯ"));
    // The root chooses nothing.
    d->departmentTree->setCurrentItem(root);
    d->chooseDepartment();
    EXPECT_EQ(d->departmentIds->text(), QString());
    QTreeWidgetItem* ceh = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == QStringLiteral("Цех"))
            ceh = root->child(i);
    ASSERT_NE(ceh, nullptr);
    d->departmentTree->setCurrentItem(ceh);
    d->chooseDepartment();
    EXPECT_EQ(d->departmentIds->text(), kCeh + QStringLiteral("^") + kUchastok);
    EXPECT_EQ(d->departmentField->text(), QStringLiteral("Цех"));
    EXPECT_TRUE(d->departmentField->property("chosen").toBool());
    EXPECT_FALSE(d->departmentTree->isVisibleTo(d));
    d->onOk();
    ASSERT_EQ(filter->conditions().size(), 1);
    EXPECT_EQ(filter->conditions()[0], (std::pair<int, QString>{9, kCeh + QStringLiteral("^") + kUchastok}));
    EXPECT_FALSE(list.isRowHidden(0));
    EXPECT_FALSE(list.isRowHidden(1));
    EXPECT_TRUE(list.isRowHidden(2));

    // Typing over the chosen department: the typed text filters the name column.
    d->departmentField->setText(QStringLiteral("Оф*"));
    EXPECT_EQ(d->departmentIds->text(), QString());
    EXPECT_FALSE(d->departmentField->property("chosen").toBool());
    d->onOk();
    EXPECT_EQ(filter->conditions()[0], (std::pair<int, QString>{8, QStringLiteral("Оф*")}));
    EXPECT_FALSE(list.isRowHidden(2));
    EXPECT_TRUE(list.isRowHidden(0));

    // Opening the users section clears the dialog; the grid keeps its conditions.
    d->firstNameField->setText(QStringLiteral("Иван"));
    panel->OpenSection();
    EXPECT_EQ(d->firstNameField->text(), QString());
    EXPECT_EQ(d->departmentField->text(), QString());
    EXPECT_EQ(filter->conditions().size(), 1);
    SetFilterGridSource(11, {});
}

TEST_F(UsersSection, VehicleGridSearch)
{
    vessar::ui::StringGrid cars;
    cars.SetColCount(3);
    cars.HideColumn(2);
    cars.AddRow({QStringLiteral("А123ВС 77"), QStringLiteral("Лада"), QStringLiteral("скрыто")});
    cars.AddRow({QStringLiteral("К777КК 99"), QStringLiteral("Лада Веста"), QString()});
    cars.AddRow({QStringLiteral("М001ММ 50"), QStringLiteral("Газель"), QString()});
    QLineEdit field;
    QPushButton next;
    QPushButton previous;
    field.setText(QStringLiteral("лада"));
    GridSearchPlace at = GridSearchCars(&cars, &field, &next, &previous, {}, GridSearchKind::First);
    EXPECT_EQ(at, (GridSearchPlace{1, 1}));
    EXPECT_TRUE(next.isEnabled());
    at = GridSearchCars(&cars, &field, &next, &previous, at, GridSearchKind::Next);
    EXPECT_EQ(at, (GridSearchPlace{1, 2}));
    EXPECT_EQ(cars.Row(), 2);
    EXPECT_EQ(GridSearchCars(&cars, &field, &next, &previous, at, GridSearchKind::Next), GridSearchPlace{});
    EXPECT_EQ(GridSearchCars(&cars, &field, &next, &previous, at, GridSearchKind::Previous), (GridSearchPlace{1, 1}));
    // Onward and backward through matches in several columns and rows, each move from the last
    // match; a place not among the shown cells (none yet, or a row a filter hides) starts from
    // the start onward and from the end backward.
    field.setText(QStringLiteral("а"));
    struct Move { GridSearchPlace from; GridSearchKind kind; int hiddenRow; GridSearchPlace expected; };
    const Move moves[] = {
        {{}, GridSearchKind::Next, -1, {0, 1}},         {{0, 1}, GridSearchKind::Next, -1, {1, 1}},
        {{1, 1}, GridSearchKind::Next, -1, {1, 2}},     {{1, 2}, GridSearchKind::Next, -1, {1, 3}},
        {{1, 3}, GridSearchKind::Next, -1, {}},         {{}, GridSearchKind::Previous, -1, {1, 3}},
        {{1, 3}, GridSearchKind::Previous, -1, {1, 2}}, {{1, 2}, GridSearchKind::Previous, -1, {1, 1}},
        {{1, 1}, GridSearchKind::Previous, -1, {0, 1}}, {{0, 1}, GridSearchKind::Previous, -1, {}},
        {{1, 1}, GridSearchKind::Next, 2, {1, 3}},      {{1, 3}, GridSearchKind::Previous, 2, {1, 1}},
        {{1, 2}, GridSearchKind::Next, 2, {0, 1}},      {{1, 2}, GridSearchKind::Previous, 2, {1, 3}},
        {{2, 1}, GridSearchKind::Next, -1, {0, 1}},     {{0, 9}, GridSearchKind::Previous, -1, {1, 3}},
    };
    for (const Move& m : moves) {
        for (int row = 1; row <= 3; ++row)
            cars.setRowHidden(row - 1, row == m.hiddenRow);
        EXPECT_EQ(GridSearchCars(&cars, &field, &next, &previous, m.from, m.kind), m.expected)
            << m.from.col << "," << m.from.row << " kind " << int(m.kind) << " hidden " << m.hiddenRow;
    }
    for (int row = 1; row <= 3; ++row)
        cars.setRowHidden(row - 1, false);
    // A blank inside the text is matched as it stands.
    field.setText(QStringLiteral("да ве"));
    EXPECT_EQ(GridSearchCars(&cars, &field, &next, &previous, {}, GridSearchKind::First), (GridSearchPlace{1, 2}));
    // Hidden columns are not searched; no match turns the field light red and disables the buttons.
    field.setText(QStringLiteral("скрыто"));
    EXPECT_FALSE(GridSearchCars(&cars, &field, &next, &previous, {}, GridSearchKind::First).found());
    EXPECT_EQ(field.palette().color(QPalette::Base), kNotFoundColour);
    EXPECT_FALSE(next.isEnabled());
    EXPECT_FALSE(previous.isEnabled());
    // The next search starts white again.
    field.setText(QStringLiteral("газ"));
    EXPECT_TRUE(GridSearchCars(&cars, &field, &next, &previous, {}, GridSearchKind::First).found());
    EXPECT_EQ(field.palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_TRUE(next.isEnabled());
    field.clear();
    EXPECT_FALSE(GridSearchCars(&cars, &field, &next, &previous, {}, GridSearchKind::First).found());
}

TEST_F(UsersSection, LongListPagedByTheScrollBar)
{
    addNumberedPeople();
    NumberedPeopleCleanup cleanup{db()};
    panel->OpenSection();
    UsersTable* t = panel->table();
    const int v = t->visibleRows();
    ASSERT_GT(v, 5);
    EXPECT_EQ(grid()->DataRowCount(), 100);
    EXPECT_TRUE(t->scrollBar()->isVisible());
    EXPECT_EQ(t->scrollBar()->maximum(), 1000);
    EXPECT_EQ(label(), positionText(1, 1000));

    struct Case { int value; int first; int selectedRow; };
    const Case cases[] = {{250, 230, 21}, {980, 901, 80}, {50, 1, 50}};
    for (const auto& c : cases) {
        t->onScrollReleased(c.value);
        EXPECT_EQ(t->window().firstRow(), c.first) << c.value;
        EXPECT_EQ(grid()->Row(), c.selectedRow) << c.value;
        EXPECT_EQ(t->window().position(), c.value) << c.value;
        EXPECT_EQ(label(), positionText(c.value, 1000)) << c.value;
        EXPECT_EQ(t->scrollBar()->toolTip(), QString::number(c.value));
    }
    // While the thumb is dragged the label shows its place in grey.
    t->onScrollDragged(777);
    EXPECT_EQ(label(), QStringLiteral("<P align=\"right\"><FONT color=\"gray\"><b>777</b></font> из <b>1000</b></p>"));
    t->onScrollReleased(50);
    // The last row of the page slides the window down with the same person selected.
    const QString hundredth = grid()->Cells(ColId, 100);
    grid()->SetRow(100);
    EXPECT_EQ(t->window().firstRow(), 100 - v + 1);
    EXPECT_EQ(t->selectedId(), hundredth);
    EXPECT_EQ(t->window().position(), 100);
    // End and Home.
    t->onEnd();
    EXPECT_EQ(t->window().lastRow(), 1000);
    EXPECT_EQ(t->window().position(), 1000);
    EXPECT_EQ(t->selectedId(), QStringLiteral("1800000000993"));
    t->onHome();
    EXPECT_EQ(t->window().position(), 1);
    EXPECT_EQ(t->selectedId(), kNoName);
    // A jump places the person at the bottom of the visible rows.
    t->jumpTo(QStringLiteral("1800000000500"));
    EXPECT_EQ(t->selectedId(), QStringLiteral("1800000000500"));
    EXPECT_EQ(grid()->Row(), v);
    EXPECT_EQ(t->window().position(), 507);
    EXPECT_EQ(grid()->verticalScrollBar()->value(), 0);
    // The next match far down the list.
    panel->searchField->setText(QStringLiteral("Я0990"));
    panel->onFindNext();
    EXPECT_EQ(t->selectedId(), QStringLiteral("1800000000990"));
    EXPECT_EQ(t->window().position(), 997);
}

TEST_F(UsersSection, FurtherPropertyColumnsAndCaptions)
{
    using namespace vessar::mainwindow;
    const QVector<int> numbers = ReadDopColumnNumbers(db());
    EXPECT_EQ(numbers, (QVector<int>{5, 7, 12}));
    EXPECT_EQ(DopColumnsText(numbers), QStringLiteral("DOP5,DOP7,DOP12"));
    // All three in the first column of five; a sixth would start the second column at the top.
    EXPECT_EQ(DopEditPos(2).x(), DopEditPos(0).x());
    EXPECT_EQ(DopLabelPos(5), QPoint(DopLabelPos(0).x() + 228, DopLabelPos(0).y()));

    vessar::session::state().setPropCaption1(QStringLiteral("Пропуск"));
    UsersSectionPanel other;
    EXPECT_EQ(other.table()->grid()->Header(ColDop1), QStringLiteral("Пропуск"));
    PeopleFilterDialog dialog;
    EXPECT_EQ(dialog.propertyLabels[0]->text(), QStringLiteral("Пропуск:"));
    vessar::session::state().setPropCaption1(QStringLiteral("Свойство #1"));
}

// While the operator looks at a page, the pages of his next move (one page down, one up, End,
// Home) are read ahead on a thread of their own: each move shows the rows a direct read gives,
// taken from the pages read ahead; a change of the register reaches the next load.
TEST_F(UsersSection, ThePagesOfTheNextMoveAreReadAhead)
{
    addNumberedPeople();
    NumberedPeopleCleanup cleanup{db()};
    panel->OpenSection();
    UsersTable* t = panel->table();
    UsersPageReader* ahead = t->pagesAhead();
    auto settled = [&] { return QTest::qWaitFor([&] { return ahead->reading() == 0; }, 20000); };
    struct Move {
        const char* what;
        std::function<void()> act;
    };
    const Move moves[] = {
        {"one page down", [&] { grid()->SetRow(100); }},
        {"one more page down", [&] { grid()->SetRow(100); }},
        {"one page up", [&] { grid()->SetRow(1); }},
        {"End", [&] { t->onEnd(); }},
        {"Home", [&] { t->onHome(); }},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        ASSERT_TRUE(settled());
        const int served = ahead->served();
        testsupport::StallMeter stall;
        stall.measure(m.act);
        std::printf("users table, %s: %s\n", m.what, qPrintable(stall.line()));
        EXPECT_EQ(ahead->served(), served + 1);
        const QVector<QStringList> direct =
            LoadUsersPage(db(), BuildUserConditions(t->filters(), QString()), t->sortList(), t->window().firstRow(),
                          t->window().lastRow());
        QStringList ids;
        for (const QStringList& row : direct)
            ids << row.value(ColId);
        EXPECT_EQ(column(ColId), ids);
        EXPECT_EQ(label(), positionText(t->window().position(), 1000));
    }
    // A person added, then a load that is no move (a new sort, a jump, the first page): End shows him.
    db().exec(QStringLiteral("INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, GUEST) VALUES (1800000000999, 'T999', 'Я9999', 'Тест', 0)"));
    ASSERT_TRUE(settled());
    t->loadFirstPage();
    ASSERT_TRUE(settled());
    t->onEnd();
    EXPECT_EQ(t->window().total(), 1001);
    EXPECT_EQ(t->selectedId(), QStringLiteral("1800000000999"));
}

// The table's loads other than paging moves (opening, a jump by id, "next match", a sort, the
// guest switch) read on a connection of their own: with its database silent for a while, the
// window keeps turning (a live frame sent meanwhile is handled before the action returns, timers
// tick), the grid waits disabled, and the rows are those a quick database gives. A load a timer
// asks for meanwhile runs once the first has ended.
TEST_F(UsersSection, ASilentDatabaseLeavesTheWindowTurning)
{
    testsupport::DbLinkProxy proxy;
    // The table's reading connections go through the relay; the window's own does not.
    vessar::session::OpenMainConnections(proxy.through(s_dbs->mainParams()), proxy.through(s_dbs->imageParams()));
    panel = std::make_unique<UsersSectionPanel>();
    panel->resize(1400, 900);
    panel->show();
    panel->OpenSection();
    vessar::session::OpenMainConnections(s_dbs->mainParams(), s_dbs->imageParams());
    ASSERT_GT(proxy.links(), 0);
    auto sim = linktest::startLoggedIn();
    testsupport::LiveProbe probe(*sim);
    ASSERT_TRUE(probe.open());

    UsersTable* t = panel->table();
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"opening the section", [&] { panel->OpenSection(); }, [&] { EXPECT_EQ(column(ColId), kBySurname); }},
        {"a jump by id", [&] { t->jumpTo(kIvanova); }, [&] { EXPECT_EQ(t->selectedId(), kIvanova); }},
        {"next match",
         [&] {
             panel->searchField->setText(QStringLiteral("иван"));
             panel->onFindNext();
         },
         [&] { EXPECT_EQ(t->selectedId(), kIvanov); }},
        {"a sort", [&] { t->sortBy(2, false); }, [&] { EXPECT_EQ(column(ColId).value(0), kSidorov); }},
        {"the guest switch", [&] { panel->onGuestSwitch(); }, [&] { EXPECT_EQ(grid()->DataRowCount(), 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool waitedDisabled = false;
        QTimer::singleShot(300, panel.get(), [&] { waitedDisabled = t->busy() && !grid()->isEnabled(); });
        proxy.holdFor(1500);
        const auto live = probe.run(QStringLiteral("users table, %1, database silent for 1.5 s").arg(QString::fromLatin1(c.what)),
                                    testsupport::LiveProbe::atOnce(), c.act);
        EXPECT_TRUE(live.frameHandledDuring);
        EXPECT_GT(live.ticksDuring, 0);
        EXPECT_TRUE(waitedDisabled);
        EXPECT_TRUE(grid()->isEnabled());
        c.check();
    }

    // A jump a timer asks for while the first page is read comes after it.
    QTimer::singleShot(300, panel.get(), [&] { t->jumpTo(kYolkin); });
    proxy.holdFor(1000);
    panel->OpenSection();
    EXPECT_EQ(column(ColId), kBySurname);
    EXPECT_TRUE(QTest::qWaitFor([&] { return t->selectedId() == kYolkin && !t->busy(); }, 10000));
    panel.reset();
    linktest::resetLink();
}
