// The bulk pages of the key card as the operator uses them, on a real database: ticking keys of
// the key table across pages for group processing and running an action, and the batch list of
// page 4 filled from a file and registered through its dialog. Screenshots for review.
#include "keys/keyhooks.h"
#include "keys/ui/batchkeysdialog.h"
#include "keys/ui/keybatchpage.h"
#include "keys/ui/keycard.h"
#include "keys/ui/keygrouppage.h"
#include "keys/ui/keysectionpanel.h"
#include "keysfixture.h"
#include "session/eventlink.h"
#include "serversim/eventlink.h"
#include "support/linkfixture.h"

#include <QTimer>
#include "mainwindow/ui/progresswaitpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/text/keynumbers.h"
#include "platform/ui/grid.h"
#include "session/sessionstate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <limits>
#include <memory>

using namespace vessar::keys;
using keystest::KeysDb;
using keystest::screenshot;
using vessar::ui::Button;
using vessar::ui::MessageScript;

namespace {
// Decodes a UTF-8 literal, so that the Cyrillic texts below can be compared with what widgets and
// message boxes hold.
QString u8(const char* s) { return QString::fromUtf8(s); }
// ARunThatPassedOverEveryKeySaysSo spells this number out again inside an SQL text, so the two
// have to change together.
constexpr qint64 kPerson = 1690000000901;
constexpr qint64 kSchemeA = 1690000000401;
constexpr qint64 kSchemeB = 1690000000402;


// Keys from..to in one statement on the server (free normal keys with a comment).
void manyKeys(int from, int to)
{
    // Five digit columns crossed give 0..99999, cut to the range.
    KeysDb::db().exec(
        QStringLiteral("insert into fb_key (id,uid,expd,descr,fblock,gdate,tip,guid,inhex,flag1,expt,flag2,flag3,flag4,odo,"
                       "extcode,cid) select n,'','1900-01-01','bulk',0,'1900-01-01',1,0,'',255,-1,0,0,0,0,0,0 from ("
                       "with d(x) as (%3) select a.x+10*b.x+100*c.x+1000*e.x+10000*f.x as n from d a,d b,d c,d e,d f"
                       ") where n between %1 and %2")
            .arg(from)
            .arg(to)
            .arg(QLatin1String("select 0 from rdb$database union all select 1 from rdb$database union all select 2 from rdb$database union all select 3 from rdb$database union all select 4 from rdb$database union all select 5 from rdb$database union all select 6 from rdb$database union all select 7 from rdb$database union all select 8 from rdb$database union all select 9 from rdb$database")));
}
} // namespace

// Seeds one person and leaves the rest to each test. The panel is not opened in SetUp, because the
// tests first write their keys, set workstation options or install hooks that the page is to find.
class KeyBulk : public KeysDb {
protected:
    void SetUp() override
    {
        KeysDb::SetUp();
        // The session state is shared by the tests of the process, so the options that change how
        // keys are shown or which schemes are offered are put back to a known value before each
        // test.
        vessar::session::state().workstation().WiegandKeyView = false;
        vessar::session::state().workstation().RestrictedSchemes.clear();
        person(kPerson, u8("Иванов"), u8("Иван"));
    }
    // Call this after the rows of the test are written, since OpenSection() loads the table. The
    // size is fixed because the number of visible rows and the screenshots depend on it.
    void open()
    {
        panel = std::make_unique<KeySectionPanel>();
        panel->resize(1300, 900);
        panel->show();
        panel->OpenSection();
    }
    void TearDown() override
    {
        // The widgets go before the base class takes its part down, so no page is left that could
        // still query the database.
        panel.reset();
        KeysDb::TearDown();
    }
    // Both shortcuts go through the panel, so they may be used only between open() and the end of
    // the panel's life.
    KeyGroupPage* group() const { return panel->card->groupPage; }
    KeyBatchPage* batch() const { return panel->card->batchPage; }
    // The operator's tick of a table row.
    void tick(int row, bool state)
    {
        // Setting the box changes the grid alone; the signal is what tells the group page. The
        // page may take the mark back while handling it: in the limit test the box reads false
        // again right after tick(last, true).
        panel->keyGrid->SetCheckBoxState(ColTick, row, state);
        emit panel->keyGrid->checkBoxToggled(ColTick, row, state);
    }

