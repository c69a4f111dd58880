// The group-processing wizard on a small register: the list its filter yields, the step rules, and
// each action checked in the database (export file, deletion, property change in batches, next
// year's schedules with their queue entries) together with the property dialog's refusals.
#include "peoplefixture.h"
#include "registersuite.h"
#include "people/groupactions.h"
#include "people/peopleservice.h"
#include "people/standingpeople.h"
#include "people/ui/groupactionswizard.h"
#include "people/ui/peoplehooks.h"
#include "people/ui/propertychangedialog.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/filejob.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/dblinkproxy.h"
#include "support/linkfixture.h"
#include "support/liveprobe.h"
#include "support/shellfixture.h"

#include "support/childprogram.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vessar::people;
using namespace peopletest;
using vessar::ui::Button;
using vessar::ui::MessageScript;

namespace {

const QString kStore = QStringLiteral("1700000000004");
// The loop in groupSql() adds 0 to 24 to this base. The trigger there spells one of the resulting
// ids out as 1700000003022, so a new base needs the same change in the trigger text, or nobody
// refuses the balance 77 any more.
constexpr qint64 kFirstBalancePerson = 1700000003000; // 25 people "Б01".."Б25" in the store
constexpr qint64 kRefusedBalancePerson = kFirstBalancePerson + 22; // the 23rd
// The wizard is given this year in place of the clock's, and the seeded schedules and accesses
// carry 2030 and 2031 to match. Changing it means changing those rows too.
constexpr int kYear = 2030;

// Builds an isql script on top of the common register. SET TERM moves the statement end to ^ while
// the trigger is defined, because its body holds semicolons of its own. The trigger acts on
// updates alone and refuses just one person with one value, so the seeding and other balances
// pass.
QString groupSql()
{
    QString sql = registerSql();
    sql += QStringLiteral("INSERT INTO FB_POD (ID, PARENT, NAME, SNAME) VALUES (1700000000004, 1001, 'Склад', 'С');\n");
    // The number is padded to two digits, so text order equals number order: i = 0 gives Б01 and i
    // = 22 gives Б23 with id 1700000003022. The batch test sorts by this column and needs Б23 to
    // be the 23rd row. 25 people make two full batches of ten and a part of a third.
    for (int i = 0; i < 25; ++i)
        sql += QStringLiteral("INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, PODR, BALANCE) VALUES (%1, 'Б%2', "
                              "'Балансов%2', 'Б', 1700000000004, 1);\n")
                   .arg(kFirstBalancePerson + i)
                   .arg(i + 1, 2, 10, QLatin1Char('0'));
    // Four people share one surname prefix; the deletion test removes three of them and finds the
    // fourth still there.
    for (int i = 1; i <= 4; ++i)
        sql += QStringLiteral("INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, PODR) VALUES (%1, 'У%2', 'Уходящий%2', "
                              "'У', 1700000000004);\n")
                   .arg(1700000004000 + i)
                   .arg(i);
    // Ivanov holds two keys (listed once with keys); access 2 uses schedule 71 this year.
    // Sidorov keeps this year's 71 in the next-year slot, with a guest key; Petrov is never ticked.
    sql += QStringLiteral(
        "INSERT INTO FB_GRA (ID, ID2, NAME, VYEAR) VALUES (71, 1, 'Смены', 2030);\n"
        "INSERT INTO FB_GRA (ID, ID2, NAME, VYEAR) VALUES (72, 2, 'Дневной', 2030);\n"
        "INSERT INTO FB_GRA (ID, ID2, NAME, VYEAR) VALUES (81, 3, 'Смены 2031', 2031);\n"
        "INSERT INTO FB_KEY (ID, GUID, DN, FLAG3) VALUES (5001, 1700000001001, 1, 0);\n"
        "INSERT INTO FB_KEY (ID, GUID, DN, FLAG3) VALUES (5002, 1700000001001, 2, 0);\n"
        "INSERT INTO FB_KEY (ID, GUID, DN, FLAG3) VALUES (5007, 1700000001007, 1, 1);\n"
        "INSERT INTO FB_KEY (ID, GUID, DN, FLAG3) VALUES (5004, 1700000001004, 1, 0);\n"
        "INSERT INTO FB_TDG (USERID, TD, GYEAR1, GRAPH1, GYEAR2, GRAPH2, FLAG1) VALUES (1700000001001, 7, 2030, 72, 2031, 81, 1);\n"
        "INSERT INTO FB_TDG (USERID, TD, GYEAR1, GRAPH1, GYEAR2, GRAPH2, FLAG1) VALUES (1700000001001, 7, 2030, 71, NULL, NULL, 2);\n"
        "INSERT INTO FB_TDG (USERID, TD, GYEAR1, GRAPH1, GYEAR2, GRAPH2, FLAG1) VALUES (1700000001007, 7, 2029, 5, 2030, 71, 1);\n"
        "INSERT INTO FB_TDG (USERID, TD, GYEAR1, GRAPH1, GYEAR2, GRAPH2, FLAG1) VALUES (1700000001004, 7, 2030, 71, NULL, NULL, 1);\n"
        "COMMIT;\n"
        "CREATE EXCEPTION E_BALANCE_REFUSED 'refused';\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER USR_BALANCE_REFUSE FOR FB_USR BEFORE UPDATE AS BEGIN "
        "IF (NEW.ID = 1700000003022 AND NEW.BALANCE = 77) THEN EXCEPTION E_BALANCE_REFUSED; END^\n"
        "SET TERM ; ^\n");
    return sql;
}

// Fixture for the wizard tests. The database is seeded once for the suite, while googletest builds
// a new fixture object, and so a new wizard, for each test. Most helpers work on this wizard; the
// tests that go through OpenGroupActions() get another one passed to their runner and must drive
// that one directly.
class GroupActionsTest : public RegisterSuite {
protected:
    static void SetUpTestSuite() { StartSuite(groupSql()); }
    // The session state is global and tests change it, so the settings are put back here before
    // prepare(): the filter test leaves a department limit behind, and the group deletion test
    // leaves the archive mode at 2.
    void SetUp() override
    {
        OpenSession({});
        vessar::session::state().workstation().DepartmentFilter.clear();
        // With mode 0 a deletion asks a second question about the archive table, which the tests
        // answer. With mode 2, set by a later test, a single answer is enough.
        vessar::session::state().workstation().DeleteArchiveMode = 0;
        vessar::session::state().setOperatorLogin(QStringLiteral("oper"));
        wizard = std::make_unique<GroupActionsWizard>();
        // Must be set before an action asks for the year; otherwise the schedules offered would
        // depend on the day the tests run.
        wizard->currentYear = [] { return kYear; };
        wizard->prepare();
    }
    // Both hooks are global. Runners set by the tests capture locals of the test body by
    // reference, so one left in place would reach dead variables when called later.
    void TearDown() override
    {
        SetDepartmentPicker({});
        SetGroupActionsRunner({});
    }
    // Looked up on each call and not kept, as one test reopens the main connections halfway
    // through.
    vessar::db::Session& db() { return vessar::session::pFIBDatabase1(); }
    qint64 count(const QString& sql) { return db().scalar(sql).toLongLong(); }
    vessar::ui::StringGrid* grid() { return wizard->grid; }

