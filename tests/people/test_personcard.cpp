// The person card on the small register: loading a row's card and its pages, the last events,
// and saving an edited or a new person (checks, values stored, one transaction).
#include "platform/text/texts.h"
#include "peoplefixture.h"
#include "picturefixture.h"
#include "people/personcard.h"
#include "people/guestpassprint.h"
#include "people/guests.h"
#include "people/persondelete.h"
#include "people/ui/guestbatchdialog.h"
#include "people/ui/peoplehooks.h"
#include "people/ui/personcardview.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "people/ui/vehiclepickerwindow.h"
#include "people/userstablequeries.h"
#include "mainwindow/mainwindowcreation.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/filejob.h"
#include "platform/ui/grid.h"
#include "platform/report/reportengine.h"
#include "printing/ui/passprintpage.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/linkfixture.h"
#include "support/liveprobe.h"
#include "support/shellfixture.h"

#include <QBuffer>
#include <QImage>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrinter>
#include <QSpinBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <limits>

#include <memory>

using namespace vessar::people;
using namespace peopletest;
using vessar::db::Params;
using vessar::ui::MessageScript;

namespace {

// The default size of 30 by 40 is small enough that pictures of different colours can be made per
// fixture at little cost. Callers compare stored blobs byte for byte, so a picture is made once,
// kept as a field and reused rather than encoded anew for the comparison.
QByteArray jpeg(QColor color, int w = 30, int h = 40)
{
    return jpegOf(color, w, h);
}

// Runs after registerSql(), whose FB_USR rows it updates. The added columns are committed before
// the UPDATE because Firebird lets statements use a new column only after the DDL is committed.
// Several rows are odd on purpose: Ivanov has a login and a digest while Yolkin has a login alone,
// the 10:00 event names a controller that has no FB_DVS row, one key is -1, and the second
// FB_CARS_USR link points to a car missing from FB_CARS.
const QString kCardSql = QStringLiteral(R"SQL(
ALTER TABLE FB_USR ADD DOP5 VARCHAR(254);
ALTER TABLE FB_USR ADD DOP7 VARCHAR(254);
COMMIT;
UPDATE FB_USR SET DOP5='пятое', DOP7='седьмое', WEB_LOGIN='ivanov', WEB_PASS='0123456789ABCDEF0123456789ABCDEF' WHERE ID=1700000001001;
UPDATE FB_USR SET WEB_LOGIN='yolkin' WHERE ID=1700000001002;
INSERT INTO FB_DVS (ID, NAME, VOR) VALUES ('0011AABBCCDD', 'Проходная', 1);
INSERT INTO FB_DVS (ID, NAME, VOR) VALUES ('0011AABBCCEE', 'Склад', 2);
INSERT INTO FB_EVN (DT, DVS, EVN, EVNH, USR, EKEY) VALUES ('2024-05-17 08:00:00', '0011AABBCCDD', 2, 0, 1700000001001, 1193046);
INSERT INTO FB_EVN (DT, DVS, EVN, EVNH, USR, EKEY) VALUES ('2024-05-17 09:00:00', '0011AABBCCEE', 4, 1, 1700000001001, -1);
INSERT INTO FB_EVN (DT, DVS, EVN, EVNH, USR, EKEY) VALUES ('2024-05-17 10:00:00', '00DEADBEEF01', 7, 119, 1700000001001, 0);
INSERT INTO FB_GRA_R (ID, NAME, VYEAR, FLAG1) VALUES (1700000000501, 'Пятидневка', 2024, 1);
INSERT INTO FB_GRA_R (ID, NAME, VYEAR, FLAG1) VALUES (1700000000502, 'Сменный', 2023, 0);
INSERT INTO FB_TDG_R (USERID, GYEAR1, GRAPH1) VALUES (1700000001001, 2023, 1700000000502);
INSERT INTO FB_CARS (ID, RN, MMT, COLOR) VALUES (1700000000901, 'А123ВС', 'Лада', 'белый');
INSERT INTO FB_CARS_USR (CAR, USR) VALUES (1700000000901, 1700000001001);
INSERT INTO FB_CARS_USR (CAR, USR) VALUES (1700000000999, 1700000001001);
COMMIT;
)SQL");

// Base of the card, deletion and key tests. Every test gets its own pair of databases, a fixed
// date in env and its own panel on demand, so a test may change or delete people freely. Tests
// work on two levels: directly through SavePerson with a PersonSave, or through the widgets by
// openCard and PersonCardView.
class PersonCard : public ::testing::Test {
protected:
    // The derived fixtures inherit this pair of functions, so it runs once for each suite built on
    // PersonCard. The suites run one after another, and each sets the shared pointer again before
    // its first test reads the path in SetUp.
    static void SetUpTestSuite()
    {
        s_settings = new QTemporaryDir;
    }
    static void TearDownTestSuite()
    {
        delete s_settings;
    }
    // The order matters: the databases are created first, the session is pointed at them and at
    // the settings directory, and then the connections are opened. db() and image() can be used
    // only after that, which is why the photos are inserted at the end.
    void SetUp() override
    {
        // Each test changes people: a fresh pair of databases for each.
        dbs = std::make_unique<testsupport::TestDatabases>(false, registerSql() + kCardSql);
        testsupport::UseTestSession(*dbs, s_settings->path());
        vessar::session::OpenMainConnections(dbs->mainParams(), dbs->imageParams());
        // The workstation settings belong to the session state, which outlives a single test, so
        // the ones the card depends on are set anew here. The three UserDop settings run in
        // parallel: number 5 goes with column DOP5 and edit dopsvvoedit5, number 7 with DOP7 and
        // dopsvvoedit7. A further property has to be added to all three.
        auto& ws = vessar::session::state().workstation();
        ws.DepartmentFilter.clear();
        ws.DepartmentRequired = false;
        ws.TarvelpromMode = false;
        ws.UserDopNumbers = {5, 7};
        ws.UserDopColumns = QStringLiteral("DOP5,DOP7");
        ws.UserDopEdits = {QStringLiteral("dopsvvoedit5"), QStringLiteral("dopsvvoedit7")};
        // The row with userid 0 holds the picture shown for people without a photo of their own.
        // Of the people, Ivanov alone is given a row here, so the others fall back to the default
        // one.
        image().exec(QStringLiteral("INSERT INTO uph (userid,photo) VALUES (0,:p)"), Params{{QStringLiteral("p"), defaultPhoto}});
        image().exec(QStringLiteral("INSERT INTO uph (userid,photo) VALUES (:u,:p)"),
                     Params{{QStringLiteral("u"), kIvanov}, {QStringLiteral("p"), ownPhoto}});
        // The save takes the current day from here and not from the clock. A mailing date left
        // empty therefore becomes 17.05.2025, one year later, which several tests expect.
        env.today = QDate(2024, 5, 17);
    }
    // Taken down in the reverse of the order of use: the widgets first, then the connections they
    // read through, and last the databases those connections are open on.
    void TearDown() override
    {
        panel.reset();
        vessar::session::CloseMainConnections();
        dbs.reset();
    }

    // Both return the session's own connections and not copies, so they are valid only between
    // OpenMainConnections and CloseMainConnections. The main database holds people, keys, queue
    // and journal; the image database holds photos, documents, faces and fingers.
    vessar::db::Session& db() { return vessar::session::pFIBDatabase1(); }
    vessar::db::Session& image() { return vessar::session::pFIBDatabase2(); }

    // The users section with the card, its edit panel open, on the row of the person.
    PersonCardView* openCard(const QString& personId)
    {
        // The card is registered before the section is created. Calling openCard again builds a
        // new panel and destroys the one before, so a card pointer from an earlier call must not
        // be used afterwards.
        RegisterPersonCard();
        panel = std::make_unique<UsersSectionPanel>();
        panel->resize(1400, 900);
        panel->show();
        panel->OpenSection();
        // setChecked raises no clicked signal, so the button's handler is called directly to open
        // the edit panel.
        panel->editPanelButton->setChecked(true);
        panel->onEditPanelButton();
        selectPerson(personId);
        return PersonCardView::of(panel->cardHost());
    }
    // Calls the card timer's handler itself instead of waiting for the timer, so the card already
    // shows the person when this returns. The person must be in the table, since the row is found
    // by the id column.
    void selectPerson(const QString& personId)
    {
        auto* grid = panel->table()->grid();
        grid->SetRow(grid->FindRow(ColId, personId));
        panel->onCardTimer();
    }

    // An edit of Ivanov as the card shows him unchanged.
    PersonSave ivanovEdit() const
    {
        // Only what the first page shows is filled in. The parts of the other pages (mailing,
        // report schedule, photo, vehicles, accesses, faces, fingers) stay unset, which the save
        // takes as pages that were not opened, and it keeps what is stored for them.
        PersonSave s;
        s.personId = kIvanov;
        // The old names serve the journal entry of an edit, which gives both the new name and the
        // one before.
        s.oldSurname = QStringLiteral("Иванов");
        s.oldFirstName = QStringLiteral("Иван");
        s.fields.tabNumber = QStringLiteral("001");
        s.fields.surname = QStringLiteral("Иванов");
        s.fields.firstName = QStringLiteral("Иван");
        s.fields.patronymic = QStringLiteral("Иванович");
        s.fields.positionId = kFitter;
        s.fields.departmentId = kCeh;
        s.fields.webLogin = QStringLiteral("ivanov");
        // The mask together with a stored digest means the password was not touched, so the save
        // writes the digest back. A new password needs both changed: the new text here and an
        // empty storedDigest.
        s.fields.webPassword = QStringLiteral("********");
        s.fields.storedDigest = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
        return s;
    }
    QVariant column(const QString& personId, const QString& col)
    {
        // A column name cannot be a bound parameter, so it is put into the statement text, while
        // the id is bound. It reads the committed row back instead of trusting what the save
        // returned.
        return db().scalar(QStringLiteral("SELECT %1 FROM fb_usr WHERE id=:id").arg(col), Params{{QStringLiteral("id"), personId}});
    }
    // The change queue as type/id/flag.
    QStringList queue()
    {
        QStringList out;
        // Sorted by type and id and not by the order of insertion, so an expected list holds
        // whatever order the entries were queued in. A test that cares about that order has to
        // read fb_upd by its own id, as the batch deletion test does.
        for (const auto& row : db().query(QStringLiteral("SELECT type_upd,id_upd,flag_upd FROM fb_upd ORDER BY type_upd,id_upd")).rows)
            out << QStringLiteral("%1/%2/%3").arg(row.value(0).toInt()).arg(row.value(1).toString()).arg(row.value(2).toInt());
        return out;
    }
    QStringList journal()
    {
        QStringList out;
        // Ordered by the time of the entry. Two entries of the same moment would have no defined
        // order, so the tests that compare this list expect a single entry or none.
        const auto r = db().query(QStringLiteral("SELECT evnt FROM fb_SYL ORDER BY ev_t"));
        for (const auto& row : r.rows)
            out << row.value(0).toString();
        return out;
    }

    std::unique_ptr<testsupport::TestDatabases> dbs;
    std::unique_ptr<UsersSectionPanel> panel;
    // The injected surroundings of a save. Tests change it to fix the new id (newId), to answer
    // the same-name question (confirmSameName), to set the time of issue (now) or to announce the
    // Dahua table.
    SaveEnvironment env;
    // Grey for the default and red for the person's own picture: the bytes differ, so a comparison
    // of a stored photo shows which of the two was written.
    const QByteArray defaultPhoto = jpeg(Qt::gray);
    const QByteArray ownPhoto = jpeg(Qt::red);
    static QTemporaryDir* s_settings;
};

QTemporaryDir* PersonCard::s_settings = nullptr;

} // namespace

// A suite name of its own, because gtest does not allow TEST and TEST_F under one suite name. In
// the rows with a reader, the pair of codes settles both the text and which reader it was: 0/2
// gives reader 1, 1/4 gives reader 2. For 102 and 119 the first code settles the reader and the
// second is the number of passes left, so 102/17 reads as 17 left at reader 2. A pair that is not
// known, such as 9/2, gives empty texts.
TEST(PersonCardEvents, TextsAndReadersOfTheEventTable)
{
    struct Case {
        int evnh, evn;
        const char* text;
        const char* vor1; // reader text with vor 1
        const char* vor2;
        const char* vor0;
    } cases[] = {
        {0, 2, "доступ разрешен", "вход", "выход", "считыватель 1"},
        {0, 5, "проход", "выход", "вход", "считыватель 2"},
        {1, 4, "отказ в доступе (ключ)", "выход", "вход", "считыватель 2"},
        {4, 0, "доступ окончен", "", "", ""},
        {4, 1, "доступ одобрен", "", "", ""},
        {5, 2, "отказ в доступе (график)", "вход", "выход", "считыватель 1"},
        {6, 4, "отказ в доступе (режим)", "выход", "вход", "считыватель 2"},
        {7, 2, "отказ в доступе (повторный проход)", "вход", "выход", "считыватель 1"},
        {8, 4, "отказ в доступе (лимит проходов)", "выход", "вход", "считыватель 2"},
        {102, 17, "осталось проходов: 17", "выход", "вход", "считыватель 2"},
        {119, 3, "осталось проходов: 3", "вход", "выход", "считыватель 1"},
        {111, 111, "отказ в доступе (лимит мест)", "", "", ""},
        {111, 5, "", "", "", ""},
        {0, 7, "", "", "", ""},
        {9, 2, "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.evnh << "/" << c.evn);
        const EventKind k = EventKindOf(c.evnh, c.evn);
        EXPECT_EQ(k.text, QString::fromUtf8(c.text));
        // The controller's setting decides what a reader means. With 1, reader 1 is the entrance
        // and reader 2 the exit; with 2 they are swapped; with 0 neither is known and the reader's
        // number is shown. Events without a reader give an empty text for all three.
        EXPECT_EQ(ReaderText(k.reader, 1), QString::fromUtf8(c.vor1));
        EXPECT_EQ(ReaderText(k.reader, 2), QString::fromUtf8(c.vor2));
        EXPECT_EQ(ReaderText(k.reader, 0), QString::fromUtf8(c.vor0));
    }
}

TEST_F(PersonCard, LastEventsNewestFirstWithADeletedController)
{
    const auto rows = ReadLastEvents(db(), kIvanov.toLongLong(), false);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].time, QStringLiteral("17.05.2024 10:00:00"));
    // No FB_DVS row has the id 00DEADBEEF01, so instead of a name the id is shown as a MAC
    // address, split into pairs. The event is kept in the list and not lost by the missing
    // controller.
    EXPECT_EQ(rows[0].controller, QStringLiteral("[MAC=00:DE:AD:BE:EF:01]"));
    EXPECT_EQ(rows[0].event, QStringLiteral("осталось проходов: 7"));
    EXPECT_EQ(rows[1].controller, QStringLiteral("Склад"));
    EXPECT_EQ(rows[1].event, QStringLiteral("отказ в доступе (ключ)"));
    // The event 1/4 comes from reader 2, and the controller "Склад" has the setting 2, which makes
    // reader 2 the entrance. With the setting 1 the same event would read as the exit.
    EXPECT_EQ(rows[1].reader, QStringLiteral("вход"));
    // Keys are stored as signed 64-bit numbers and shown unsigned, so the stored -1 appears as
    // 2^64 - 1.
    EXPECT_EQ(rows[1].key, QStringLiteral("18446744073709551615"));
    EXPECT_EQ(rows[2].reader, QStringLiteral("вход"));
    EXPECT_EQ(rows[2].key, QStringLiteral("1193046"));
    // The Wiegand view: facility 18, card 13398.
    EXPECT_EQ(ReadLastEvents(db(), kIvanov.toLongLong(), true)[2].key, QStringLiteral("018-13398"));
}