    // Null until open(). One test resets it halfway and opens a second panel under another hook.
    std::unique_ptr<KeySectionPanel> panel;
};

// Follows the ticks from the grid to the page's selection, over a change of page, and through a
// run that refuses one key, skips one and changes one.
TEST_F(KeyBulk, TicksSurvivePagingAndAnActionChangesOnlyWhatItMay)
{
    // 150 keys are more than the table's page of 100 rows, so End has somewhere to go. Keys 1 and
    // 2 have a holder, 2 is blocked as well and 3 is a guest key; one transaction carries all the
    // inserts.
    db().begin();
    for (int i = 1; i <= 150; ++i)
        key(i, u8("ключ %1").arg(i), i <= 2 ? kPerson : 0, 0, i == 3 ? 1 : 0, i == 2 ? 1 : 0);
    db().commit();
    open();
    panel->card->showPage(KeyCard::GroupPage);
    EXPECT_FALSE(panel->keyGrid->IsHiddenColumn(ColTick));
    // Grid row 0 is the header and the keys are in numeric order, so rows 1 to 4 are keys 1 to 4.
    for (int row = 1; row <= 4; ++row)
        tick(row, true);
    EXPECT_EQ(group()->countLabel->text(), QStringLiteral("4"));

    // End replaces the rows by those from key 51 on (150 - 100 + 1). The marks seen after Home
    // must therefore come from the page's selection, as the grid cells were refilled twice.
    QTest::keyClick(panel->keyGrid, Qt::Key_End);
    ASSERT_GT(panel->Paging().firstRow(), 1);
    QTest::keyClick(panel->keyGrid, Qt::Key_Home);
    for (int row = 1; row <= 4; ++row)
        EXPECT_TRUE(panel->keyGrid->GetCheckBoxState(ColTick, row)) << row;
    // A row that was not ticked guards against marks being put back on the whole page.
    EXPECT_FALSE(panel->keyGrid->GetCheckBoxState(ColTick, 5));
    tick(4, false);
    EXPECT_EQ(group()->countLabel->text(), QStringLiteral("3"));

    // Block keys 1 (issued, free to block), 2 (issued, blocked already) and 3 (guest).
    MessageScript script;
    group()->actionCombo->setCurrentIndex(2);
    EXPECT_TRUE(group()->blockedBox->isVisibleTo(group()));
    group()->blockedCheck->setChecked(true);
    screenshot(panel.get(), QStringLiteral("keys_group_page"));
    QTest::mouseClick(group()->runButton, Qt::LeftButton);
    // Key 3 is refused with the first message. Of the two keys left, 2 is blocked already and is
    // not counted, which gives one changed key.
    EXPECT_EQ(script.texts(),
              (QStringList{u8("Поле \"Ключ заблокирован\" доступно для изменения только для ключей с типом \"Обычный ключ\""),
                           u8("Ключей изменено: 1")}));
    // The middle field is the key and the last one the kind of change, 2 for a key that is now
    // blocked. Key 2 adds no record because nothing about it changed.
    EXPECT_EQ(queue(), QStringList{QStringLiteral("3|1|2")});
    // A run that changed something ends group work: the card goes back to the edit page, the tick
    // column is hidden and the selection is emptied.
    EXPECT_EQ(panel->card->pager->currentIndex(), KeyCard::EditPage);
    EXPECT_TRUE(panel->keyGrid->IsHiddenColumn(ColTick));
    EXPECT_TRUE(group()->selection.isEmpty());
    EXPECT_TRUE(panel->isEnabled());

    // Nothing ticked, and no suitable key.
    panel->card->showPage(KeyCard::GroupPage);
    script.clear();
    // The run above emptied the selection, so this click meets no ticked key.
    QTest::mouseClick(group()->runButton, Qt::LeftButton);
    tick(1, true);
    group()->actionCombo->setCurrentIndex(0); // key 1 is issued: nothing to delete
    QTest::mouseClick(group()->runButton, Qt::LeftButton);
    EXPECT_EQ(script.texts(), (QStringList{u8("Не выбраны ключи."), u8("Отсутствуют подходящие ключи.")}));
}