    // Ids in the order of the rows, read from row 1 because row 0 holds the titles. A person
    // listed twice appears twice here, which the filter test uses to detect duplicates.
    QStringList ids() const
    {
        QStringList out;
        for (int r = 1; r <= wizard->grid->DataRowCount(); ++r)
            out << wizard->grid->Cells(GroupColId, r);
        return out;
    }
    // Flips the tick and does not set it: a person already ticked is unticked. Call it on a
    // freshly loaded list or after onUntickAll(). Ids that are not in the list are passed over
    // without a failure.
    void tick(const QStringList& people)
    {
        for (int r = 1; r <= grid()->DataRowCount(); ++r)
            if (people.contains(grid()->Cells(GroupColId, r)))
                wizard->toggleRow(r);
    }
    // Step 1 with one text line ticked, on to step 2.
    void listBy(int line, const QString& text, MessageScript& script)
    {
        // Works from whatever step the wizard is on. The assertion at the end leaves this helper
        // alone, not the calling test, so after a failure the test goes on with the wizard still
        // on step 1.
        wizard->showpanel(1, true);
        wizard->lineTicks[line]->setChecked(true);
        wizard->textFields[line]->setText(text);
        wizard->onNext();
        ASSERT_EQ(wizard->wizardStep, 2) << script.lastText().toStdString();
    }
    // Ticks the people, goes to step 3 and runs the action.
    void runAction(GroupActionsWizard::Action action, const QStringList& people)
    {
        // Expects the wizard on step 2 with a loaded list, since the ticks are set on its rows and
        // onNext() then leads to step 3. The enum value of the action doubles as its row in the
        // action list.
        tick(people);
        wizard->onNext();
        ASSERT_EQ(wizard->wizardStep, 3);
        wizard->actions->setCurrentRow(action);
        wizard->onFinish();
    }