// Pages are read lazily: the first page is filled with the person, each other page when it is
// first turned to. pageLoads counts the reads for the person on view, which is how the test sees
// both a page read too early and a page read twice.
TEST_F(PersonCard, CardLoadFillsTheFirstPageAndReadsOnlyThePageOnView)
{
    PersonCardView* card = openCard(kIvanov);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(panel->cardHost().caption->text(), QStringLiteral("Иванов Иван"));
    EXPECT_EQ(card->idField->text(), kIvanov);
    EXPECT_EQ(card->tabNumber->text(), QStringLiteral("001"));
    EXPECT_EQ(card->patronymic->text(), QStringLiteral("Иванович"));
    EXPECT_EQ(card->position->currentText(), QStringLiteral("Слесарь"));
    // The combo box shows the name and carries the id as the item's data. The id is what a save
    // needs, so both are checked.
    EXPECT_EQ(card->position->currentData().toString(), kFitter);
    EXPECT_EQ(card->department->text(), QStringLiteral("Цех"));
    EXPECT_EQ(card->departmentId->text(), kCeh);
    EXPECT_EQ(card->props[0]->text(), QStringLiteral("A"));
    EXPECT_EQ(card->userType->currentText(), QStringLiteral("сотрудник"));
    EXPECT_EQ(card->phone->text(), QStringLiteral("111"));
    EXPECT_EQ(card->email->text(), QStringLiteral("iv@x.ru"));
    // Login and digest stored: the mask; login without a digest: empty.
    EXPECT_EQ(card->webPassword->text(), QStringLiteral("********"));
    EXPECT_FALSE(card->storedDigest->text().isEmpty());
    // The further properties, read-only.
    auto* dop5 = panel->findChild<QLineEdit*>(QStringLiteral("dopsvvoedit5"));
    auto* dop7 = panel->findChild<QLineEdit*>(QStringLiteral("dopsvvoedit7"));
    ASSERT_TRUE(dop5 && dop7);
    EXPECT_EQ(dop5->text(), QStringLiteral("пятое"));
    EXPECT_EQ(dop7->text(), QStringLiteral("седьмое"));
    EXPECT_TRUE(dop5->isReadOnly());
    // Only page 0 was on view: no page was read, every mark is off.
    for (int p = 1; p < PersonCardView::PageCount; ++p) {
        EXPECT_EQ(card->pageLoads(p), 0) << p;
        if (card->marks[p]) {
            EXPECT_FALSE(card->marks[p]->isChecked()) << p;
        }
    }
    // Turning to the mailing page twice reads it once.
    auto* pager = panel->cardHost().pager;
    pager->setCurrentIndex(PersonCardView::PageMailing);
    pager->setCurrentIndex(PersonCardView::PageProperties);
    pager->setCurrentIndex(PersonCardView::PageMailing);
    EXPECT_EQ(card->pageLoads(PersonCardView::PageMailing), 1);
    EXPECT_TRUE(panel->findChild<QCheckBox*>(QStringLiteral("user_7_show"))->isChecked());
    EXPECT_EQ(card->mailingAddresses->toPlainText(), QStringLiteral("+7900"));
    EXPECT_EQ(card->mailingUntil->date(), QDate(2030, 1, 31));
    // Another person while the mailing page is on view: read at once for him.
    selectPerson(kONeil);
    // The count starts again for each person, so this 1 is O'Neil's own read and not the one left
    // from Ivanov. A counter that ran on would show 2.
    EXPECT_EQ(card->pageLoads(PersonCardView::PageMailing), 1);
    EXPECT_EQ(card->webPassword->text(), QString());
    // An index of -1 means no position is selected. The combo box must not stay on the position of
    // the person shown before.
    EXPECT_EQ(card->position->currentIndex(), -1);

    // Typing a password clears the stored sign; the mask itself does not.
    selectPerson(kIvanov);
    // The stored digest is what tells the save to keep the old password. Writing the mask again
    // must leave it, or an untouched field would replace the password with the mask; any other
    // text must clear it, or the new password would not be stored.
    card->webPassword->setText(QStringLiteral("********"));
    EXPECT_FALSE(card->storedDigest->text().isEmpty());
    card->webPassword->setText(QStringLiteral("secret"));
    EXPECT_TRUE(card->storedDigest->text().isEmpty());
}

// The ownPhoto field has three states, all reached here: "1" for the person's own picture, "0" for
// the default one shown in its place, and empty when there is no picture at all. The buttons that
// change a photo follow it.
TEST_F(PersonCard, PhotoPageResetsForEveryPerson)
{
    PersonCardView* card = openCard(kIvanov);
    panel->cardHost().pager->setCurrentIndex(PersonCardView::PagePhoto);
    EXPECT_EQ(card->ownPhoto->text(), QStringLiteral("1"));
    EXPECT_TRUE(card->photoDelete->isEnabled());
    EXPECT_FALSE(card->photoView->pixmap().isNull());
    // Without an own photo: the default, its buttons off.
    selectPerson(kPetrov);
    EXPECT_EQ(card->ownPhoto->text(), QStringLiteral("0"));
    EXPECT_FALSE(card->photoDelete->isEnabled());
    EXPECT_FALSE(card->photoRotate->isEnabled());
    EXPECT_FALSE(card->photoSave->isEnabled());
    EXPECT_FALSE(card->photoView->pixmap().isNull());
    // Neither own nor default: nothing of the person before stays.
    image().exec(QStringLiteral("DELETE FROM uph WHERE userid=0"));
    // Ivanov is selected first so that a picture is on view when the person without any comes.
    // Otherwise an empty view would prove nothing about clearing.
    selectPerson(kIvanov);
    selectPerson(kSidorov);
    EXPECT_EQ(card->ownPhoto->text(), QString());
    EXPECT_TRUE(card->photoView->pixmap().isNull());
    EXPECT_FALSE(card->photoDelete->isEnabled());
}

// Goes through the pages that read lists. Ivanov has a row for each of them, and the last step
// changes the person while the events page is on view.
TEST_F(PersonCard, OtherPagesOfTheCard)
{
    PersonCardView* card = openCard(kIvanov);
    auto* pager = panel->cardHost().pager;
    pager->setCurrentIndex(PersonCardView::PageVehicles);
    // The link to a vehicle that no longer exists is left out.
    ASSERT_EQ(card->vehicles->DataRowCount(), 1);
    EXPECT_EQ(card->vehicles->RowCells(1).mid(0, 3), (QStringList{QStringLiteral("А123ВС"), QStringLiteral("Лада"), QStringLiteral("белый")}));
    pager->setCurrentIndex(PersonCardView::PageReportSchedule);
    EXPECT_EQ(card->reportSchedule->itemText(0), QStringLiteral("не выбран"));
    EXPECT_EQ(card->reportSchedule->itemText(1), QStringLiteral("[2024] Пятидневка"));
    // The person's stored choice is a schedule of 2023, listed after the one of 2024. The year is
    // part of the item's text, which tells schedules of different years apart.
    EXPECT_EQ(card->reportSchedule->currentText(), QStringLiteral("[2023] Сменный"));
    pager->setCurrentIndex(PersonCardView::PageEvents);
    card->showLastEvents();
    EXPECT_EQ(card->events->DataRowCount(), 3);
    selectPerson(kYolkin);
    // Ivanov's three events must not stay on view under another person's name.
    EXPECT_EQ(card->events->DataRowCount(), 0);
}

// The vehicle page works on a list in memory: binding and unbinding change the grid alone, and the
// save rewrites the person's links from it.
TEST_F(PersonCard, VehicleTabBindsThroughThePickerAndUnbindsTheSelectedRow)
{
    db().exec(QStringLiteral("INSERT INTO FB_CARS (ID, RN, MMT, COLOR) VALUES (1700000000902, 'В456ОР', 'Газ', 'синий')"));
    PersonCardView* card = openCard(kIvanov);
    panel->cardHost().pager->setCurrentIndex(PersonCardView::PageVehicles);
    ASSERT_EQ(card->vehicles->DataRowCount(), 1);
    // Takes the place of running the dialog. The picker is handed over ready to use, so a row can
    // be picked in it without showing a window or waiting for a user.
    card->runVehiclePicker = [](QDialog* d) {
        auto* picker = static_cast<VehiclePickerWindow*>(d);
        picker->pick(picker->grid->FindRow(0, QStringLiteral("В456ОР")));
    };
    // Picked twice, listed once.
    card->onBindVehicle();
    card->onBindVehicle();
    ASSERT_EQ(card->vehicles->DataRowCount(), 2);
    // onUnbindVehicle works on the selected row, so the row to remove is selected first. What
    // remains is told by the car's id in column 5.
    card->vehicles->SetRow(card->vehicles->FindRow(0, QStringLiteral("А123ВС")));
    card->onUnbindVehicle();
    ASSERT_EQ(card->vehicles->DataRowCount(), 1);
    EXPECT_EQ(card->vehicles->Cells(5, 1), QStringLiteral("1700000000902"));
    // Nothing is stored until the card is saved.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_cars_usr WHERE usr=:u AND car=1700000000902"),
                          Params{{QStringLiteral("u"), kIvanov}}).toInt(), 0);
    MessageScript script;
    card->save();
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены!"));
    const auto links = db().query(QStringLiteral("SELECT car FROM fb_cars_usr WHERE usr=:u"), Params{{QStringLiteral("u"), kIvanov}});
    // The links are rewritten as a whole from the list on the page. The unbound car is gone, and
    // so is the old link to the missing car, which the page never showed.
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.value(0, 0).toLongLong(), 1700000000902);
}