// The keys are ticked first and changed in the database afterwards, so the run works from a
// selection that is out of date. It has to notice this for each key and tell the operator that
// nothing was done.
TEST_F(KeyBulk, ARunThatPassedOverEveryKeySaysSo)
{
    db().begin();
    for (int i = 1; i <= 3; ++i)
        key(i, u8("ключ %1").arg(i));
    db().commit();
    open();
    panel->card->showPage(KeyCard::GroupPage);
    MessageScript script;
    struct Case {
        int action;
        const char* change; // what another workstation did to the ticked keys meanwhile
        const char* text;
    };
    // The order of the cases matters. The first gives keys 1 and 2 a holder, so the delete passes
    // over them and they stay in the table for the second case to tick; that one then removes
    // them.
    for (const Case& c : {Case{0, "update fb_key set guid=1690000000901 where id<=2", "Ключей удалено: 0\nВыбранные ключи за это время удалены или выданы пользователям."},
                          Case{3, "delete from fb_key where id<=2", "Ключей изменено: 0\nВыбранные ключи за это время удалены."}}) {
        // Both cases have to start from exactly the two ticks made below, whatever the run before
        // left in the selection.
        group()->selection.clear();
        for (int row = 1; row <= 2; ++row)
            tick(row, true);
        ASSERT_EQ(group()->countLabel->text(), QStringLiteral("2"));
        // This bypasses the panel, so the grid and the selection still describe the keys as they
        // were when ticked.
        db().exec(QString::fromUtf8(c.change));
        group()->actionCombo->setCurrentIndex(c.action);
        group()->unlimitedCheck->setChecked(false);
        script.clear();
        script.answer(Button::Yes);
        QTest::mouseClick(group()->runButton, Qt::LeftButton);
        ASSERT_FALSE(script.texts().isEmpty()) << c.action;
        EXPECT_EQ(script.lastText(), u8(c.text));
        // A run without effect must leave no journal entry and send nothing to the queue.
        EXPECT_TRUE(journal().isEmpty());
        EXPECT_TRUE(queue().isEmpty());
    }
}

TEST_F(KeyBulk, TickAllStopsAtTheLimitAndTheNextTickIsRefused)
{
    // 2000 keys more than the selection can hold.
    manyKeys(1, 12000);
    open();
    panel->card->showPage(KeyCard::GroupPage);
    MessageScript script;
    QTest::mouseClick(group()->tickAllButton, Qt::LeftButton);
    EXPECT_EQ(group()->countLabel->text(), QStringLiteral("10000"));
    EXPECT_EQ(script.texts(), QStringList{SelectionLimitText()});
    // The limit cuts off keys further down the table, so the page on screen must be ticked in
    // full. RowCount() includes the header, hence the start at 1.
    for (int row = 1; row < panel->keyGrid->RowCount(); ++row)
        ASSERT_TRUE(panel->keyGrid->GetCheckBoxState(ColTick, row)) << row;

    // A key left out of the 10 000 cannot be ticked by hand either.
    qint64 spare = 1;
    // With 10 000 keys ticked, the first number not among them is at most 10001, which is still
    // one of the 12 000 keys in the table.
    while (group()->isTicked(spare))
        ++spare;
    // The rows in view were all found ticked, so the spare key lies on another page and has to be
    // brought into the table before its row can be looked up.
    panel->JumpToKey(QString::number(spare));
    const int last = panel->keyGrid->FindRow(ColKey, QString::number(spare));
    ASSERT_GT(last, 0);
    script.clear();
    tick(last, true);
    // The page refuses the tick by clearing the box again, so the grid does not show a key as
    // chosen that the selection lacks.
    EXPECT_FALSE(panel->keyGrid->GetCheckBoxState(ColTick, last));
    EXPECT_EQ(script.texts(), QStringList{SelectionLimitText()});
    EXPECT_EQ(group()->countLabel->text(), QStringLiteral("10000"));

    // Untick-all takes every key of the filter out again.
    QTest::mouseClick(group()->untickAllButton, Qt::LeftButton);
    EXPECT_EQ(group()->countLabel->text(), QStringLiteral("0"));
}