    std::unique_ptr<GroupActionsWizard> wizard;
};

// Runs a table of filters through steps 1 and 2. Each case names some people who must be listed
// and some who must not; others, such as the 25 balance people, may appear or not without being
// checked.
TEST_F(GroupActionsTest, FilterLinesAndConditionsYieldTheirPeople)
{
    MessageScript script;
    const QString ivanovPattern = QStringLiteral("Иван%");
    // The setter works on step 1 just before the list is loaded. People found in neither list are
    // left unchecked, so a new case should name someone on each side of its condition.
    struct Case {
        const char* name;
        std::function<void(GroupActionsWizard&)> set;
        QStringList in;
        QStringList out;
    };
    const Case cases[] = {
        {"quote found", [](GroupActionsWizard& w) {
             w.lineTicks[GroupSurname]->setChecked(true);
             // Spaces around the text, lower case and an apostrophe in one value: the person is
             // found only if the text is trimmed, compared without regard to case and its quote
             // treated as data.
             w.textFields[GroupSurname]->setText(QStringLiteral(" o'neil "));
         }, {kONeil}, {kIvanov, kPetrov}},
        {"negated surname", [&](GroupActionsWizard& w) {
             w.lineTicks[GroupSurname]->setChecked(true);
             w.textFields[GroupSurname]->setText(ivanovPattern);
             // One click turns the line from "equal" to "not equal". Both Ivanov and Ivanova match
             // the pattern, so both must now be missing.
             w.negations[GroupSurname]->click();
         }, {kONeil, kPetrov, kSidorov, kYolkin}, {kIvanov, kIvanova}},
        {"typed tab number, one-character wildcard", [](GroupActionsWizard& w) {
             w.lineTicks[GroupTabNumber]->setChecked(true);
             // In LIKE the underscore stands for exactly one character, so "00_" takes
             // three-character numbers that begin with 00 and nothing longer or shorter.
             w.textFields[GroupTabNumber]->setText(QStringLiteral("00_"));
         }, {kIvanov, kYolkin, kONeil, kPetrov, kNoName, kSidorov}, {kIvanova}},
        {"position", [](GroupActionsWizard& w) {
             w.lineTicks[GroupPosition]->setChecked(true);
             // findText() returns -1 for an unknown name. The position would then count as not
             // chosen, the wizard would stay on step 1, and the step check in the loop below would
             // report it.
             w.positionList->setCurrentIndex(w.positionList->findText(QStringLiteral("Бухгалтер")));
         }, {kYolkin, kIvanova}, {kIvanov, kPetrov}},
        {"department negated", [](GroupActionsWizard& w) {
             w.lineTicks[GroupDepartment]->setChecked(true);
             // The click calls the department picker installed before the loop, which answers with
             // kUchastok and opens no window.
             w.departmentButton->click();
             w.negations[GroupDepartment]->click();
         }, {kIvanov, kPetrov, kONeil}, {kYolkin, kSidorov}},
        {"balance greater", [](GroupActionsWizard& w) {
             w.lineTicks[GroupBalance]->setChecked(true);
             w.balanceOp->setCurrentIndex(2);
             w.balanceValue->setValue(3);
         }, {kIvanov, kIvanova, kSidorov}, {kPetrov, kYolkin}},
        {"balance without an operator is left out", [](GroupActionsWizard& w) {
             w.lineTicks[GroupBalance]->setChecked(true);
             // A balance line without an operator is dropped, unlike a position without a choice,
             // which the wizard refuses. The phone pattern gives the filter something to apply;
             // with the balance line alone nothing would be stated.
             w.balanceOp->setCurrentIndex(-1);
             w.lineTicks[GroupPhone]->setChecked(true);
             w.textFields[GroupPhone]->setText(QStringLiteral("%2%"));
         }, {kYolkin}, {kIvanov}},
        {"guests only", [](GroupActionsWizard& w) { w.extraGroup->button(2)->setChecked(true); },
         {kYolkin, kNoName}, {kIvanov, kPetrov}},
        {"employees only", [](GroupActionsWizard& w) { w.extraGroup->button(1)->setChecked(true); },
         {kIvanov, kPetrov, kONeil}, {kYolkin, kNoName}},
        {"with keys, once each", [](GroupActionsWizard& w) { w.extraGroup->button(3)->setChecked(true); },
         {kIvanov, kPetrov, kSidorov}, {kONeil, kYolkin}},
        {"without keys", [](GroupActionsWizard& w) { w.extraGroup->button(4)->setChecked(true); },
         {kONeil, kYolkin}, {kIvanov, kPetrov}},
    };
    // Must be in place before the loop, because a case clicks the department button.
    SetDepartmentPicker([](QWidget*, qint64) { return std::optional<PickedDepartment>({kUchastok.toLongLong(), "Участок"}); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Going back to step 1 this way also drops the ticks of the previous case. If they stayed,
        // the conditions would add up: "guests only" would still be narrowed by the phone pattern.
        wizard->showpanel(1, true);
        c.set(*wizard);
        wizard->onNext();
        ASSERT_EQ(wizard->wizardStep, 2);
        const QStringList listed = ids();
        // A set keeps one of each id, so equal sizes mean nobody is listed twice.
        EXPECT_EQ(listed.size(), QSet<QString>(listed.begin(), listed.end()).size());
        for (const QString& id : c.in)
            EXPECT_TRUE(listed.contains(id)) << id.toStdString();
        for (const QString& id : c.out)
            EXPECT_FALSE(listed.contains(id)) << id.toStdString();
    }
    // The cleaned text went back into its field.
    wizard->showpanel(1, true);
    // The e-mail line is not ticked, yet its text is cleaned on the way to step 2. Just the outer
    // spaces go; the quote and the semicolon stay. The choice of employees below keeps the
    // "nothing stated" question away.
    wizard->textFields[GroupEmail]->setText(QStringLiteral("  x'; "));
    wizard->extraGroup->button(1)->setChecked(true);
    wizard->onNext();
    EXPECT_EQ(wizard->textFields[GroupEmail]->text(), QStringLiteral("x';"));

    // The operator's department limit holds in any filter.
    vessar::session::state().workstation().DepartmentFilter = kCeh + "," + kUchastok;
    wizard->showpanel(1, true);
    wizard->extraGroup->button(1)->setChecked(true);
    wizard->onNext();
    for (int r = 1; r <= grid()->DataRowCount(); ++r) {
        const QString dep = grid()->Cells(GroupColDepartmentId, r);
        EXPECT_TRUE(dep == kCeh || dep == kUchastok) << dep.toStdString();
    }
    // An empty list would pass the loop above without a single check, so at least one row is
    // required.
    EXPECT_GT(grid()->DataRowCount(), 0);
}

// Walks one wizard forward and back through its three steps. The parts depend on each other: the
// ticks, the sorting and the texts left by one part are the starting point of the next.
TEST_F(GroupActionsTest, StepsAskRefuseAndReloadAndTheCounterFollowsTheTicks)
{
    MessageScript script;
    // Nothing stated: the question; Cancel stays on step 1, OK lists everybody.
    script.answer(Button::Cancel);
    wizard->onNext();
    EXPECT_EQ(wizard->wizardStep, 1);
    EXPECT_EQ(script.lastText(), QStringLiteral("Фильтр и дополнительное условие не заданы. Будут показаны все пользователи."));
    // The panels are indexed from 0 and the steps from 1, so stepPanels[0] is step 1.
    // isVisibleTo() is used because the wizard itself is never shown here, and isVisible() would
    // be false for its children.
    EXPECT_TRUE(wizard->stepPanels[0]->isVisibleTo(wizard.get()));
    EXPECT_FALSE(wizard->prevButton->isEnabled());
    script.answer(Button::Ok);
    wizard->onNext();
    ASSERT_EQ(wizard->wizardStep, 2);
    // Seven people of the common register, 25 of the balance loop and 4 of the leaving loop give
    // 36. People added to either seed, or left over by another test, change this sum and the
    // counter texts below.
    EXPECT_EQ(grid()->DataRowCount(), 7 + 25 + 4);
    EXPECT_EQ(wizard->counter->text(), QStringLiteral("Выбрано пользователей 0 из 36"));

    // No tick: refused.
    wizard->onNext();
    EXPECT_EQ(wizard->wizardStep, 2);
    EXPECT_EQ(script.lastText(), QStringLiteral("Пользователи не выбраны"));

    // Box, double click on a row and the Space key each move the counter by one.
    grid()->SetRow(3);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(grid(), &space);
    emit grid()->cellDoubleClicked(GroupColSurname, 4);
    // This goes to the model, whose index 4 is not grid row 4: a box set on a row ticked already
    // would leave the count at 2. Three different rows are needed for the expected 3.
    grid()->model()->setData(grid()->model()->index(4, GroupColTick), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(wizard->tickCount(), 3);
    // The second double click on row 4 takes its tick away again, 3 to 2.
    emit grid()->cellDoubleClicked(GroupColSurname, 4);
    EXPECT_EQ(wizard->counter->text(), QStringLiteral("Выбрано пользователей 2 из 36"));
    // Sorting by the balance (as numbers) keeps the ticks with their rows.
    const QString tickedId = grid()->Cells(GroupColId, 3);
    grid()->SortByColumn(GroupColBalance);
    EXPECT_EQ(grid()->Cells(GroupColBalance, 1), QStringLiteral("-5"));
    // Compared as text, "10" would come before "2", so the largest number in the last row shows a
    // numeric sort.
    EXPECT_EQ(grid()->Cells(GroupColBalance, grid()->DataRowCount()), QStringLiteral("10"));
    EXPECT_TRUE(grid()->GetCheckBoxState(GroupColTick, grid()->FindRow(GroupColId, tickedId)));
    wizard->onTickAll();
    EXPECT_EQ(wizard->counter->text(), QStringLiteral("Выбрано пользователей 36 из 36"));
    wizard->onNext();
    ASSERT_EQ(wizard->wizardStep, 3);
    EXPECT_EQ(wizard->actionCounter->text(), QStringLiteral("Выбрано пользователей 36 из 36"));
    EXPECT_TRUE(wizard->finishButton->isVisibleTo(wizard.get()));
    EXPECT_FALSE(wizard->nextButton->isVisibleTo(wizard.get()));
    // No action chosen: nothing at all.
    script.clear();
    wizard->onFinish();
    EXPECT_TRUE(script.records().empty());

    // Back keeps the list and its ticks; forward from step 1 reloads them.
    wizard->onPrev();
    wizard->onPrev();
    EXPECT_EQ(wizard->wizardStep, 1);
    EXPECT_EQ(wizard->tickCount(), 36);
    wizard->lineTicks[GroupSurname]->setChecked(true);
    wizard->textFields[GroupSurname]->setText(QStringLiteral("Иван%"));
    wizard->onNext();
    EXPECT_EQ(wizard->counter->text(), QStringLiteral("Выбрано пользователей 0 из 2"));

    // A ticked position without a choice is named, not sent.
    wizard->onPrev();
    wizard->lineTicks[GroupPosition]->setChecked(true);
    wizard->positionList->setCurrentIndex(-1);
    wizard->onNext();
    EXPECT_EQ(wizard->wizardStep, 1);
    EXPECT_EQ(script.lastText(), QStringLiteral("Для условия \"Должность\" не выбрано значение."));

    // Showing again resets ticks and negations but keeps the texts.
    wizard->negations[GroupSurname]->click();
    wizard->prepare();
    EXPECT_FALSE(wizard->lineTicks[GroupSurname]->isChecked());
    EXPECT_EQ(wizard->negations[GroupSurname]->text(), QStringLiteral("="));
    EXPECT_EQ(wizard->textFields[GroupSurname]->text(), QStringLiteral("Иван%"));
}

// An .xlsx file is a zip archive of XML parts. Cell texts may stand in the sheet or in the shared
// strings, so both are read, and "unzip -p" prints them to its output. The unzip program must be
// installed. An empty result satisfies any "does not contain" check, so pair such a check with one
// for a text that must be there.
QString sheetText(const QString& file)
{
    return QString::fromUtf8(testsupport::RunChild(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml"),
                                                                            QStringLiteral("xl/sharedStrings.xml")})
                                 .output);
}

TEST_F(GroupActionsTest, ExportWritesTheTickedRowsUnderTheSameTitles)
{
    MessageScript script;
    QTemporaryDir dir;
    listBy(GroupSurname, QStringLiteral("Иван%"), script);
    wizard->onTickAll();
    // The name is given without an extension, and the file is read back as all.xlsx: the export
    // adds the ending.
    script.file(dir.path() + QStringLiteral("/all"));
    wizard->onNext();
    wizard->actions->setCurrentRow(GroupActionsWizard::ExportAction);
    // The workbook is written on a worker; its end is told.
    const auto exported = [&] { return QTest::qWaitFor([&] { return !vessar::ui::FileJob::runningOf(wizard.get()); }, 30000); };
    wizard->onFinish();
    ASSERT_TRUE(exported());
    EXPECT_EQ(script.lastText(), QStringLiteral("Действие с пользователями успешно выполнено.\n"));
    const QString all = sheetText(dir.path() + QStringLiteral("/all.xlsx"));
    EXPECT_TRUE(all.contains(QStringLiteral("Иванова")));

    // Some ticked: the twin grid carries the title row and those rows only.
    wizard->onPrev();
    // Everybody is still ticked from the first export. Without this call tick() would untick
    // Ivanov and leave the other person ticked.
    wizard->onUntickAll();
    tick({kIvanov});
    wizard->onNext();
    wizard->actions->setCurrentRow(GroupActionsWizard::ExportAction);
    script.file(dir.path() + QStringLiteral("/some.xlsx"));
    wizard->onFinish();
    ASSERT_TRUE(exported());
    const QString some = sheetText(dir.path() + QStringLiteral("/some.xlsx"));
    // The surname would not tell the rows apart, since "Иванова" contains "Иванов". "Иванович" and
    // "Анна" each belong to one of the two people.
    EXPECT_TRUE(some.contains(QStringLiteral("Иванович")));
    EXPECT_FALSE(some.contains(QStringLiteral("Анна")));
    for (const QString& title : {QStringLiteral("Табельный №"), QStringLiteral("Баланс"), QStringLiteral("E-mail")})
        EXPECT_TRUE(all.contains(title) && some.contains(title)) << title.toStdString();

    // An existing file: replaced only after the question; a cancelled dialog says nothing.
    script.file(dir.path() + QStringLiteral("/some.xlsx"));
    script.answer(Button::No);
    // Clears the records but not the file and the answer queued above: the dialog and the question
    // still use them, which gives the two records expected next.
    script.clear();
    wizard->onFinish();
    ASSERT_EQ(script.records().size(), 2u);
    EXPECT_EQ(script.records().back().text,
              QStringLiteral("Файл %1 уже существует\nЗаменить его?").arg(dir.path() + QStringLiteral("/some.xlsx")));
    // No file is queued this time, so the save dialog counts as cancelled. Its own record is the
    // only one left, with no closing message after it.
    script.clear();
    wizard->onFinish();
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.records().front().kind, QStringLiteral("save"));
}

// The printing hook is replaced, so the rows handed over can be examined. Two people are listed
// and one is ticked, hence one row, whose values keep the column numbers of the grid.
TEST_F(GroupActionsTest, PassesGetTheTickedRowsInTheListLayout)
{
    MessageScript script;
    QList<QStringList> printed;
    wizard->printPasses = [&](const QList<QStringList>& rows, QWidget*) { printed = rows; };
    listBy(GroupSurname, QStringLiteral("Иван%"), script);
    runAction(GroupActionsWizard::PassesAction, {kIvanova});
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].value(GroupColId), kIvanova);
    EXPECT_EQ(printed[0].value(GroupColDepartmentId), kCeh);
    EXPECT_EQ(script.lastText(), QStringLiteral("Действие с пользователями успешно выполнено.\n"));
    // After printing the wizard stays on the action step, whereas a deletion ends it with a result
    // of its own.
    EXPECT_EQ(wizard->wizardStep, 3);
}