// Each case spoils one thing in an edit that would otherwise pass, then expects the message and
// the field that the card should focus. The checks come before any write, so after all cases the
// person, the journal and the number of people are as before.
TEST_F(PersonCard, SaveChecksRefuseWithTheirMessagesAndWriteNothing)
{
    struct Case {
        const char* name;
        std::function<void(PersonSave&, SaveEnvironment&)> change;
        QString message;
        CardField field;
    };
    // An edit names the person who holds the number. The same clash while adding gives a message
    // without the name, as the last case shows.
    const QString tabTaken = QStringLiteral("Пользователь с таким табельным номером уже существует: Ёлкин Пётр");
    // In the second case the department is 1001, the root, which counts as none: it passes when no
    // department is required and is refused when one is. The third case leaves Ivanov in his own
    // department but limits the operator to another one, and the message is the same.
    const Case cases[] = {
        {"blank surname", [](PersonSave& s, SaveEnvironment&) { s.fields.surname = QStringLiteral("  \t "); },
         QStringLiteral("Укажите, пожалуйста, фамилию."), CardField::Surname},
        {"department required", [](PersonSave& s, SaveEnvironment& e) { e.departmentRequired = true; s.fields.departmentId = QStringLiteral("1001"); },
         QStringLiteral("Укажите, пожалуйста, подразделение."), CardField::Department},
        {"department outside the limit", [](PersonSave& s, SaveEnvironment& e) { e.departmentFilter = kOffice; },
         QStringLiteral("Укажите, пожалуйста, подразделение."), CardField::Department},
        {"no position", [](PersonSave& s, SaveEnvironment&) { s.fields.positionId.reset(); },
         QStringLiteral("Укажите, пожалуйста, должность."), CardField::Position},
        {"tab number of another", [](PersonSave& s, SaveEnvironment&) { s.fields.tabNumber = QStringLiteral("002"); }, tabTaken, CardField::TabNumber},
        // The number stored is the trimmed one, so that is the one checked.
        {"tab number with blanks", [](PersonSave& s, SaveEnvironment&) { s.fields.tabNumber = QStringLiteral(" 002 "); }, tabTaken, CardField::TabNumber},
        {"web login of another", [](PersonSave& s, SaveEnvironment&) { s.fields.webLogin = QStringLiteral("yolkin"); },
         QStringLiteral("Пользователь с таким логином для веб-интерфейса уже существует."), CardField::WebLogin},
        {"new: tab number taken", [](PersonSave& s, SaveEnvironment&) {
             s.adding = true;
             // The login "ivanov" is already stored for Ivanov, so a new person with it could be
             // refused for the login instead of the number this case is about.
             s.fields.webLogin.clear();
             s.fields.tabNumber = QStringLiteral("003");
         },
         QStringLiteral("Пользователь с таким табельным номером уже существует."), CardField::TabNumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PersonSave s = ivanovEdit();
        // A copy for each case, so that a required department or a limit set by one case does not
        // reach the next.
        SaveEnvironment e = env;
        c.change(s, e);
        const SaveOutcome out = SavePerson(db(), image(), s, e);
        EXPECT_FALSE(out.saved);
        EXPECT_EQ(out.error, c.message);
        EXPECT_EQ(out.refusedField, c.field);
    }
    EXPECT_EQ(column(kIvanov, QStringLiteral("tabnum")).toString(), QStringLiteral("001"));
    EXPECT_TRUE(journal().isEmpty());
    // Seven is the number of people the register starts with, so the refused new person left no
    // row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_usr")).toInt(), 7);
}

// Goes through a series of saves of the same person, each one building on the rows left by the one
// before. It shows which values the save normalises, which it leaves alone, and which it derives.
TEST_F(PersonCard, EditSaveStoresTheCardAndKeepsUnopenedPages)
{
    PersonSave s = ivanovEdit();
    // Blanks and tabs around the text are dropped before it is stored, and the journal entry
    // further down has the trimmed name as well.
    s.fields.surname = QStringLiteral(" Иванов-Петров\t");
    s.fields.departmentId = QStringLiteral("1001");
    s.fields.phone = QStringLiteral(" 555 ");
    const SaveOutcome out = SavePerson(db(), image(), s, env);
    ASSERT_TRUE(out.saved) << out.error.toStdString();
    EXPECT_EQ(column(kIvanov, QStringLiteral("lname")).toString(), QStringLiteral("Иванов-Петров"));
    EXPECT_EQ(column(kIvanov, QStringLiteral("podr")).toLongLong(), 0); // the root is stored as none
    EXPECT_EQ(column(kIvanov, QStringLiteral("phone")).toString(), QStringLiteral("555"));
    // The password kept, the unopened pages kept: mailing, schedule, photo (pht 1).
    EXPECT_EQ(column(kIvanov, QStringLiteral("web_pass")).toString(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_EQ(column(kIvanov, QStringLiteral("dist_des")).toString(), QStringLiteral("+7900"));
    EXPECT_EQ(column(kIvanov, QStringLiteral("dist_dat")).toDate(), QDate(2030, 1, 31));
    // The photo page was not opened, so the flag is taken from what the image database holds:
    // Ivanov has a picture there, hence 1. Petrov, without a picture, gets 0 at the end of this
    // test.
    EXPECT_EQ(column(kIvanov, QStringLiteral("pht")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT graph1 FROM fb_tdg_r WHERE userid=:u"), Params{{QStringLiteral("u"), kIvanov}}).toLongLong(),
              1700000000502LL);
    EXPECT_EQ(image().scalar(QStringLiteral("SELECT photo FROM uph WHERE userid=:u"), Params{{QStringLiteral("u"), kIvanov}}).toByteArray(),
              ownPhoto);
    EXPECT_EQ(journal(), QStringList{QStringLiteral("Изменен пользователь \"Иванов-Петров Иван\" (старое имя \"Иванов Иван\")")});

    // A new password; then the login cleared: both empty, the empty password's digest stored.
    s = ivanovEdit();
    s.fields.webPassword = QStringLiteral("secret");
    // Clearing the digest is what marks the password as new, just as the card does when the user
    // types one.
    s.fields.storedDigest.clear();
    ASSERT_TRUE(SavePerson(db(), image(), s, env).saved);
    EXPECT_EQ(column(kIvanov, QStringLiteral("web_pass")).toString(), WebPasswordDigest(QStringLiteral("secret")));
    // The password text is still "secret" at this point. Without a login it is not used, and the
    // digest of an empty password is stored in its place.
    s.fields.webLogin.clear();
    ASSERT_TRUE(SavePerson(db(), image(), s, env).saved);
    EXPECT_EQ(column(kIvanov, QStringLiteral("web_login")).toString(), QString());
    EXPECT_EQ(column(kIvanov, QStringLiteral("web_pass")).toString(), WebPasswordDigest(QString()));
    EXPECT_EQ(WebPasswordDigest(QString()), QStringLiteral("D495655882F9D46F63A4F23FEACB0C09"));

    // The mailing page opened with an empty date: a year from today, the day's last moment.
    s.mailing = Mailing{true, QStringLiteral("a@b.ru"), QDate()};
    ASSERT_TRUE(SavePerson(db(), image(), s, env).saved);
    EXPECT_EQ(column(kIvanov, QStringLiteral("dist_dat")).toDate(), QDate(2025, 5, 17));
    EXPECT_EQ(column(kIvanov, QStringLiteral("dist_act")).toInt(), 1);

    // A person without a photo: pht 0.
    PersonSave p = ivanovEdit();
    // Ivanov's edit is pointed at Petrov, so two values that must be unique are replaced: the
    // personnel number by one that no other person has, and the login by an empty one. Otherwise
    // the save would be refused before it reached the photo flag.
    p.personId = kPetrov;
    p.fields.tabNumber = QStringLiteral("004");
    p.fields.webLogin.clear();
    ASSERT_TRUE(SavePerson(db(), image(), p, env).saved);
    EXPECT_EQ(column(kPetrov, QStringLiteral("pht")).toInt(), 0);
}

// All rows of the main database are written in one transaction. The person row is updated before
// the schedule fails, so finding the old surname afterwards proves that the update was rolled back
// with the rest.
TEST_F(PersonCard, AFailureMidSaveLeavesNothing)
{
    PersonSave s = ivanovEdit();
    s.fields.surname = QStringLiteral("Другой");
    s.reportSchedule = QStringLiteral("не число"); // the schedule insert fails after the person row
    const SaveOutcome out = SavePerson(db(), image(), s, env);
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.error.startsWith(QStringLiteral("Пользователь не сохранен: ")));
    EXPECT_EQ(column(kIvanov, QStringLiteral("lname")).toString(), QStringLiteral("Иванов"));
    // The old schedule row is still there: if the save removed it before writing the new one, the
    // removal was undone too.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_tdg_r WHERE userid=:u"), Params{{QStringLiteral("u"), kIvanov}}).toInt(), 1);
    EXPECT_TRUE(journal().isEmpty());
}

// A photo step that fails after the person row is stored leaves the flag and the picture in
// agreement: a picture that could not be stored is not flagged, a flag that could not be set takes
// its picture back, and a picture that could not be deleted keeps its flag.
TEST_F(PersonCard, PhotoFlagAndPictureStayTogetherWhenAStepFails)
{
    PersonSave s;
    s.adding = true;
    s.fields.surname = QStringLiteral("Фотов");
    s.fields.positionId = kClerk;
    // The second member tells whether the picture is the person's own. True asks for it to be
    // stored; false, used further down with the default picture, means that the person is to have
    // none.
    s.photo = PhotoState{ownPhoto, true};
    s.photoChanged = true;
    auto hasPicture = [&](const QString& id) {
        return image().scalar(QStringLiteral("SELECT COUNT(*) FROM uph WHERE userid=:u"), Params{{QStringLiteral("u"), id}}).toInt() > 0;
    };

    // The picture cannot be stored: the person is, without the flag.
    image().exec(QStringLiteral("CREATE EXCEPTION E_NO_PICTURE 'no picture'"));
    // Refuses inserts into UPH alone, in the image database, so the person row in the main
    // database is stored before the failure.
    image().exec(QStringLiteral("CREATE TRIGGER T_NO_PICTURE FOR UPH BEFORE INSERT AS BEGIN EXCEPTION E_NO_PICTURE; END"));
    // The id is fixed in advance, because the rows have to be looked up after a save that reports
    // failure.
    env.newId = [] { return QStringLiteral("1700000003001"); };
    SaveOutcome out = SavePerson(db(), image(), s, env);
    // A false here does not mean that nothing was stored: the person row exists, and the message
    // says that the data were saved and the photo was not. Saving the same new person again would
    // make a second one.
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.error.startsWith(QStringLiteral("Данные пользователя сохранены, но фотография"))) << out.error.toStdString();
    EXPECT_EQ(column(QStringLiteral("1700000003001"), QStringLiteral("pht")).toInt(), 0);
    EXPECT_FALSE(hasPicture(QStringLiteral("1700000003001")));
    image().exec(QStringLiteral("DROP TRIGGER T_NO_PICTURE"));

    // The flag cannot be set: the stored picture is taken back.
    db().exec(QStringLiteral("CREATE EXCEPTION E_NO_FLAG 'no flag'"));
    // Fires for updates that set the flag to 1 and lets others through. The person is inserted
    // with the flag 0 and the flag is set by a later update, so the insert passes and the step
    // after the picture fails.
    db().exec(QStringLiteral("CREATE TRIGGER T_NO_FLAG FOR FB_USR BEFORE UPDATE AS BEGIN IF (NEW.PHT = 1) THEN EXCEPTION E_NO_FLAG; END"));
    // A different surname, because the person added by the first step is stored and the same name
    // would raise the same-name question.
    s.fields.surname = QStringLiteral("Фотов-второй");
    env.newId = [] { return QStringLiteral("1700000003002"); };
    out = SavePerson(db(), image(), s, env);
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.error.startsWith(QStringLiteral("Данные пользователя сохранены, но фотография не сохранена: "))) << out.error.toStdString();
    EXPECT_EQ(column(QStringLiteral("1700000003002"), QStringLiteral("pht")).toInt(), 0);
    EXPECT_FALSE(hasPicture(QStringLiteral("1700000003002")));
    db().exec(QStringLiteral("DROP TRIGGER T_NO_FLAG"));

    // Ivanov's photo cannot be deleted: the flag, cleared first, is set again.
    image().exec(QStringLiteral("CREATE TRIGGER T_KEEP_PICTURE FOR UPH BEFORE DELETE AS BEGIN EXCEPTION E_NO_PICTURE; END"));
    // The flag is set directly, so that it agrees with the picture before the step under test
    // begins.
    db().exec(QStringLiteral("UPDATE fb_usr SET pht=1 WHERE id=:id"), Params{{QStringLiteral("id"), kIvanov}});
    PersonSave edit = ivanovEdit();
    edit.photo = PhotoState{defaultPhoto, false};
    out = SavePerson(db(), image(), edit, env);
    EXPECT_FALSE(out.saved);
    // For a deletion the order is the other way round: the flag is cleared first and the picture
    // deleted next. When the deletion fails, the flag has to be put back, or a stored picture
    // would stand without its flag.
    EXPECT_EQ(column(kIvanov, QStringLiteral("pht")).toInt(), 1);
    EXPECT_TRUE(hasPicture(kIvanov));
    image().exec(QStringLiteral("DROP TRIGGER T_KEEP_PICTURE"));

    // Without faults: the new person's picture and flag, Ivanov's photo gone with its flag.
    env.newId = [] { return QStringLiteral("1700000003003"); };
    s.fields.surname = QStringLiteral("Фотов-третий");
    ASSERT_TRUE(SavePerson(db(), image(), s, env).saved);
    EXPECT_EQ(column(QStringLiteral("1700000003003"), QStringLiteral("pht")).toInt(), 1);
    EXPECT_TRUE(hasPicture(QStringLiteral("1700000003003")));
    ASSERT_TRUE(SavePerson(db(), image(), edit, env).saved);
    EXPECT_EQ(column(kIvanov, QStringLiteral("pht")).toInt(), 0);
    EXPECT_FALSE(hasPicture(kIvanov));
}

// A text the database cannot store (a letter outside its code page, more characters than the
// field holds) is refused before anything is read or written, with one message naming the field.
TEST_F(PersonCard, TextsTheDatabaseCannotStoreAreRefusedBeforeAnyWrite)
{
    struct Case {
        const char* name;
        std::function<void(PersonSave&)> change;
        QString message;
        // The balance cases keep None: their message is not tied to a field that could be focused.
        CardField field = CardField::None;
    };
    // The lengths are one past each limit: 101 for a field of 100 and 21 for a field of 20. The
    // emoji takes two UTF-16 units, and the message has to show it whole and not half of the pair.
    const Case cases[] = {
        {"Kazakh letter", [](PersonSave& s) { s.fields.surname = QStringLiteral("Әлиев"); },
         QStringLiteral("Поле \"Фамилия\" содержит знак \"Ә\", который база данных не может сохранить. Замените его, пожалуйста."), CardField::Surname},
        {"Polish letter, adding", [](PersonSave& s) { s.adding = true; s.fields.firstName = QStringLiteral("Łukasz"); },
         QStringLiteral("Поле \"Имя\" содержит знак \"Ł\", который база данных не может сохранить. Замените его, пожалуйста."), CardField::FirstName},
        {"emoji", [](PersonSave& s) { s.fields.props[2] = QStringLiteral("a\U0001F600"); },
         QStringLiteral("Поле \"Свойство #3\" содержит знак \"\U0001F600\", который база данных не может сохранить. Замените его, пожалуйста."), CardField::Property3},
        {"long login", [](PersonSave& s) { s.fields.webLogin = QString(101, QLatin1Char('x')); },
         QStringLiteral("Поле \"Логин для веб-интерфейса\" может содержать не более 100 знаков (сейчас 101)."), CardField::WebLogin},
        {"long phone", [](PersonSave& s) { s.fields.phone = QString(21, QLatin1Char('1')); },
         QStringLiteral("Поле \"Телефон\" может содержать не более 20 знаков (сейчас 21)."), CardField::Phone},
        {"not a number", [](PersonSave& s) { s.fields.balance = std::numeric_limits<double>::quiet_NaN(); },
         QStringLiteral("Баланс должен быть числом.")},
        {"infinity", [](PersonSave& s) { s.fields.balance = std::numeric_limits<double>::infinity(); },
         QStringLiteral("Баланс должен быть числом.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PersonSave s = ivanovEdit();
        c.change(s);
        const SaveOutcome out = SavePerson(db(), image(), s, env);
        EXPECT_FALSE(out.saved);
        EXPECT_EQ(out.error, c.message);
        EXPECT_EQ(out.refusedField, c.field);
    }
    EXPECT_EQ(column(kIvanov, QStringLiteral("lname")).toString(), QStringLiteral("Иванов"));
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_usr")).toInt(), 7);
    // Letters of the code page pass: Ё, the numero sign, the em dash.
    PersonSave ok = ivanovEdit();
    // The counterpart of the refusals: non-ASCII characters are not refused as such, only those
    // that cp1251 lacks.
    ok.fields.surname = QStringLiteral("Ёлкин-№1 — ок");
    EXPECT_TRUE(SavePerson(db(), image(), ok, env).saved);
}

// "µ" is a cp1251 letter whose capital (the Greek "Μ") is not: a new person's surname keeps its
// "µ" instead of failing the write, the same-name check reads it, and the patronymic with a
// letter of no cp1251 form is refused naming its field.
TEST_F(PersonCard, CapitalsStayWithinTheCodePage)
{
    PersonSave s;
    s.adding = true;
    s.fields.surname = QStringLiteral("µикро");
    s.fields.firstName = QStringLiteral("ёж");
    s.fields.positionId = kClerk;
    s.mailing = Mailing{false, {}, QDate()};
    s.photo = PhotoState{defaultPhoto, false};
    env.newId = [] { return QStringLiteral("1700000002101"); };
    const SaveOutcome out = SavePerson(db(), image(), s, env);
    ASSERT_TRUE(out.saved) << out.error.toStdString();
    EXPECT_EQ(column(out.personId, QStringLiteral("lname")).toString(), QStringLiteral("µикро"));
    // The capital of "ё" is in the code page, so the name is capitalised as usual, while the
    // surname keeps its small first letter.
    EXPECT_EQ(column(out.personId, QStringLiteral("fname")).toString(), QStringLiteral("Ёж"));
    bool asked = false;
    // The answer is No, so the second save adds nothing. What matters is that the question was
    // asked: the stored "µикро" was found again by the same-name check.
    env.confirmSameName = [&] { asked = true; return false; };
    env.newId = [] { return QStringLiteral("1700000002102"); };
    EXPECT_FALSE(SavePerson(db(), image(), s, env).saved);
    EXPECT_TRUE(asked) << "the same name is found";
    // A new surname takes the same-name question out of the way, so the refusal that follows can
    // come from the patronymic alone.
    s.fields.surname = QStringLiteral("Другой");
    s.fields.patronymic = QStringLiteral("ǆ"); // a letter whose capital is another letter outside cp1251
    const SaveOutcome refused = SavePerson(db(), image(), s, env);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.refusedField, CardField::Patronymic);
    EXPECT_TRUE(refused.error.startsWith(QStringLiteral("Поле \"Отчество\""))) << refused.error.toStdString();
    // Upper-casing for a search or a filter keeps the text storable too.
    EXPECT_EQ(vessar::text::UpperWithinCp1251(QStringLiteral("µикро ёж street")), QStringLiteral("µИКРО ЁЖ STREET"));
}

// Adds one person with all the values an adding card gives, then tries the same names again. It
// shows what the save changes on the way (capitals, digest, date, department) and what it keeps as
// typed.
TEST_F(PersonCard, AddingAPerson)
{
    PersonSave s;
    s.adding = true;
    s.fields.surname = QStringLiteral("сергеев");
    s.fields.firstName = QStringLiteral("олег");
    s.fields.positionId = kClerk;
    s.fields.webLogin = QStringLiteral("oleg");
    s.fields.webPassword = QStringLiteral("pw");
    // The mailing is switched off and has no date, and still the date is stored as one year from
    // today, the same rule as for an edit.
    s.mailing = Mailing{false, {}, QDate()};
    s.reportSchedule = QStringLiteral("1700000000501");
    s.reportScheduleYear = 2024;
    s.photo = PhotoState{defaultPhoto, false};
    env.newId = [] { return QStringLiteral("1700000002001"); };
    const SaveOutcome out = SavePerson(db(), image(), s, env);
    ASSERT_TRUE(out.saved) << out.error.toStdString();
    EXPECT_EQ(out.personId, QStringLiteral("1700000002001"));
    EXPECT_EQ(column(out.personId, QStringLiteral("lname")).toString(), QStringLiteral("Сергеев"));
    EXPECT_EQ(column(out.personId, QStringLiteral("fname")).toString(), QStringLiteral("Олег"));
    // No department was given. It is stored as 0, the same value that the root department gets.
    EXPECT_EQ(column(out.personId, QStringLiteral("podr")).toLongLong(), 0);
    // The picture in the request is the default one and marked as not the person's own, so the
    // flag is 0 and no row is written to uph.
    EXPECT_EQ(column(out.personId, QStringLiteral("pht")).toInt(), 0);
    EXPECT_EQ(column(out.personId, QStringLiteral("web_pass")).toString(), WebPasswordDigest(QStringLiteral("pw")));
    EXPECT_EQ(column(out.personId, QStringLiteral("dist_dat")).toDate(), QDate(2025, 5, 17));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT gyear1 FROM fb_tdg_r WHERE userid=:u"), Params{{QStringLiteral("u"), out.personId}}).toInt(), 2024);
    // The journal keeps the names as typed.
    EXPECT_EQ(journal(), QStringList{QStringLiteral("Добавлен пользователь \"сергеев олег\"")});
    // The default picture is not stored as the person's photo.
    EXPECT_TRUE(image().query(QStringLiteral("SELECT * FROM uph WHERE userid=:u"), Params{{QStringLiteral("u"), out.personId}}).isEmpty());

    // The same names again: the question; No adds nothing and says nothing more.
    bool asked = false;
    env.confirmSameName = [&] { asked = true; return false; };
    env.newId = [] { return QStringLiteral("1700000002002"); };
    // "oleg" is now taken by the first person. With it the second save could be refused for the
    // login, and the question would not be reached.
    s.fields.webLogin.clear();
    const SaveOutcome again = SavePerson(db(), image(), s, env);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(again.saved);
    // An empty error with saved false is the sign that the user said No. A caller must test for
    // it, or it would show an empty message box.
    EXPECT_TRUE(again.error.isEmpty());
    // The seven people of the register and the one added; the refused second one is not among
    // them.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_usr")).toInt(), 8);
}

// A refusal carries the field it is about. The card turns to the page that holds the field and
// focuses it, so the user sees what the message speaks of even when he saved from another page.
TEST_F(PersonCard, ARefusedFieldOnAnotherPageIsShownAndFocused)
{
    MessageScript script;
    struct Case {
        // Returning the widget lets one loop check the focus for fields of different types.
        std::function<QWidget*(PersonCardView*)> spoil; // returns the field it spoiled
        QString message;
    };
    const Case cases[] = {
        {[](PersonCardView* c) { c->surname->clear(); return c->surname; }, QStringLiteral("Укажите, пожалуйста, фамилию.")},
        {[](PersonCardView* c) { c->position->setCurrentIndex(-1); return c->position; },
         QStringLiteral("Укажите, пожалуйста, должность.")},
        {[](PersonCardView* c) { c->webLogin->setText(QStringLiteral("yolkin")); return c->webLogin; },
         QStringLiteral("Пользователь с таким логином для веб-интерфейса уже существует.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // A new panel for each case, so the field spoiled by the case before is whole again.
        PersonCardView* card = openCard(kIvanov);
        QWidget* field = c.spoil(card);
        auto* pager = panel->cardHost().pager;
        // Moves the page and the focus away from the field, so both checks below fail unless the
        // save itself brings them back.
        pager->setCurrentIndex(PersonCardView::PageEvents);
        card->eventsButton->setFocus();
        script.clear();
        card->save();
        EXPECT_EQ(script.lastText(), c.message);
        EXPECT_EQ(pager->currentIndex(), int(PersonCardView::PageProperties));
        // Asks the window for its focus widget and not the application, since the application has
        // one only while one of its windows is active, which a test run cannot count on.
        EXPECT_EQ(panel->window()->focusWidget(), field);
    }
}

// Walks one card through its modes: adding a guest, a refused save, a successful one, an edit of
// the person just added, and an adding that is cancelled. Each change of mode also changes the
// caption, the buttons and the table, so these are checked together.
TEST_F(PersonCard, NewPersonThroughTheCardAndCancel)
{
    PersonCardView* card = openCard(kIvanov);
    // The card's own hooks for the id and the day are set before the adding starts, so the saved
    // row can be found by a known id.
    card->newId = [] { return QStringLiteral("1700000002005"); };
    card->today = [] { return QDate(2024, 5, 17); };
    // True adds a guest, false an employee. The choice shows in the caption and the user type, and
    // at the end in the guest column of the stored row.
    card->startNewPerson(true);
    EXPECT_TRUE(card->adding());
    EXPECT_EQ(panel->cardHost().caption->text(), QStringLiteral("Добавление нового гостя"));
    EXPECT_EQ(panel->cardHost().saveButton->text(), QStringLiteral("Добавить"));
    EXPECT_TRUE(card->cancelButton->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->cardHost().deleteButton->isVisibleTo(panel.get()));
    // The table is locked while a person is being added, so the row cannot change under the card.
    // It is unlocked after the save or after a cancel.
    EXPECT_FALSE(panel->table()->grid()->isEnabled());
    EXPECT_EQ(card->surname->text(), QString());
    EXPECT_EQ(card->userType->currentText(), QStringLiteral("гость"));
    EXPECT_EQ(card->ownPhoto->text(), QStringLiteral("0"));
    // The report schedule page is closed to a guest being added.
    EXPECT_FALSE(panel->cardHost().pager->isTabEnabled(PersonCardView::PageReportSchedule));

    MessageScript script;
    // Saving without a surname: the message, still adding.
    card->save();
    EXPECT_EQ(script.lastText(), QStringLiteral("Укажите, пожалуйста, фамилию."));
    // A refused save leaves the card in the adding mode with the typed values, so the user can
    // correct and save again.
    EXPECT_TRUE(card->adding());
    card->surname->setText(QStringLiteral("Гостев"));
    card->firstName->setText(QStringLiteral("Гость"));
    card->position->setCurrentIndex(0);
    card->save();
    EXPECT_EQ(script.lastText(), QStringLiteral("Пользователь успешно добавлен!"));
    EXPECT_FALSE(card->adding());
    EXPECT_TRUE(panel->table()->grid()->isEnabled());
    // After the save the table has the new person selected, and the same card can go on as an edit
    // of that person.
    EXPECT_EQ(panel->table()->selectedId(), QStringLiteral("1700000002005"));
    EXPECT_EQ(column(QStringLiteral("1700000002005"), QStringLiteral("guest")).toInt(), 1);

    // An edit of the selected person: success box, caption back to the edit.
    panel->onCardTimer();
    card->phone->setText(QStringLiteral("999"));
    card->save();
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены!"));
    EXPECT_EQ(column(QStringLiteral("1700000002005"), QStringLiteral("phone")).toString(), QStringLiteral("999"));

    // Cancel: the row's card again.
    card->startNewPerson(false);
    EXPECT_EQ(panel->cardHost().caption->text(), QStringLiteral("Добавление нового сотрудника"));
    card->cancelNewPerson();
    EXPECT_FALSE(card->adding());
    EXPECT_EQ(panel->cardHost().saveButton->text(), QStringLiteral("Сохранить изменения"));
    EXPECT_EQ(card->idField->text(), panel->table()->selectedId());
}

// Items 0 and 1 count from today and ignore the date in the field: 2030 becomes 17 and 18 May
// 2024. The others count from the date in the field: 2 goes to the last day of its month, 3 adds a
// day, 4 five days, 5 ten days, 6 a week and 7 a month. 31 January plus a month gives 29 February,
// the last day there is.
TEST_F(PersonCard, MailingDateMenu)
{
    PersonCardView* card = openCard(kIvanov);
    card->today = [] { return QDate(2024, 5, 17); };
    struct Case {
        int item;
        QDate from, expected;
    } cases[] = {
        {0, QDate(2030, 1, 1), QDate(2024, 5, 17)}, {1, QDate(2030, 1, 1), QDate(2024, 5, 18)},
        {2, QDate(2024, 2, 3), QDate(2024, 2, 29)}, {3, QDate(2024, 12, 31), QDate(2025, 1, 1)},
        {4, QDate(2024, 1, 1), QDate(2024, 1, 6)},  {5, QDate(2024, 1, 1), QDate(2024, 1, 11)},
        {6, QDate(2024, 1, 1), QDate(2024, 1, 8)},  {7, QDate(2024, 1, 31), QDate(2024, 2, 29)},
    };
    for (const auto& c : cases) {
        card->mailingUntil->setDate(c.from);
        card->setMailingDate(c.item);
        EXPECT_EQ(card->mailingUntil->date(), c.expected) << c.item;
    }
}

namespace {

// Two Hikvision terminals reached through two controllers of Ivanov's access schemes (one of them
// twice), keys of his (one a guest key), room-owner rows on two controllers, the face table of
// the Hikvision terminals in the image database; no Uface tables. The archive table carries the
// further properties after DOP4, as the installation adds them.
const QString kDeleteSql = QStringLiteral(R"SQL(
CREATE TABLE HIKVISION_BIO_DVS (DVS VARCHAR(12), IP VARCHAR(64), PORT VARCHAR(8));
ALTER TABLE FB_USR_DEL ADD DOP5 VARCHAR(254);
ALTER TABLE FB_USR_DEL ADD DOP7 VARCHAR(254);
COMMIT;
ALTER TABLE FB_USR_DEL ALTER DOP5 POSITION 12;
ALTER TABLE FB_USR_DEL ALTER DOP7 POSITION 13;
COMMIT;
INSERT INTO HIKVISION_BIO_DVS (DVS, IP, PORT) VALUES ('0011AABBCCDD', '10.0.0.5', '80');
INSERT INTO HIKVISION_BIO_DVS (DVS, IP, PORT) VALUES ('0011AABBCCEE', '10.0.0.6', '8080');
INSERT INTO HIKVISION_BIO_DVS (DVS, IP, PORT) VALUES ('0011AABBCCFF', '10.0.0.5', '80');
INSERT INTO FB_ODO2 (OB, KONT) VALUES (1700000000701, '0011AABBCCDD');
INSERT INTO FB_ODO2 (OB, KONT) VALUES (1700000000701, '0011AABBCCFF');
INSERT INTO FB_ODO2 (OB, KONT) VALUES (1700000000702, '0011AABBCCEE');
INSERT INTO FB_TDG (USERID, TD) VALUES (1700000001001, 1700000000701);
INSERT INTO FB_TDG (USERID, TD) VALUES (1700000001001, 1700000000702);
INSERT INTO FB_KEY (ID, GUID, GDATE, FLAG3, CID) VALUES (1000001, 1700000001001, '2024-01-01', 0, 5);
INSERT INTO FB_KEY (ID, GUID, GDATE, FLAG3, CID) VALUES (1000002, 1700000001001, '2024-01-01', 1, 0);
INSERT INTO FB_HST (DVS, USR) VALUES ('0011AABBCCDD', 1700000001001);
INSERT INTO FB_HST (DVS, USR) VALUES ('0011AABBCCEE', 1700000001001);
INSERT INTO FB_HST (DVS, USR) VALUES ('0011AABBCCEE', 1700000001001);
COMMIT;
)SQL");

// Adds everything a deletion has to clean up to the register of the base fixture. Its tests call
// DeletePerson or DeletePeople directly, or press the card's button through deletePerson with the
// confirmation hook set.
class PersonDelete : public PersonCard {
protected:
    void SetUp() override
    {
        // The base has to run first: it opens the connections and creates the tables that the
        // statements below change.
        PersonCard::SetUp();
        // The statements are executed one by one, so the script is cut at each semicolon that ends
        // a line. No statement may hold such a break inside. The COMMIT lines serve the script
        // form and are left out here.
        for (const QString& stmt : kDeleteSql.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
            const QString t = stmt.trimmed();
            if (!t.isEmpty() && t != QLatin1String("COMMIT"))
                db().exec(t);
        }
        image().exec(QStringLiteral("CREATE TABLE HIKVISION_FACES (USERID BIGINT, FACE BLOB SUB_TYPE 0, ACT SMALLINT)"));
        image().exec(QStringLiteral("INSERT INTO HIKVISION_FACES (USERID, ACT) VALUES (:u, 1)"), Params{{QStringLiteral("u"), kIvanov}});
        // A document beside the photo, so the tests can follow both kinds of row into the archive
        // tables or out of the image database.
        image().exec(QStringLiteral("INSERT INTO udc (userid,docs) VALUES (:u,:d)"),
                     Params{{QStringLiteral("u"), kIvanov}, {QStringLiteral("d"), QByteArray("doc")}});
        vessar::session::state().setOperatorLogin(QStringLiteral("Oper"));
    }
    // Binds Ivanov's id to :u, so it fits only statements that have this parameter. Counts without
    // it are read with db().scalar directly.
    int count(vessar::db::Session& s, const QString& sql)
    {
        return s.scalar(sql, Params{{QStringLiteral("u"), kIvanov}}).toInt();
    }
    // "Удалить пользователя" of the card with the server answering each clear request after 5 s,
    // or taking it and never answering: the window keeps turning meanwhile (a live frame sent
    // during the requests is handled before the deletion ends) and the person, the messages and
    // their order are those a quick server gives.
    void deleteWithSlowServer(bool stopped)
    {
        auto sim = linktest::startLoggedIn();
        // Set again after the simulated server's login, so that the name written by the deletion
        // is the one the tests know.
        vessar::session::state().setOperatorLogin(QStringLiteral("Oper"));
        vessar::session::state().workstation().ModuleHikvision = true;
        testsupport::LiveProbe probe(*sim);
        ASSERT_TRUE(probe.open());
        // Two different faults: a server that answers late has a delay and is not slow, a stopped
        // one has no delay and setSlow keeps it from answering.
        sim->setAnswerDelayMs(stopped ? 0 : 5000);
        sim->setSlow(stopped);
        // The timeout has to suit the case. 10000 ms lies above the delay of 5000 ms, so the late
        // answers still count; 1500 ms lets the requests to a stopped server give up soon.
        vessar::session::SetJsonRequestTimeoutMs(stopped ? 1500 : 10000);
        PersonCardView* card = openCard(kIvanov);
        card->confirmDelete = [](QDialog*) { return true; };
        MessageScript script;
        // The probe sends its live frame once the first terminal request has arrived, that is,
        // while deletePerson is still running. Only a window that keeps handling events can
        // process the frame before the deletion returns.
        const auto live = probe.run(stopped ? QStringLiteral("card deletion, server stopped")
                                            : QStringLiteral("card deletion, server answering after 5 s"),
                                    probe.requestArrived(QStringLiteral("hikvision")), [&] { card->deletePerson(); });
        // The server is set back to normal before the checks, so a failed check does not leave it
        // slow for what follows.
        sim->setSlow(false);
        sim->setAnswerDelayMs(0);
        EXPECT_TRUE(live.frameHandledDuring);
        EXPECT_GT(live.ticksDuring, 0);
        EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM fb_usr WHERE id=:u")), 0);
        // Both terminals are asked even when the first gives no answer. The failure of one does
        // not end the round.
        EXPECT_EQ(sim->requestsOf(QStringLiteral("hikvision")).size(), 2);
        QStringList expected;
        // The warning comes before the closing message, and one box names all terminals that did
        // not confirm. The person is deleted in either case, so the success message follows.
        if (stopped)
            expected << QStringLiteral("Терминалы не подтвердили удаление пользователя: 10.0.0.5:80, 10.0.0.6:8080");
        expected << QStringLiteral("Пользователь удален!");
        EXPECT_EQ(script.texts(), expected);
        linktest::resetLink();
    }
};

} // namespace

// The mode outranks the tick box: 1 archives although the box is off, 2 does not although it is
// on, and 0 follows the box. The question trims both names and joins them with one blank, or with
// none when the surname is empty.
TEST(PersonDeleteTexts, ArchiveChoiceAndQuestion)
{
    EXPECT_TRUE(ArchiveChoice(1, false));
    EXPECT_FALSE(ArchiveChoice(2, true));
    EXPECT_TRUE(ArchiveChoice(0, true));
    EXPECT_FALSE(ArchiveChoice(3, false));
    EXPECT_EQ(DeleteQuestion(QStringLiteral("Иванов "), QStringLiteral(" Иван")),
              QStringLiteral("Вы действительно хотите удалить пользователя \"Иванов Иван\"?"));
    EXPECT_EQ(DeleteQuestion(QString(), QStringLiteral("Безфамильный")),
              QStringLiteral("Вы действительно хотите удалить пользователя \"Безфамильный\"?"));
}

// The full deletion with the archive: rows of the main database, the image database and the
// terminals. The main database is cleared of the person, his keys are freed and not deleted, and
// the terminals come last, where a failure is reported but undoes nothing.
TEST_F(PersonDelete, DeletionWithArchiveQueueAndTerminals)
{
    auto sim = linktest::startLoggedIn();
    vessar::session::state().setOperatorLogin(QStringLiteral("Oper"));
    vessar::session::state().workstation().ModuleHikvision = true;
    vessar::session::state().workstation().DeleteArchiveMode = 1;
    // The second terminal's clear request fails.
    sim->queueReply(QStringLiteral("hikvision"), serversim::Reply::ok(QStringLiteral("ok"), QStringList{}));
    sim->queueReply(QStringLiteral("hikvision"), serversim::Reply::fail(QStringLiteral("terminal offline")));
    PersonCardView* card = openCard(kIvanov);
    QDialog* shown = nullptr;
    // Answers the confirmation in place of the user and looks at the dialog on the way. Mode 1
    // leaves no choice, so the box is ticked and disabled.
    card->confirmDelete = [&](QDialog* d) {
        shown = d;
        // Mode 1: ticked and not to be changed.
        auto* box = d->findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
        return true;
    };
    const int row = panel->table()->selectedRow();
    // The neighbour's id is read before the deletion, as the row numbers change when the person's
    // row goes.
    const QString next = panel->table()->grid()->Cells(ColId, row + 1);
    MessageScript script;
    card->deletePerson();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->objectName(), QStringLiteral("TForm75"));
    EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
              QStringLiteral("Вы действительно хотите удалить пользователя \"Иванов Иван\"?"));

    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM fb_usr WHERE id=:u")), 0);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM fb_tdg WHERE userid=:u")), 0);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM fb_tdg_r WHERE userid=:u")), 0);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM fb_cars_usr WHERE usr=:u")), 0);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM fb_hst WHERE usr=:u")), 0);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM fb_key WHERE guid=:u")), 0);
    // A freed key goes back to its blank state: holder 0, the date 1900-01-01 and no coupled key.
    // Key 1000001 had 5 in cid, so the 0 there is a real change. The guest key is freed in the
    // same way.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_key WHERE guid=0 AND gdate='1900-01-01' AND cid=0")).toInt(), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_key_h WHERE usr=0")).toInt(), 2);
    // Two room-owner entries, the ordinary key queued, the guest key not.
    EXPECT_EQ(queue(), (QStringList{QStringLiteral("3/1000001/2"), QStringLiteral("6/0011AABBCCDD/1"), QStringLiteral("6/0011AABBCCEE/1")}));
    // The archive row: names of position and department, login, the server's time.
    const auto arch = db().query(QStringLiteral("SELECT lname, dop5, dop7, dolztxt, podrtxt, delauthor, deldate FROM fb_usr_del WHERE id=:u"),
                                 Params{{QStringLiteral("u"), kIvanov}});
    // The archive keeps the names of the position and the department as text, so it can still be
    // read when those are changed or deleted later.
    ASSERT_EQ(arch.size(), 1);
    EXPECT_EQ(arch.value(0, 0).toString(), QStringLiteral("Иванов"));
    EXPECT_EQ(arch.value(0, 1).toString(), QStringLiteral("пятое"));
    EXPECT_EQ(arch.value(0, 2).toString(), QStringLiteral("седьмое"));
    EXPECT_EQ(arch.value(0, 3).toString(), QStringLiteral("Слесарь"));
    EXPECT_EQ(arch.value(0, 4).toString(), QStringLiteral("Цех"));
    EXPECT_EQ(arch.value(0, 5).toString(), QStringLiteral("Oper"));
    // The time is written by the database server and compared with the local clock, so a margin of
    // two minutes is allowed instead of an exact match.
    EXPECT_LT(qAbs(arch.value(0, 6).toDateTime().secsTo(QDateTime::currentDateTime())), 120);
    // Photo and document are moved: one copy in each archive table and none left in uph.
    EXPECT_EQ(count(image(), QStringLiteral("SELECT COUNT(*) FROM uph_del WHERE userid=:u")), 1);
    EXPECT_EQ(count(image(), QStringLiteral("SELECT COUNT(*) FROM udc_del WHERE userid=:u")), 1);
    EXPECT_EQ(count(image(), QStringLiteral("SELECT COUNT(*) FROM uph WHERE userid=:u")), 0);
    EXPECT_EQ(count(image(), QStringLiteral("SELECT COUNT(*) FROM hikvision_faces WHERE userid=:u")), 0);
    EXPECT_EQ(journal(), QStringList{QStringLiteral("Удален пользователь \"Иванов Иван\"")});

    // One clear request per distinct terminal; the one that failed is named.
    const auto requests = sim->requestsOf(QStringLiteral("hikvision"));
    ASSERT_EQ(requests.size(), 2);
    QStringList addresses;
    for (const auto& r : requests) {
        EXPECT_EQ(r.value(QStringLiteral("param1")).toString(), QStringLiteral("clearuser"));
        EXPECT_EQ(r.value(QStringLiteral("param2")).toString(), kIvanov);
        addresses << r.value(QStringLiteral("ip")).toString() + QLatin1Char(':') + r.value(QStringLiteral("port")).toString();
    }
    // Sorted, because the test is about which terminals were asked and not in what order.
    addresses.sort();
    EXPECT_EQ(addresses, (QStringList{QStringLiteral("10.0.0.5:80"), QStringLiteral("10.0.0.6:8080")}));
    EXPECT_TRUE(script.lastText() == QStringLiteral("Пользователь удален!"));
    const QStringList texts = script.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Терминалы не подтвердили удаление пользователя: 10.0.0.6:8080")));
    // The table moved on to the next person.
    EXPECT_EQ(panel->table()->selectedId(), next);
}

