// The two key pickers as the person card's access page uses them, on a real database: what they
// list and hand back, the registration on the spot, the keys events saw, the typed and keypad
// control keys, and screenshots of every page for review.
#include "keys/ui/controlkeypickerdialog.h"
#include "keys/ui/keypickerdialog.h"
#include "keys/ui/normalkeyfields.h"
#include "keysfixture.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/sessionstate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vessar::keys;
using keystest::KeysDb;
using keystest::screenshot;
using vessar::ui::Button;
using vessar::ui::MessageScript;

namespace {
QString u8(const char* s) { return QString::fromUtf8(s); }
// The ids do not fit 32 bits, which is why they are qint64 and why the scheme id is read back
// below with toLongLong.
constexpr qint64 kPerson = 1690000000901;
constexpr qint64 kSchemeA = 1690000000401;
constexpr qint64 kSchemeB = 1690000000402;


// Row 0 of the grid is its header, so reading starts at 1 and a grid without keys, whose RowCount
// is 1, gives an empty list.
QStringList column0(vessar::ui::StringGrid* g)
{
    QStringList out;
    for (int r = 1; r < g->RowCount(); ++r)
        out << g->Cells(0, r);
    return out;
}
} // namespace

class PickerWindows : public KeysDb {
protected:
    void SetUp() override
    {
        KeysDb::SetUp();
        // The registration test switches the key view and leaves a restricted scheme behind in the
        // session state, so both are put back before each test. The base SetUp runs first because
        // adding the person needs its database.
        vessar::session::state().workstation().WiegandKeyView = false;
        vessar::session::state().workstation().RestrictedSchemes.clear();
        person(kPerson, u8("Петров"), u8("Пётр"));
    }
};