// Goes through OpenGroupActions(), as the reload of the users table is done around the wizard and
// not by its buttons. The runner takes the place of the modal window and works on the wizard it is
// given, which is why the fixture's tick() cannot be used here.
TEST_F(GroupActionsTest, DeletingThreeArchivesThemAndReloadsTheUsersTable)
{
    MessageScript script;
    int reloads = 0;
    SetUsersTableService([](const QString&) {}, [&] { ++reloads; });
    const QStringList leaving{"1700000004001", "1700000004002", "1700000004003"};
    int result = -1;
    SetGroupActionsRunner([&](GroupActionsWizard* w) {
        w->lineTicks[GroupSurname]->setChecked(true);
        w->textFields[GroupSurname]->setText(QStringLiteral("Уходящий%"));
        w->onNext();
        for (int r = 1; r <= w->grid->DataRowCount(); ++r)
            if (leaving.contains(w->grid->Cells(GroupColId, r)))
                w->toggleRow(r);
        w->onNext();
        w->actions->setCurrentRow(GroupActionsWizard::DeleteAction);
        // Answers are queued before the call that asks for them and are used up in order. This one
        // belongs to the first onFinish(), the two below to the second: first the deletion, then
        // the archive.
        script.answer(Button::No);
        w->onFinish(); // "No" to the first question deletes nobody
        EXPECT_EQ(count("SELECT count(*) FROM fb_usr WHERE lname LIKE 'Уходящий%'"), 4);
        script.answer(Button::Yes);
        script.answer(Button::Yes); // into the archive
        w->onFinish();
        // Kept in a variable of the test, because the wizard belongs to OpenGroupActions() and
        // should not be touched after it returns.
        result = w->result();
        return result;
    });
    OpenGroupActions(nullptr);
    // TearDown() does not reset this service, and its callback refers to the local counter, so it
    // must be cleared here.
    SetUsersTableService({}, {});
    EXPECT_TRUE(script.contains(QStringLiteral("Вы действительно хотите удалить выбранных пользователей? Всего "
                                               "пользователей выбрано: 3")));
    EXPECT_TRUE(script.contains(QStringLiteral("Переместить удаляемых пользователей в архивную таблицу?")));
    EXPECT_EQ(result, GroupActionsWizard::kRetry);
    // One reload for the whole run, not one for each of the three people.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(count("SELECT count(*) FROM fb_usr WHERE lname LIKE 'Уходящий%'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM fb_usr_del WHERE id IN (1700000004001, 1700000004002, 1700000004003)"), 3);
}