// Two runs on the same person: the first is made to fail and must leave him whole, the second then
// deletes him without an archive. The second could not succeed if the first had removed anything
// of his.
TEST_F(PersonDelete, WithoutArchiveOrTerminalsAndAFailureLeavesThePerson)
{
    vessar::session::state().workstation().ModuleHikvision = false;
    DeleteEnvironment denv;
    int requests = 0;
    // Counts the calls and reports success. With the Hikvision module off, the count must stay 0.
    denv.clearOnTerminal = [&](const TerminalAddress&, const QString&) { return ++requests, true; };
    // A failure before the end (the archive table gone) leaves every row in place.
    db().exec(QStringLiteral("ALTER TABLE fb_usr_del DROP delauthor"));
    DeleteOutcome out = DeletePerson(db(), image(), {kIvanov, true, QStringLiteral("Иванов Иван")}, denv);
    EXPECT_FALSE(out.deleted);
    EXPECT_TRUE(out.error.startsWith(QStringLiteral("Пользователь не удален: ")));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM fb_usr WHERE id=:u")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM fb_key WHERE guid=:u")), 2);
    EXPECT_TRUE(queue().isEmpty());
    EXPECT_TRUE(journal().isEmpty());
    // The photo is still there, so the image database was not touched by the deletion that failed
    // in the main one.
    EXPECT_EQ(count(image(), QStringLiteral("SELECT COUNT(*) FROM uph WHERE userid=:u")), 1);

    db().exec(QStringLiteral("CREATE TABLE DAHUA_AUTOSYNC (DT TIMESTAMP, UID BIGINT, UTYPE SMALLINT, FLAG1 SMALLINT)"));
    denv.dahuaAutosyncExists = true;
    // No archive is asked for this time, so the missing column plays no part.
    out = DeletePerson(db(), image(), {kIvanov, false, QStringLiteral("Иванов Иван")}, denv);
    EXPECT_TRUE(out.deleted);
    // The type 2 marks a deletion. A save writes its entry with the type 1.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT utype FROM dahua_autosync WHERE uid=:u"), Params{{QStringLiteral("u"), kIvanov}}).toInt(), 2);
    EXPECT_TRUE(out.error.isEmpty());
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_usr_del")).toInt(), 0);
    EXPECT_EQ(count(image(), QStringLiteral("SELECT COUNT(*) FROM uph_del WHERE userid=:u")), 0);
    EXPECT_EQ(count(image(), QStringLiteral("SELECT COUNT(*) FROM udc WHERE userid=:u")), 0);
}

