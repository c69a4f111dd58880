// The vehicles section on a fresh register: the text rules of the plate and VIN, the make and
// model lists, add / save / delete with their refusals, the people bound and the photo.
#include "people/ui/employeepickerwindow.h"
#include "people/ui/vehiclecardpage.h"
#include "people/ui/vehiclepickerwindow.h"
#include "people/ui/vehiclessectionpanel.h"
#include "people/vehicles.h"
#include "platform/db/russianorder.h"
#include "people/groupactions.h"
#include "people/personcard.h"
#include "people/vehicletextvalidator.h"
#include "mainwindow/ui/imagezoomview.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "registersuite.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace vessar::people;
using vessar::session::DbExec;
using vessar::session::DbScalar;
using vessar::ui::Button;
using vessar::ui::MessageScript;
using Kind = VehicleTextValidator::Kind;

namespace {

// Tests the vehicles section from the plain text rules up to the whole panel. The first two tests
// need no database; the rest use a fixture that opens the panel on an emptied register, call its
// slots directly instead of clicking, and compare the recorded message, the grid cells and the
// stored rows. Vehicles, makes, models and links live in the register database that Db() returns,
// while pictures lie in table CPH of a second database, so the photo and deletion tests look at
// both. Answers to prompts are queued in a MessageScript before the action that asks for them.
vessar::db::Session& Db()
{
    return vessar::session::pFIBDatabase1();
}

TEST(VehicleTexts, PlateAndVinRules)
{
    // The country matters to a plate only: the same rule that refuses "Ж123" for RUS is not
    // applied for KZ. Unfinished texts such as "xta2109" must pass, because a validator also sees
    // the text while it is being typed.
    const struct {
        Kind kind;
        QString country;
        QString text;
        bool accepted;
    } cases[] = {
        {Kind::Plate, QStringLiteral("RUS"), QStringLiteral("А123ВС77"), true},
        {Kind::Plate, QStringLiteral("RUS"), QStringLiteral("а123вс777"), true},   // nine, lower case
        {Kind::Plate, QStringLiteral("RUS"), QStringLiteral("D1234"), true},
        {Kind::Plate, QStringLiteral("RUS"), QStringLiteral("A123BC77"), false},   // Latin A and B
        {Kind::Plate, QStringLiteral("RUS"), QStringLiteral("Ж123"), false},
        {Kind::Plate, QStringLiteral("RUS"), QStringLiteral("А123ВС7777"), false}, // a tenth character
        {Kind::Plate, QStringLiteral("KZ"), QStringLiteral("any text 123"), true},
        {Kind::Vin, QString(), QStringLiteral("XTA21099043576182"), true},
        {Kind::Vin, QString(), QStringLiteral("xta2109"), true},
        {Kind::Vin, QString(), QStringLiteral("XTA-2109"), false},
        {Kind::Vin, QString(), QStringLiteral("ХТА2109"), false},                  // Cyrillic
    };
    for (const auto& c : cases)
        EXPECT_EQ(VehicleTextValidator::Accepts(c.kind, c.country, c.text), c.accepted) << c.text.toStdString();

    // A pasted text obeys the rule too and is upper-cased.
    QLineEdit plate;
    // The line edit does not take ownership through setValidator, so the validator gets it as
    // parent and dies with it. No country is set here, and the Russian rule is the one that
    // applies.
    plate.setValidator(new VehicleTextValidator(Kind::Plate, &plate));
    plate.insert(QStringLiteral("а123вс"));
    EXPECT_EQ(plate.text(), QStringLiteral("А123ВС"));
    // The insert is refused as a whole: the field keeps its earlier text instead of taking the
    // part that might fit.
    plate.insert(QStringLiteral("AB"));
    EXPECT_EQ(plate.text(), QStringLiteral("А123ВС"));
}

TEST(VehicleTexts, DocumentsAndMakeModel)
{
    // The text is split at "№". Without the sign there is no series and the whole text is the
    // number, so records stored without it still show their number.
    EXPECT_EQ(DocumentParts(QStringLiteral("77АА№123456")), (std::pair{QStringLiteral("77АА"), QStringLiteral("123456")}));
    EXPECT_EQ(DocumentParts(QStringLiteral("123456")), (std::pair{QString(), QStringLiteral("123456")}));
    // Joining is the reverse: an empty series drops the sign as well, so "1" does not turn into
    // "№1" when it is read and saved again.
    EXPECT_EQ(DocumentText(QString(), QStringLiteral("1")), QStringLiteral("1"));
    EXPECT_EQ(DocumentText(QStringLiteral("77"), QStringLiteral("1")), QStringLiteral("77№1"));
    EXPECT_EQ(MakeModelText(QStringLiteral("Лада"), QStringLiteral("Веста")), QStringLiteral("Лада Веста"));
    EXPECT_EQ(MakeModelText(QStringLiteral("Лада"), QString()), QStringLiteral("Лада"));
    // A model means nothing without its make, so the result is empty and not the model alone.
    EXPECT_EQ(MakeModelText(QString(), QStringLiteral("Веста")), QString());
    // The column number picks the sort expression, and " DESC" is appended after the complete
    // Russian order of that column.
    EXPECT_EQ(VehicleOrder(2, true), vessar::db::RussianOrder(QStringLiteral("c.name")) + QStringLiteral(" DESC"));
    EXPECT_EQ(VehicleOrder(9, false), vessar::db::RussianOrder(QStringLiteral("a.rn"), 32));
}

// Gives each test a fresh panel over emptied vehicle tables. Tests that write rows past the panel
// must call OpenSection or loadCard again before they look at it.
class Vehicles : public peopletest::RegisterSuite {
protected:
    // CPH is emptied by a statement of its own because it is in the second database, and the photo
    // tests count all its rows. Rows must be cleared before OpenSection, which is where the panel
    // first reads the register.
    void SetUp() override
    {
        OpenSession({"FB_CARS", "FB_CARS_MAKE", "FB_CARS_MODELS", "FB_CARS_USR", "FB_USR"});
        DbExec(vessar::session::pFIBDatabase2(), QStringLiteral("DELETE FROM CPH"));
        panel = std::make_unique<VehiclesSectionPanel>();
        panel->resize(1400, 800);
        panel->show();
        panel->OpenSection();
    }
    // Destroys the panel here, so that it is gone before the fixture object and whatever its base
    // class holds.
    void TearDown() override { panel.reset(); }

