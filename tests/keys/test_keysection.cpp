// The keys section as the operator uses it, on a real database: the paged key table over 250
// keys (edges, Home and End, sorts, filters, search, jump, export), the key card's registration,
// save and delete through its buttons, the small dialogs, and screenshots for review.
#include "keys/keyhooks.h"
#include "keys/ui/extcodedialog.h"
#include "keys/ui/extcodefield.h"
#include "keys/ui/keycard.h"
#include "keys/ui/keyeditdialog.h"
#include "keys/ui/keyrangedialog.h"
#include "keys/ui/keysectionpanel.h"
#include "keys/ui/keysregister.h"
#include "mainwindow/ui/sectionregistry.h"
#include "keys/ui/normalkeyfields.h"
#include "keysfixture.h"
#include "mainwindow/ui/clicklabel.h"
#include "platform/dialogs/messages.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/report/ui/reportpreview.h"
#include "platform/ui/filejob.h"
#include "platform/ui/grid.h"
#include "session/sessionstate.h"
#include "support/linkfixture.h"
#include "support/liveprobe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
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
// Same purpose as its namesake for the bulk pages: Cyrillic literals become comparable with widget
// texts.
QString u8(const char* s) { return QString::fromUtf8(s); }
constexpr qint64 kPerson = 1690000000901;
// The guest scheme test repeats this number in a query, so change both together.
constexpr qint64 kSchemeA = 1690000000401;
constexpr qint64 kSchemeB = 1690000000402;

} // namespace

// Opens the section on a prepared directory of 250 keys in SetUp, so a test starts with the first
// page loaded and key 1 selected. Tests that need other data change the database and then reload,
// jump or reopen.
class KeySection : public KeysDb {
protected:
    void SetUp() override
    {
        KeysDb::SetUp();
        vessar::session::state().workstation().WiegandKeyView = false;
        // A hook left by another test would catch the barcodes of this one.
        SetBarcodePreview(nullptr);
        person(kPerson, u8("Иванов"), u8("Иван"));
        // The two schemes share no controller, so both may be ticked together. The trailing 1
        // marks the second as the guests' default.
        scheme(kSchemeA, u8("Все двери"), {QStringLiteral("00003A000001"), QStringLiteral("00003A000002")});
        scheme(kSchemeB, u8("Гости"), {QStringLiteral("00003A000003")}, 1);
        // 250 keys: 1..249 and one above 2^63; every tenth issued, every 25th blocked, 7 guests,
        // 3 system keys.
        db().begin();
        // The steps give 24 issued keys (10 to 240), 9 blocked (25 to 225), 6 guests (37 to 222)
        // and 3 system keys (83, 166, 249). No guest or system key is issued, so these groups can
        // simply be subtracted in the filter test.
        for (int i = 1; i <= 249; ++i) {
            const bool guest = i % 37 == 0;
            const bool system = i % 83 == 0;
            // The number is padded to three digits, so that the comments sort as text in the same
            // order as the keys.
            key(i, u8("ключ %1").arg(i, 3, 10, QChar(u'0')), i % 10 == 0 ? kPerson : 0, system ? 5 : 0, guest ? 1 : 0,
                i % 25 == 0 ? 1 : 0);
        }
        // The database column is signed: this value has the bit pattern of 2^63 + 1 and must
        // appear as 9223372036854775809. The apostrophe in its comment puts the search to the
        // test.
        key(std::numeric_limits<qint64>::min() + 1, u8("д'Артаньян"));
        db().commit();

        // Made after the commit, as OpenSection() reads the table right away.
        panel = std::make_unique<KeySectionPanel>();
        panel->resize(1300, 900);
        panel->show();
        panel->OpenSection();
    }
    void TearDown() override
    {
        panel.reset();
        // The history test leaves its hook in place, and that hook writes to a variable of the
        // test body. It is removed here before anything else could call it.
        SetBarcodePreview(nullptr);
        KeysDb::TearDown();
    }

    // Reads the text as displayed, so in the facility-card view it is that form, or *error*, and
    // not the plain number.
    QString selectedKey() const { return panel->keyGrid->Cells(ColKey, panel->keyGrid->Row()); }
    // A position in the whole filtered directory counted from 1, not a grid row: after End it is
    // 151 here.
    int firstRow() const { return panel->Paging().firstRow(); }
    // The raw label text with its markup.
    QString footer() const { return panel->footerLabel->text(); }

    std::unique_ptr<KeySectionPanel> panel;
};