// Many people at once, a few to a batch: the rows and their order are those of one deletion
// after another; a person deleted elsewhere is passed over; a batch the database refuses is done
// again person by person, so the people before the refused one stay deleted and the run stops
// at it.
TEST_F(PersonDelete, ManyPeopleInBatchesAsOneAfterAnother)
{
    const qint64 base = 1700000009000;
    for (int n = 1; n <= 6; ++n) {
        // The ids and key numbers are the base plus n, so the checks below subtract the base and
        // show plain person numbers.
        db().exec(QStringLiteral("INSERT INTO fb_usr (id, tabnum, lname, fname) VALUES (:id, 'П', 'Пакетный', 'Имя')"),
                  Params{{QStringLiteral("id"), base + n}});
        db().exec(QStringLiteral("INSERT INTO fb_key (id, guid, gdate, flag3, cid) VALUES (:k, :id, '2024-01-01', 0, 0)"),
                  Params{{QStringLiteral("k"), 9000000 + n}, {QStringLiteral("id"), base + n}});
    }
    // Persons 5 and 1 own the same controller: its entry is queued again after person 1's.
    for (int n : {5, 1})
        db().exec(QStringLiteral("INSERT INTO fb_hst (dvs, usr) VALUES ('0011CCCCCCCC', :id)"), Params{{QStringLiteral("id"), base + n}});
    // Only the person row is removed, so key 3 still names him as its holder. The run passes over
    // him without freeing that key, as the key list below shows.
    db().exec(QStringLiteral("DELETE FROM fb_usr WHERE id=:id"), Params{{QStringLiteral("id"), base + 3}}); // deleted elsewhere
    db().exec(QStringLiteral("CREATE EXCEPTION E_KEEP_PERSON 'kept'"));
    db().exec(QStringLiteral("CREATE TRIGGER T_KEEP_PERSON FOR FB_USR BEFORE DELETE AS BEGIN "
                             "IF (OLD.ID = 1700000009004) THEN EXCEPTION E_KEEP_PERSON; END"));
    // Queue and journal are emptied, so that all entries read later come from the batch run.
    db().exec(QStringLiteral("DELETE FROM fb_upd"));
    db().exec(QStringLiteral("DELETE FROM fb_syl"));

    DeleteEnvironment denv;
    denv.operatorLogin = QStringLiteral("Oper");
    denv.dopNumbers = {5, 7}; // the archive's further property columns
    // The requests are not in the order of the ids, so results sorted by id somewhere on the way
    // would show in the order of the outcomes and the queue.
    QVector<DeleteRequest> requests;
    for (int n : {5, 1, 3, 2, 4, 6})
        requests.push_back({QString::number(base + n), true, QStringLiteral("Пакетный %1").arg(n)});
    QStringList outcomes;
    // The callback is given the index of the request and its outcome, and its result decides
    // whether the run goes on. A person who is gone counts as done here; a failure returns false
    // and stops everything after it.
    DeletePeople(db(), image(), requests, denv,
                 [&](int index, const DeleteOutcome& out) {
                     outcomes << QStringLiteral("%1 %2 %3")
                                     .arg(index)
                                     .arg(QString::fromLatin1(out.deleted ? "deleted" : out.gone ? "gone" : "failed"), out.error.left(24));
                     return out.deleted || out.gone;
                 },
                 3);
    // The trigger goes before the exception, because Firebird does not drop an exception that a
    // trigger still uses.
    db().exec(QStringLiteral("DROP TRIGGER T_KEEP_PERSON"));
    db().exec(QStringLiteral("DROP EXCEPTION E_KEEP_PERSON"));

    // Five outcomes for six requests: the last request has none, since the run stopped at the one
    // before. The errors are cut to 24 characters, enough to tell the two messages apart.
    EXPECT_EQ(outcomes, (QStringList{QStringLiteral("0 deleted "), QStringLiteral("1 deleted "),
                                     QStringLiteral("2 gone Пользователь \"Пакетный 3"), QStringLiteral("3 deleted "),
                                     QStringLiteral("4 failed Пользователь не удален: ")}));
    // Turns each row into one text with slashes between the cells, so a whole result can be
    // compared with a list.
    const auto rows = [&](const QString& sql) {
        QStringList out;
        for (const auto& row : db().query(sql).rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << v.toString();
            out << cells.join(u'/');
        }
        return out;
    };
    // Person 4 was refused and person 6 not reached. That person 2 is gone shows that the single
    // run kept its work although the batch it belonged to had failed.
    EXPECT_EQ(rows(QStringLiteral("SELECT id - 1700000009000 FROM fb_usr WHERE id > 1700000009000 ORDER BY id")),
              (QStringList{QStringLiteral("4"), QStringLiteral("6")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT id - 1700000009000, delauthor FROM fb_usr_del WHERE id > 1700000009000 ORDER BY id")),
              (QStringList{QStringLiteral("1/Oper"), QStringLiteral("2/Oper"), QStringLiteral("5/Oper")}));
    // The queue in the order one deletion after another leaves it.
    EXPECT_EQ(rows(QStringLiteral("SELECT type_upd, id_upd, flag_upd FROM fb_upd ORDER BY id")),
              (QStringList{QStringLiteral("3/9000005/2"), QStringLiteral("6/0011CCCCCCCC/1"), QStringLiteral("3/9000001/2"),
                           QStringLiteral("3/9000002/2")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT id - 9000000, usr, usr_fn FROM fb_key_h WHERE id > 9000000 ORDER BY id")),
              (QStringList{QStringLiteral("1/0/"), QStringLiteral("2/0/"), QStringLiteral("5/0/")}));
    // Keys 1, 2 and 5 are free. Key 3 keeps its old holder, as that person was not deleted by this
    // run, and 4 and 6 still belong to people who exist.
    EXPECT_EQ(rows(QStringLiteral("SELECT id - 9000000, guid FROM fb_key WHERE id > 9000000 ORDER BY id")),
              (QStringList{QStringLiteral("1/0"), QStringLiteral("2/0"), QStringLiteral("3/1700000009003"), QStringLiteral("4/1700000009004"),
                           QStringLiteral("5/0"), QStringLiteral("6/1700000009006")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT evnt, usr, sync FROM fb_syl ORDER BY evnt")),
              (QStringList{QStringLiteral("Удален пользователь \"Пакетный 1\"/Oper/1"),
                           QStringLiteral("Удален пользователь \"Пакетный 2\"/Oper/1"),
                           QStringLiteral("Удален пользователь \"Пакетный 5\"/Oper/1")}));
    // The failed batch and the stop in the middle must not leave a transaction open on either
    // connection, or the next work on it would run inside the old one.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_FALSE(image().inTransaction());
}

// The year is written as a plain number without a leading zero, month and day with two digits. So
// 2009-01-02 gives 9, 01, 02 and 2000-12-31 gives 0, 12, 31.
TEST(GuestNumbers, Prefix)
{
    EXPECT_EQ(GuestNumberPrefix(QDate(2024, 5, 17)), QStringLiteral("240517-"));
    EXPECT_EQ(GuestNumberPrefix(QDate(2009, 1, 2)), QStringLiteral("90102-"));
    EXPECT_EQ(GuestNumberPrefix(QDate(2000, 12, 31)), QStringLiteral("01231-"));
}

// Follows the guest numbers through their uses: the next number, a clone, a batch from the dialog,
// and the printed passes in three forms. The parts share the database and the id counter, so the
// counts in each depend on the guests added before.
TEST_F(PersonCard, GuestNumbersCloneAndBatch)
{
    int ids = 0;
    // Two digits filled with a zero are put after a fixed beginning, so the ids run 1700000003001,
    // 1700000003002 and so on without clashing. Ids inserted by hand below begin at 1700000003900
    // to keep clear of them.
    const auto newId = [&ids] { return QStringLiteral("17000000030%1").arg(++ids, 2, 10, QLatin1Char('0')); };
    // The fixture's guests have numbers of no month: the first of May is 1, whatever the day.
    EXPECT_EQ(NextGuestNumber(db(), QDate(2024, 5, 17), false), QStringLiteral("240517-1"));
    // A row as the users table holds it, in the order of its columns. The last cell is the guest
    // flag, and the position's id is set by its column constant.
    QStringList yolkin = {kYolkin, QStringLiteral("002"), QStringLiteral("Ёлкин"), QStringLiteral("Пётр"), QString(), QString(),
                          QString(), QString(), kUchastok, QStringLiteral("100%"), QString(), QString(), QString(), QStringLiteral("1")};
    yolkin[ColPositionId] = kClerk;
    GuestOutcome c = CloneGuest(db(), yolkin, QDate(2024, 5, 17), newId);
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    EXPECT_EQ(c.numbers, QStringList{QStringLiteral("240517-1")});
    EXPECT_EQ(column(c.personId, QStringLiteral("lname")).toString(), QStringLiteral("Ёлкин"));
    // The percent sign has to arrive unchanged, although texts with such signs are easily damaged
    // when a statement or a message is put together with placeholders.
    EXPECT_EQ(column(c.personId, QStringLiteral("dop1")).toString(), QStringLiteral("100%"));
    EXPECT_EQ(column(c.personId, QStringLiteral("podr")).toString(), kUchastok);
    EXPECT_EQ(column(c.personId, QStringLiteral("guest")).toInt(), 1);
    // Numbers are counted by month and not by day: the clone numbered on the 17th makes the next
    // one on the 20th number 2.
    EXPECT_EQ(NextGuestNumber(db(), QDate(2024, 5, 20), false), QStringLiteral("240520-2"));
    // A number with "Б" counts for the batch only.
    db().exec(QStringLiteral("INSERT INTO fb_usr (id,tabnum,guest) VALUES (1700000003900,'2405Б1-9',1)"));
    EXPECT_EQ(NextGuestNumber(db(), QDate(2024, 5, 20), false), QStringLiteral("240520-2"));
    // The number is one more than the count of those that fit: the clone and the number with "Б"
    // make 3. The 9 at the end of that number plays no part.
    EXPECT_EQ(NextGuestNumber(db(), QDate(2024, 5, 20), true), QStringLiteral("240520-3"));
    // An employee is not cloned.
    QStringList employee = yolkin;
    employee[ColGuest] = QStringLiteral("0");
    EXPECT_EQ(CloneGuest(db(), employee, QDate(2024, 5, 17), newId).error, QStringLiteral("Можно клонировать только гостей!"));

    // A deleted guest of the month lowers the count: the next number still is a new one.
    db().exec(QStringLiteral("INSERT INTO fb_usr (id,tabnum,guest) VALUES (1700000003901,'240520-2',1)"));
    db().exec(QStringLiteral("DELETE FROM fb_usr WHERE id=:id"), Params{{QStringLiteral("id"), c.personId}});
    // After the deletion one guest is counted for May, which would give 2 again. 240520-2 exists
    // already, so the number moves on to 3.
    EXPECT_EQ(NextGuestNumber(db(), QDate(2024, 5, 20), false), QStringLiteral("240520-3"));

    // A batch of 3 in June: -1, -2, -3, one transaction, their passes printed.
    GuestBatchDialog dialog;
    // The hooks are set before prepare, so the dialog works with the June day and the known ids.
    // June has no guests yet, and the count starts at 1.
    dialog.today = [] { return QDate(2024, 6, 3); };
    dialog.newId = newId;
    dialog.prepare();
    QVector<GuestPass> printed;
    // Keeps the passes instead of printing them; they are used again for the paper and the report
    // form below.
    dialog.print = [&](const QVector<GuestPass>& passes) { printed = passes; };
    MessageScript script;
    // The first press comes before anything is chosen and has to be refused, with nothing added.
    dialog.onOk();
    EXPECT_EQ(script.lastText(), QStringLiteral("Выберите, пожалуйста, организацию и должность."));
    dialog.organisation->setCurrentIndex(dialog.organisation->findText(QStringLiteral("Офис")));
    dialog.position->setCurrentIndex(0);
    dialog.category->setText(QStringLiteral("B"));
    dialog.count->setValue(3);
    dialog.onOk();
    EXPECT_EQ(script.lastText(), QStringLiteral("Пользователи успешно добавлены!"));
    ASSERT_EQ(printed.size(), 3);
    // The blank in front belongs to the text printed on the pass. It is not part of the stored
    // number, which the query below finds by its first characters.
    EXPECT_EQ(printed[2].number, QStringLiteral(" 240603-3"));
    EXPECT_EQ(printed[0].organisation, QStringLiteral(" Офис"));
    EXPECT_EQ(printed[0].letter, QStringLiteral("B"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_usr WHERE tabnum LIKE '2406%' AND podr=:p AND dop3='B'"),
                          Params{{QStringLiteral("p"), kOffice}})
                  .toInt(),
              3);
    // The passes on paper: one page each.
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(QStringLiteral("passes.pdf")));
    // The function returns the number of pages it painted, one for each pass.
    EXPECT_EQ(PaintGuestPasses(pdf, printed, QStringLiteral("ООО \"Тест\"")), 3);
    // The batch print on the report layer: one pass each, the number and organisation in both parts.
    vessar::report::Report report = GuestBatchReport(printed);
    const auto prepared = vessar::report::PrepareReport(report);
    ASSERT_EQ(prepared.pageCount(), 3);
    QStringList third;
    // The number and the organisation stand twice on a pass, each in two fields of the form. The
    // fields are picked by object name and sorted as text, which is why Memo5 comes after Memo20.
    for (const auto& o : prepared.pages[2].objects)
        if (QStringList{"Memo5", "Memo17", "Memo11", "Memo20", "Memo16"}.contains(o.object->name))
            third << o.object->name + u'=' + o.text().trimmed();
    third.sort();
    EXPECT_EQ(third.join(u' '), QStringLiteral("Memo11=Офис Memo16=B Memo17=240603-3 Memo20=Офис Memo5=240603-3"));

    // The printer's work runs on a worker under the opener's progress panel: a page a pass, a
    // second print of that window refused while one runs, an older file of the name replaced.
    QWidget opener;
    opener.resize(400, 300);
    opener.show();
    QVector<GuestPass> batch;
    for (int i = 1; i <= 40; ++i)
        batch.push_back({QStringLiteral(" 240603-%1").arg(i), {}, {}, QStringLiteral(" Офис"), {}, QStringLiteral("B"), {}});
    const QString file = dir.filePath(QStringLiteral("batch.pdf"));
    {
        // Leaves a file of the same name for the print to replace. If it were kept or added to,
        // the page count at the end would not be right.
        QFile older(file);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    // Each call makes a new printer on the same file. The pointer is shared, so the printer lives
    // on while the worker still needs it after the call has returned.
    const auto printerTo = [&file] {
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        return printer;
    };
    vessar::ui::FileJob* job = PrintGuestPasses(batch, &opener, printerTo());
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(vessar::ui::FileJob::runningOf(&opener), job);
    EXPECT_TRUE(job->panel()->isVisible());
    EXPECT_EQ(job->control().total(), 40);
    // Refused by returning null, and with a message that tells the user to wait or to cancel. The
    // first job goes on undisturbed.
    EXPECT_EQ(PrintGuestPasses(batch, &opener, printerTo()), nullptr);
    EXPECT_EQ(script.lastText(), QStringLiteral("Печать пропусков ещё не закончена. Дождитесь её окончания или нажмите \"Отмена\"."));
    // Runs the event loop while waiting, which the job needs to report its end to this thread. The
    // limit of a minute only guards against a job that does not finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vessar::ui::FileJob::runningOf(&opener); }, 60000));
    QFile printedFile(file);
    ASSERT_TRUE(printedFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = printedFile.readAll();
    // The line end is part of the search, because the node that holds the page tree is written as
    // "/Type /Pages" and would be counted otherwise.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 40);
}

namespace {

// Ivanov holds four keys, numbered 1 to 4 in DN, of which 1000002 is a guest key. 1000005 is free,
// 1000006 belongs to Yolkin, and 1000007 is a free guest key. The access row to 999 stands for
// what a save has to replace.
const QString kKeysSql = QStringLiteral(R"SQL(
INSERT INTO FB_KEY (ID, GUID, GDATE, FLAG3, CID, DN) VALUES (1000001, 1700000001001, '2024-01-01', 0, 0, 1);
INSERT INTO FB_KEY (ID, GUID, GDATE, FLAG3, CID, DN) VALUES (1000002, 1700000001001, '2024-01-01', 1, 0, 2);
INSERT INTO FB_KEY (ID, GUID, GDATE, FLAG3, CID, DN) VALUES (1000003, 1700000001001, '2024-01-01', 0, 0, 3);
INSERT INTO FB_KEY (ID, GUID, GDATE, FLAG3, CID, DN) VALUES (1000004, 1700000001001, '2024-01-01', 0, 0, 4);
INSERT INTO FB_KEY (ID, GUID, GDATE, FLAG3, CID, DN) VALUES (1000005, 0, '1900-01-01', 0, 0, 1);
INSERT INTO FB_KEY (ID, GUID, GDATE, FLAG3, CID, DN) VALUES (1000006, 1700000001002, '2024-01-01', 0, 0, 1);
INSERT INTO FB_KEY (ID, GUID, GDATE, FLAG3, CID, DN) VALUES (1000007, 0, '1900-01-01', 1, 0, 1);
INSERT INTO FB_TDG (USERID, TD, FLAG1) VALUES (1700000001001, 999, 1);
)SQL");

// Adds keys to the base fixture and turns the tables a key save touches into lists of short texts,
// so a test can compare the whole state before and after.
class PersonKeys : public PersonCard {
protected:
    void SetUp() override
    {
        PersonCard::SetUp();
        // One statement stands on each line, and its closing semicolon is cut off before it is
        // executed. A statement spread over several lines would break this.
        for (const QString& stmt : kKeysSql.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            db().exec(stmt.trimmed().chopped(1));
        // Newly issued keys get this day as their date, which the expected lists show as
        // 2024-05-17.
        env.now = QDateTime(QDate(2024, 5, 17), QTime(10, 0));
    }
    QStringList keys()
    {
        // A line reads as key, holder, number within the holder's list, coupled key and date. A
        // free key has the holder 0 and the date 1900-01-01.
        QStringList out;
        for (const auto& r : db().query(QStringLiteral("SELECT id,guid,dn,cid,gdate FROM fb_key ORDER BY id")).rows)
            out << QStringLiteral("%1 %2 dn%3 c%4 %5").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                                           r.value(3).toString(), r.value(4).toDate().toString(Qt::ISODate));
        return out;
    }
    QStringList history()
    {
        // A returned key has the holder 0 and no name, so the blank at the end is trimmed away and
        // the line is just "1000003 0".
        QStringList out;
        for (const auto& r : db().query(QStringLiteral("SELECT id,usr,usr_fn FROM fb_key_h ORDER BY id")).rows)
            out << QStringLiteral("%1 %2 %3").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString()).trimmed();
        return out;
    }
    // A line reads as scheme, then year and schedule for the first and the second year, then after
    // the # the number of the access on the card, which ties the scheme to the key with the same
    // DN.
    QStringList accesses(const QString& person)
    {
        QStringList out;
        for (const auto& r : db().query(QStringLiteral("SELECT td,gyear1,graph1,gyear2,graph2,flag1 FROM fb_tdg WHERE userid=:u ORDER BY td"),
                                        Params{{QStringLiteral("u"), person}})
                                 .rows)
            out << QStringLiteral("%1 %2:%3 %4:%5 #%6").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                                            r.value(3).toString(), r.value(4).toString(), r.value(5).toString());
        return out;
    }
    // The two years belong to the grid and not to its rows: the first schedule of every scheme
    // line is stored for 2024, the second for 2025.
    static AccessGrid grid(QVector<AccessRow> rows)
    {
        AccessGrid g;
        g.rows = std::move(rows);
        g.year1 = 2024;
        g.year2 = 2025;
        return g;
    }
};

} // namespace

// The grid is the complete new state, so a key missing from it is given back. Accesses are
// numbered in the order of the rows, and the empty second row takes no number: 1000004 gets 1, the
// schemes without a key 2, 1000001 3, the guest key 4, the new key 5.
TEST_F(PersonKeys, EditingFormIssuesKeepsAndReturnsKeys)
{
    PersonSave s = ivanovEdit();
    s.accesses = grid({
        {QStringLiteral("1000004"), {}, QStringLiteral("0"), {}, QStringLiteral("A;1 ;2 ;501")},  // last scheme removed
        {{}, {}, QStringLiteral("0"), {}, {}},                                                     // nothing: no number
        {{}, {}, QStringLiteral("1"), QStringLiteral("Схема;7 ;8 ;601"), {}},                      // schemes without a key
        {QStringLiteral("1000001"), {}, QStringLiteral("1"), QStringLiteral("S;3 ; ;701"), QStringLiteral("S;3 ; ;701")},
        {QStringLiteral("1000002"), {}, QStringLiteral("1"), QStringLiteral("G;1 ;1 ;801"), {}, true}, // guest key
        {QStringLiteral("1000005"), QStringLiteral("1000007"), QStringLiteral("1"), QStringLiteral("N;5 ;6 ;901"), {}}, // new
    });
    db().exec(QStringLiteral("CREATE TABLE DAHUA_AUTOSYNC (DT TIMESTAMP, UID BIGINT, UTYPE SMALLINT, FLAG1 SMALLINT)"));
    env.dahuaAutosyncExists = true;
    // A scheme line has the form name, first schedule, second schedule, scheme id. A row carries
    // the lines as they are now and as they were when loaded, and the comparison of the two
    // decides whether its key has to be queued.
    const SaveOutcome out = SavePerson(db(), image(), s, env);
    ASSERT_TRUE(out.saved) << out.error.toStdString();
    // 1000003 was not in the grid, so it is freed. 1000005 is issued today with 1000007 as its
    // coupled key, while 1000007 itself stays free in its own row.
    EXPECT_EQ(keys(), (QStringList{
                          QStringLiteral("1000001 1700000001001 dn3 c0 2024-01-01"),
                          QStringLiteral("1000002 1700000001001 dn4 c0 2024-01-01"),
                          QStringLiteral("1000003 0 dn1 c0 1900-01-01"),
                          QStringLiteral("1000004 1700000001001 dn1 c0 2024-01-01"),
                          QStringLiteral("1000005 1700000001001 dn5 c1000007 2024-05-17"),
                          QStringLiteral("1000006 1700000001002 dn1 c0 2024-01-01"),
                          QStringLiteral("1000007 0 dn1 c0 1900-01-01"),
                      }));
    EXPECT_EQ(history(), (QStringList{QStringLiteral("1000003 0"), QStringLiteral("1000005 1700000001001 Иванов Иван")}));
    // A blank schedule is stored as 0, as in "S;3 ; ;701". The guest key's scheme 801 is not
    // written when an existing person is edited, and the old access to 999 is gone because the
    // rows are rewritten as a whole.
    EXPECT_EQ(accesses(kIvanov), (QStringList{QStringLiteral("601 2024:7 2025:8 #2"), QStringLiteral("701 2024:3 2025:0 #3"),
                                              QStringLiteral("901 2024:5 2025:6 #5")}));
    // Queued are the returned key and the one that lost its last scheme, both with flag 2, and the
    // new key with 1. 1000001 has the same schemes as before and is left out.
    EXPECT_EQ(queue(), (QStringList{QStringLiteral("3/1000003/2"), QStringLiteral("3/1000004/2"), QStringLiteral("3/1000005/1")}));
    // One Dahua entry for the save.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dahua_autosync WHERE uid=:u AND utype=1 AND flag1=0"),
                          Params{{QStringLiteral("u"), kIvanov}})
                  .toInt(),
              1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dahua_autosync")).toInt(), 1);
}

// The first row of each grid is a free key that could be issued, the second one fails. Finding
// 1000005 still free afterwards proves that the save does not stop halfway with some keys handed
// out.
TEST_F(PersonKeys, AnotherHoldersKeyOrAFailureStopsTheWholeSave)
{
    const QStringList keysBefore = keys();
    PersonSave s = ivanovEdit();
    s.fields.surname = QStringLiteral("Другой");
    // 1000006 is Yolkin's. A key is not taken over silently; the message names its holder, and the
    // operator has to take it back there first.
    s.accesses = grid({{QStringLiteral("1000005"), {}, QStringLiteral("1"), QStringLiteral("N;5 ;6 ;901"), {}},
                       {QStringLiteral("1000006"), {}, QStringLiteral("1"), QStringLiteral("N;5 ;6 ;902"), {}}});
    SaveOutcome out = SavePerson(db(), image(), s, env);
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.error, QStringLiteral("Ключ 1000006 выдан пользователю Ёлкин Пётр. Сначала заберите его у этого пользователя."));
    // A key number that does not convert fails the save the same way.
    s.accesses = grid({{QStringLiteral("1000005"), {}, QStringLiteral("1"), QStringLiteral("N;5 ;6 ;901"), {}},
                       {QStringLiteral("12x"), {}, QStringLiteral("1"), {}, {}}});
    out = SavePerson(db(), image(), s, env);
    EXPECT_FALSE(out.saved);
    EXPECT_FALSE(out.error.isEmpty());
    // Neither left anything: keys, history, accesses, queue, person row, journal.
    EXPECT_EQ(keys(), keysBefore);
    EXPECT_TRUE(history().isEmpty());
    EXPECT_EQ(accesses(kIvanov), QStringList{QStringLiteral("999 : : #1")});
    EXPECT_TRUE(queue().isEmpty());
    EXPECT_EQ(column(kIvanov, QStringLiteral("lname")).toString(), QStringLiteral("Иванов"));
    EXPECT_TRUE(journal().isEmpty());
}

// Two saves with the key page: a new person, where nothing was held before, and then an edit in
// the Wiegand view, where the key column has another form.
TEST_F(PersonKeys, AddingFormAndTheWiegandView)
{
    PersonSave s;
    s.adding = true;
    s.fields.surname = QStringLiteral("новиков");
    s.fields.firstName = QStringLiteral("ян");
    s.fields.positionId = kFitter;
    // An adding card hands over these parts with their defaults, unlike an edit, where a part left
    // unset means that its page was not opened.
    s.mailing = Mailing{};
    s.photo = PhotoState{};
    // Every non-guest key queued with flag 1, even without schemes; a guest key never, but its
    // scheme lines become the new person's access rows like any other access's.
    s.accesses = grid({{QStringLiteral("1000005"), {}, QStringLiteral("0"), {}, {}},
                       {QStringLiteral("1000007"), {}, QStringLiteral("2"), QStringLiteral("G;1 ;1 ;801\nH; ;4 ;802"), {}, true},
                       {{}, {}, QStringLiteral("1"), QStringLiteral("S;3 ; ;803"), {}}});
    env.newId = [] { return QStringLiteral("1700000004001"); };
    SaveOutcome out = SavePerson(db(), image(), s, env);
    ASSERT_TRUE(out.saved) << out.error.toStdString();
    // 1000005 is queued although it has no scheme. In an edit the flag depends on changes; for a
    // new person the key itself is the change.
    EXPECT_EQ(queue(), QStringList{QStringLiteral("3/1000005/1")});
    EXPECT_EQ(history(), (QStringList{QStringLiteral("1000005 1700000004001 Новиков Ян"), QStringLiteral("1000007 1700000004001 Новиков Ян")}));
    // Both scheme lines of the second row carry its number 2, and the row without a key gets 3.
    // The blank first schedule of "H; ;4 ;802" is stored as 0.
    EXPECT_EQ(accesses(out.personId), (QStringList{QStringLiteral("801 2024:1 2025:1 #2"), QStringLiteral("802 2024:0 2025:4 #2"),
                                                  QStringLiteral("803 2024:3 2025:0 #3")}));

    // In the Wiegand view "015,16963" is key 1000003 (15 * 65536 + 16963), held by Ivanov; a text
    // of another form is the decimal number of a key the view cannot show.
    PersonSave w = ivanovEdit();
    AccessGrid g = grid({{QStringLiteral("015,16963"), {}, QStringLiteral("1"), QStringLiteral("W;1 ;2 ;991"), {}},
                         {QStringLiteral("12345"), {}, QStringLiteral("1"), QStringLiteral("X;1 ;2 ;992"), {}},
                         {QStringLiteral("1234"), {}, QStringLiteral("0"), {}, {}}});
    // The view is a property of the whole grid and tells the save how to read the key texts.
    // Without it "015,16963" would be taken as a decimal number and fail to convert.
    g.wiegandView = true;
    w.accesses = g;
    out = SavePerson(db(), image(), w, env);
    ASSERT_TRUE(out.saved) << out.error.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT guid FROM fb_key WHERE id=1000003")).toString(), kIvanov);
    // The key was number 3 of the person and is now 1, as it stands in the first row of the grid.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT dn FROM fb_key WHERE id=1000003")).toInt(), 1);
    // Not in the grid, hence given back, just as in the decimal view.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT guid FROM fb_key WHERE id=1000001")).toLongLong(), 0);
    EXPECT_EQ(accesses(kIvanov), (QStringList{QStringLiteral("991 2024:1 2025:2 #1"), QStringLiteral("992 2024:1 2025:2 #2")}));
}

namespace {

// A picture whose JPEG stays large: noise.
QImage noise(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    quint32 x = 12345;
    for (int y = 0; y < h; ++y)
        for (int c = 0; c < w; ++c) {
            x = x * 1103515245u + 12345u;
            img.setPixel(c, y, x >> 8);
        }
    return img;
}

} // namespace

// The encoder lowers the quality until the picture fits the terminal's limit, and gives up once
// the quality has gone below 30. A result above the limit is therefore possible for a picture such
// as this noise.
TEST(FaceJpeg, EncodedUnderTheLimitOrBelowQuality30)
{
    const QImage big = noise(600, 600);
    // About 300 KB at the start: lowered until it fits in Dahua's 102400 bytes or quality < 30.
    const QByteArray first = EncodeFaceJpeg(big, 1 << 30);
    EXPECT_GT(first.size(), 250000);
    const QByteArray dahua = EncodeFaceJpeg(big, FaceSizeLimit(FaceFamily::Dahua));
    // The same picture at quality 20, the step at which the encoder stops. The check accepts
    // either a size within the limit or exactly these bytes.
    QByteArray at20;
    {
        QBuffer b(&at20);
        b.open(QIODevice::WriteOnly);
        big.save(&b, "JPG", 20);
    }
    EXPECT_TRUE(dahua.size() <= 102400 || dahua == at20);
    EXPECT_LT(dahua.size(), first.size());
    // A small face is stored at the first quality.
    const QImage small = noise(40, 40);
    // The first try fits already, so the limit makes no difference and the bytes are equal.
    EXPECT_EQ(EncodeFaceJpeg(small, FaceSizeLimit(FaceFamily::Tank)), EncodeFaceJpeg(small, 1 << 30));
}

// Three kinds of data that depend on whether their page was changed. Several saves follow one
// another, and the number of Dahua entries is checked as it grows, since changes to Dahua faces
// alone may add to it.
TEST_F(PersonCard, VehiclesFacesAndFingersOfTheSave)
{
    for (const char* sql : {"CREATE TABLE HIKVISION_FACES (USERID BIGINT, FACE BLOB SUB_TYPE 0, ACT SMALLINT)",
                            "CREATE TABLE DAHUA_FACES (USERID BIGINT, FACE BLOB SUB_TYPE 0, ACT SMALLINT)",
                            "CREATE TABLE HIKVISION_FINGERS (USERID BIGINT, FINGER BLOB SUB_TYPE 0, FINGERNUM INTEGER, ACT SMALLINT)"})
        image().exec(QString::fromLatin1(sql));
    db().exec(QStringLiteral("CREATE TABLE DAHUA_AUTOSYNC (DT TIMESTAMP, UID BIGINT, UTYPE SMALLINT, FLAG1 SMALLINT)"));
    env.dahuaAutosyncExists = true;
    // Stored with ACT 0 and a known picture, so that a change of the access box can be told from a
    // rewritten face.
    image().exec(QStringLiteral("INSERT INTO HIKVISION_FACES (USERID, FACE, ACT) VALUES (:u, :f, 0)"),
                 Params{{QStringLiteral("u"), kIvanov}, {QStringLiteral("f"), ownPhoto}});
    auto faceAct = [&](const char* table) {
        return image().query(QStringLiteral("SELECT act, face FROM %1 WHERE userid=:u").arg(QString::fromLatin1(table)),
                             Params{{QStringLiteral("u"), kIvanov}});
    };
    auto dahuaEntries = [&] { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM dahua_autosync")).toInt(); };

    // A vehicle page never opened keeps the links; opened, they are rewritten.
    PersonSave s = ivanovEdit();
    ASSERT_TRUE(SavePerson(db(), image(), s, env).saved);
    // Both links are kept, even the one to the missing car, because the list was not given to the
    // save.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_cars_usr WHERE usr=:u"), Params{{QStringLiteral("u"), kIvanov}}).toInt(), 2);
    s.vehicleIds = QStringList{QStringLiteral("1700000000901")};
    // Hikvision: only the access box toggled: ACT updated. Dahua: a 300 KB face put in.
    s.faces = {FaceWrite{FaceFamily::Hikvision, false, QImage(10, 10, QImage::Format_RGB32), true, false},
               FaceWrite{FaceFamily::Dahua, true, noise(600, 600), true, false}};
    // Fingers 1 and 3 with templates, 2 with an odd-length text: two rows.
    s.hikvisionFingers = FingerWrite{true, {QStringLiteral("0A0B"), QStringLiteral("ABC"), QStringLiteral("ff00")}, true, false};
    ASSERT_TRUE(SavePerson(db(), image(), s, env).saved);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_cars_usr WHERE usr=:u"), Params{{QStringLiteral("u"), kIvanov}}).toInt(), 1);
    EXPECT_EQ(faceAct("HIKVISION_FACES").value(0, 0).toInt(), 1);
    // The request carried a small blank picture but marked it as unchanged. The stored photo must
    // therefore stay as it was.
    EXPECT_EQ(faceAct("HIKVISION_FACES").value(0, 1).toByteArray(), ownPhoto);
    const auto dahua = faceAct("DAHUA_FACES");
    ASSERT_EQ(dahua.size(), 1);
    EXPECT_EQ(dahua.value(0, 0).toInt(), 1);
    // Encoding the same noise with the limit written as a number gives the expected bytes, so the
    // stored face went through the encoder with the limit for Dahua.
    EXPECT_EQ(dahua.value(0, 1).toByteArray(), EncodeFaceJpeg(noise(600, 600), 102400));
    const auto fingers = image().query(QStringLiteral("SELECT fingernum, finger, act FROM hikvision_fingers ORDER BY fingernum"));
    ASSERT_EQ(fingers.size(), 2);
    EXPECT_EQ(fingers.value(0, 0).toInt(), 1);
    EXPECT_EQ(fingers.value(0, 1).toByteArray(), QByteArray::fromHex("0A0B"));
    EXPECT_EQ(fingers.value(1, 0).toInt(), 3);
    // One entry after two saves: the first save had no faces and wrote none.
    EXPECT_EQ(dahuaEntries(), 1);

    // The Dahua face deleted on the page: no row. Toggling a box without a photo changes nothing
    // but still tells the Dahua terminals.
    s = ivanovEdit();
    // Marked as changed with an empty picture, which is the form of a deleted face; the row goes
    // away instead of being stored empty.
    s.faces = {FaceWrite{FaceFamily::Dahua, true, QImage(), false, true}};
    ASSERT_TRUE(SavePerson(db(), image(), s, env).saved);
    EXPECT_TRUE(faceAct("DAHUA_FACES").isEmpty());
    s.faces = {FaceWrite{FaceFamily::Dahua, false, QImage(), true, false}};
    ASSERT_TRUE(SavePerson(db(), image(), s, env).saved);
    EXPECT_TRUE(faceAct("DAHUA_FACES").isEmpty());
    // The deletion and the toggled box have each added an entry to the first one.
    EXPECT_EQ(dahuaEntries(), 3);
    // Only the fingerprint box toggled: ACT of every finger.
    s.faces.clear();
    s.hikvisionFingers = FingerWrite{false, {}, false, true};
    ASSERT_TRUE(SavePerson(db(), image(), s, env).saved);
    // Two finger rows are left from before, and a sum of 0 means that both were switched off. The
    // number of Dahua entries stays the same, as fingers of the other make do not concern them.
    EXPECT_EQ(image().scalar(QStringLiteral("SELECT SUM(act) FROM hikvision_fingers")).toInt(), 0);
    EXPECT_EQ(dahuaEntries(), 3);
}

// Three templates are stored but the card has two slots, so it shows the first two and the save
// writes those two back. The third is gone after the save.
TEST_F(PersonCard, SmartecFingerprintsTwoOfThree)
{
    // Switched on before the card is opened and off again at the end, because the setting is not
    // among those that SetUp puts back.
    vessar::session::state().workstation().ModuleSmartec = true;
    for (const auto& [t, f] : {std::pair{"AAA", 3}, std::pair{"BBB", 7}, std::pair{"CCC", 9}})
        db().exec(QStringLiteral("INSERT INTO smartec_usr (usr,fpr,fdx) VALUES (:u,:t,:f)"),
                  Params{{QStringLiteral("u"), kIvanov}, {QStringLiteral("t"), QString::fromLatin1(t)}, {QStringLiteral("f"), f}});
    PersonCardView* card = openCard(kIvanov);
    panel->cardHost().pager->setCurrentIndex(PersonCardView::PageFingerprints);
    EXPECT_EQ(card->fingerSlots[0]->text(), QStringLiteral("AAA"));
    EXPECT_EQ(card->fingerSlots[1]->text(), QStringLiteral("BBB"));
    QList<int> enrolled;
    for (int i = 0; i < 10; ++i)
        if (card->fingerPictures[i]->property("enrolled").toBool())
            enrolled << i;
    // The index of the stored finger marks the picture of the hand, so 3 and 7 are marked, and 9
    // of the template not shown is not.
    EXPECT_EQ(enrolled, (QList<int>{3, 7}));
    // The save writes the two shown; another person's card starts empty.
    MessageScript script;
    card->save();
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены!"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM smartec_usr WHERE usr=:u"), Params{{QStringLiteral("u"), kIvanov}}).toInt(), 2);
    // Petrov has no templates, so slots and pictures must be cleared and not keep those of Ivanov.
    selectPerson(kPetrov);
    EXPECT_EQ(card->fingerSlots[0]->text(), QString());
    EXPECT_FALSE(card->fingerPictures[3]->property("enrolled").toBool());
    vessar::session::state().workstation().ModuleSmartec = false;
}

// Covers two things about an adding: the table and toolbar around the card are locked until it
// ends, and a page of the new card is read once, so what was entered there is not overwritten.
TEST_F(PersonCard, NewPersonLocksItsSurroundingsAndKeepsItsAccessPage)
{
    int accessLoads = 0;
    QStringList loadedFor;
    // The loader is registered outside the card and holds references to the two local variables.
    // It has to be taken away again before the test returns, which the last line does.
    SetCardPageLoader(PersonCardView::PageAccess, [&](QWidget*, const QString& id) {
        ++accessLoads;
        loadedFor << id;
    });
    PersonCardView* card = openCard(kIvanov);
    QWidget* toolbar = panel->editPanelButton->parentWidget();
    card->startNewPerson(false);
    EXPECT_FALSE(toolbar->isEnabled());
    EXPECT_FALSE(panel->table()->grid()->isEnabled());
    // The new card's access page reads its lists once: accesses added on it survive a look elsewhere.
    auto* pager = panel->cardHost().pager;
    pager->setCurrentIndex(PersonCardView::PageAccess);
    pager->setCurrentIndex(PersonCardView::PageProperties);
    pager->setCurrentIndex(PersonCardView::PageAccess);
    EXPECT_EQ(accessLoads, 1);
    // The single load was made with an empty id, as the new person has none yet. Ivanov's access
    // page was not on view and so was not read.
    EXPECT_EQ(loadedFor, QStringList{QString()});
    card->cancelNewPerson();
    EXPECT_TRUE(toolbar->isEnabled());
    EXPECT_TRUE(panel->table()->grid()->isEnabled());
    SetCardPageLoader(PersonCardView::PageAccess, {});
}

// The guest office buttons depend on a workstation mode, and the pass page on the general rule of
// reading a page once for each person, with the preview delayed by a timer.
TEST_F(PersonCard, PassPageAndTheGuestOfficeButtons)
{
    PersonCardView* card = openCard(kIvanov);
    auto* batch = panel->findChild<QToolButton*>(QStringLiteral("AdvToolBarButton44"));
    ASSERT_TRUE(batch);
    EXPECT_FALSE(batch->isVisibleTo(panel.get()));
    EXPECT_FALSE(card->guestPassButton->isVisibleTo(panel.get()));
    vessar::session::state().workstation().TarvelpromMode = true;
    // The mode is read when the section is opened, so it has to be opened again for the buttons to
    // appear.
    panel->OpenSection();
    EXPECT_TRUE(batch->isVisibleTo(panel.get()));
    EXPECT_TRUE(card->guestPassButton->isVisibleTo(panel.get()));
    vessar::session::state().workstation().TarvelpromMode = false;

    // Turning to the pass page loads it for the person; the preview follows 50 ms later.
    selectPerson(kIvanov);
    auto* pager = panel->cardHost().pager;
    pager->setCurrentIndex(PersonCardView::PagePass);
    auto* shown = card->passPage->findChild<QCheckBox*>(QStringLiteral("user_4_show"));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isChecked());
    EXPECT_TRUE(card->passPage->previewTimer()->isActive());
    EXPECT_EQ(card->passPage->previewTimer()->interval(), 50);
    EXPECT_EQ(card->pageLoads(PersonCardView::PagePass), 1);
    // Another person while the page shows: the page is read for him at once, its settings kept.
    card->passPage->previewTimer()->stop();
    selectPerson(kIvanova);
    // One read again, counted anew for the second person, since the page was on view when he was
    // selected.
    EXPECT_EQ(card->pageLoads(PersonCardView::PagePass), 1);
    EXPECT_TRUE(shown->isChecked());
    EXPECT_FALSE(card->passPage->previewTimer()->isActive());
}