    // Sets only the plate, so every other field of the add page keeps what the test put there,
    // such as a chosen make or a policy text. The outcome arrives as a message, which callers read
    // from their MessageScript.
    void add(const QString& plate)
    {
        panel->addPage->plate->setText(plate);
        panel->onAdd();
    }
    // For queries that give one number from the register database; a null or non-numeric value
    // reads as 0.
    int count(const QString& sql) const { return DbScalar(Db(), sql).toInt(); }

    std::unique_ptr<VehiclesSectionPanel> panel;
};

TEST_F(Vehicles, EmptyRegisterKeepsTheAddPage)
{
    EXPECT_EQ(panel->pager->currentIndex(), 0);
    // With no vehicle there is nothing to edit, so the pager must jump back from page 1 to the add
    // page.
    panel->pager->setCurrentIndex(1);
    EXPECT_EQ(panel->pager->currentIndex(), 0);
    EXPECT_EQ(panel->footer->text(), QStringLiteral("Показано авто: <b>0</b>"));

    MessageScript script;
    // An empty plate is refused with a message, and the grid below shows one row after the next
    // add, so nothing was stored here.
    add(QString());
    EXPECT_EQ(script.lastText(), QStringLiteral("Укажите, пожалуйста, номер регистрационного знака."));
    add(QStringLiteral("А001АА77"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Автотранспорт успешно добавлен!"));
    EXPECT_EQ(panel->table->DataRowCount(), 1);
    // Card loading normally waits for this timer. Stopping it and calling loadCard keeps the test
    // independent of the event loop and prevents a second load later.
    panel->cardTimer->stop();
    panel->loadCard();
    EXPECT_EQ(panel->pager->currentIndex(), 1);
    // The empty policy date is stored as 1970 and shown empty.
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT IDT FROM FB_CARS")).toDate(), QDate(1970, 1, 1));
    EXPECT_TRUE(panel->table->Cells(17, 1).isEmpty());

    // Deletion asks for confirmation, so the answer has to be queued before onDelete runs.
    script.answer(Button::Yes);
    panel->onDelete();
    EXPECT_EQ(script.lastText(), QStringLiteral("Автотранспорт удален!"));
    // Removing the last vehicle brings the section back to its empty state, with the add page in
    // front.
    EXPECT_EQ(panel->pager->currentIndex(), 0);
    EXPECT_EQ(panel->table->DataRowCount(), 0);
}

TEST_F(Vehicles, DuplicatePlatesAreRefused)
{
    MessageScript script;
    add(QStringLiteral("А001АА77"));
    add(QStringLiteral("В002ВВ77"));
    add(QStringLiteral("А001АА77"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Дублирование регистрационного знака!"));
    // The refusal also leaves the grid on the row that already holds the plate, so the operator
    // sees the vehicle in question.
    EXPECT_EQ(panel->table->Cells(0, panel->table->Row()), QStringLiteral("А001АА77"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FB_CARS")), 2);

    // Saving under its own number passes; under another's it is refused.
    panel->table->SetRow(panel->table->FindRow(0, QStringLiteral("В002ВВ77")));
    // Loads the selected vehicle into the edit page at once; without it onSave would work on
    // whatever card was loaded before.
    panel->loadCard();
    panel->editPage->notes->setPlainText(QStringLiteral("служебная"));
    panel->onSave();
    EXPECT_EQ(script.lastText(), QStringLiteral("Автотранспорт успешно изменен!"));
    panel->editPage->plate->setText(QStringLiteral("А001АА77"));
    panel->onSave();
    EXPECT_EQ(script.lastText(), QStringLiteral("Дублирование регистрационного знака!"));
}

TEST_F(Vehicles, MakesAndModelsGrowWithIdsFromTheDatabase)
{
    MessageScript script;
    QComboBox* make = panel->addPage->make;
    script.text(QStringLiteral("Лада"));
    // The last entry of the list is the one that asks for a new name, hence count() - 1; the
    // prompt takes the text queued just above.
    panel->addPage->onMakeChosen(make->count() - 1);
    EXPECT_EQ(make->currentText(), QStringLiteral("Лада"));
    EXPECT_EQ(make->currentData().toInt(), 1);
    EXPECT_TRUE(panel->addPage->model->isEnabled());

    // Another workstation adds a make meanwhile: the next id still follows the database.
    DbExec(Db(), QStringLiteral("INSERT INTO FB_CARS_MAKE (ID,NAME) VALUES (7,'Урал')"));
    script.text(QStringLiteral("ГАЗ"));
    panel->addPage->onMakeChosen(make->count() - 1);
    // The stored ids are 1 and 7, so the next is 8. A number counted from the page's own list
    // would be 2.
    EXPECT_EQ(make->currentData().toInt(), 8);

    // Makes are compared without regard to case: "лАДА" matches "Лада", which is selected in place
    // of adding a second entry.
    script.text(QStringLiteral("лАДА"));
    panel->addPage->onMakeChosen(make->count() - 1);
    EXPECT_EQ(script.lastText(), QStringLiteral("Указанная марка уже есть в списке выбора"));
    EXPECT_EQ(make->currentText(), QStringLiteral("Лада"));
    // Three rows are Лада, Урал and ГАЗ; the refused text added none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FB_CARS_MAKE")), 3);

    QComboBox* model = panel->addPage->model;
    script.text(QStringLiteral("Веста"));
    panel->addPage->onModelChosen(model->count() - 1);
    // Models are numbered in their own table, so the first one gets 1 although the makes have
    // already reached 8.
    EXPECT_EQ(model->currentData().toInt(), 1);
    // A cancelled prompt must not leave the list standing on its "new" entry: the choice falls
    // back to index 0, and Веста has to be chosen again before the vehicle is added.
    script.cancelText();
    panel->addPage->onModelChosen(model->count() - 1);
    EXPECT_EQ(model->currentIndex(), 0);
    model->setCurrentIndex(model->findText(QStringLiteral("Веста")));

    add(QStringLiteral("Е003ЕЕ77"));
    // MMT stores make and model joined into one text, while the grid shows them in separate
    // columns 1 and 2.
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT MMT FROM FB_CARS")).toString(), QStringLiteral("Лада Веста"));
    EXPECT_EQ(panel->table->Cells(1, 1), QStringLiteral("Лада"));
    EXPECT_EQ(panel->table->Cells(2, 1), QStringLiteral("Веста"));
}

TEST_F(Vehicles, PassportWithoutNumberSignLoadsAsNumber)
{
    // The two documents differ on purpose: PTC has no "№" and STC has one, so one card shows both
    // ways of splitting.
    DbExec(Db(), QStringLiteral("INSERT INTO FB_CARS (ID,RN,RNT,CNR,PTC,STC,MAKE,MODEL,MYR,PHT,IDT) "
                                "VALUES (5,'К005КК77','1','RUS','123456','77АА№654321',0,0,2010,0,'2031-05-01')"));
    // The row was written past the panel, which read an empty register in SetUp, so the section is
    // opened again to see it.
    panel->OpenSection();
    panel->loadCard();
    EXPECT_TRUE(panel->editPage->passportSeries->text().isEmpty());
    EXPECT_EQ(panel->editPage->passportNumber->text(), QStringLiteral("123456"));
    EXPECT_EQ(panel->editPage->certificateSeries->text(), QStringLiteral("77АА"));
    EXPECT_EQ(panel->editPage->policyDate->date(), QDate(2031, 5, 1));
}

TEST_F(Vehicles, PhotoPeopleAndDeletion)
{
    MessageScript script;
    add(QStringLiteral("М004ММ77"));
    panel->loadCard();
    const qint64 car = panel->currentVehicle();
    // An id of 0 means that no vehicle is current. The test stops here then, since all the later
    // steps need a real id.
    ASSERT_NE(car, 0);
    QTemporaryDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString file = dir.filePath(QStringLiteral("car.png"));
    ASSERT_TRUE(picture.save(file));
    panel->onLoadPhoto(file);
    panel->onLoadPhoto(file); // a second photo replaces the first
    EXPECT_EQ(DbScalar(vessar::session::pFIBDatabase2(), QStringLiteral("SELECT COUNT(*) FROM CPH")).toInt(), 1);
    // PHT in the register is the flag that a picture exists; it must agree with the row in the
    // other database.
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT PHT FROM FB_CARS")).toInt(), 1);

    // A save keeps the photo.
    panel->onSave();
    // The card is read again from the database before the photo page is opened, so the picture
    // checked below is the stored one and not a leftover of the upload.
    panel->loadCard();
    panel->pager->setCurrentIndex(3);
    EXPECT_FALSE(panel->photo->picture().isNull());
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT PHT FROM FB_CARS")).toInt(), 1);

    DbExec(Db(), QStringLiteral("INSERT INTO FB_USR (ID,TABNUM,LNAME,FNAME) VALUES (77,'7','Петров','Пётр')"));
    // The result tells whether a link was made: the first call binds the person, the repeat finds
    // the link and refuses.
    EXPECT_TRUE(BindVehicleUser(Db(), car, 77));
    EXPECT_FALSE(BindVehicleUser(Db(), car, 77));
    // Written directly, since user 999 has no row in FB_USR. It tests that the list copes with a
    // link whose person is gone.
    DbExec(Db(), QStringLiteral("INSERT INTO FB_CARS_USR (CAR,USR) VALUES (:c,999)"), {{QStringLiteral("c"), car}});
    panel->pager->setCurrentIndex(2);
    ASSERT_EQ(panel->users->DataRowCount(), 1); // the link to a missing person is left out
    panel->users->SetRow(1);
    // With No the question is still asked and names both person and plate, but the link must stay.
    script.answer(Button::No);
    panel->onUnbindUser();
    EXPECT_EQ(script.lastText(), QStringLiteral("Вы действительно хотите открепить пользователя \"Петров Пётр\" от автотранспорта \"М004ММ77\"?"));
    EXPECT_EQ(panel->users->DataRowCount(), 1);

    script.answer(Button::Yes);
    panel->onDelete();
    // Both links go with the vehicle, including the one to the missing person that the list never
    // showed.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FB_CARS_USR")), 0);
    EXPECT_EQ(DbScalar(vessar::session::pFIBDatabase2(), QStringLiteral("SELECT COUNT(*) FROM CPH")).toInt(), 0);
}

// Deleting a vehicle, or its photo, that fails half-way leaves the photo flag and the picture in
// agreement: the vehicle whose row cannot go keeps its photo; a photo that cannot go keeps its flag.
TEST_F(Vehicles, AFailedDeletionKeepsFlagAndPictureTogether)
{
    MessageScript script;
    add(QStringLiteral("М005ММ77"));
    panel->loadCard();
    const qint64 car = panel->currentVehicle();
    ASSERT_NE(car, 0);
    // The bytes need not be a readable image, because only the row count and the flag are checked.
    StoreVehiclePhoto(Db(), vessar::session::pFIBDatabase2(), car, QByteArray("jpeg"));
    auto& image = vessar::session::pFIBDatabase2();
    // Counts the whole table, which is enough because SetUp emptied it and this test has a single
    // vehicle.
    auto pictures = [&] { return DbScalar(image, QStringLiteral("SELECT COUNT(*) FROM CPH")).toInt(); };
    auto flag = [&] { return DbScalar(Db(), QStringLiteral("SELECT PHT FROM FB_CARS WHERE ID=:id"), {{"id", car}}).toInt(); };

    // The exception must exist before the trigger that raises it. From here each delete on FB_CARS
    // fails inside the server, which stands for any failure half-way.
    DbExec(Db(), QStringLiteral("CREATE EXCEPTION E_CAR_KEPT 'vehicle kept'"));
    DbExec(Db(), QStringLiteral("CREATE TRIGGER T_CAR_KEPT FOR FB_CARS BEFORE DELETE AS BEGIN EXCEPTION E_CAR_KEPT; END"));
    // The picture lies in another database, so a rollback in the register would not bring it back.
    // It may go only once the vehicle's row can.
    EXPECT_THROW(DeleteVehicle(Db(), image, car), vessar::db::DbError);
    EXPECT_EQ(pictures(), 1);
    EXPECT_EQ(flag(), 1);
    // Lifts the first obstacle, since the vehicle has to be deletable further down.
    DbExec(Db(), QStringLiteral("DROP TRIGGER T_CAR_KEPT"));

    DbExec(image, QStringLiteral("CREATE EXCEPTION E_PIC_KEPT 'picture kept'"));
    DbExec(image, QStringLiteral("CREATE TRIGGER T_PIC_KEPT FOR CPH BEFORE DELETE AS BEGIN EXCEPTION E_PIC_KEPT; END"));
    // Now the picture is what cannot go. The error reaches the caller and the flag must still say
    // 1, or the card would hide a picture that exists.
    EXPECT_THROW(DeleteVehiclePhoto(Db(), image, car), vessar::db::DbError);
    EXPECT_EQ(pictures(), 1);
    EXPECT_EQ(flag(), 1);
    // The picture that cannot go does not stop the vehicle's deletion.
    DeleteVehicle(Db(), image, car);
    // The trigger on CPH is still active, so the vehicle goes although its picture row could not.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FB_CARS")), 0);
    // The triggers are dropped before the exceptions they use, because Firebird refuses to drop an
    // object that another one depends on.
    DbExec(image, QStringLiteral("DROP TRIGGER T_PIC_KEPT"));
    DbExec(Db(), QStringLiteral("DROP EXCEPTION E_CAR_KEPT"));
    DbExec(image, QStringLiteral("DROP EXCEPTION E_PIC_KEPT"));
}

TEST_F(Vehicles, EmployeePickerListsEmployeesOnlyAndBindsOnce)
{
    DbExec(Db(), QStringLiteral("INSERT INTO FB_USR (ID,TABNUM,LNAME,FNAME,SNAME,GUEST,PODR) VALUES (1,'1','Иванов','Иван','Ильич',0,11)"));
    // The guest is in the same department as Иванов, so only the GUEST flag can keep him out of
    // the list.
    DbExec(Db(), QStringLiteral("INSERT INTO FB_USR (ID,TABNUM,LNAME,FNAME,GUEST,PODR) VALUES (2,'2','Гостев','Гость',1,11)"));
    DbExec(Db(), QStringLiteral("INSERT INTO FB_USR (ID,TABNUM,LNAME,FNAME,GUEST,PODR) VALUES (3,'3','Петров','Пётр',0,12)"));
    EmployeePickerWindow picker;
    // Reads the last names in column 1 from row 1 on, because row 0 is the header.
    const auto names = [&] {
        QStringList out;
        for (int r = 1; r <= picker.grid->DataRowCount(); ++r)
            out << picker.grid->Cells(1, r);
        return out;
    };
    picker.fill();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Иванов"), QStringLiteral("Петров")}));
    vessar::session::state().workstation().DepartmentFilter = QStringLiteral("12");
    picker.fill();
    EXPECT_EQ(names(), QStringList{QStringLiteral("Петров")});
    // This text is no list of department numbers. Placed in the condition as it stands, its OR
    // would match every row.
    vessar::session::state().workstation().DepartmentFilter = QStringLiteral("0) OR (1=1");
    picker.fill();
    EXPECT_TRUE(names().isEmpty()); // a limit naming no department lets nobody through
    // The filter belongs to the shared session state, so it is cleared for the steps below and for
    // later tests.
    vessar::session::state().workstation().DepartmentFilter.clear();
    picker.fill();

    picker.searchEdit->setText(QStringLiteral("Сидоров"));
    // The search runs when the timer fires. An interval of 0 lets the loop below finish at the
    // first pass of events, and the loop ends because the timer stops after firing.
    picker.searchTimer->setInterval(0);
    picker.searchTimer->start();
    while (picker.searchTimer->isActive())
        QCoreApplication::processEvents();
    // No employee matches, so there is no next hit to go to. The rows themselves stay: pick(1)
    // below still takes Иванов.
    EXPECT_FALSE(picker.nextButton->isEnabled());

    // The mode decides what a pick does. Mode 7 links the person to the vehicle, and the second
    // pick of the same row must not add a second link.
    picker.mode = 7;
    picker.vehicle = 555;
    picker.pick(1);
    picker.pick(1);
    picker.pick(0); // the header row picks nothing
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT COUNT(*) FROM FB_CARS_USR WHERE CAR=555 AND USR=1")).toInt(), 1);

    PickedEmployee got;
    // Mode 3 hands the picked person to the function registered under that number.
    EmployeePickerWindow::SetEmployeeTarget(3, [&](const PickedEmployee& e) { got = e; });
    picker.mode = 3;
    picker.pick(1);
    // The registered function refers to the local variable got and would outlive this test, so it
    // is taken off again.
    EmployeePickerWindow::SetEmployeeTarget(3, {});
    EXPECT_EQ(got.id, 1);
    EXPECT_EQ(got.fullName, QStringLiteral("Иванов Иван Ильич"));
}

TEST_F(Vehicles, VehiclePickerAddsToTheCardOnce)
{
    MessageScript script;
    add(QStringLiteral("А001АА77"));
    add(QStringLiteral("В002ВВ77"));
    vessar::ui::StringGrid card;
    card.SetColCount(6);
    VehiclePickerWindow picker;
    // The picker writes into a grid it does not own; the target must be set before the first pick
    // and live as long as the picker uses it.
    picker.target = &card;
    picker.fill();
    ASSERT_EQ(picker.grid->DataRowCount(), 2);
    // Row 2 is В002ВВ77 in plate order. The repeat finds the plate already in the card, and row 0
    // is the header, so a single row is added.
    picker.pick(2);
    picker.pick(2);
    picker.pick(0);
    ASSERT_EQ(card.DataRowCount(), 1);
    EXPECT_EQ(card.Cells(0, 1), QStringLiteral("В002ВВ77"));
    EXPECT_EQ(card.Row(), 1);
}

} // namespace

// A vehicle text or a new make the database cannot store is refused with the field's name before
// anything is written.
TEST_F(Vehicles, TextsTheDatabaseCannotStoreAreRefusedBeforeAnyWrite)
{
    MessageScript script;
    panel->addPage->policy->setText(QStringLiteral("Полис Łukasz"));
    add(QStringLiteral("А001АА77"));
    EXPECT_EQ(script.lastText(),
              QStringLiteral("Поле \"Страховой полис\" содержит знак \"Ł\", который база данных не может сохранить. Замените его, "
                             "пожалуйста."));
    // The check comes before the insert, so a refused text leaves no half-filled vehicle behind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FB_CARS")), 0);

    script.clear();
    script.text(QStringLiteral("Әлиев Моторс"));
    QComboBox* make = panel->addPage->make;
    panel->addPage->onMakeChosen(make->count() - 1);
    EXPECT_EQ(script.lastText(),
              QStringLiteral("Марка не добавлена.\nПоле \"Марка\" содержит знак \"Ә\", который база данных не может сохранить. "
                             "Замените его, пожалуйста."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FB_CARS_MAKE")), 0);
    // As after a cancelled prompt, the list goes back to index 0.
    EXPECT_EQ(make->currentIndex(), 0);
}

// The vehicle lists and the schedule lists of the person card and the group actions read in the
// Russian order: Latin first, then case-blind with Ё as Е ("Ёж", "Елка", "ёлочный", "ель"), not
// the server's binary order (Ё and ё ahead of Е, capitals ahead of small letters).
TEST_F(Vehicles, ListsComeInTheRussianOrder)
{
    // Neither the order given here nor the ids and plates derived from it agree with the expected
    // order, so a list sorted by id or plate would fail.
    const QStringList names = {"ель", "Zeta", "ёлочный", "Ёж", "Елка"};
    const QStringList russian = {"Zeta", "Ёж", "Елка", "ёлочный", "ель"};
    vessar::db::Session& db = vessar::session::pFIBDatabase1();
    // The schedule tables are not among those named in SetUp, so rows that would mix with this
    // test's are removed by hand.
    db.exec(QStringLiteral("DELETE FROM FB_GRA_R"));
    db.exec(QStringLiteral("DELETE FROM FB_GRA WHERE VYEAR=2031"));
    for (int i = 0; i < names.size(); ++i) {
        const vessar::db::Params p{{"id", 701 + i}, {"name", names[i]}};
        db.exec(QStringLiteral("INSERT INTO FB_CARS_MAKE (ID, NAME) VALUES (:id, :name)"), p);
        // All models belong to make 701, because LoadModels reads the models of one make. The
        // vehicles below use a different make each, so that sorting them by make has something to
        // order.
        db.exec(QStringLiteral("INSERT INTO FB_CARS_MODELS (ID, MAKE, NAME) VALUES (:id, 701, :name)"), p);
        db.exec(QStringLiteral("INSERT INTO FB_CARS (ID, RN, MAKE, MODEL, COLOR, TTC, DESCR) VALUES (:id, :rn, :make, 0, :c, :t, :d)"),
                {{"id", 701 + i}, {"rn", QStringLiteral("А%1").arg(i)}, {"make", 701 + i}, {"c", names[i]}, {"t", names[i]}, {"d", names[i]}});
        db.exec(QStringLiteral("INSERT INTO FB_GRA_R (ID, NAME, VYEAR) VALUES (:id, :name, 2031)"), p);
        db.exec(QStringLiteral("INSERT INTO FB_GRA (ID, NAME, VYEAR) VALUES (:id, :name, 2031)"), p);
    }
    // Makes, models and schedules are different types that all have a name, so one generic lambda
    // serves them.
    auto namesOf = [](const auto& list) {
        QStringList out;
        for (const auto& item : list)
            out << item.name;
        return out;
    };
    EXPECT_EQ(namesOf(LoadMakes(db)), russian);
    EXPECT_EQ(namesOf(LoadModels(db, 701)), russian);
    EXPECT_EQ(UsedVehicleColors(db), russian);
    QStringList byMake, byNotes;
    for (const Vehicle& v : LoadVehicles(db, 1, false))
        byMake << v.makeName;
    for (const Vehicle& v : LoadVehicles(db, 5, false))
        byNotes << v.notes;
    EXPECT_EQ(byMake, russian);
    EXPECT_EQ(byNotes, russian);
    EXPECT_EQ(namesOf(LoadYearSchedules(db, 2031)), russian);
    QStringList reportSchedules;
    // The report list covers other years too, so only 2031 is compared. mid(7) cuts off the seven
    // characters that stand before the schedule's name.
    for (const ReportSchedule& r : ReadReportSchedules(db))
        if (r.year == 2031)
            reportSchedules << r.text.mid(7);
    EXPECT_EQ(reportSchedules, russian);
    db.exec(QStringLiteral("DELETE FROM FB_GRA WHERE VYEAR=2031"));
}

TEST_F(Vehicles, TheListShowsItsColumnsBesideThePagerAtTheScreensWidth)
{
    // The section's share of a 1280 pixels wide screen beside the menu.
    panel->resize(1040, 800);
    panel->show();
    // Lets the pending resize and layout events run, since the widths below are measured on the
    // finished layout.
    QCoreApplication::processEvents();
    // Of 1040 pixels, at most 740 for the pager and at least 280 for the table leave 20 for
    // spacing. A wider minimum on any page would squeeze the table.
    EXPECT_LE(panel->pager->minimumSizeHint().width(), 740);
    EXPECT_GE(panel->table->width(), 280);
    // With the variable set, the run also saves a picture of the section for viewing; no check
    // depends on it.
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        panel->grab().save(dir + QStringLiteral("/vehicles_section.png"));
}