// Traces the batches of ten. People 1 to 10 and 11 to 20 are committed; 21 and 22 are written, 23
// is refused, and the rollback takes 21 and 22 back. The people from 24 on are not reached, so 20
// are changed and 5 are not.
TEST_F(GroupActionsTest, PropertyChangeCommitsEveryTenAndAnErrorKeepsTheCommittedBatches)
{
    MessageScript script;
    listBy(GroupTabNumber, QStringLiteral("Б%"), script);
    // The actions follow the order of the rows, so without this sort the refusing person could
    // fall into another batch and the 20 below would not hold.
    grid()->SortByColumn(GroupColTabNumber);
    wizard->onTickAll();
    ASSERT_EQ(wizard->tickCount(), 25);
    auto askBalance = [](double value) {
        // The value is captured by copy, because the parameter of the outer lambda is gone by the
        // time the wizard calls the inner one.
        return [value](QWidget*, GroupProperty* p, QVariant* v) {
            *p = GroupProperty::Balance;
            *v = value;
            return PropertyChangeDialog::kAccepted;
        };
    };
    // The 23rd person refuses 77: the first two batches stand, the third is rolled back.
    wizard->askProperty = askBalance(77);
    wizard->onNext();
    wizard->actions->setCurrentRow(GroupActionsWizard::PropertyAction);
    wizard->onFinish();
    // Only the beginning is compared, as the text that follows comes from the database server.
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral(
        "Свойство изменено не у всех отмеченных пользователей (изменено: 20 из 25, не изменено: 5): ошибка базы данных.\n"
        "Сообщение сервера: ")))
        << script.lastText().toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM fb_usr WHERE tabnum STARTING WITH 'Б' AND balance=77"), 20);
    // A failed run still counts as a change, because two batches are in the database and the
    // callers have to show them.
    EXPECT_TRUE(wizard->wizardChanged);
    // After the error nothing may be left hanging: no open transaction, no disabled action list,
    // no wait cursor. The second run below starts from this state.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_TRUE(wizard->actions->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    wizard->askProperty = askBalance(55);
    // The ticks are kept, so the same 25 people are tried again. The trigger refuses 77 alone, so
    // 55 goes through for them all, including the 20 who already have 77.
    wizard->onFinish();
    EXPECT_EQ(script.lastText(), QStringLiteral("Действие с пользователями успешно выполнено.\n"));
    EXPECT_EQ(count("SELECT count(*) FROM fb_usr WHERE tabnum STARTING WITH 'Б' AND balance=55"), 25);

    // A dialog closed without "Изменить" writes nothing and says nothing.
    wizard->askProperty = [](QWidget*, GroupProperty*, QVariant*) { return 0; };
    script.clear();
    wizard->onFinish();
    EXPECT_TRUE(script.records().empty());
}

// Uses the dialog by itself, without showing it, and calls its handlers directly. A result of 0
// means it has not been accepted, so a refusal leaves it open for another choice.
TEST_F(GroupActionsTest, PropertyDialogValuesAndItsDepartmentRefusals)
{
    MessageScript script;
    PropertyChangeDialog dialog;
    dialog.prepare();
    EXPECT_EQ(dialog.property(), GroupProperty::Position);
    // The first entry means "no position" and yields the value 0, so a position can be taken away
    // as well as given.
    EXPECT_EQ(dialog.positionList->itemText(0), QStringLiteral("[отсутствует]"));
    EXPECT_EQ(dialog.value().toLongLong(), 0);
    dialog.positionList->setCurrentIndex(dialog.positionList->findText(QStringLiteral("Слесарь")));
    EXPECT_EQ(dialog.value().toLongLong(), kFitter.toLongLong());

    dialog.propertyList->setCurrentIndex(int(GroupProperty::Department));
    // Changing the index from code does not emit QComboBox::activated(), so the handler is also
    // called by hand.
    dialog.onPropertyChosen(int(GroupProperty::Department));
    dialog.onChange();
    EXPECT_EQ(script.lastText(), QStringLiteral("Укажите подразделение"));
    EXPECT_EQ(dialog.result(), 0);
    // MatchRecursive searches below the top level too; the match itself is exact. An unknown name
    // gives a null item, which means no selection.
    auto find = [&](const QString& name) { return dialog.departmentTree->findItems(name, Qt::MatchRecursive).value(0); };
    vessar::session::state().workstation().DepartmentFilter = kCeh + "," + kUchastok;
    // "Офис" is not among the two permitted departments. It is refused and its name does not stay
    // in the field.
    dialog.departmentTree->setCurrentItem(find(QStringLiteral("Офис")));
    dialog.onChange();
    EXPECT_EQ(script.lastText(), QStringLiteral("Недопустимое подразделение"));
    EXPECT_EQ(dialog.departmentField->text(), QString());
    dialog.departmentTree->setCurrentItem(find(QStringLiteral("Участок")));
    dialog.onChange();
    EXPECT_EQ(dialog.result(), PropertyChangeDialog::kAccepted);
    EXPECT_EQ(dialog.value().toLongLong(), kUchastok.toLongLong());
    // Without a limit the root means "no department".
    vessar::session::state().workstation().DepartmentFilter.clear();
    dialog.departmentTree->setCurrentItem(find(QStringLiteral("ОРГАНИЗАЦИЯ")));
    EXPECT_EQ(dialog.value().toLongLong(), 0);
}

// Three accesses of two ticked people are compared with one of Petrov, who has the schedule but no
// tick. An access is extended when its schedule for the current year is the chosen one, 71,
// whichever slot holds it.
TEST_F(GroupActionsTest, ScheduleExtensionTouchesOnlyTheTickedPeoplesAccessesOfThatSchedule)
{
    MessageScript script;
    // The register and earlier work may have queued entries; emptying the table lets the check
    // below count what this run adds.
    db().exec(QStringLiteral("DELETE FROM fb_upd"));
    wizard->showpanel(1, true);
    wizard->extraGroup->button(3)->setChecked(true); // with keys
    wizard->onNext();
    qint64 offeredYear = 0;
    wizard->askSchedules = [&](QWidget*, int year, qint64* from, qint64* to) {
        offeredYear = year;
        *from = 71;
        *to = 81;
        return 100;
    };
    runAction(GroupActionsWizard::ScheduleAction, {kIvanov, kSidorov});
    EXPECT_EQ(offeredYear, kYear);
    EXPECT_EQ(script.lastText(), QStringLiteral("Действие с пользователями успешно выполнено.\nЗатронуто пользователей: 2"));
    // Joins the two year and schedule pairs with spaces. A null becomes an empty text, so an
    // unfilled second slot shows as two trailing spaces, as in "2030 71  ".
    auto slotsOf = [&](const QString& person, int access) {
        const auto r = db().query(QStringLiteral("SELECT gyear1, graph1, gyear2, graph2 FROM fb_tdg WHERE userid=:u AND flag1=:f"),
                                  {{QStringLiteral("u"), person.toLongLong()}, {QStringLiteral("f"), access}});
        QStringList out;
        for (int c = 0; c < 4; ++c)
            out << r.value(0, c).toString();
        return out.join(u' ');
    };
    EXPECT_EQ(slotsOf(kIvanov, 1), QStringLiteral("2030 72 2031 81"));  // another schedule: untouched
    EXPECT_EQ(slotsOf(kIvanov, 2), QStringLiteral("2030 71 2031 81"));
    // Sidorov starts with 2029 5 in the first slot and 2030 71 in the second. The current pair
    // replaces the old one and the freed second slot takes 2031 81.
    EXPECT_EQ(slotsOf(kSidorov, 1), QStringLiteral("2030 71 2031 81")); // moved to this year's slot first
    EXPECT_EQ(slotsOf(kPetrov, 1), QStringLiteral("2030 71  "));        // not ticked
    // Only Ivanov's key of access 2 is queued: Sidorov's is a guest key.
    const auto queued = db().query(QStringLiteral("SELECT type_upd, id_upd, flag_upd FROM fb_upd"));
    // Key 5002 has the access number 2, the one of Ivanov's accesses that changed. His key 5001
    // belongs to access 1, which was not touched.
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued.value(0, 1).toString(), QStringLiteral("5002"));
    EXPECT_EQ(queued.value(0, 0).toInt(), 3);

    // Either list without a choice is refused.
    wizard->askSchedules = [](QWidget*, int, qint64* from, qint64* to) {
        *from = 71;
        *to = 0;
        return 100;
    };
    // The wizard is still on step 3 with the schedule action selected, so the run can be repeated
    // with other choices at once.
    wizard->onFinish();
    EXPECT_EQ(script.lastText(), QStringLiteral("Не выбраны графики."));
}