// Each answer comes after 5 seconds, within the timeout of 10. Both terminals confirm, so the
// success message is the only one.
TEST_F(PersonDelete, ASlowServerLeavesTheWindowTurning) { deleteWithSlowServer(false); }

// No answer comes within 1.5 seconds for either terminal, so the warning names both before the
// success message.
TEST_F(PersonDelete, AStoppedServerLeavesTheWindowTurning) { deleteWithSlowServer(true); }

// A person another workstation deleted meanwhile (the keys freed, the row gone): the deletion says
// so, and journals nothing, queues nothing, writes no Dahua sync entry and asks no terminal.
TEST_F(PersonDelete, APersonDeletedElsewhereIsSaidToBeGone)
{
    vessar::session::state().workstation().ModuleHikvision = false;
    db().exec(QStringLiteral("CREATE TABLE DAHUA_AUTOSYNC (DT TIMESTAMP, UID BIGINT, UTYPE SMALLINT, FLAG1 SMALLINT)"));
    // Repeats by hand what a deletion elsewhere leaves behind: free keys and no person row. Other
    // rows of his may still exist, and they must not be taken for a person that can be deleted.
    db().exec(QStringLiteral("UPDATE fb_key SET guid=0 WHERE guid=:u"), Params{{QStringLiteral("u"), kIvanov}});
    db().exec(QStringLiteral("DELETE FROM fb_usr WHERE id=:u"), Params{{QStringLiteral("u"), kIvanov}});
    db().exec(QStringLiteral("DELETE FROM fb_upd"));
    db().exec(QStringLiteral("DELETE FROM fb_SYL"));
    DeleteEnvironment denv;
    denv.dahuaAutosyncExists = true;
    int requests = 0;
    denv.clearOnTerminal = [&](const TerminalAddress&, const QString&) { return ++requests, true; };
    // The archive is asked for, yet the check below finds no archive row: with no person row there
    // is nothing to copy.
    const DeleteOutcome out = DeletePerson(db(), image(), {kIvanov, true, QStringLiteral("Иванов Иван")}, denv);
    EXPECT_FALSE(out.deleted);
    // A deletion has three outcomes: done, gone, or failed. Gone comes with a message but is told
    // apart from a failure, so a run over many people can go on after it.
    EXPECT_TRUE(out.gone);
    EXPECT_EQ(out.error, QStringLiteral("Пользователь \"Иванов Иван\" уже удален на другом рабочем месте."));
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_TRUE(queue().isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dahua_autosync")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_usr_del")).toInt(), 0);
    EXPECT_EQ(requests, 0);
}

