// Adding a controller through the add page: the search of a network controller that really
// answers on the loopback (or nothing there), the two-point offer and the second point's row, the
// virtual controller, the checks of the typed address, and the GSM and CAN lists with their adds.
#include "controllerfixture.h"

#include "devices/controlleradd.h"
#include "devices/ui/controlleraddpage.h"
#include "devices/ui/controllercommandsbinder.h"
#include "devices/ui/devicepropertypager.h"
#include "devices/ui/ipoctetedit.h"
#include "devices/ui/listedcontrollerdialog.h"
#include "platform/ui/grid.h"

#include "platform/text/network.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

using namespace vessar::devices;
using devicetest::ControllersOnServer;
using serversim::ControllerStandIns;
namespace ui = vessar::ui;

namespace {

class ControllerAdd : public ControllersOnServer {
protected:
    // The panel has to be shown first, because the add page is reached through the commands binder
    // looked up from that panel.
    ControllerAddPage& page()
    {
        DevicesSectionPanel& p = shownPanel();
        return *ControllerCommandsBinder::of(p)->addPage;
    }
    quint16 networkStandIn(const QString& id, bool twoPoints = true)
    {
        ControllerStandIns::StandIn s;
        s.id = id;
        s.twoPoints = twoPoints;
        EXPECT_TRUE(standIns->add(s));
        return standIns->tcpPort(id);
    }
    static void typeAddress(ControllerAddPage& pg, const QStringList& octets, int port)
    {
        pg.address->setOctets(octets);
        pg.portEdit->setValue(port);
    }
    // One fb_dvs row as the tests compare it. The tpn is 0 for a controller with a single point, 1
    // and 2 for the points of a pair, and -1 when there is no row. The defaulted comparison covers
    // all three fields, so one EXPECT_EQ checks the whole row.
    struct Point {
        int tpn;
        QString name;
        QString rfid;
        bool operator==(const Point&) const = default;
    };
    // Name and rfid are trimmed, so padding in the stored text cannot make a comparison fail.
    static Point point(const QString& id)
    {
        const vessar::db::Result r = d().query(QStringLiteral("select tpn,name,rfid from fb_dvs where id=:id"), {{"id", id}});
        // A missing row gets tpn -1, not 0, since 0 is a real value for a single-point controller.
        if (r.isEmpty())
            return {-1, {}, {}};
        return {r.value(0, 0).toInt(), r.value(0, 1).toString().trimmed(), r.value(0, 2).toString().trimmed()};
    }
};

const QString kReader = QString::fromLatin1(kDefaultReaderBlock);

} // namespace