// People deleted on another workstation after the list was shown: the property change and the
// schedule extension write nothing for them (no key freed by the deletion queued as given) and
// name them in the closing box.
TEST_F(GroupActionsTest, PeopleDeletedElsewhereArePassedOverAndNamed)
{
    MessageScript script;
    // Person n gets access 1 on schedule 71 and the key 7100 + n, so the queue entries below can
    // be read back to the people.
    for (int n = 1; n <= 3; ++n) {
        const qint64 id = 1700000007000 + n;
        db().exec(QStringLiteral("INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, BALANCE) VALUES (:id, 'Г', :l, 'Г', 1)"),
                  {{QStringLiteral("id"), id}, {QStringLiteral("l"), QStringLiteral("Графиков%1").arg(n)}});
        db().exec(QStringLiteral("INSERT INTO FB_TDG (USERID, TD, GYEAR1, GRAPH1, FLAG1) VALUES (:id, 7, 2030, 71, 1)"),
                  {{QStringLiteral("id"), id}});
        db().exec(QStringLiteral("INSERT INTO FB_KEY (ID, GUID, DN, FLAG3) VALUES (:k, :id, 1, 0)"),
                  {{QStringLiteral("k"), 7100 + n}, {QStringLiteral("id"), id}});
    }
    db().exec(QStringLiteral("DELETE FROM fb_upd"));
    listBy(GroupSurname, QStringLiteral("Графиков%"), script);
    grid()->SortByColumn(GroupColSurname);
    wizard->onTickAll();
    wizard->onNext();

    // Графиков3 goes once the rows to extend are read (the first row's progress).
    wizard->askSchedules = [](QWidget*, int, qint64* from, qint64* to) {
        *from = 71;
        *to = 81;
        return 100;
    };
    // Context object for the connection below. The wizard outlives the test body, but the lambda
    // refers to a local variable, so the connection has to end with this object.
    QObject hook;
    bool deleted = false;
    QObject::connect(wizard->progress, &QProgressBar::valueChanged, &hook, [&](int row) {
        // The flag limits the deletion to one. The progress bar passes row 1 again in the property
        // change further down, and the hook is still connected then.
        if (row == 1 && !deleted) {
            deleted = true;
            EXPECT_TRUE(DeleteElsewhere(QStringLiteral("1700000007003"), QStringLiteral("Графиков3 Г")).deleted);
        }
    });
    wizard->actions->setCurrentRow(GroupActionsWizard::ScheduleAction);
    wizard->onFinish();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(script.lastText(), QStringLiteral("Действие с пользователями успешно выполнено.\nЗатронуто пользователей: 2\n\n"
                                                "Пользователи удалены на другом рабочем месте (пропущены):\nГрафиков3 Г"));
    EXPECT_EQ(count("SELECT count(*) FROM fb_tdg WHERE userid BETWEEN 1700000007001 AND 1700000007002 AND graph2=81"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM fb_tdg WHERE userid=1700000007003"), 0);
    // The entries read as type, key and flag. The deletion queued key 7103 with flag 2 before the
    // extension queued its own two with flag 1. An extension that ignored the deletion would add
    // 3/7103/1.
    EXPECT_EQ(QueueEntries(), (QStringList{QStringLiteral("3/7103/2"), QStringLiteral("3/7101/1"), QStringLiteral("3/7102/1")}));

    // Графиков2 goes before the property change: the others get the balance.
    EXPECT_TRUE(DeleteElsewhere(QStringLiteral("1700000007002"), QStringLiteral("Графиков2 Г")).deleted);
    wizard->askProperty = [](QWidget*, GroupProperty* p, QVariant* v) {
        *p = GroupProperty::Balance;
        *v = 42.0;
        return PropertyChangeDialog::kAccepted;
    };
    wizard->actions->setCurrentRow(GroupActionsWizard::PropertyAction);
    wizard->onFinish();
    EXPECT_EQ(script.lastText(), QStringLiteral("Действие с пользователями успешно выполнено.\n"
                                                "Пользователи удалены на другом рабочем месте (пропущены):\nГрафиков2 Г\nГрафиков3 Г"));
    EXPECT_EQ(count("SELECT count(*) FROM fb_usr WHERE lname STARTING WITH 'Графиков' AND balance=42"), 1);
    // The people here are named by their id range, so the rows go even if the checks above failed
    // without stopping the test.
    db().exec(QStringLiteral("DELETE FROM fb_tdg WHERE userid BETWEEN 1700000007001 AND 1700000007003"));
    db().exec(QStringLiteral("DELETE FROM fb_usr WHERE id BETWEEN 1700000007001 AND 1700000007003"));
}

// The schedule extension reads the rows of the ticked people only, over more people than one
// statement names (2 300, ids far apart, listed in no order; a text that is no id is ticked too):
// every ticked person's access is extended and its key queued in the order of the people's ids,
// across the statements' borders; an unticked person with the schedule is left alone.
TEST_F(GroupActionsTest, ScheduleExtensionOverManyTickedPeopleKeepsTheirOrder)
{
    constexpr qint64 kBase = 1650000000000;
    // Numbers 0 to 2299 are made from 46 tens-of-fifty steps and 50 units: a.i * 50 + b.i, at most
    // 45 * 50 + 49 = 2299. A single recursion that long would exceed Firebird's limit of 1024
    // levels.
    const QString people = QStringLiteral(
        "WITH RECURSIVE a (i) AS (SELECT 0 FROM rdb$database UNION ALL SELECT i + 1 FROM a WHERE i < 45), "
        "b (i) AS (SELECT 0 FROM rdb$database UNION ALL SELECT i + 1 FROM b WHERE i < 49), "
        "r (n) AS (SELECT a.i * 50 + b.i FROM a CROSS JOIN b) ");
    // The three inserts use the same n, which ties the rows together: n = 5 gives the person
    // 1650000000185, one access on schedule 71 and the key 900005.
    db().exec(QStringLiteral("INSERT INTO fb_usr (id,tabnum,lname,fname) ") + people
              + QStringLiteral("SELECT %1 + n * 37,'М','Многих','М' FROM r").arg(kBase));
    db().exec(QStringLiteral("INSERT INTO fb_tdg (userid,td,gyear1,graph1,gyear2,graph2,flag1) ") + people
              + QStringLiteral("SELECT %1 + n * 37,7,2030,71,NULL,NULL,1 FROM r").arg(kBase));
    db().exec(QStringLiteral("INSERT INTO fb_key (id,guid,dn,flag3) ") + people
              + QStringLiteral("SELECT 900000 + n,%1 + n * 37,1,0 FROM r").arg(kBase));
    db().exec(QStringLiteral("DELETE FROM fb_upd"));
    // A text that is no number stands among the ids; it must neither fail the run nor count as a
    // person.
    QSet<QString> ticked{QStringLiteral("Многих")};
    QStringList expected;
    for (int n = 0; n < 2300; ++n)
        if (n % 9 != 4) {
            ticked.insert(QString::number(kBase + n * 37));
            expected << QStringLiteral("3/%1/1").arg(900000 + n);
        }
    int rowsRead = 0;
    PeopleWritten run;
    EXPECT_EQ(ExtendSchedules(db(), ticked, 71, 81, kYear, [&](int rows) { rowsRead = rows; }, {}, kGroupCommitBatch, &run),
              expected.size());
    EXPECT_EQ(rowsRead, expected.size());
    EXPECT_EQ(run.written, expected.size());
    EXPECT_EQ(QueueEntries(), expected);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_tdg WHERE userid BETWEEN %1 AND %1+2300*37 AND graph2=81 AND gyear2=2031")
                        .arg(kBase)),
              expected.size());
    // Selects exactly the unticked people: an id offset of 37 * n leaves the remainder 4 * 37 =
    // 148 when divided by 333 if n leaves 4 when divided by 9. Their second slot must still be
    // empty.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fb_tdg WHERE userid BETWEEN %1 AND %1+2300*37 AND graph2 IS NULL "
                                       "AND MOD(userid-%1,37*9)=4*37")
                        .arg(kBase)),
              2300 - expected.size());
    // These rows must go, because the next test requires fewer than 60 people in the table.
    for (const char* sql : {"DELETE FROM fb_upd", "DELETE FROM fb_key WHERE id>=900000 AND id<910000",
                            "DELETE FROM fb_tdg WHERE userid>=1650000000000 AND userid<1660000000000",
                            "DELETE FROM fb_usr WHERE id>=1650000000000 AND id<1660000000000"})
        db().exec(QString::fromLatin1(sql));
}