// Walks one dialog through scrolling, resizing, filtering and picking. The steps build on each
// other: each starts from the rows and the selection the previous one left.
TEST_F(PickerWindows, TheKeyPickerListsPagesAndHandsBackTheKeyWithItsKind)
{
    db().begin();
    // Key 7 is the one guest key among the 150. Its filter and question are tested at the end.
    for (int i = 1; i <= 150; ++i)
        key(i, u8("ключ %1").arg(i), 0, 0, i == 7 ? 1 : 0);
    db().commit();
    db().exec(QStringLiteral("update fb_key set flag4=0"));
    KeyPickerDialog dlg;
    // Keys 3 and 4 are passed as excluded. A page holds 100 keys, so the grid has 101 rows with
    // its header, and its last key is 102 rather than 100 because two numbers are skipped.
    dlg.prepare({3, 4}, QString::number(kPerson));
    dlg.show();
    ASSERT_EQ(dlg.keyGrid->RowCount(), 101);
    EXPECT_FALSE(column0(dlg.keyGrid).contains(QStringLiteral("3")));
    EXPECT_EQ(dlg.keyGrid->Cells(0, 100), QStringLiteral("102"));
    screenshot(&dlg, QStringLiteral("key_picker_list"));

    // A window grown taller than its rows shows the selected key in a page that starts at the
    // key that was on top.
    const int height = dlg.height();
    dlg.resize(dlg.width(), 400);
    // Gives the event loop time to handle the resize, and the grid to adjust, before its rows are
    // read.
    QTest::qWait(20);
    dlg.keyGrid->setFocus();
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(dlg.keyGrid, Qt::Key_Down);
    const QString selected = dlg.keyGrid->Cells(0, dlg.keyGrid->Row());
    // rowAt counts data rows from 0 while Cells counts the header as row 0, hence the + 1.
    const QString topKey = dlg.keyGrid->Cells(0, dlg.keyGrid->rowAt(0) + 1);
    // Without scrolling, the top key would be the first key anyway, and the comparison after the
    // enlargement would prove nothing.
    ASSERT_NE(topKey, dlg.keyGrid->Cells(0, 1)) << "a short window has scrolled";
    dlg.resize(dlg.width(), 4200);
    QTest::qWait(20);
    EXPECT_EQ(dlg.keyGrid->Cells(0, dlg.keyGrid->Row()), selected);
    EXPECT_EQ(dlg.keyGrid->Cells(0, 1), topKey);
    // The page is still full although it now starts further down: at most 40 of the 148 listed
    // keys lie above the top one, which leaves more than 100 to show.
    EXPECT_EQ(dlg.keyGrid->RowCount(), 101);
    dlg.resize(dlg.width(), height);
    QTest::qWait(20);

    // Paging down past the end shows the last keys without repeating earlier ones.
    dlg.keyGrid->setFocus();
    // 160 presses are more than the 148 keys in the list, so the last ones push against its end.
    for (int i = 0; i < 160; ++i)
        QTest::keyClick(dlg.keyGrid, Qt::Key_Down);
    EXPECT_EQ(dlg.keyGrid->Cells(0, dlg.keyGrid->Row()), QStringLiteral("150"));
    const QStringList page = column0(dlg.keyGrid);
    // A set drops duplicates, so equal sizes mean that no key is listed twice.
    EXPECT_EQ(page.size(), QSet<QString>(page.begin(), page.end()).size());


    // The quick filter runs once, 200 ms after the last change, and reddens on no hit.
    QTest::keyClicks(dlg.searchEdit, QStringLiteral("99"));
    EXPECT_TRUE(dlg.searchTimer->isActive());
    // The timer is stopped and its slot called directly, so the test neither waits 200 ms nor lets
    // the filter run a second time later.
    dlg.searchTimer->stop();
    dlg.onSearchTimer();
    EXPECT_EQ(column0(dlg.keyGrid), QStringList{QStringLiteral("99")});
    dlg.searchEdit->setText(QStringLiteral("nothing"));
    dlg.searchTimer->stop();
    dlg.onSearchTimer();
    EXPECT_EQ(dlg.keyGrid->RowCount(), 1);
    EXPECT_TRUE(dlg.searchEdit->styleSheet().contains(QStringLiteral("255,128,128")));

    // A guest key asks first.
    dlg.searchEdit->setText(QStringLiteral("7"));
    dlg.searchTimer->stop();
    dlg.onSearchTimer();
    // The filter "7" also keeps 17, 27 and others, so the guest key is looked up by its exact
    // number.
    const int guestRow = dlg.keyGrid->FindRow(0, QStringLiteral("7"));
    ASSERT_GT(guestRow, 0);
    EXPECT_TRUE(dlg.keyGrid->CellItalic(0, guestRow));
    dlg.keyGrid->SetRow(guestRow);
    MessageScript script;
    // The answer is queued before the click because the question is raised and answered inside it.
    script.answer(Button::Yes);
    QTest::mouseClick(dlg.pickButton, Qt::LeftButton);
    EXPECT_EQ(script.texts(), QStringList{u8("Вы выбрали гостевой ключ. Продолжить?")});
    ASSERT_TRUE(dlg.picked.has_value());
    EXPECT_EQ(dlg.picked->text, QStringLiteral("7"));
    EXPECT_EQ(dlg.picked->kind, KeyType::Guest);
}