// The second point's id is the first plus one, counted in hexadecimal and kept at twelve digits.
// 00113A00000A gives 00113A00000B; 00113B0000FF carries into the next byte and gives 00113B000100.
TEST_F(ControllerAdd, FoundControllerTakesTwoPointsWithTheSecondIdInTwelveDigits)
{
    struct Case {
        const char* id;
        const char* second;
    } cases[] = {{"00113A00000A", "00113A00000B"}, {"00113B0000FF", "00113B000100"}};
    // One page serves both cases, so anything left over from the first search would show up in the
    // second.
    ControllerAddPage& pg = page();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        const quint16 port = networkStandIn(id);
        typeAddress(pg, {QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")}, port);
        // Drops the messages of the previous case, so that texts() below holds this search alone:
        // the question, then the success message.
        script.clear();
        script.answer(ui::Button::Yes); // two points
        pg.onSearchController();
        EXPECT_EQ(script.texts(),
                  (QStringList{QStringLiteral("Найденный контроллер может работать в режиме двух точек прохода. Включить данный режим?"),
                               QStringLiteral("Новый контроллер успешно обнаружен!\rНеобходимо произвести первичную настройку точек прохода.")}));
        // The stand-in was reached and reset before the server made its row.
        EXPECT_EQ(standIns->received(id).mid(0, 2), (QStringList{QStringLiteral("ID?"), QStringLiteral("RESET")}));
        EXPECT_EQ(point(id), (Point{1, QStringLiteral("dev_") + id, kReader}));
        const QString second = QString::fromLatin1(c.second);
        EXPECT_EQ(point(second), (Point{2, QStringLiteral("dev_") + second, kReader}));
        // Both points sit on one physical controller, so the second row carries the same port as
        // the first.
        EXPECT_EQ(d().scalar(QStringLiteral("select port from fb_dvs where id=:id"), {{"id", second}}).toInt(), port);
        // Two rows are made, yet filldevice goes out once for the pair.
        EXPECT_EQ(sim->requestsOf(QStringLiteral("filldevice")).size(), 1);
        // The page shows the new controller selected on the edit page; the hidden id is cleared.
        DevicesSectionPanel& p = *panel;
        EXPECT_EQ(p.pager->currentIndex(), int(DevicePage::Edit));
        EXPECT_EQ(p.grid->Cells(ColMac, p.grid->Row()), vessar::text::FormatMac(id));
        EXPECT_TRUE(pg.foundId->text().isEmpty());
        // Without this the filldevice count and the other request checks of the next case would
        // include this one.
        sim->clearRequests();
    }
}

// Covers both ways to end without a pair: a model that is never asked and stays at tpn 0, and a
// controller that is asked, fails to switch and must leave no row behind.
TEST_F(ControllerAdd, OfferOnlyWhereTwoPointsExistAndARefusalRemovesTheRow)
{
    ControllerAddPage& pg = page();
    // A model that runs one point only is never asked.
    quint16 port = networkStandIn(QStringLiteral("000B3C000001"));
    typeAddress(pg, {QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")}, port);
    pg.onSearchController();
    // A single text proves that no question came first. Its wording also differs from the
    // two-point message: it speaks of setting up the controller, not its passage points.
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("Новый контроллер успешно обнаружен!\rНеобходимо произвести первичную настройку контроллера.")});
    EXPECT_EQ(point(QStringLiteral("000B3C000001")).tpn, 0);

    // A controller that refuses the switch is removed again.
    port = networkStandIn(QStringLiteral("00113A000020"), false);
    typeAddress(pg, {QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")}, port);
    script.clear();
    script.answer(ui::Button::Yes);
    pg.onSearchController();
    EXPECT_EQ(script.lastText(), QStringLiteral("Ошибка включения режима."));
    // A tpn of -1 means no row, so neither the first point nor a second one, 00113A000021, remains
    // after the failed switch.
    EXPECT_EQ(point(QStringLiteral("00113A000020")).tpn, -1);
    EXPECT_EQ(point(QStringLiteral("00113A000021")).tpn, -1);
    // The count runs over both searches, as the requests are not cleared in between: two
    // controllers answered, but only one filldevice was sent.
    EXPECT_EQ(sim->requestsOf(QStringLiteral("filldevice")).size(), 1);
}

TEST_F(ControllerAdd, NothingAtTheAddressGivesUpAndStopsTheServersSearch)
{
    ControllerAddPage& pg = page();
    typeAddress(pg, {QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")}, 9); // port below 3000
    // The spin box itself accepts 9; the replacement checked below therefore happens in the search
    // and not in the widget.
    EXPECT_EQ(pg.portEdit->value(), 9);
    pg.onSearchController();
    EXPECT_EQ(pg.portEdit->value(), kDefaultControllerPort);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("Контроллер не найден.")});
    // An assertion that ends the test, because first() on the next line must not be called on an
    // empty list.
    ASSERT_EQ(sim->requestsOf(QStringLiteral("search_ip")).size(), 1);
    EXPECT_EQ(sim->requestsOf(QStringLiteral("search_ip")).first().value(QStringLiteral("param2")).toString(), QStringLiteral("7715"));
    // The time-out stops the server's search too, so it cannot add the controller afterwards.
    EXPECT_TRUE(runUntil([&] { return sim->requestsOf(QStringLiteral("searchabort")).size() == 1; }));
    // The page asks for the task's state again and again before it gives up. Only a lower bound is
    // checked, so a few more polls do no harm.
    EXPECT_GE(sim->requestsOf(QStringLiteral("gettask")).size(), 50);
}

// Checks the address rules first as plain functions and then through the page, where a bad or
// already used address must stop the action before the server hears of it.
TEST_F(ControllerAdd, TypedAddressIsCheckedBeforeAnyRequest)
{
    // badOctet is the index of the first wrong octet, or -1 for a usable address. The cases mark
    // the limits: the first octet is refused at 0 and 224 but accepted at 1 and 223, while the
    // others may be 0 or 255 but not 256, empty or a letter.
    struct Case {
        QStringList octets;
        int badOctet;
    } cases[] = {{{"0", "1", "1", "1"}, 0}, {{"224", "1", "1", "1"}, 0}, {{"10", "256", "1", "1"}, 1}, {{"10", "1", "x", "1"}, 2},
                 {{"10", "1", "1", ""}, 3},  {{"223", "255", "255", "255"}, -1}, {{"1", "0", "0", "0"}, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FirstInvalidOctet(c.octets), c.badOctet) << c.octets.join('.').toStdString();
    // The limit is 3000 itself: 2999 and an empty text fall back to 7715, while 3000 is kept.
    EXPECT_EQ(AddPort(QStringLiteral("2999")), 7715);
    EXPECT_EQ(AddPort(QString()), 7715);
    EXPECT_EQ(AddPort(QStringLiteral("3000")), 3000);

    ControllerAddPage& pg = page();
    typeAddress(pg, {QStringLiteral("224"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}, 7715);
    pg.onSearchController();
    // The test signal goes through the same check as the search, hence the same message twice.
    pg.onTestSignal();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("Неверный IP-адрес."), QStringLiteral("Неверный IP-адрес.")}));
    // Focus should move to the wrong octet. A window that is not active cannot give a child the
    // keyboard focus, so the check is waived where the test window was not activated.
    EXPECT_TRUE(pg.address->edits[0]->hasFocus() || !pg.isActiveWindow());

    // An address and port a network controller already has.
    d().exec(QStringLiteral("insert into fb_dvs (id,name,nmode,ip,port) values ('00113A000001','Склад',1,'0A000001',7715)"));
    // The row above stores the address as hexadecimal, 0A000001 for 10.0.0.1. The last octet is
    // typed as 01 to show that octets are compared by value: a leading zero must not hide the
    // duplicate.
    typeAddress(pg, {QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("01")}, 7715);
    script.clear();
    pg.onSearchController();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("Контроллер с таким IP-адресом и номером порта уже есть в списке.")});
    // Nothing has been cleared since the start, so this covers all three attempts of the test.
    EXPECT_TRUE(sim->requests().isEmpty());
}