// The locking read of who still stands, over a list longer than one statement takes: the people
// that exist are found wherever they stand in the list (at a statement's edges too, and twice),
// the ids of nobody are passed over, and those holding access rows are told apart.
TEST_F(GroupActionsTest, WhoStillStandsIsReadOverAListOfManyStatements)
{
    QSet<qint64> people, withAccess;
    // Reads the expected sets from the table itself, so the test does not depend on which people
    // earlier tests have removed.
    db().queryEach(QStringLiteral("SELECT id, (SELECT count(*) FROM fb_tdg t WHERE t.userid=u.id) FROM fb_usr u"), {},
                   [&](const vessar::db::Row& r) {
                       people.insert(r.value(0).toLongLong());
                       if (r.value(1).toLongLong() > 0)
                           withAccess.insert(r.value(0).toLongLong());
                       return true;
                   });
    ASSERT_GE(people.size(), 30);
    // Keeps the positions below apart. With fewer than 60 people, 100 + i * 13 reaches at most
    // 867, short of the next fixed place at 999, so no person overwrites another in the list.
    ASSERT_LT(people.size(), 60);
    ASSERT_GE(withAccess.size(), 3);
    QVector<qint64> list;
    for (qint64 n = 0; n < 2500; ++n)
        list << 1690000000000 + n * 7; // nobody
    QVector<qint64> existing(people.begin(), people.end());
    // Both ends of the 2500 entries and the places around 1000 and 2000, where one statement's ids
    // end and the next one's begin.
    const QVector<int> places{0, 999, 1000, 1001, 1999, 2000, 2499};
    // The first seven people take the fixed places; the rest are spread from i = 7 at 191 in steps
    // of 13. Each one replaces an id that belongs to nobody.
    for (int i = 0; i < existing.size(); ++i)
        list[i < places.size() ? places[i] : 100 + i * 13] = existing[i];
    list << existing.first() << existing.last(); // twice in the list

    QSet<qint64> access;
    // The read locks the rows it finds, and the locks last as long as the transaction, so one must
    // be open around the calls.
    vessar::db::Transaction tr(db());
    // Equality checks both directions: nobody existing is missed and no unknown id is returned.
    // The repeated people collapse in the set.
    EXPECT_EQ(LockStandingPeople(db(), list, &access), people);
    EXPECT_EQ(access, withAccess);
    EXPECT_EQ(LockStandingPeople(db(), list), people);
    EXPECT_TRUE(LockStandingPeople(db(), {}).isEmpty());
}