// The card's deletion says once what it could not do: the image database refusing to let the
// photo go leaves the person deleted, the photo row in place and the operator told so (not
// "Пользователь удален!"); a person another workstation deleted first is said to be gone by one
// box, not two.
TEST_F(PersonDelete, TheCardSaysOnceWhatItCouldNotDo)
{
    vessar::session::state().workstation().ModuleHikvision = false;
    // Mode 2 deletes without an archive, whatever the box says, so the photo row meets the
    // deletion without a copy being made.
    vessar::session::state().workstation().DeleteArchiveMode = 2;
    image().exec(QStringLiteral("CREATE EXCEPTION E_KEEP_PHOTO 'photo kept'"));
    // The condition limits the refusal to Ivanov's photo. The main database is finished first, so
    // he is deleted although his picture stays.
    image().exec(QStringLiteral("CREATE TRIGGER T_KEEP_PHOTO FOR UPH BEFORE DELETE AS BEGIN "
                                "IF (OLD.USERID = 1700000001001) THEN EXCEPTION E_KEEP_PHOTO; END"));
    PersonCardView* card = openCard(kIvanov);
    card->confirmDelete = [](QDialog*) { return true; };
    MessageScript script;
    card->deletePerson();
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM fb_usr WHERE id=:u")), 0);
    EXPECT_EQ(count(image(), QStringLiteral("SELECT COUNT(*) FROM uph WHERE userid=:u")), 1);
    // The message about what remained takes the place of the success message and is not shown
    // beside it.
    ASSERT_EQ(script.texts().size(), 1) << script.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(script.lastText().startsWith(
        QStringLiteral("Пользователь удален, но его фотография, документ или данные терминалов не удалены: ")))
        << script.lastText().toStdString();

    // Petrov, on view, is deleted on another workstation before the operator deletes him here.
    selectPerson(kPetrov);
    // Done behind the card, which still shows Petrov and asks for the deletion as usual. The name
    // in the message comes from what the card had loaded.
    db().exec(QStringLiteral("DELETE FROM fb_usr WHERE id=:u"), Params{{QStringLiteral("u"), kPetrov}});
    script.clear();
    card->deletePerson();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("Пользователь \"Петров Иван\" уже удален на другом рабочем месте.")});
    // The table must not stay on a person who no longer exists, even though this deletion itself
    // removed nothing.
    EXPECT_NE(panel->table()->selectedId(), kPetrov);
}

