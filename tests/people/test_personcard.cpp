// The person card on the small register: loading a row's card and its pages, the last events,
// and saving an edited or a new person (checks, values stored, one transaction).
#include "peoplefixture.h"
#include "people/personcard.h"
#include "people/ui/peoplehooks.h"
#include "people/ui/personcardview.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "people/userstablequeries.h"
#include "mainwindow/mainwindowcreation.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/shellfixture.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace vessar::people;
using namespace peopletest;
using vessar::db::Params;
using vessar::ui::MessageScript;

namespace {

QByteArray jpeg(QColor color, int w = 30, int h = 40)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return bytes;
}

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

class PersonCard : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_settings = new QTemporaryDir;
    }
    static void TearDownTestSuite()
    {
        delete s_settings;
    }
    void SetUp() override
    {
        // Each test changes people: a fresh pair of databases for each.
        dbs = std::make_unique<testsupport::TestDatabases>(false, registerSql() + kCardSql);
        testsupport::UseTestSession(*dbs, s_settings->path());
        vessar::session::OpenMainConnections(dbs->mainParams(), dbs->imageParams());
        auto& ws = vessar::session::state().workstation();
        ws.DepartmentFilter.clear();
        ws.DepartmentRequired = false;
        ws.TarvelpromMode = false;
        ws.UserDopNumbers = {5, 7};
        ws.UserDopColumns = QStringLiteral("DOP5,DOP7");
        ws.UserDopEdits = {QStringLiteral("dopsvvoedit5"), QStringLiteral("dopsvvoedit7")};
        image().exec(QStringLiteral("INSERT INTO uph (userid,photo) VALUES (0,:p)"), Params{{QStringLiteral("p"), defaultPhoto}});
        image().exec(QStringLiteral("INSERT INTO uph (userid,photo) VALUES (:u,:p)"),
                     Params{{QStringLiteral("u"), kIvanov}, {QStringLiteral("p"), ownPhoto}});
        env.today = QDate(2024, 5, 17);
    }
    void TearDown() override
    {
        panel.reset();
        vessar::session::CloseMainConnections();
        dbs.reset();
    }

    vessar::db::Session& db() { return vessar::session::pFIBDatabase1(); }
    vessar::db::Session& image() { return vessar::session::pFIBDatabase2(); }

    // The users section with the card, its edit panel open, on the row of the person.
    PersonCardView* openCard(const QString& personId)
    {
        RegisterPersonCard();
        panel = std::make_unique<UsersSectionPanel>();
        panel->resize(1400, 900);
        panel->show();
        panel->OpenSection();
        panel->editPanelButton->setChecked(true);
        panel->onEditPanelButton();
        selectPerson(personId);
        return PersonCardView::of(panel->cardHost());
    }
    void selectPerson(const QString& personId)
    {
        auto* grid = panel->table()->grid();
        grid->SetRow(grid->FindRow(ColId, personId));
        panel->onCardTimer();
    }

    // An edit of Ivanov as the card shows him unchanged.
    PersonSave ivanovEdit() const
    {
        PersonSave s;
        s.personId = kIvanov;
        s.oldSurname = QStringLiteral("Иванов");
        s.oldFirstName = QStringLiteral("Иван");
        s.fields.tabNumber = QStringLiteral("001");
        s.fields.surname = QStringLiteral("Иванов");
        s.fields.firstName = QStringLiteral("Иван");
        s.fields.patronymic = QStringLiteral("Иванович");
        s.fields.positionId = kFitter;
        s.fields.departmentId = kCeh;
        s.fields.webLogin = QStringLiteral("ivanov");
        s.fields.webPassword = QStringLiteral("********");
        s.fields.storedDigest = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
        return s;
    }
    QVariant column(const QString& personId, const QString& col)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM fb_usr WHERE id=:id").arg(col), Params{{QStringLiteral("id"), personId}});
    }
    QStringList journal()
    {
        QStringList out;
        const auto r = db().query(QStringLiteral("SELECT evnt FROM fb_SYL ORDER BY ev_t"));
        for (const auto& row : r.rows)
            out << row.value(0).toString();
        return out;
    }

    std::unique_ptr<testsupport::TestDatabases> dbs;
    std::unique_ptr<UsersSectionPanel> panel;
    SaveEnvironment env;
    const QByteArray defaultPhoto = jpeg(Qt::gray);
    const QByteArray ownPhoto = jpeg(Qt::red);
    static QTemporaryDir* s_settings;
};