// The group deletion: a person deleted elsewhere meanwhile is named in the closing box; a person
// whose photo the image database refuses to let go is deleted, and the operator is told what
// stayed; a person the main database refuses stops the run, and the message names him and how
// many were deleted before him.
TEST_F(GroupActionsTest, GroupDeletionNamesWhoWasPassedOverWhatStayedAndWhereItStopped)
{
    vessar::session::state().workstation().DeleteArchiveMode = 2;
    vessar::session::state().workstation().ModuleHikvision = false;
    vessar::db::Session& image = vessar::session::pFIBDatabase2();
    for (int n = 1; n <= 6; ++n) {
        const qint64 id = 1700000008000 + n;
        db().exec(QStringLiteral("INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME) VALUES (:id, :t, :l, 'С')"),
                  {{QStringLiteral("id"), id}, {QStringLiteral("t"), QStringLiteral("С%1").arg(n)},
                   {QStringLiteral("l"), QStringLiteral("Стертов%1").arg(n)}});
        image.exec(QStringLiteral("INSERT INTO uph (userid, photo) VALUES (:id, :p)"),
                   {{QStringLiteral("id"), id}, {QStringLiteral("p"), QByteArray("photo")}});
    }
    image.exec(QStringLiteral("CREATE EXCEPTION E_KEEP_PHOTO 'photo kept'"));
    // Sent as one statement, so the semicolons in the body need no change of terminator as in the
    // seeding script.
    image.exec(QStringLiteral("CREATE TRIGGER T_KEEP_PHOTO FOR UPH BEFORE DELETE AS BEGIN "
                              "IF (OLD.USERID = 1700000008002) THEN EXCEPTION E_KEEP_PHOTO; END"));
    db().exec(QStringLiteral("CREATE EXCEPTION E_KEEP_PERSON 'person kept'"));
    db().exec(QStringLiteral("CREATE TRIGGER T_KEEP_PERSON FOR FB_USR BEFORE DELETE AS BEGIN "
                             "IF (OLD.ID = 1700000008005) THEN EXCEPTION E_KEEP_PERSON; END"));
    // Runs one group deletion in a wizard of its own and returns the texts shown after the
    // question. beforeFinish is called once the people are ticked, so a deletion made there finds
    // them still in the list.
    const auto run = [&](const QStringList& people, const std::function<void()>& beforeFinish) {
        MessageScript script;
        SetUsersTableService([](const QString&) {}, [] {});
        SetGroupActionsRunner([&](GroupActionsWizard* w) {
            w->lineTicks[GroupTabNumber]->setChecked(true);
            w->textFields[GroupTabNumber]->setText(QStringLiteral("С_"));
            w->onNext();
            // Gives the order 4, 5, 6 to the second run, on which its "1 из 3" depends.
            w->grid->SortByColumn(GroupColTabNumber);
            for (int r = 1; r <= w->grid->DataRowCount(); ++r)
                if (people.contains(w->grid->Cells(GroupColId, r)))
                    w->toggleRow(r);
            w->onNext();
            w->actions->setCurrentRow(GroupActionsWizard::DeleteAction);
            beforeFinish();
            script.answer(Button::Yes);
            w->onFinish();
            return w->result();
        });
        OpenGroupActions(nullptr);
        SetUsersTableService({}, {});
        SetGroupActionsRunner({});
        return script.texts().mid(1); // after the question
    };

    // Стертов1 goes elsewhere first; Стертов2's photo stays; Стертов3 goes as asked.
    QStringList texts = run({"1700000008001", "1700000008002", "1700000008003"}, [] {
        EXPECT_TRUE(DeleteElsewhere(QStringLiteral("1700000008001"), QStringLiteral("Стертов1 С")).deleted);
    });
    ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Стертов2 С:\nПользователь удален, но его фотография, документ или данные "
                                                   "терминалов не удалены: ошибка базы данных.\nСообщение сервера: ")))
        << texts[0].toStdString();
    EXPECT_EQ(texts[1], QStringLiteral("Действие с пользователями успешно выполнено.\n"
                                       "Пользователи удалены на другом рабочем месте (пропущены):\nСтертов1 С"));
    EXPECT_EQ(count("SELECT count(*) FROM fb_usr WHERE id BETWEEN 1700000008001 AND 1700000008003"), 0);
    // The one photo left is that of person 2. The photo of person 1 went with the deletion
    // elsewhere, that of person 3 with this run.
    EXPECT_EQ(image.scalar(QStringLiteral("SELECT count(*) FROM uph WHERE userid BETWEEN 1700000008001 AND 1700000008003")).toInt(), 1);

    // Стертов5 is refused: Стертов4 before him is deleted, Стертов6 after him is not.
    texts = run({"1700000008004", "1700000008005", "1700000008006"}, [] {});
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Удаление остановлено на пользователе \"Стертов5 С\" (удалено пользователей до "
                                                   "него: 1 из 3).\nПользователь не удален: ошибка базы данных.\n")))
        << texts[0].toStdString();
    // Persons 5 and 6 remain: the refused one and the one not reached. Person 4 stays deleted, as
    // the stop does not take back what was done before it.
    EXPECT_EQ(count("SELECT count(*) FROM fb_usr WHERE id BETWEEN 1700000008004 AND 1700000008006"), 2);
    // Each trigger goes before its exception, because Firebird does not drop an exception that a
    // trigger still uses. Both triggers must be gone before the deletes below, or those would be
    // refused for persons 2 and 5.
    db().exec(QStringLiteral("DROP TRIGGER T_KEEP_PERSON"));
    db().exec(QStringLiteral("DROP EXCEPTION E_KEEP_PERSON"));
    image.exec(QStringLiteral("DROP TRIGGER T_KEEP_PHOTO"));
    image.exec(QStringLiteral("DROP EXCEPTION E_KEEP_PHOTO"));
    db().exec(QStringLiteral("DELETE FROM fb_usr WHERE id BETWEEN 1700000008001 AND 1700000008006"));
    image.exec(QStringLiteral("DELETE FROM uph WHERE userid BETWEEN 1700000008001 AND 1700000008006"));
}

// The deletions run on a worker with connections of their own: with the database silent for a
// while, the window keeps turning (a live frame sent meanwhile is handled before the action
// returns, the progress moves) and the outcome and messages are those a quick database gives.
TEST_F(GroupActionsTest, ASilentDatabaseLeavesTheWindowTurningWhileDeleting)
{
    const QStringList leaving{"1700000005001", "1700000005002"};
    for (const QString& id : leaving)
        db().exec(QStringLiteral("INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME) VALUES (:id, 'Т', 'Тихоходов', 'Т')"),
                  {{QStringLiteral("id"), id.toLongLong()}});
    testsupport::DbLinkProxy proxy;
    // The connections are reopened through the proxy, so the traffic with the database can be held
    // up at will. The people were inserted before that, over the direct connection.
    vessar::session::OpenMainConnections(proxy.through(s_dbs->mainParams()), proxy.through(s_dbs->imageParams()));
    MessageScript script;
    listBy(GroupSurname, QStringLiteral("Тихоходов"), script);
    tick(leaving);
    wizard->onNext();
    wizard->actions->setCurrentRow(GroupActionsWizard::DeleteAction);
    auto sim = linktest::startLoggedIn();
    testsupport::LiveProbe probe(*sim);
    ASSERT_TRUE(probe.open());
    int progressMoves = 0;
    QObject::connect(wizard->progress, &QProgressBar::valueChanged, wizard.get(), [&] { ++progressMoves; });
    script.answer(Button::Yes);
    script.answer(Button::No); // not into the archive
    // Called last, right before the measured action, so the silence covers the deletion and not
    // the loading of the list or the opening of the probe.
    proxy.holdFor(1500);
    const auto live = probe.run(QStringLiteral("group deletion of two people, database silent for 1.5 s"),
                                testsupport::LiveProbe::atOnce(), [&] { wizard->onFinish(); });
    EXPECT_TRUE(live.frameHandledDuring);
    EXPECT_GT(live.ticksDuring, 0);
    EXPECT_GE(progressMoves, 2);
    // The deletion question, the archive question and the closing message: the delay adds no box
    // of its own.
    ASSERT_EQ(script.records().size(), 3u);
    EXPECT_EQ(script.lastText(), QStringLiteral("Действие с пользователями успешно выполнено.\n"));
    // Back to direct connections before the results are read. The proxy ends with this test, and
    // connections left going through it would be of no use to the next one.
    vessar::session::OpenMainConnections(s_dbs->mainParams(), s_dbs->imageParams());
    EXPECT_EQ(count("SELECT count(*) FROM fb_usr WHERE lname = 'Тихоходов'"), 0);
    // The archive question was answered with "No", so the people must be missing here as well as
    // in the main table.
    EXPECT_EQ(count("SELECT count(*) FROM fb_usr_del WHERE lname = 'Тихоходов'"), 0);
    linktest::resetLink();
}

} // namespace