// A NUL inside card fields (pasted from a binary source): it is stripped like CR, LF and TAB and the
// text after it is kept; before, the field was stored cut at the NUL ("Nul"), the rest lost.
TEST_F(PersonCard, ANulInsideACardFieldIsStrippedAndTheRestKept)
{
    PersonSave s = ivanovEdit();
    s.fields.surname = QStringLiteral("Nul") + QChar(0) + QStringLiteral("Петров");
    // One NUL stands at the very beginning and one in the middle. Text cut at the first would be
    // empty, while the blank before the 5 belongs to the text and has to remain.
    s.fields.props[0] = QChar(0) + QStringLiteral("цех") + QChar(0) + QStringLiteral(" 5");
    s.fields.phone = QStringLiteral("555") + QChar(0) + QStringLiteral("12");
    const SaveOutcome out = SavePerson(db(), image(), s, env);
    ASSERT_TRUE(out.saved) << out.error.toStdString();
    EXPECT_EQ(column(kIvanov, QStringLiteral("lname")).toString(), QStringLiteral("NulПетров"));
    EXPECT_EQ(column(kIvanov, QStringLiteral("dop1")).toString(), QStringLiteral("цех 5"));
    EXPECT_EQ(column(kIvanov, QStringLiteral("phone")).toString(), QStringLiteral("55512"));
}

// The card's vehicle list in the Russian reader's order, as every other list: "Абрамов" before
// "Ёлкин" (Ё among the Е), case-blind ("ершов" after "Ёлкин"); a binary order put Ё first.
TEST_F(PersonCard, VehicleListInTheRussianOrder)
{
    // The ids do not follow the expected order of the numbers, so a list left in the order of the
    // ids or of insertion would fail the comparison as well.
    const struct {
        const char* id;
        const char* number;
    } cars[] = {{"1700000000911", "Ёлкин"}, {"1700000000912", "ершов"}, {"1700000000913", "Абрамов"}, {"1700000000914", "Яблоков"}};
    for (const auto& c : cars) {
        db().exec(QStringLiteral("INSERT INTO FB_CARS (ID, RN) VALUES (:id, :rn)"),
                  Params{{QStringLiteral("id"), QString::fromLatin1(c.id).toLongLong()}, {QStringLiteral("rn"), QString::fromUtf8(c.number)}});
        db().exec(QStringLiteral("INSERT INTO FB_CARS_USR (CAR, USR) VALUES (:id, :u)"),
                  Params{{QStringLiteral("id"), QString::fromLatin1(c.id).toLongLong()}, {QStringLiteral("u"), kSidorov}});
    }
    QStringList numbers;
    for (const VehicleRow& v : ReadPersonVehicles(db(), kSidorov))
        numbers << v.number;
    // In the code page "Ё" lies apart from the other letters and small letters come after the
    // capitals, so this order needs the rules of the language and not the values of the letters.
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("Абрамов"), QStringLiteral("Ёлкин"), QStringLiteral("ершов"), QStringLiteral("Яблоков")}));
}