// Takes keys from a text file to the batch list, from there through the registration dialog into
// the database, and checks what is left in the list.
TEST_F(KeyBulk, ImportedKeysRegisterAsGuestKeysAndLeaveTheList)
{
    // Already registered, so the 7 in the file must not be listed.
    key(7);
    controller(QStringLiteral("00003A000001"), 100);
    controller(QStringLiteral("00003A000002"), 100);
    // The trailing 1 makes this the guests' default scheme, which the dialog is expected to tick
    // by itself.
    scheme(kSchemeA, u8("Гости"), {QStringLiteral("00003A000001")}, 1);
    scheme(kSchemeB, u8("Склад"), {QStringLiteral("00003A000001"), QStringLiteral("00003A000002")});
    open();
    panel->card->showPage(KeyCard::BatchPage);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("keys.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The nine lines hold a key with leading zeros, digits parted by a space, a line without
    // digits, an empty one, the registered key 7, 123 a second time as a number, two plain keys
    // and a number of 21 digits, while the largest unsigned 64-bit number has 20. Four rows come
    // out of them, and 6 is the last.
    f.write("000123\n12 34\nabc\n\n7\n123\n5\n6\n123456789012345678901\n");
    // Closing writes the buffered text out; the import opens the file by its name.
    f.close();

    MessageScript script;
    script.file(file);
    QTest::mouseClick(batch()->importButton, Qt::LeftButton);
    ASSERT_EQ(batch()->keyList->RowCount(), 5);
    // Cells() takes the column first. The text is listed as it stood in the file, leading zeros
    // included.
    EXPECT_EQ(batch()->keyList->Cells(2, 1), QStringLiteral("000123"));
    EXPECT_EQ(batch()->counterLabel->text(), u8("Выбрано ключей 0 из 4"));

    QTest::mouseClick(batch()->registerButton, Qt::LeftButton);
    EXPECT_EQ(script.lastText(), u8("Не выбраны ключи."));
    // Row 4 is left unticked, so that one key remains to show that registration removes the ticked
    // rows and no others.
    for (int row = 1; row <= 3; ++row) {
        batch()->keyList->SetCheckBoxState(0, row, true);
        emit batch()->keyList->checkBoxToggled(0, row, true);
    }
    EXPECT_EQ(batch()->counterLabel->text(), u8("Выбрано ключей 3 из 4"));
    screenshot(panel.get(), QStringLiteral("keys_batch_page"));

    script.clear();
    // Takes the place of the dialog's modal loop, which would block the test. The returned value
    // is what the page takes as the dialog's result, so it is read after the add button was
    // clicked.
    batch()->runDialog = [&](QDialog* d) {
        auto* dlg = static_cast<BatchKeysDialog*>(d);
        EXPECT_EQ(dlg->windowTitle(), u8("Выбрано ключей 3 из 4"));
        EXPECT_EQ(dlg->height(), 96);
        dlg->kindCombo->setCurrentIndex(1);
        // The guest kind needs the scheme list, and the dialog grows to make room for it.
        EXPECT_EQ(dlg->height(), 313);
        EXPECT_EQ(dlg->schemeList->item(0)->checkState(), Qt::Checked); // the guests' default
        // "Склад" shares a controller with "Гости".
        dlg->schemeList->item(1)->setCheckState(Qt::Checked);
        EXPECT_EQ(dlg->schemeList->item(1)->checkState(), Qt::Unchecked);
        EXPECT_EQ(script.lastText(), u8("Данное действие вызовет пересечение схем доступа."));
        dlg->show();
        screenshot(dlg, QStringLiteral("keys_batch_dialog"));
        QTest::mouseClick(dlg->addButton, Qt::LeftButton);
        return dlg->result();
    };
    QTest::mouseClick(batch()->registerButton, Qt::LeftButton);
    EXPECT_EQ(script.lastText(), u8("Ключи успешно добавлены!"));
    // One scheme was ticked, so three keys give three scheme rows, along with three queue records.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key where flag3=1")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_gkey_odo")), 3);
    EXPECT_EQ(queue().size(), 3);
    // The header and the unticked key 6.
    ASSERT_EQ(batch()->keyList->RowCount(), 2);
    EXPECT_EQ(batch()->keyList->Cells(2, 1), QStringLiteral("6"));
    EXPECT_EQ(batch()->counterLabel->text(), u8("Выбрано ключей 0 из 1"));
    EXPECT_EQ(panel->card->pager->currentIndex(), KeyCard::EditPage);
}

TEST_F(KeyBulk, ListedKeysGoToPeopleThroughThePickerAndOnlyIssuedOnesLeave)
{
    // Without an issue hook the page has nobody to hand the keys to. The panel is then dropped,
    // and a new one is opened once a hook is in place.
    SetKeyIssue(nullptr);
    open();
    EXPECT_FALSE(batch()->issueButton->isEnabled()) << "no people register to pick from";
    panel.reset();

    // The picker stand-in writes the keys at the places `given` of those it is handed, as the people
    // register does, and reports what it did.
    QList<QStringList> given;
    KeyIssueOutcome next;
    SetKeyIssue([&](const QStringList& numbers, QWidget*) {
        given << numbers;
        for (int i : next.given)
            key(vessar::text::TextToUid(numbers[i]), {}, kPerson);
        return next;
    });
    // Keeps the directory from being empty, and is the 1 from which tableKeys counts in the steps
    // below.
    key(100);
    open();
    panel->card->showPage(KeyCard::BatchPage);
    ASSERT_TRUE(batch()->issueButton->isEnabled());
    const qint64 high = std::numeric_limits<qint64>::min() + 1; // 9223372036854775809
    // The shown texts differ from the numbers beside them on purpose. The picker must get 5 and
    // not 000-00005, and the row that shows *error* must still hand over its real number.
    const QVector<BatchKeyRow> listed{{true, {}, QStringLiteral("000-00005"), 5},
                                      {false, {}, QStringLiteral("000-00006"), 6},
                                      {true, {}, QStringLiteral("*error*"), high},
                                      {true, {}, QStringLiteral("000-00007"), 7}};
    MessageScript script;
    // A list without a tick must stop before the hook is called.
    batch()->showRows({{false, {}, QStringLiteral("5"), 5}});
    QTest::mouseClick(batch()->issueButton, Qt::LeftButton);
    EXPECT_EQ(script.lastText(), u8("Не выбраны ключи."));
    EXPECT_TRUE(given.isEmpty());

    struct Step {
        const char* name;
        KeyIssueOutcome outcome;
        QStringList handedIn;  // the numbers the ticked rows keep, in list order
        QStringList listAfter; // shown texts, ticked ones marked with "+"
        int tableKeys;
    };
    const QString five = QStringLiteral("5"), highText = QStringLiteral("9223372036854775809"), seven = QStringLiteral("7");
    // The steps build on each other, as the list is filled once before the loop. Key 5 leaves in
    // the third step, 7 in the fourth and the high key in the last, while 6, never ticked, stays
    // to the end.
    const Step steps[] = {
        {"left the picker", {false, {}}, {five, highText, seven}, {"+000-00005", "000-00006", "+*error*", "+000-00007"}, 1},
        {"refused at the first key", {true, {}}, {five, highText, seven}, {"+000-00005", "000-00006", "+*error*", "+000-00007"}, 1},
        {"failed at the second", {true, {0}}, {five, highText, seven}, {"000-00006", "+*error*", "+000-00007"}, 2},
        // The first key kept back (its person deleted on another workstation), the one after it
        // written: only the written one leaves, the kept one stays ticked.
        {"the first kept back", {true, {1}}, {highText, seven}, {"000-00006", "+*error*"}, 3},
        {"the rest", {true, {0}}, {highText}, {"000-00006"}, 4},
    };
    batch()->showRows(listed);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Emptied so that the size of 1 below proves one call of the picker for this click.
        given.clear();
        next = step.outcome;
        // A step that issued keys has moved the card to the edit page, so the batch page is
        // brought back each time.
        panel->card->showPage(KeyCard::BatchPage);
        QTest::mouseClick(batch()->issueButton, Qt::LeftButton);
        ASSERT_EQ(given.size(), 1);
        EXPECT_EQ(given.front(), step.handedIn) << "the numbers the rows keep, in list order";
        QStringList shown;
        for (const BatchKeyRow& r : batch()->rows())
            shown << (r.ticked ? QStringLiteral("+") : QString()) + r.shown;
        EXPECT_EQ(shown, step.listAfter);
        // None of the shown texts contains a plus sign of its own, so the filter counts the ticked
        // rows.
        EXPECT_EQ(batch()->counterLabel->text(),
                  u8("Выбрано ключей %1 из %2").arg(shown.filter(QStringLiteral("+")).size()).arg(shown.size()));
        EXPECT_EQ(panel->Paging().total(), step.tableKeys) << "the key table shows the issued keys";
        EXPECT_EQ(panel->card->pager->currentIndex(), step.outcome.given.isEmpty() ? KeyCard::BatchPage : KeyCard::EditPage);
    }
    // The hook refers to local variables of this test and must not outlive them.
    SetKeyIssue(nullptr);
}