TEST_F(KeySection, OpensOnTheFirstPageOfTheWholeDirectory)
{
    // The header and one page of 100 keys.
    EXPECT_EQ(panel->keyGrid->RowCount(), 101);
    EXPECT_EQ(panel->Paging().total(), 250);
    EXPECT_EQ(firstRow(), 1);
    EXPECT_EQ(panel->Paging().lastRow(), 100);
    // The footer gives the position of the selected key, then the total.
    EXPECT_EQ(footer(), QStringLiteral("<P align=\"right\"><b>1</b> из <b>250</b></p>"));
    EXPECT_TRUE(panel->durationLabel->text().endsWith(u8("мс")));
    // Keys in numeric order: the first key is selected and the card shows it.
    EXPECT_EQ(selectedKey(), QStringLiteral("1"));
    EXPECT_EQ(panel->card->keyLabel->text(), QStringLiteral("1"));
    EXPECT_EQ(panel->card->pager->currentIndex(), KeyCard::EditPage);
    // Bold system keys, italic guest keys, tinted blocked keys.
    const int guestRow = panel->keyGrid->FindRow(ColKey, QStringLiteral("37"));
    // Keys 25, 37 and 83 all lie on the first page, so FindRow() finds them without a jump.
    const int systemRow = panel->keyGrid->FindRow(ColKey, QStringLiteral("83"));
    const int blockedRow = panel->keyGrid->FindRow(ColKey, QStringLiteral("25"));
    EXPECT_TRUE(panel->keyGrid->CellItalic(ColKey, guestRow));
    EXPECT_TRUE(panel->keyGrid->CellBold(ColKey, systemRow));
    // Checks that the marks do not spill over: a guest key is italic but not bold, and its
    // background stays white.
    EXPECT_FALSE(panel->keyGrid->CellBold(ColKey, guestRow));
    EXPECT_EQ(panel->keyGrid->CellColor(ColHolder, blockedRow), QColor(0xFF, 0xE6, 0xE6));
    EXPECT_EQ(panel->keyGrid->CellColor(ColHolder, guestRow), QColor(Qt::white));
    screenshot(panel.get(), QStringLiteral("keys_section_edit_page"));
}

TEST_F(KeySection, HomeEndAndThePageEdges)
{
    // The number of rows that fit depends on the fonts and the style of the machine, so the
    // expectations below are worked out from it rather than written down.
    const int v = panel->VisibleRows();
    QTest::keyClick(panel->keyGrid, Qt::Key_End);
    // The last full page of 250 keys starts at 250 - 100 + 1.
    EXPECT_EQ(firstRow(), 151);
    EXPECT_EQ(panel->Paging().lastRow(), 250);
    // The key above 2^63 (negative in the database) is the last, shown unsigned.
    EXPECT_EQ(selectedKey(), QStringLiteral("9223372036854775809"));
    EXPECT_EQ(panel->card->keyLabel->text(), QStringLiteral("9223372036854775809"));
    QTest::keyClick(panel->keyGrid, Qt::Key_Home);
    EXPECT_EQ(firstRow(), 1);
    EXPECT_EQ(panel->keyGrid->Row(), 1);

    // Moving down onto the last row of a full page slides the page; the key moved onto stays
    // selected near the bottom of the view.
    panel->keyGrid->SetRow(99);
    QTest::keyClick(panel->keyGrid, Qt::Key_Down);
    // The new page is placed so that key 100 is the last one in view. With 30 visible rows, for
    // instance, it starts at 71.
    EXPECT_EQ(firstRow(), 100 - v + 1);
    EXPECT_EQ(selectedKey(), QStringLiteral("100"));
    EXPECT_EQ(panel->Paging().position(), 100);
    // Moving up onto grid row 1 slides back.
    panel->keyGrid->SetRow(2);
    QTest::keyClick(panel->keyGrid, Qt::Key_Up);
    const int position = 100 - v + 1;
    // The v terms cancel out: (100 - v + 1) + v - 100 is 1, so the page is back at the start of
    // the directory whatever the height of the window.
    EXPECT_EQ(firstRow(), std::max(1, position + v - 100));
    // The keys 1 to 249 have no gaps, so a key's number equals its position.
    EXPECT_EQ(selectedKey(), QString::number(position));
    // Within the page the footer follows the position.
    QTest::keyClick(panel->keyGrid, Qt::Key_Down);
    EXPECT_TRUE(footer().contains(u8("<b>%1</b> из").arg(panel->Paging().position())));
}

// A window made much taller shows more rows than a page holds, so the table has to be reloaded.
// The reader must not lose the place: the key that was on top stays on top and the selection is
// kept.
TEST_F(KeySection, ATableGrownTallerThanItsPageStartsAtTheKeyOnTop)
{
    panel->resize(1300, 500);
    // Lets the resize be handled before the rows are counted.
    QTest::qWait(20);
    panel->keyGrid->setFocus();
    // From row 1 this reaches row 41, far from the page's last row, so the view scrolls and the
    // page itself does not slide.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(panel->keyGrid, Qt::Key_Down);
    const QString selected = selectedKey();
    // rowAt() counts from 0 without the header, while Cells() has the header as row 0, hence the 1
    // added.
    const QString topKey = panel->keyGrid->Cells(ColKey, panel->keyGrid->rowAt(0) + 1);
    // Had nothing scrolled, the top key would be the page's first key and the comparison below
    // would prove nothing.
    ASSERT_NE(topKey, panel->keyGrid->Cells(ColKey, 1)) << "a short table has scrolled";
    panel->resize(1300, 7000);
    QTest::qWait(20);
    ASSERT_GT(panel->VisibleRows(), 100);
    EXPECT_EQ(selectedKey(), selected);
    EXPECT_EQ(panel->keyGrid->Cells(ColKey, 1), topKey);
    // The old top key is no higher than 41, so a full page of 100 keys still follows it.
    EXPECT_EQ(panel->keyGrid->DataRowCount(), 100);
}