QTemporaryDir* PersonCard::s_settings = nullptr;

} // namespace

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
    EXPECT_EQ(rows[0].controller, QStringLiteral("[MAC=00:DE:AD:BE:EF:01]"));
    EXPECT_EQ(rows[0].event, QStringLiteral("осталось проходов: 7"));
    EXPECT_EQ(rows[1].controller, QStringLiteral("Склад"));
    EXPECT_EQ(rows[1].event, QStringLiteral("отказ в доступе (ключ)"));
    EXPECT_EQ(rows[1].reader, QStringLiteral("вход"));
    EXPECT_EQ(rows[1].key, QStringLiteral("18446744073709551615"));
    EXPECT_EQ(rows[2].reader, QStringLiteral("вход"));
    EXPECT_EQ(rows[2].key, QStringLiteral("1193046"));
    // The Wiegand view: facility 18, card 13398.
    EXPECT_EQ(ReadLastEvents(db(), kIvanov.toLongLong(), true)[2].key, QStringLiteral("018-13398"));
}

TEST_F(PersonCard, CardLoadFillsTheFirstPageAndReadsOnlyThePageOnView)
{
    PersonCardView* card = openCard(kIvanov);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(panel->cardHost().caption->text(), QStringLiteral("Иванов Иван"));
    EXPECT_EQ(card->idField->text(), kIvanov);
    EXPECT_EQ(card->tabNumber->text(), QStringLiteral("001"));
    EXPECT_EQ(card->patronymic->text(), QStringLiteral("Иванович"));
    EXPECT_EQ(card->position->currentText(), QStringLiteral("Слесарь"));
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
        if (card->marks[p])
            EXPECT_FALSE(card->marks[p]->isChecked()) << p;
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
    EXPECT_EQ(card->pageLoads(PersonCardView::PageMailing), 1);
    EXPECT_EQ(card->webPassword->text(), QString());
    EXPECT_EQ(card->position->currentIndex(), -1);

    // Typing a password clears the stored sign; the mask itself does not.
    selectPerson(kIvanov);
    card->webPassword->setText(QStringLiteral("********"));
    EXPECT_FALSE(card->storedDigest->text().isEmpty());
    card->webPassword->setText(QStringLiteral("secret"));
    EXPECT_TRUE(card->storedDigest->text().isEmpty());
}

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
    selectPerson(kIvanov);
    selectPerson(kSidorov);
    EXPECT_EQ(card->ownPhoto->text(), QString());
    EXPECT_TRUE(card->photoView->pixmap().isNull());
    EXPECT_FALSE(card->photoDelete->isEnabled());
}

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
    EXPECT_EQ(card->reportSchedule->currentText(), QStringLiteral("[2023] Сменный"));
    pager->setCurrentIndex(PersonCardView::PageEvents);
    card->showLastEvents();
    EXPECT_EQ(card->events->DataRowCount(), 3);
    selectPerson(kYolkin);
    EXPECT_EQ(card->events->DataRowCount(), 0);
}