// Follows the registration page and the page of unknown keys through one dialog, with prepare
// called between the cases to start afresh. The event inserted first carries key 4242, which has
// no row in fb_key, and it is 26 hours old so that only a longer search reaches it.
TEST_F(PickerWindows, TheKeyPickerRegistersKeysAndFindsKeysEventsSaw)
{
    controller(QStringLiteral("00003A000001"), 100);
    scheme(kSchemeA, u8("Гости"), {QStringLiteral("00003A000001")}, 1);
    scheme(kSchemeB, u8("Закрытая"), {QStringLiteral("00003A000001")});
    vessar::session::state().workstation().RestrictedSchemes = QString::number(kSchemeB);
    db().exec(QStringLiteral("insert into fb_evn (id,dt,dvs,evn,ekey) values (1,dateadd(-26 hour to current_timestamp),"
                             "'00003A000001',1,4242)"));
    KeyPickerDialog dlg;
    dlg.prepare({}, QString::number(kPerson));
    dlg.show();
    MessageScript script;

    // Typing: digits and one "-"; a decimal number never starts with "0", a facility-card
    // text may.
    dlg.pager->setCurrentIndex(1);
    dlg.addKeyEdit->setFocus();
    // The leading 0, the letter and the second dash are dropped, which leaves "1-23".
    QTest::keyClicks(dlg.addKeyEdit, QStringLiteral("0a1-2-3"));
    EXPECT_EQ(dlg.addKeyEdit->text(), QStringLiteral("1-23"));
    vessar::session::state().workstation().WiegandKeyView = true;
    // prepare runs again after the view is switched. It also has to empty the field: keyClicks
    // adds to the text, and the exact result below leaves no room for the old "1-23".
    dlg.prepare({}, QString::number(kPerson));
    dlg.pager->setCurrentIndex(1);
    dlg.addKeyEdit->setFocus();
    QTest::keyClicks(dlg.addKeyEdit, QStringLiteral("012-34567"));
    EXPECT_EQ(dlg.addKeyEdit->text(), QStringLiteral("012-34567"));
    vessar::session::state().workstation().WiegandKeyView = false;
    dlg.prepare({}, QString::number(kPerson));

    // Normal key typed as a facility-card text in the decimal view.
    dlg.pager->setCurrentIndex(1);
    // The dialog is already shown, so a hidden panel is the doing of this page, which has a
    // register button of its own.
    EXPECT_FALSE(dlg.bottomPanel->isVisible());
    dlg.addKeyEdit->setText(QStringLiteral("12-345"));
    screenshot(&dlg, QStringLiteral("key_picker_add"));
    QTest::mouseClick(dlg.registerButton, Qt::LeftButton);
    // If the registration is refused, the failure prints the message that the dialog gave.
    ASSERT_TRUE(dlg.picked.has_value()) << script.lastText().toStdString();
    EXPECT_EQ(dlg.picked->text, QStringLiteral("786777"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_key where id=786777")), 1);
    // Registering a normal key puts nothing in the queue; the guest key below does.
    EXPECT_TRUE(queue().isEmpty());

    // Guest key: only the schemes the operator may see, queued with flag 1, italic.
    dlg.prepare({}, QString::number(kPerson));
    dlg.pager->setCurrentIndex(1);
    dlg.addTypeCombo->setCurrentIndex(1);
    // Two schemes exist, but the second is restricted for this workstation, so only the first is
    // offered.
    EXPECT_EQ(dlg.guestSchemes->count(), 1);
    dlg.addKeyEdit->setText(QStringLiteral("555"));
    QTest::mouseClick(dlg.registerButton, Qt::LeftButton);
    ASSERT_TRUE(dlg.picked.has_value()) << script.lastText().toStdString();
    EXPECT_EQ(dlg.picked->kind, KeyType::Guest);
    // A guest key keeps the id of its scheme in odo.
    EXPECT_EQ(db().scalar(QStringLiteral("select odo from fb_key where id=555")).toLongLong(), kSchemeA);
    EXPECT_EQ(queue(), QStringList{QStringLiteral("3|555|1")});

    // The same number again is refused.
    dlg.prepare({}, QString::number(kPerson));
    dlg.pager->setCurrentIndex(1);
    dlg.addKeyEdit->setText(QStringLiteral("555"));
    QTest::mouseClick(dlg.registerButton, Qt::LeftButton);
    // prepare must also have dropped the 555 picked in the step before, or this would fail even
    // though the number is refused.
    EXPECT_FALSE(dlg.picked.has_value());
    EXPECT_EQ(script.lastText(), u8("Ключ с таким UID уже есть в справочнике."));

    // 30 hours of events reach a key seen 26 hours ago; choosing it opens the registration.
    dlg.pager->setCurrentIndex(2);
    EXPECT_EQ(script.lastText(), u8("За указанное время неизвестные ключи не найдены"));
    dlg.hoursSpin->setValue(30);
    QTest::mouseClick(dlg.unknownRefreshButton, Qt::LeftButton);
    ASSERT_EQ(dlg.unknownGrid->RowCount(), 2);
    EXPECT_EQ(dlg.unknownGrid->Cells(1, 1), QStringLiteral("00:00:3A:00:00:01"));
    screenshot(&dlg, QStringLiteral("key_picker_unknown"));
    dlg.unknownGrid->SetRow(1);
    // An unknown key cannot be handed back as it is. Choosing it leads to the registration page
    // with its number filled in.
    QTest::mouseClick(dlg.pickButton, Qt::LeftButton);
    EXPECT_EQ(dlg.pager->currentIndex(), 1);
    EXPECT_EQ(dlg.addKeyEdit->text(), QStringLiteral("4242"));
}

// Covers the three ways to give a control key in one dialog. Unlike the person's key picker, this
// list offers key 10 although it is issued, and shows its holder; guest key 11 is left out.
TEST_F(PickerWindows, TheControlKeyPickerOffersListTypedAndKeypadKeys)
{
    key(10, u8("вход"), kPerson);
    key(11, u8("гость"), 0, 0, 1);
    key(12, u8("запасной"));
    ControlKeyPickerDialog dlg;
    dlg.prepare();
    dlg.show();
    EXPECT_EQ(column0(dlg.keyGrid), (QStringList{QStringLiteral("10"), QStringLiteral("12")}));
    EXPECT_EQ(dlg.keyGrid->Cells(1, 1), u8("Петров Пётр"));
    screenshot(&dlg, QStringLiteral("control_key_picker_list"));
    dlg.keyGrid->SetRow(2);
    QTest::mouseClick(dlg.pickButton, Qt::LeftButton);
    ASSERT_TRUE(dlg.picked.has_value());
    EXPECT_EQ(dlg.picked->text, QStringLiteral("12"));

    MessageScript script;
    dlg.prepare();
    dlg.pager->setCurrentIndex(1);
    // The field lets this number be typed in full, and it is refused only on the pick, because it
    // is one above the largest key number.
    QTest::keyClicks(dlg.typedEdit, QStringLiteral("18446744073709551615"));
    screenshot(&dlg, QStringLiteral("control_key_picker_typed"));
    QTest::mouseClick(dlg.pickButton, Qt::LeftButton);
    EXPECT_EQ(script.lastText(), u8("Неверный UID ключа."));
    EXPECT_FALSE(dlg.picked.has_value());
    // After a refusal the dialog stays usable: a corrected text is picked without another prepare.
    dlg.typedEdit->setText(QStringLiteral("12-345"));
    QTest::mouseClick(dlg.pickButton, Qt::LeftButton);
    ASSERT_TRUE(dlg.picked.has_value());
    EXPECT_EQ(dlg.picked->text, QStringLiteral("786777"));

    dlg.prepare();
    dlg.pager->setCurrentIndex(2);
    // Seven presses give six digits, since the code is full after the 3 and the 4 is ignored.
    for (const QString& k : {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
                             QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")})
        dlg.onKeypad(k);
    EXPECT_EQ(dlg.codeLabel->text(), QStringLiteral("000123"));
    screenshot(&dlg, QStringLiteral("control_key_picker_keypad"));
    QTest::mouseClick(dlg.pickButton, Qt::LeftButton);
    // Picking trims the zeros from the shown code and reads it as hexadecimal: 0x123 = 256 + 32 +
    // 3 = 291.
    EXPECT_EQ(dlg.codeLabel->text(), QStringLiteral("123"));
    ASSERT_TRUE(dlg.picked.has_value());
    EXPECT_EQ(dlg.picked->text, QStringLiteral("291"));
}