TEST_F(KeyBulk, TheWaitPanelShowsProgressAndRefusesToClose)
{
    QWidget owner;
    owner.resize(600, 400);
    // A child widget counts as visible only while its parent is shown, and the checks below ask
    // for just that.
    owner.show();
    vessar::mainwindow::ProgressWaitPanel panelWidget(&owner);
    panelWidget.start(u8("Обработка выбранных ключей"), 250);
    panelWidget.setPosition(100);
    screenshot(&panelWidget, QStringLiteral("keys_wait_panel"));
    // Escape would close an ordinary dialog. Here neither the panel nor its progress may change
    // until finish() is called.
    QTest::keyClick(&panelWidget, Qt::Key_Escape);
    EXPECT_TRUE(panelWidget.isVisible());
    EXPECT_EQ(panelWidget.progressBar->value(), 100);
    panelWidget.finish();
    EXPECT_FALSE(panelWidget.isVisible());
}

// Runs the page against a simulated server: log in, open the capture link, push event frames, look
// at the list, leave the page and wait for the link to close on both ends.
TEST_F(KeyBulk, CaptureOverTheEventLinkListsUnknownKeysAndEndsWhenThePageIsLeft)
{
    key(555001);
    serversim::Options o;
    serversim::ServerSim sim(o);
    ASSERT_TRUE(sim.start());
    sim.addUser(linktest::kLogin, linktest::passHash(linktest::kPassword));
    vessar::session::state().setServerHost(QStringLiteral("127.0.0.1"));
    vessar::session::state().setEventPort(sim.eventPort());
    vessar::session::state().setOperatorLogin(linktest::kLogin);
    vessar::session::state().setOperatorPassHash(linktest::passHash(linktest::kPassword));
    // Set before open(), so that the listed keys appear in the facility-card form.
    vessar::session::state().workstation().WiegandKeyView = true;
    vessar::session::EventLink link;
    open();
    batch()->attachLink(&link);
    panel->card->showPage(KeyCard::BatchPage);

    batch()->captureButton->setChecked(true);
    // setChecked() does not count as a click, so the handler is called by hand with the same
    // state.
    batch()->onCaptureButton(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.CaptureKeyClientConnected(); }, 5000));
    EXPECT_TRUE(batch()->captureTimer->isActive());
    // The client may see itself connected before the simulator has welcomed it, and the frames
    // should not be pushed earlier than that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.events().welcomedLinks() == 1; }, 5000));
    const auto frame = [](const QString& key) {
        serversim::EventFrameFields e;
        e.time = QDateTime::currentDateTime();
        e.dvs = QStringLiteral("00003A1B2C01");
        e.ev2 = 3;
        e.key = key;
        return serversim::EventLinkServer::eventFrame(e);
    };
    // Unknown, known, repeated, no key, and a key beyond the facility-card form.
    sim.events().push({frame(QStringLiteral("786777")), frame(QStringLiteral("555001")), frame(QStringLiteral("786777")),
                       frame(QStringLiteral("0")), frame(QStringLiteral("16777216"))});
    // Two of the five keys remain below the header. 786777 is 12 * 65536 + 345 and shows as
    // 012-00345; 16777216 is 2^24, one more than 24 bits hold, and shows as *error*.
    ASSERT_TRUE(QTest::qWaitFor([&] { return batch()->keyList->RowCount() == 3; }, 5000));
    // The wait above ends as soon as the count fits; this pause gives a row that should not be
    // there time to appear.
    QTest::qWait(50);
    EXPECT_EQ(batch()->keyList->RowCount(), 3);
    EXPECT_EQ(batch()->keyList->Cells(2, 1), QStringLiteral("012-00345"));
    EXPECT_EQ(batch()->keyList->Cells(2, 2), QStringLiteral("*error*"));
    EXPECT_EQ(batch()->counterLabel->text(), u8("Выбрано ключей 0 из 2"));

    // Leaving the page: the next tick of the timer closes the link.
    panel->card->showPage(KeyCard::EditPage);
    // Calls the timer's handler directly instead of waiting for the next tick.
    batch()->onCaptureTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link.CaptureKeyClientConnected(); }, 5000));
    EXPECT_FALSE(batch()->captureTimer->isActive());
    // The simulator records the close on its own thread, after the client has let the link go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.events().closes().size() == 1; }, 5000)) << "the simulator saw no close of the link";
    EXPECT_EQ(sim.events().closes().constLast().code, 1000);
    EXPECT_EQ(batch()->keyList->RowCount(), 3);
    // Shared by later tests, so it is put back.
    vessar::session::state().workstation().WiegandKeyView = false;
}

// The page is made with the main window's panels, before monitoring makes the event link: it
// takes the link made after it, and the one made in its place.
TEST_F(KeyBulk, TheBatchPageFollowsTheLinkMadeAfterIt)
{
    // With a link left over from elsewhere the page would start on that one, and the test would
    // not show that it takes up a later link.
    ASSERT_EQ(vessar::session::EventLink::current(), nullptr);
    open();
    // Lets the given link announce a button state and tells whether the page followed. The calls
    // below ask for true, false, true and false in turn, so a page that is not listening still
    // holds the opposite state and fails.
    auto shownDown = [&](vessar::session::EventLink& l, bool down) {
        emit l.captureButtonChanged(down ? 65 : 64, down, QStringLiteral("hint"));
        return batch()->captureButton->isChecked() == down;
    };
    vessar::session::EventLink link;
    EXPECT_TRUE(shownDown(link, true)) << "the page did not take the link made after it";
    {
        // The inner block ends this link's life while the outer one goes on.
        vessar::session::EventLink replacement;
        EXPECT_TRUE(shownDown(replacement, false));
        EXPECT_TRUE(shownDown(replacement, true));
    }
    // The replacement ended: the page is back on the link that is current again.
    EXPECT_TRUE(shownDown(link, false));
}