TEST_F(KeySection, SortsFiltersAndSearch)
{
    // The first click sorts the column upwards and the second turns it round. Downwards the named
    // holders come before the empty ones.
    panel->onHeaderClicked(ColHolder);
    panel->onHeaderClicked(ColHolder);
    EXPECT_EQ(panel->SortColumn(), ColHolder);
    EXPECT_TRUE(panel->SortDescending());
    EXPECT_EQ(panel->keyGrid->Cells(ColHolder, 1), u8("Иванов Иван"));
    // Another column starts upwards again and does not inherit the direction of the last one.
    panel->onHeaderClicked(ColComment);
    EXPECT_FALSE(panel->SortDescending());
    // The other comments begin with "ключ", and "д" sorts before "к".
    EXPECT_EQ(panel->keyGrid->Cells(ColComment, 1), u8("д'Артаньян"));
    panel->onHeaderClicked(ColTick); // not a sort column
    EXPECT_EQ(panel->SortColumn(), ColComment);

    struct Case {
        int filter;
        int total;
    };
    // Filters 2, 3 and 4 give the guest, system and blocked keys. Filter 7 leaves the free
    // ordinary ones: 250 less 6 guests, 3 system keys and 24 issued, which is 217.
    for (const Case c : {Case{2, 6}, Case{3, 3}, Case{4, 9}, Case{7, 250 - 6 - 3 - 24}}) {
        panel->typeFilterCombo->setCurrentIndex(c.filter);
        panel->onTypeFilterChanged();
        EXPECT_EQ(panel->Paging().total(), c.total) << c.filter;
    }
    // The next search reloads the table and takes this up; the 250 expected at the end depends on
    // it.
    panel->typeFilterCombo->setCurrentIndex(0);

    // Search by key: the text is reduced to its digits; a key above 2^63 is found.
    panel->searchFieldCombo->setCurrentIndex(0);
    panel->searchEdit->setText(QStringLiteral("x58-09"));
    panel->onApplySearch();
    EXPECT_EQ(panel->searchEdit->text(), QStringLiteral("5809"));
    // The digits are matched inside the unsigned form, 9223372036854775809. The signed value in
    // the database ends in 5807 and would not match, and the other keys have three digits at most.
    EXPECT_EQ(panel->Paging().total(), 1);
    EXPECT_TRUE(panel->searchButton->isChecked());
    // Comment with an apostrophe, any case.
    panel->searchFieldCombo->setCurrentIndex(2);
    panel->searchEdit->setText(u8("Д'АРТ"));
    panel->onApplySearch();
    EXPECT_EQ(panel->Paging().total(), 1);
    // An empty search lifts the button.
    panel->searchEdit->clear();
    // The search button shows whether a search is in force, so an empty text must release it as
    // well as bring all the keys back.
    panel->onApplySearch();
    EXPECT_FALSE(panel->searchButton->isChecked());
    EXPECT_EQ(panel->Paging().total(), 250);
}

TEST_F(KeySection, RangeDialogJumpAndExport)
{
    // Stands in for the modal loop. The dialog's own handler does the work, and the returned value
    // tells the panel that the dialog was accepted.
    panel->runDialog = [](QDialog* d) {
        auto* range = static_cast<KeyRangeDialog*>(d);
        // The default upper bound is 2^64 - 2, far beyond the signed range, so the bounds have to
        // be treated as unsigned.
        EXPECT_EQ(range->upperEdit->text(), QStringLiteral("18446744073709551614"));
        range->lowerEdit->setText(QStringLiteral("10"));
        range->upperEdit->setText(QStringLiteral("9"));
        range->onApply();
        return int(QDialog::Accepted);
    };
    panel->onRange();
    EXPECT_TRUE(panel->rangeButton->isChecked());
    // The bounds were entered the wrong way round, 10 and 9, and still select the two keys 9 and
    // 10.
    EXPECT_EQ(panel->Paging().total(), 2);
    screenshot(panel->rangeDialog, QStringLiteral("keys_range_dialog"));

    // The export keeps filters and sort but not the range, and tells the rows written.
    QTemporaryDir dir;
    MessageScript script;
    // Given without an extension; the export adds .xlsx itself.
    script.file(dir.path() + QStringLiteral("/keys"));
    panel->onExport();
    // onExport() only starts the job. The wait keeps the event loop running until the panel has no
    // job left.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vessar::ui::FileJob::runningOf(panel.get()); }, 30000));
    ASSERT_TRUE(QFile::exists(dir.path() + QStringLiteral("/keys.xlsx")));
    EXPECT_EQ(script.lastText(), u8("250 ключей сохранено в файл ") + dir.path() + QStringLiteral("/keys.xlsx"));

    // The jump clears the range and finds the key by its digits.
    script.text(QStringLiteral("00123"));
    // The leading zeros are ignored. The position equals the number here, which also shows that
    // the table is unfiltered again.
    panel->onJump();
    EXPECT_FALSE(panel->rangeButton->isChecked());
    EXPECT_EQ(selectedKey(), QStringLiteral("123"));
    EXPECT_EQ(panel->Paging().position(), 123);
    EXPECT_EQ(panel->Paging().total(), 250);
    script.text(QStringLiteral("777"));
    // A failed jump reports the number and must leave the selection where it was.
    panel->onJump();
    EXPECT_EQ(script.lastText(), u8("Ключ №777 не найден!"));
    EXPECT_EQ(selectedKey(), QStringLiteral("123"));

    // "Сбросить значения" brings the defaults back and lifts the range.
    panel->runDialog = [](QDialog* d) {
        static_cast<KeyRangeDialog*>(d)->onReset();
        return int(QDialog::Accepted);
    };
    panel->onRange();
    EXPECT_FALSE(panel->rangeButton->isChecked());
    // The panel keeps the dialog after it was closed, so its fields can be read here.
    EXPECT_EQ(panel->rangeDialog->lowerEdit->text(), QStringLiteral("1"));
}