TEST_F(PersonCard, SaveChecksRefuseWithTheirMessagesAndWriteNothing)
{
    struct Case {
        const char* name;
        std::function<void(PersonSave&, SaveEnvironment&)> change;
        QString message;
    };
    const QString tabTaken = QStringLiteral("Пользователь с таким табельным номером уже существует: Ёлкин Пётр");
    const Case cases[] = {
        {"blank surname", [](PersonSave& s, SaveEnvironment&) { s.fields.surname = QStringLiteral("  \t "); },
         QStringLiteral("Укажите, пожалуйста, фамилию.")},
        {"department required", [](PersonSave& s, SaveEnvironment& e) { e.departmentRequired = true; s.fields.departmentId = QStringLiteral("1001"); },
         QStringLiteral("Укажите, пожалуйста, подразделение.")},
        {"department outside the limit", [](PersonSave& s, SaveEnvironment& e) { e.departmentFilter = kOffice; },
         QStringLiteral("Укажите, пожалуйста, подразделение.")},
        {"no position", [](PersonSave& s, SaveEnvironment&) { s.fields.positionId.reset(); },
         QStringLiteral("Укажите, пожалуйста, должность.")},
        {"tab number of another", [](PersonSave& s, SaveEnvironment&) { s.fields.tabNumber = QStringLiteral("002"); }, tabTaken},
        // The number stored is the trimmed one, so that is the one checked.
        {"tab number with blanks", [](PersonSave& s, SaveEnvironment&) { s.fields.tabNumber = QStringLiteral(" 002 "); }, tabTaken},
        {"web login of another", [](PersonSave& s, SaveEnvironment&) { s.fields.webLogin = QStringLiteral("yolkin"); },
         QStringLiteral("Пользователь с таким логином для веб-интерфейса уже существует.")},
        {"new: tab number taken", [](PersonSave& s, SaveEnvironment&) {
             s.adding = true;
             s.fields.webLogin.clear();
             s.fields.tabNumber = QStringLiteral("003");
         },
         QStringLiteral("Пользователь с таким табельным номером уже существует.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PersonSave s = ivanovEdit();
        SaveEnvironment e = env;
        c.change(s, e);
        const SaveOutcome out = SavePerson(db(), image(), s, e);
        EXPECT_FALSE(out.saved);
        EXPECT_EQ(out.error, c.message);
    }
    EXPECT_EQ(column(kIvanov, QStringLiteral("tabnum")).toString(), QStringLiteral("001"));
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_usr")).toInt(), 7);
}

TEST_F(PersonCard, EditSaveStoresTheCardAndKeepsUnopenedPages)
{
    PersonSave s = ivanovEdit();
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
    EXPECT_EQ(column(kIvanov, QStringLiteral("pht")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT graph1 FROM fb_tdg_r WHERE userid=:u"), Params{{QStringLiteral("u"), kIvanov}}).toLongLong(),
              1700000000502LL);
    EXPECT_EQ(image().scalar(QStringLiteral("SELECT photo FROM uph WHERE userid=:u"), Params{{QStringLiteral("u"), kIvanov}}).toByteArray(),
              ownPhoto);
    EXPECT_EQ(journal(), QStringList{QStringLiteral("Изменен пользователь \"Иванов-Петров Иван\" (старое имя \"Иванов Иван\")")});

    // A new password; then the login cleared: both empty, the empty password's digest stored.
    s = ivanovEdit();
    s.fields.webPassword = QStringLiteral("secret");
    s.fields.storedDigest.clear();
    ASSERT_TRUE(SavePerson(db(), image(), s, env).saved);
    EXPECT_EQ(column(kIvanov, QStringLiteral("web_pass")).toString(), WebPasswordDigest(QStringLiteral("secret")));
    s.fields.webLogin.clear();
    ASSERT_TRUE(SavePerson(db(), image(), s, env).saved);
    EXPECT_EQ(column(kIvanov, QStringLiteral("web_login")).toString(), QString());
    EXPECT_EQ(column(kIvanov, QStringLiteral("web_pass")).toString(), WebPasswordDigest(QString()));
    EXPECT_EQ(WebPasswordDigest(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));

    // The mailing page opened with an empty date: a year from today, the day's last moment.
    s.mailing = Mailing{true, QStringLiteral("a@b.ru"), QDate()};
    ASSERT_TRUE(SavePerson(db(), image(), s, env).saved);
    EXPECT_EQ(column(kIvanov, QStringLiteral("dist_dat")).toDate(), QDate(2025, 5, 17));
    EXPECT_EQ(column(kIvanov, QStringLiteral("dist_act")).toInt(), 1);

    // A person without a photo: pht 0.
    PersonSave p = ivanovEdit();
    p.personId = kPetrov;
    p.fields.tabNumber = QStringLiteral("004");
    p.fields.webLogin.clear();
    ASSERT_TRUE(SavePerson(db(), image(), p, env).saved);
    EXPECT_EQ(column(kPetrov, QStringLiteral("pht")).toInt(), 0);
}

TEST_F(PersonCard, AFailureMidSaveLeavesNothing)
{
    PersonSave s = ivanovEdit();
    s.fields.surname = QStringLiteral("Другой");
    s.reportSchedule = QStringLiteral("не число"); // the schedule insert fails after the person row
    const SaveOutcome out = SavePerson(db(), image(), s, env);
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.error.startsWith(QStringLiteral("Пользователь не сохранен: ")));
    EXPECT_EQ(column(kIvanov, QStringLiteral("lname")).toString(), QStringLiteral("Иванов"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_tdg_r WHERE userid=:u"), Params{{QStringLiteral("u"), kIvanov}}).toInt(), 1);
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(PersonCard, AddingAPerson)
{
    PersonSave s;
    s.adding = true;
    s.fields.surname = QStringLiteral("сергеев");
    s.fields.firstName = QStringLiteral("олег");
    s.fields.positionId = kClerk;
    s.fields.webLogin = QStringLiteral("oleg");
    s.fields.webPassword = QStringLiteral("pw");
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
    EXPECT_EQ(column(out.personId, QStringLiteral("podr")).toLongLong(), 0);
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
    s.fields.webLogin.clear();
    const SaveOutcome again = SavePerson(db(), image(), s, env);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(again.saved);
    EXPECT_TRUE(again.error.isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_usr")).toInt(), 8);
}

TEST_F(PersonCard, NewPersonThroughTheCardAndCancel)
{
    PersonCardView* card = openCard(kIvanov);
    card->newId = [] { return QStringLiteral("1700000002005"); };
    card->today = [] { return QDate(2024, 5, 17); };
    card->startNewPerson(true);
    EXPECT_TRUE(card->adding());
    EXPECT_EQ(panel->cardHost().caption->text(), QStringLiteral("Добавление нового гостя"));
    EXPECT_EQ(panel->cardHost().saveButton->text(), QStringLiteral("Добавить"));
    EXPECT_TRUE(card->cancelButton->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->cardHost().deleteButton->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->table()->grid()->isEnabled());
    EXPECT_EQ(card->surname->text(), QString());
    EXPECT_EQ(card->userType->currentText(), QStringLiteral("гость"));
    EXPECT_EQ(card->ownPhoto->text(), QStringLiteral("0"));
    EXPECT_FALSE(panel->cardHost().pager->isTabEnabled(PersonCardView::PageReportSchedule));

    MessageScript script;
    // Saving without a surname: the message, still adding.
    card->save();
    EXPECT_EQ(script.lastText(), QStringLiteral("Укажите, пожалуйста, фамилию."));
    EXPECT_TRUE(card->adding());
    card->surname->setText(QStringLiteral("Гостев"));
    card->firstName->setText(QStringLiteral("Гость"));
    card->position->setCurrentIndex(0);
    card->save();
    EXPECT_EQ(script.lastText(), QStringLiteral("Пользователь успешно добавлен!"));
    EXPECT_FALSE(card->adding());
    EXPECT_TRUE(panel->table()->grid()->isEnabled());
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