TEST_F(ControllerAdd, VirtualControllerOnlyAfterYes)
{
    ControllerAddPage& pg = page();
    typeAddress(pg, {QStringLiteral("255"), QStringLiteral("255"), QStringLiteral("255"), QStringLiteral("255")}, 7715);
    script.answer(ui::Button::No);
    pg.onSearchController();
    // After No the server must not have been asked for anything.
    EXPECT_TRUE(sim->requests().isEmpty());

    script.clear();
    script.answer(ui::Button::Yes);
    pg.onSearchController();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("Вы действительно хотите добавить виртуальный контроллер?"),
                                           QStringLiteral("Виртуальный контроллер успешно добавлен.")}));
    // The id is not known beforehand, so it is read back. The query needs no condition because the
    // table holds no other controller.
    const QString id = d().scalar(QStringLiteral("select id from fb_dvs")).toString();
    EXPECT_TRUE(IsVirtualController(id)) << id.toStdString();
    EXPECT_EQ(panel->grid->Cells(ColMac, panel->grid->Row()), vessar::text::FormatMac(id));
}

// The first three replies are successes on the surface but carry no usable task id, so they must
// be treated as refusals like the real failure in the last case.
TEST_F(ControllerAdd, SearchRefusalsAreShown)
{
    struct Case {
        serversim::Reply reply;
        const char* text;
    } cases[] = {{serversim::Reply::ok(QStringLiteral("search in progress")), "Ошибка: в данный момент уже осуществляется поиск"},
                 {serversim::Reply::ok(QStringLiteral("task")), "Ошибка: не получен ID задачи"},
                 {serversim::Reply::ok(QStringLiteral("busy")), "Ошибка: busy"},
                 {serversim::Reply::fail(QStringLiteral("no license")), "Ошибка: no license"}};
    ControllerAddPage& pg = page();
    typeAddress(pg, {QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")}, 7715);
    for (const Case& c : cases) {
        // The reply is queued anew for each case and is consumed by the single search_ip of that
        // search.
        sim->queueReply(QStringLiteral("search_ip"), c.reply);
        script.clear();
        pg.onSearchController();
        // Each refusal produces two messages: the reason first, then the usual text that no
        // controller was found.
        EXPECT_EQ(script.texts(), (QStringList{QString::fromUtf8(c.text), QStringLiteral("Контроллер не найден.")}));
    }
}

TEST_F(ControllerAdd, TestSignalReachesTheControllerAtTheAddress)
{
    const quint16 port = networkStandIn(QStringLiteral("00113A000030"));
    ControllerAddPage& pg = page();
    typeAddress(pg, {QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")}, port);
    pg.onTestSignal();
    // The signal arrives over a socket while the event loop runs, so the test has to wait for it.
    EXPECT_TRUE(runUntil([&] { return standIns->received(QStringLiteral("00113A000030")).contains(QStringLiteral("BEEP")); }));
    // Success is silent: a message box here would be an error.
    EXPECT_TRUE(script.records().empty());
}

// Walks one dialog through a successful add, an add the server accepts but never completes, and a
// refusal.
TEST_F(ControllerAdd, GsmListAndItsAddOnTheCommandLine)
{
    ControllerStandIns::StandIn gsm{.id = "00113AA00001", .kind = ControllerStandIns::Kind::Gsm};
    gsm.listField2 = QStringLiteral("10.1.1.7");
    gsm.listField3 = QStringLiteral("12:00");
    standIns->add(gsm);
    // A copy that differs in its id and in addedNever: the server answers the add with ok, but the
    // controller never appears.
    ControllerStandIns::StandIn silent = gsm;
    silent.id = QStringLiteral("00113AA00002");
    silent.addedNever = true;
    standIns->add(silent);
    // A line of two fields is not a controller.
    ListedControllerDialog w;
    w.setMode(ListMode::Gsm, QStringLiteral("Добавить GSM контроллер"), QStringLiteral("GPRS IP"), QStringLiteral("Время подключения"));
    w.show();
    w.onRefresh();
    ASSERT_EQ(w.grid->DataRowCount(), 2);
    EXPECT_EQ(w.grid->RowCells(1), (QStringList{QStringLiteral("00113AA00001"), QStringLiteral("10.1.1.7"), QStringLiteral("12:00")}));
    // Lines end with CR LF and fields are split by a vertical bar. The first line has three fields
    // and is kept; the second has two and is dropped, leaving a size of 1.
    EXPECT_EQ(ParseControllerList(QStringLiteral("00113AA00001|1.1.1.1|x\r\n00113AA00002|only")).size(), 1);

    script.answer(ui::Button::Yes);
    w.onAddRow(1);
    // The dialog closes itself once the controller has appeared, so the result is awaited and not
    // read straight after the click.
    EXPECT_TRUE(runUntil([&] { return w.result() == QDialog::Accepted; }));
    EXPECT_EQ(w.addedId(), QStringLiteral("00113AA00001"));
    EXPECT_EQ(rows("fb_dvs", "id", QStringLiteral("00113AA00001")), 1);
    // The request went as one JSON line, not over HTTP.
    ASSERT_FALSE(sim->requests().isEmpty());
    // Only the beginning is compared; the order of the fields matters, what follows param2 does
    // not.
    EXPECT_TRUE(sim->requests().last().body.startsWith("{\"command\":\"addgprs\",\"param1\":\"00113AA00001\",\"param2\":\"119000\""));

    // "ok" and then nothing: the wait ends with its message and the controls come back.
    w.show();
    w.onRefresh();
    script.clear();
    script.answer(ui::Button::Yes);
    w.onAddRow(1);
    // The first record is the question answered with Yes, the second is the message that ends the
    // wait.
    EXPECT_TRUE(runUntil([&] { return script.records().size() == 2; }));
    EXPECT_EQ(script.lastText(), QStringLiteral("Время ожидания истекло"));
    // isVisibleTo asks whether the button itself was left hidden, whatever the state of the dialog
    // window on the screen.
    EXPECT_TRUE(w.addButton->isVisibleTo(&w));
    EXPECT_TRUE(w.grid->isEnabled());

    // A refusal is told with the server's words.
    standIns->refuse(QStringLiteral("addgprs"));
    script.clear();
    script.answer(ui::Button::Yes);
    w.onAddRow(1);
    EXPECT_TRUE(runUntil([&] { return script.records().size() == 2; }));
    EXPECT_EQ(script.lastText(), QStringLiteral("Ошибка: refusederror"));
}

TEST_F(ControllerAdd, CanControllerFromThePage)
{
    ControllerStandIns::StandIn can{.id = "00CA3B000005", .kind = ControllerStandIns::Kind::Can};
    can.listField2 = QStringLiteral("2");
    can.listField3 = QStringLiteral("1");
    standIns->add(can);
    ControllerAddPage& pg = page();
    pg.typeList->setCurrentIndex(2);
    // Called by hand, so the test does not depend on which signal the combo box emits when its
    // index is set from code.
    pg.onTypeChosen(2);
    EXPECT_TRUE(pg.addressRow->isHidden());
    EXPECT_TRUE(pg.broadcastGroup->isHidden());
    // onSearchController opens the list window and does not return until it is closed. The timer
    // is therefore set beforehand and its code runs inside that wait, pressing the buttons an
    // operator would press. The captured locals are still alive then.
    QTimer::singleShot(0, &pg, [&] {
        ListedControllerDialog* w = pg.listWindow();
        // The list is filled by a request, so row 1 exists only after the reply has come.
        EXPECT_TRUE(runUntil([&] { return w->grid->DataRowCount() == 1; }));
        script.answer(ui::Button::Yes);
        w->onAddRow(1);
    });
    pg.onSearchController();
    EXPECT_EQ(pg.listWindow()->windowTitle(), QStringLiteral("Добавить CAN контроллер"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Контроллер успешно добавлен!"));
    EXPECT_EQ(rows("fb_dvs", "id", QStringLiteral("00CA3B000005")), 1);
    // After the add the table's current row is the new controller, shown with colons between its
    // bytes.
    EXPECT_EQ(panel->grid->Cells(ColMac, panel->grid->Row()), QStringLiteral("00:CA:3B:00:00:05"));
}