// Walks one key through its life on the card and watches the queue: a guest key is registered and
// given a comment, then an issued key is blocked and deleted.
TEST_F(KeySection, RegisterSaveAndDeleteThroughTheCard)
{
    MessageScript script;
    KeyCard* card = panel->card;
    card->showPage(KeyCard::AddPage);
    card->addTypeCombo->setCurrentIndex(int(KeyType::Guest));
    card->onAddTypeChanged();
    // The default guest scheme is ticked.
    ASSERT_EQ(card->addSchemeList->count(), 2);
    EXPECT_EQ(card->addSchemeList->item(1)->checkState(), Qt::Checked);
    screenshot(panel.get(), QStringLiteral("keys_section_add_page"));
    // A key on the shown page is refused and selected; one on another page is refused too.
    card->addKeyEdit->setText(QStringLiteral("50"));
    // The refusal moves the selection to the key that is in the way, so the operator sees it.
    card->onRegister();
    EXPECT_EQ(script.lastText(), u8("Ключ с таким UID уже есть в списке."));
    EXPECT_EQ(selectedKey(), QStringLiteral("50"));
    card->addKeyEdit->setText(QStringLiteral("200"));
    // Both refusals have the same text; without the clear the first one could pass for the second.
    script.clear();
    // Key 200 is not among the 100 rows loaded, so the check cannot rely on the grid.
    card->onRegister();
    EXPECT_EQ(script.lastText(), u8("Ключ с таким UID уже есть в списке."));
    card->addKeyEdit->setText(QStringLiteral("12-345"));
    card->onRegister();
    EXPECT_EQ(script.lastText(), u8("Ключ успешно добавлен!"));
    // The field accepts the facility-card form too: 12 * 65536 + 345 is 786777.
    EXPECT_EQ(selectedKey(), QStringLiteral("786777"));
    EXPECT_EQ(card->pager->currentIndex(), KeyCard::EditPage);
    EXPECT_EQ(card->typeLabel->text(), u8("Гостевой ключ"));
    // The last field is 1 for a key that was added; the blocked key further down gets 2.
    EXPECT_EQ(queue(), QStringList{QStringLiteral("3|786777|1")});

    // Save with only a new comment: nothing queued.
    card->editGuestComment->setText(u8("гость у входа"));
    card->onSave();
    EXPECT_EQ(script.lastText(), u8("Ключ успешно изменен!"));
    EXPECT_EQ(selectedKey(), QStringLiteral("786777"));
    EXPECT_EQ(panel->keyGrid->Cells(ColComment, panel->keyGrid->Row()), u8("гость у входа"));
    // Still the one record of the registration, since a comment means nothing to the controllers.
    EXPECT_EQ(queue().size(), 1);

    // An issued key saved blocked is queued as deleted.
    panel->JumpToKey(QStringLiteral("20"));
    // Loads the card at once, so the fields below belong to key 20 and not to the row selected
    // before.
    card->loadCardNow();
    EXPECT_EQ(card->holderLabel->text(), u8("Иванов Иван"));
    card->editNormal->blockedBox->setChecked(true);
    card->onSave();
    EXPECT_EQ(queue().last(), QStringLiteral("3|20|2"));
    EXPECT_EQ(panel->keyGrid->Cells(ColBlocked, panel->keyGrid->Row()), u8("да"));

    // The Delete key asks with the holder's name; No keeps the key, Yes deletes it.
    script.answer(Button::No);
    // Key 20 stayed selected after the save, so the Delete key acts on it.
    QTest::keyClick(panel->keyGrid, Qt::Key_Delete);
    EXPECT_TRUE(script.lastText().startsWith(u8("Внимание! Данный ключ закреплен за пользователем: Иванов Иван\n")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key where id=20")), 1);
    script.answer(Button::Yes);
    QTest::keyClick(panel->keyGrid, Qt::Key_Delete);
    EXPECT_EQ(script.lastText(), u8("Ключ удален!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key where id=20")), 0);
    // Deleting an issued key ends its holder's possession, which the history records as a row with
    // user 0.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key_h where id=20 and usr=0")), 1);
    EXPECT_EQ(queue().last(), QStringLiteral("3|20|2"));
    // One key registered and one deleted.
    EXPECT_EQ(panel->Paging().total(), 250);
}

// The grid may be out of date in both directions. The question and the history row have to follow
// the holder found in the database at the moment of deletion.
TEST_F(KeySection, DeleteAsksAboutTheHolderAsStoredNotAsTheTableShowsIt)
{
    MessageScript script;
    KeyCard* card = panel->card;
    // Key 21 is free in the table; another workstation has issued it since.
    panel->JumpToKey(QStringLiteral("21"));
    card->loadCardNow();
    // Confirms that the grid knows no holder, so a name in the question can come only from the
    // database.
    ASSERT_EQ(panel->keyGrid->Cells(ColHolder, panel->keyGrid->Row()), QString());
    // Written past the panel, which is not told to reload.
    db().exec(QStringLiteral("update fb_key set guid=:p where id=21"), {{"p", qlonglong(kPerson)}});
    script.answer(Button::Yes);
    card->onDelete();
    // The question and the result are two messages; with only one recorded, the first and the last
    // would be the same.
    ASSERT_GE(script.records().size(), 2u);
    EXPECT_TRUE(script.texts().first().startsWith(u8("Внимание! Данный ключ закреплен за пользователем: Иванов Иван\n")));
    EXPECT_EQ(script.lastText(), u8("Ключ удален!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key where id=21")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key_h where id=21 and usr=0")), 1);

    // Key 30 is issued in the table; it was returned since: the plain question, no history row.
    panel->JumpToKey(QStringLiteral("30"));
    card->loadCardNow();
    ASSERT_EQ(panel->keyGrid->Cells(ColHolder, panel->keyGrid->Row()), u8("Иванов Иван"));
    db().exec(QStringLiteral("update fb_key set guid=0 where id=30"));
    script.clear();
    script.answer(Button::Yes);
    card->onDelete();
    ASSERT_FALSE(script.texts().isEmpty());
    EXPECT_EQ(script.texts().first(), u8("Вы действительно хотите удалить ключ \"30\"?"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key where id=30")), 0);
    // Nobody held the key any more, so there is no return to record.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key_h where id=30")), 0);
}

TEST_F(KeySection, HistoryBarcodeAndHolderJump)
{
    KeyCard* card = panel->card;
    // Two holders of key 10. The first still exists; the second, added below with a later date,
    // has a number for which there is no person.
    db().exec(QStringLiteral("insert into fb_key_h (id,att,usr,usr_fn) values (10,'2026-01-05 10:00',:u,:n)"),
              {{"u", qlonglong(kPerson)}, {"n", u8("Иванов Иван")}});
    db().exec(QStringLiteral("insert into fb_key_h (id,att,usr,usr_fn) values (10,'2026-02-05 10:00',1690000000999,:n)"),
              {{"n", u8("Петров Пётр")}});
    panel->JumpToKey(QStringLiteral("10"));
    card->showPage(KeyCard::HistoryPage);
    ASSERT_EQ(card->historyGrid->DataRowCount(), 2);
    // Column 1 shows the stored name for a person who is gone, and column 2 the number of one who
    // still exists. Row 1 therefore fills the first column and row 2 the second.
    EXPECT_EQ(card->historyGrid->Cells(1, 1), u8("Петров Пётр")); // newest first; the person is gone
    EXPECT_EQ(card->historyGrid->Cells(2, 1), QString());
    EXPECT_EQ(card->historyGrid->Cells(2, 2), QString::number(kPerson));
    screenshot(panel.get(), QStringLiteral("keys_section_history_page"));

    QStringList jumps;
    SetHolderJump([&](QWidget*, const QString& id) { jumps << id; });
    // The arguments are column and row. The first row has no number to jump to, so this click does
    // nothing; the next click and the one on the card's holder give the two jumps expected.
    card->onHistoryClicked(1, 1);
    card->onHistoryClicked(1, 2);
    card->showPage(KeyCard::EditPage);
    card->onHolderClicked();
    EXPECT_EQ(jumps, (QStringList{QString::number(kPerson), QString::number(kPerson)}));
    // The hook writes to a local list, so it is removed as soon as the list has been checked.
    SetHolderJump(nullptr);

    QStringList printed;
    SetBarcodePreview([&](const QString& digits, const QString& caption) { printed << digits + QLatin1Char('|') + caption; });
    card->onBarcode();
    // The code is a 1 followed by the key padded to 11 digits. These are the 12 data digits of
    // EAN-13, whose 13th is a check digit.
    EXPECT_EQ(printed, QStringList{QStringLiteral("100000000010|10")});
    MessageScript script;
    panel->JumpToKey(QStringLiteral("9223372036854775809"));
    // 19 digits cannot fit into that form, so a message takes the place of the preview.
    card->onBarcode();
    EXPECT_EQ(script.lastText(), u8("Слишком большое число для штрихкода EAN-13"));
}

TEST_F(KeySection, EditDialogAndExtCodeDialog)
{
    MessageScript script;
    KeyEditDialog dialog;
    // load() refuses an empty number and one that is not in the table, and says so through its
    // result.
    EXPECT_FALSE(dialog.load(QString()));
    EXPECT_FALSE(dialog.load(QStringLiteral("777")));
    ASSERT_TRUE(dialog.load(QStringLiteral("30")));
    EXPECT_TRUE(dialog.noExpiryBox->isChecked());
    EXPECT_FALSE(dialog.datePicker->isEnabled());
    EXPECT_TRUE(dialog.unlimitedBox->isChecked());
    dialog.show();
    screenshot(&dialog, QStringLiteral("keys_edit_dialog"));
    dialog.blockedBox->setChecked(true);
    dialog.unlimitedBox->setChecked(false);
    // setChecked() does not emit a click, so the handler is called by hand as after a real one.
    dialog.onUnlimitedClicked();
    dialog.limitSpin->setValue(4);
    dialog.onSave();
    EXPECT_EQ(script.lastText(), u8("Ключ успешно изменен!"));
    // Key 30 has a holder and is now blocked, so it is queued with a 2, just as when the card
    // saves it.
    EXPECT_EQ(queue(), QStringList{QStringLiteral("3|30|2")});
    EXPECT_EQ(journal().last(), u8("Изменен ключ \"30\" [LIMIT:4]|1"));

    ExtCodeDialog ext;
    ext.setValueText(QStringLiteral("3"));
    // The list runs from the highest bit down: item 15 is the lowest bit and item 14 the next,
    // which together make 3.
    EXPECT_EQ(ext.bitList->item(15)->checkState(), Qt::Checked);
    EXPECT_EQ(ext.bitList->item(14)->checkState(), Qt::Checked);
    EXPECT_EQ(ext.bitList->item(13)->checkState(), Qt::Unchecked);
    ext.show();
    screenshot(&ext, QStringLiteral("keys_extcode_dialog"));
    ext.bitList->item(0)->setCheckState(Qt::Checked);
    // Item 0 stands for 32768, which is added to the 3 already there.
    EXPECT_EQ(ext.valueEdit->text(), QStringLiteral("32771"));
    ext.onTickAll(false);
    ext.onChoose();
    // 70000 lies outside the 16-bit range and is the answer for a choice with no bit ticked. The
    // field below turns it into 0.
    EXPECT_EQ(ext.answer(), 70000);

    ExtCodeField* field = panel->card->editNormal->extcode;
    field->edit()->setText(QStringLiteral("70000"));
    // A typed value above 65535 is cut down to that limit.
    EXPECT_EQ(field->text(), QStringLiteral("65535"));
    field->runDialog = [](const QString& text) {
        EXPECT_EQ(text, QStringLiteral("65535"));
        return 77777;
    };
    field->button()->click();
    // The answer 77777 leaves the field as it was, unlike 70000, which sets it to 0.
    EXPECT_EQ(field->text(), QStringLiteral("65535"));
    field->runDialog = [](const QString&) { return 70000; };
    field->button()->click();
    EXPECT_EQ(field->text(), QStringLiteral("0"));
}

TEST_F(KeySection, CardFollowsTheTableAndGuestSchemes)
{
    MessageScript script;
    KeyCard* card = panel->card;
    // A row chosen while the add page is open brings the edit page.
    card->showPage(KeyCard::AddPage);
    panel->keyGrid->SetRow(5);
    // Loads the card for the new row without waiting; this is also what brings the edit page
    // forward.
    card->loadCardNow();
    EXPECT_EQ(card->pager->currentIndex(), KeyCard::EditPage);
    EXPECT_EQ(card->keyLabel->text(), QStringLiteral("5"));

    // Schemes that share a controller cannot both be ticked.
    scheme(1690000000403, u8("Склад"), {QStringLiteral("00003A000002")});
    // The scheme was added after the section was opened, so opening the add page has to read the
    // schemes anew. The count of 3 below shows it.
    card->showPage(KeyCard::AddPage);
    card->addTypeCombo->setCurrentIndex(int(KeyType::Guest));
    card->onAddTypeChanged();
    QListWidget* list = card->addSchemeList;
    ASSERT_EQ(list->count(), 3);
    list->item(0)->setCheckState(Qt::Checked); // "Все двери": 00003A000001, 00003A000002
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    list->item(2)->setCheckState(Qt::Checked); // "Склад": 00003A000002 again
    // The tick is taken back at once, so the list never keeps two schemes that meet on a
    // controller.
    EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(script.lastText(), u8("Данное действие вызовет пересечение схем доступа."));
    // With the first scheme out, the controller is free and the same tick is accepted. The guests'
    // default stays ticked meanwhile, as its controller belongs to no other scheme here.
    list->item(0)->setCheckState(Qt::Unchecked);
    list->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);

    // A guest key with its scheme in odo only shows it ticked; the save writes its row.
    db().exec(QStringLiteral("update fb_key set odo=:o where id=37"), {{"o", qlonglong(kSchemeA)}});
    panel->JumpToKey(QStringLiteral("37"));
    ASSERT_EQ(card->typeLabel->text(), u8("Гостевой ключ"));
    int ticked = 0;
    // Exactly one tick is expected, and on this scheme; the guests' default must not be added for
    // a key that already has one.
    for (int i = 0; i < card->editSchemeList->count(); ++i)
        if (card->editSchemeList->item(i)->checkState() == Qt::Checked) {
            ++ticked;
            EXPECT_EQ(card->editSchemeList->item(i)->text(), u8("Все двери"));
        }
    EXPECT_EQ(ticked, 1);
    card->onSave();
    // The scheme table had no row for key 37; the save adds it, though the operator changed
    // nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_gkey_odo where keyid=37 and odo=1690000000401")), 1);
    EXPECT_TRUE(queue().isEmpty()); // the same scheme and EXT-code as loaded
}

TEST_F(KeySection, AnEmptyDirectoryLeavesOnlyTheAddPage)
{
    db().exec(QStringLiteral("delete from fb_key"));
    // The table is loaded again because the keys were deleted behind the panel's back.
    panel->OpenSection();
    EXPECT_EQ(panel->keyGrid->RowCount(), 1);
    EXPECT_EQ(panel->Paging().total(), 0);
    EXPECT_EQ(panel->Paging().position(), 0);
    EXPECT_EQ(footer(), QStringLiteral("<P align=\"right\"><b>0</b> из <b>0</b></p>"));
    EXPECT_EQ(panel->card->pager->currentIndex(), KeyCard::AddPage);
    // The edit and group pages need a key to work on, so their tabs are switched off.
    EXPECT_FALSE(panel->card->pager->isTabEnabled(KeyCard::EditPage));
    EXPECT_FALSE(panel->card->pager->isTabEnabled(KeyCard::GroupPage));
    // Neither key has a row to act on, and both must leave the table with its header alone.
    QTest::keyClick(panel->keyGrid, Qt::Key_End);
    QTest::keyClick(panel->keyGrid, Qt::Key_Delete);
    EXPECT_EQ(panel->keyGrid->RowCount(), 1);
}

TEST_F(KeySection, FacilityCardView)
{
    // Set before the section is opened again, since the texts are made when the table is loaded.
    vessar::session::state().workstation().WiegandKeyView = true;
    MessageScript script;
    panel->OpenSection();
    // A key above 24 bits has no facility-card form.
    QTest::keyClick(panel->keyGrid, Qt::Key_End);
    // The last key is 2^63 + 1. It is still listed and can be selected, but its cell shows
    // *error*, and the barcode button answers with the same text.
    EXPECT_EQ(selectedKey(), QStringLiteral("*error*"));
    panel->card->onBarcode();
    EXPECT_EQ(script.lastText(), QStringLiteral("*error*"));
    // The range filter is not offered.
    bool shown = false;
    // Would note that the dialog was opened; the flag must stay false.
    panel->runDialog = [&](QDialog*) {
        shown = true;
        return 0;
    };
    panel->onRange();
    EXPECT_FALSE(shown);

    KeyCard* card = panel->card;
    card->showPage(KeyCard::AddPage);
    // Eight digits without a dash are refused in this view, though they would make a valid plain
    // number.
    card->addKeyEdit->setText(QStringLiteral("12345678"));
    card->onRegister();
    EXPECT_EQ(script.lastText(), u8("Укажите ключ в формате 999-99999"));
    card->addKeyEdit->setText(QStringLiteral("123-45678"));
    card->onRegister();
    EXPECT_EQ(script.lastText(), u8("Ключ успешно добавлен!"));
    EXPECT_EQ(selectedKey(), QStringLiteral("123-45678"));
    // 123 * 65536 + 45678 is 8106606. The number is the key's id, and the text is stored beside it
    // in uid.
    EXPECT_EQ(db().scalar(QStringLiteral("select uid from fb_key where id=8106606")).toString(), QStringLiteral("123-45678"));
    // The card reads the number back from the facility-card text.
    card->editNormal->comment->setText(u8("проверка"));
    card->onSave();
    // The save reached the right row, so the text 123-45678 was turned back into 8106606.
    EXPECT_EQ(db().scalar(QStringLiteral("select descr from fb_key where id=8106606")).toString(), u8("проверка"));
    vessar::session::state().workstation().WiegandKeyView = false;
}

TEST_F(KeySection, TheUnpagedLoaderKeepsHoldersOfTheOperatorsDepartments)
{
    // Two people in different departments. Key 15 was free and goes to the one in department 7,
    // while the 24 keys issued in SetUp belong to the one who is moved to 17.
    person(1690000000902, u8("Петров"), u8("Пётр"), 7);
    db().exec(QStringLiteral("update fb_usr set podr=17 where id=:id"), {{"id", qlonglong(kPerson)}});
    db().exec(QStringLiteral("update fb_key set guid=1690000000902 where id=15"));
    vessar::session::state().workstation().DepartmentFilter = QStringLiteral("7,8");
    panel->UpdateKeyTable(QStringLiteral("15"));
    // The filter has done its work once the table is loaded, and it is shared, so it is cleared
    // before any check can fail.
    vessar::session::state().workstation().DepartmentFilter.clear();
    // Keys of the person in department 17 are left out (17 is no member of "7,8"), free keys stay.
    EXPECT_EQ(panel->keyGrid->DataRowCount(), 250 - 24);
    // Key 15 is still in the table, which shows that a holder from a listed department is kept.
    EXPECT_EQ(selectedKey(), QStringLiteral("15"));
    // This footer gives a count only, with no position as in the paged table.
    EXPECT_EQ(footer(), u8("<P align=\"right\">Показано ключей: <b>226</b></p>"));
    EXPECT_EQ(panel->card->addTypeCombo->currentIndex(), 0);
}

using KeysRegistration = KeysDb;

// Uses the bare database fixture, because here the panel has to be made by the registered handlers
// and not by the test.
TEST_F(KeysRegistration, TheSectionMakesItsPanelAndOpensIt)
{
    key(5);
    key(6);
    // The registry is shared, so handlers from elsewhere are removed first; those found below come
    // from this registration.
    vessar::mainwindow::ClearRegistry();
    RegisterKeysSection();
    const vessar::mainwindow::SectionHandlers* h = vessar::mainwindow::RegisteredSection(vessar::mainwindow::Section::Keys);
    ASSERT_TRUE(h && h->createPanel && h->load);
    // Owns the panel, which is therefore destroyed at the end of the test and before the database
    // fixture is taken down.
    QWidget parent;
    auto* panel = qobject_cast<KeySectionPanel*>(h->createPanel(&parent));
    ASSERT_NE(panel, nullptr);
    // The filter for system keys and the add page are set so that load() has something to undo;
    // neither of the two keys would pass this filter.
    panel->typeFilterCombo->setCurrentIndex(3);
    panel->card->showPage(KeyCard::AddPage);
    h->load(panel);
    EXPECT_EQ(panel->typeFilterCombo->currentIndex(), 0);
    EXPECT_EQ(panel->Paging().total(), 2);
    EXPECT_EQ(panel->card->pager->currentIndex(), KeyCard::EditPage);

    // The barcode button opens the print preview of the selected key's barcode.
    panel->card->onBarcode();
    // The preview is a window of its own and is not handed back, so it is looked for among the
    // top-level widgets. Exactly one may be visible.
    std::vector<vessar::report::PreviewWindow*> previews;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<vessar::report::PreviewWindow*>(w); p && p->isVisible())
            previews.push_back(p);
    ASSERT_EQ(previews.size(), 1u);
    const auto report = previews.front()->preview()->report();
    ASSERT_TRUE(report && report->pageCount() == 1);
    const auto codes = report->objectsNamed(0, QStringLiteral("BarCode1"));
    ASSERT_EQ(codes.size(), 1u);
    // The cast relies on the report's object named BarCode1 being a barcode.
    const auto& code = static_cast<const vessar::report::Barcode&>(*codes.front()->object);
    EXPECT_EQ(code.type, vessar::report::BarcodeType::Ean13);
    // Key 5 padded to 11 digits behind a leading 1; the page prints the plain number as its
    // caption.
    EXPECT_EQ(code.text, QStringLiteral("100000000005"));
    EXPECT_EQ(report->pageTexts(0), QStringList{QStringLiteral("5")});
    screenshot(previews.front(), QStringLiteral("key_barcode_preview"));
    previews.front()->close();
    // Hook and registry outlive the test, so both are emptied for the ones that follow.
    SetBarcodePreview(nullptr);
    vessar::mainwindow::ClearRegistry();
}

TEST_F(KeySection, TypingIntoTheKeyFieldAndTheLimitHistory)
{
    MessageScript script;
    KeyCard* card = panel->card;
    card->showPage(KeyCard::AddPage);
    card->addKeyEdit->setFocus();
    QTest::keyClicks(card->addKeyEdit, QStringLiteral("0a1-2-3x"));
    // Typed as single keystrokes, the text is filtered on the way: the leading 0, the letters and
    // the second dash are dropped, which leaves 1-23.
    EXPECT_EQ(card->addKeyEdit->text(), QStringLiteral("1-23"));
    card->addKeyClearButton->click();
    EXPECT_TRUE(card->addKeyEdit->text().isEmpty());

    // The newest limited passage sets the limit field when no one changed the key since.
    db().exec(QStringLiteral("update fb_key set flag1=9 where id=12"));
    db().exec(QStringLiteral("insert into fb_evn (id,dt,dvs,evn,evnh,ekey) values (1,'2026-03-01 08:00:00','00003A000001',4,119,12)"));
    panel->JumpToKey(QStringLiteral("12"));
    // A limit of 9 in flag1 is a real limit, so the unlimited box is off and the field shows it.
    EXPECT_FALSE(card->editNormal->unlimitedBox->isChecked());
    EXPECT_EQ(card->editNormal->limitSpin->value(), 9);
    card->editNormal->limitHistoryButton->click();
    EXPECT_EQ(card->editNormal->limitSpin->value(), 4);
    EXPECT_EQ(script.lastText(), u8("Дата и время прохода повлекшего изменение лимита: 01.03.2026 08:00:00"));
    // After a save the journal holds the change, and the history has nothing to offer.
    card->onSave();
    // The message from the first click must not be found again when the second one is checked.
    script.clear();
    card->editNormal->limitHistoryButton->click();
    EXPECT_EQ(card->editNormal->limitSpin->value(), 4);
    EXPECT_FALSE(script.contains(u8("Дата и время прохода повлекшего изменение лимита: 01.03.2026 08:00:00")));
}

// The export of 12 000 keys reads the directory and writes the workbook on a worker: the window
// keeps turning (a live frame sent meanwhile is handled before the export ends) and the message
// counts every key, as before.
TEST_F(KeySection, ExportOfALargeDirectoryLeavesTheWindowTurning)
{
    // Adds 11 750 keys to the 250 of SetUp. The ids start at 100001 and so cannot meet the
    // existing ones; the cross join only supplies enough rows to number.
    db().exec(QStringLiteral("INSERT INTO fb_key (id,uid,expd,descr,fblock,gdate,tip,guid,inhex,flag1,expt,flag2,flag3,flag4,odo,"
                             "extcode,cid) SELECT FIRST 11750 100000 + ROW_NUMBER() OVER (),'','1900-01-01','',0,'1900-01-01',1,0,'',"
                             "255,-1,0,0,1,0,0,0 FROM rdb$types a CROSS JOIN rdb$types b"));
    auto sim = linktest::startLoggedIn();
    testsupport::LiveProbe probe(*sim);
    ASSERT_TRUE(probe.open());
    QTemporaryDir dir;
    MessageScript script;
    script.file(dir.path() + QStringLiteral("/all"));
    // The probe runs the export and sends its live frame meanwhile, then reports whether the frame
    // was handled before the export ended.
    const auto live = probe.run(QStringLiteral("key export of 12 000 keys"), testsupport::LiveProbe::atOnce(),
                                [&] {
                                    panel->onExport();
                                    // The job is still there when onExport() has returned, so the
                                    // work was not done inside the call.
                                    EXPECT_NE(vessar::ui::FileJob::runningOf(panel.get()), nullptr);
                                    // The wait turns the event loop, which is what lets the frame
                                    // be handled. A failure here leaves the lambda only, and the
                                    // checks below still run.
                                    ASSERT_TRUE(QTest::qWaitFor([&] { return !vessar::ui::FileJob::runningOf(panel.get()); }, 60000));
                                });
    EXPECT_TRUE(live.frameHandledDuring);
    EXPECT_GT(live.ticksDuring, 0);
    // The panel was not reloaded after the insert, so the full count shows that the export reads
    // the directory itself and not the table on screen.
    EXPECT_EQ(script.lastText(), u8("12000 ключей сохранено в файл ") + dir.path() + QStringLiteral("/all.xlsx"));
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/all.xlsx")));
    EXPECT_TRUE(panel->isEnabled());
    // Takes back the link state set up by startLoggedIn(), which later tests share.
    linktest::resetLink();
}
