// Direct commands to one controller: the mode of the mode page (network and CAN), the alarm loop
// of the state cell's menu, the guard of the live plans and the GSM link settings, with the
// operator's rights and the controller's refusals.
#include "controllerfixture.h"

#include "devices/cancommand.h"
#include "devices/directcommands.h"
#include "devices/ui/controllercommandsbinder.h"
#include "devices/ui/devicepropertypager.h"
#include "platform/ui/grid.h"
#include "serversim/controllers_behaviour.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

using namespace vessar::devices;
using devicetest::ControllersOnServer;
namespace ui = vessar::ui;

namespace {

// Exercises commands to one controller and compares what the simulated server received with the
// pending row in fb_wtt, the message the operator saw and the journal. Tests that depend on the
// server's controllers insert the rows first and then call loadFromDatabase on the behaviour
// object. Refusals are produced in two ways: by the rights given through operatorIs, or by the
// server side through standIns or a controller's stored state. The CAN timing is set through a
// free function and so outlives the fixture object, which is why SetUp and TearDown change it in
// pairs.
class DirectCommands : public ControllersOnServer {
protected:
    void SetUp() override
    {
        ControllersOnServer::SetUp();
        SetCanCommandTiming({5, 4});
        // The behaviour is built on *sim, so the base set-up has to run before this line.
        behaviour = std::make_unique<serversim::ControllersBehaviour>(*sim, testsupport::TestDatabases::shared().mainParams());
    }
    void TearDown() override
    {
        // The behaviour was given a reference to *sim and therefore goes before the base tear-down
        // handles the server.
        behaviour.reset();
        // Value-initialised timing replaces the 5 and 4 of SetUp, so that a later test does not
        // inherit them.
        SetCanCommandTiming({});
        ControllersOnServer::TearDown();
    }
    QString sent(const QString& command, const QString& key = QStringLiteral("param2"))
    {
        const auto list = sim->requestsOf(command);
        return list.isEmpty() ? QStringLiteral("<none>") : list.last().value(key).toString();
    }
    int pendingCode(const QString& id)
    {
        // Takes the highest code stored for the device, not the newest. A test that expects a
        // lower code after a higher one must empty fb_wtt in between.
        return d().scalar(QStringLiteral("select max(comm) from fb_wtt where dev=:d"), {{"d", id}}, -1).toInt();
    }
    std::unique_ptr<serversim::ControllersBehaviour> behaviour;
};

} // namespace

TEST_F(DirectCommands, ModePageSendsTheModeOfEachKindOfController)
{
    controller({.id = "00113A000001", .name = "Вход"});
    controller({.id = "00CA3B000002", .name = "Шлагбаум", .stat = 5});
    controller({.id = "00113A000003", .name = "Счётчик", .vtype = 11});
    behaviour->loadFromDatabase();
    DevicesSectionPanel& p = shownPanel();
    ControllerCommandsBinder* c = ControllerCommandsBinder::of(p);

    // "закрыт" on a network controller: setstat with 02, waited as command 27; stored and journalled.
    p.FillDeviceTable(QStringLiteral("00113A000001"), true);
    p.pager->loaddvsprop(QStringLiteral("00113A000001"), QStringLiteral("Вход"), 0);
    // Index 2 goes out as the two digits 02 in param2. The test does not choose the mode again for
    // the CAN device, which is expected to receive the same one.
    c->modeList->setCurrentIndex(2);
    c->modeButton->click();
    EXPECT_EQ(sent(QStringLiteral("setstat")), QStringLiteral("02"));
    EXPECT_EQ(pendingCode(QStringLiteral("00113A000001")), 27);
    EXPECT_EQ(script.lastText(), QStringLiteral("Режим успешно изменен!"));
    // Comparing with a one-element list also proves that nothing else was journalled. The id
    // 00113A000001 is written here in its colon form.
    EXPECT_EQ(journal(), QStringList{QStringLiteral("Режим работы контроллера \"00:11:3A:00:00:01\" изменен на: закрыт")});
    // The test does not refill the grid after the click, so the command itself has to bring the
    // new mode into the state cell.
    EXPECT_EQ(p.grid->Cells(ColState, p.grid->Row()), QStringLiteral("закрыт"));

    // The same on a CAN device goes as its frame 0A01070103.
    p.FillDeviceTable(QStringLiteral("00CA3B000002"), true);
    p.pager->loaddvsprop(QStringLiteral("00CA3B000002"), QStringLiteral("Шлагбаум"), 5);
    script.clear();
    c->modeButton->click();
    EXPECT_EQ(sent(QStringLiteral("cancommand")), QStringLiteral("0A01070103"));
    // The CAN path words its success differently from the network path, with ё and no exclamation
    // mark, so the exact text also shows which path ran.
    EXPECT_EQ(script.lastText(), QStringLiteral("Режим успешно изменён"));

    // A counter takes no mode command and says nothing.
    p.FillDeviceTable(QStringLiteral("00113A000003"), true);
    p.pager->loaddvsprop(QStringLiteral("00113A000003"), QStringLiteral("Счётчик"), 0);
    // Cleared after the table and the page are filled, so that only what the click causes is
    // counted.
    sim->clearRequests();
    script.clear();
    c->modeButton->click();
    EXPECT_TRUE(sim->requests().isEmpty());
    EXPECT_TRUE(script.records().empty());
}

TEST_F(DirectCommands, ModeRefusedForVirtualControllersObserversAndUnreachableOnes)
{
    controller({.id = "000BFC000001"});
    controller({.id = "00113A000002", .stat = 3});
    behaviour->loadFromDatabase();
    // The last two cases use the same controller and differ in the operator: the observer is
    // stopped by the third list, where an id after "B," is denied, while operator type 1 gets as
    // far as the command and fails for want of a confirmation.
    struct Case {
        const char* what;
        const char* mac;
        int operatorType;
        QStringList observerLists;
        const char* message;
    } cases[] = {{"virtual", "00:0B:FC:00:00:01", 1, {}, "Неприменимо для виртуального контроллера."},
                 {"observer without the mode right", "00:11:3A:00:00:02", 3, {"", "", "B,00113A000002,"}, "Недостаточно прав."},
                 {"no confirmation", "00:11:3A:00:00:02", 1, {}, "Ошибка изменения режима"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Set anew in each pass. The observer's lists left in place would stop the third case with
        // the rights message before the controller was asked.
        operatorIs(k.operatorType, QString(), k.observerLists);
        script.clear();
        EXPECT_FALSE(ApplySelectedMode(QString::fromLatin1(k.mac), 1, QStringLiteral("открыт"), true, 1, {}));
        EXPECT_EQ(script.lastText(), QString::fromUtf8(k.message));
    }
    // Mode 1 was requested in all three cases, so no row with stat 1 means that a refused or
    // unconfirmed mode is not stored.
    EXPECT_EQ(rows("fb_dvs", "stat", QStringLiteral("1")), 0);
}

TEST_F(DirectCommands, AlarmLoopFromTheStateCellMenu)
{
    controller({.id = "00113A000001", .ctr = 0x08});
    // Has the same ctr as the first controller, which leaves stat 3 as the difference that decides
    // whether the menu is offered.
    controller({.id = "00113A000002", .stat = 3, .ctr = 0x08});
    DevicesSectionPanel& p = shownPanel();
    p.FillDeviceTable(QString(), true);
    p.wathdogTimer();
    ControllerCommandsBinder* c = ControllerCommandsBinder::of(p);
    const int reachable = p.grid->FindRow(ColMac, QStringLiteral("00:11:3A:00:00:01"));
    const int unreachable = p.grid->FindRow(ColMac, QStringLiteral("00:11:3A:00:00:02"));
    // Stops the test here if the refresh left the row without inputs, before the menu checks could
    // fail for that reason.
    ASSERT_FALSE(p.grid->Cells(ColInputs, reachable).isEmpty());
    EXPECT_EQ(c->onGridContextMenu(ColState, reachable, nullptr), c->alarmLoopMenu);
    EXPECT_EQ(c->onGridContextMenu(ColName, reachable, nullptr), nullptr);
    EXPECT_EQ(c->onGridContextMenu(ColState, unreachable, nullptr), nullptr);

    // The last call above was for the unreachable row. The menu is asked for again on the
    // reachable one so that the action has that controller as its target, as param1 then shows.
    c->onGridContextMenu(ColState, reachable, nullptr);
    c->alarmLoopMenu->actions().at(0)->trigger();
    EXPECT_EQ(sent(QStringLiteral("setsecureon"), QStringLiteral("param1")), QStringLiteral("00113A000001"));
    EXPECT_TRUE(script.records().empty());

    // A refusal is told now, where it once passed in silence.
    standIns->refuse(QStringLiteral("setsecureoff"));
    // Action 0 switched the loop on, action 1 switches it off. The text after the colon is the
    // server's own reason.
    c->alarmLoopMenu->actions().at(1)->trigger();
    EXPECT_EQ(script.lastText(), QStringLiteral("Команда тревожному шлейфу не выполнена: refused"));

    // An observer without the guard right gets nothing, not even a message.
    operatorIs(3, QString(), {"", "", "", "B,00113A000001,"});
    // Both logs still hold the refused command and its message, which would spoil the two
    // emptiness checks below.
    sim->clearRequests();
    script.clear();
    EXPECT_FALSE(SetAlarmLoop(QStringLiteral("00113A000001"), true));
    EXPECT_TRUE(sim->requests().isEmpty());
    EXPECT_TRUE(script.records().empty());
}

TEST_F(DirectCommands, GuardFromTheLivePlans)
{
    // The accepted answer has 27 characters with the F in 23rd place. One character less fails,
    // and so does the third sample, where two more zeros push the F to 25th place.
    EXPECT_TRUE(GuardAnswerSucceeded(QStringLiteral("1B0400113A000001000000F0000")));
    EXPECT_FALSE(GuardAnswerSucceeded(QStringLiteral("1B0400113A000001000000F000").left(26)));     // 26 characters
    EXPECT_FALSE(GuardAnswerSucceeded(QStringLiteral("1B0400113A00000100000000F0000")));

    int busy = 0;
    // The callback adds 1 for busy and takes 1 away for idle, so a count of 0 afterwards means
    // that each switch on was matched by a switch off.
    EXPECT_TRUE(SetGuard(QStringLiteral("00113A000001"), true, [&busy](bool on) { busy += on ? 1 : -1; }));
    EXPECT_EQ(busy, 0);
    // The end of the frame carries the requested state: 1B0401 sets the guard, 1B0400 further down
    // lifts it.
    EXPECT_EQ(sent(QStringLiteral("getcomanswer")), QStringLiteral("1B0401"));
    EXPECT_EQ(sent(QStringLiteral("getcomanswer"), QStringLiteral("param3")), QStringLiteral("5000"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Контроллер поставлен на охрану"));
    EXPECT_EQ(journal(), QStringList{QStringLiteral("Контроллер \"00113A000001\" поставлен на охрану")});

    standIns->refuse(QStringLiteral("getcomanswer"));
    EXPECT_FALSE(SetGuard(QStringLiteral("00113A000001"), false));
    EXPECT_EQ(sent(QStringLiteral("getcomanswer")), QStringLiteral("1B0400"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Ошибка изменения режима"));

    // Cleared once for the three refusals that follow. The final check then proves that the two
    // unsupported ids and the observer were all turned away before a request was made.
    sim->clearRequests();
    for (const char* id : {"00CA3B000001", "00113C000001"}) {
        EXPECT_FALSE(SetGuard(QString::fromLatin1(id), true));
        EXPECT_EQ(script.lastText(), QStringLiteral("Недоступно на данном устройстве"));
    }
    operatorIs(3, QString(), {"", "", "", "B,00113A000001,"});
    EXPECT_FALSE(SetGuard(QStringLiteral("00113A000001"), true));
    EXPECT_EQ(script.lastText(), QStringLiteral("Недостаточно прав"));
    EXPECT_TRUE(sim->requests().isEmpty());
}

TEST_F(DirectCommands, GsmSettingsFieldsAndCodes)
{
    struct Case {
        const char* what;
        const char* address;
        int link;
        std::vector<ui::Button> answers;
        const char* sentAddress; // nullptr: nothing sent
        const char* sentLink;
        int code;
        const char* message;
    } cases[] = {
        {"link only", " ", 1, {ui::Button::Yes}, "", "00", 171, "Настройки успешно записаны"},
        {"address only", "10.0.0.255", 0, {ui::Button::Yes}, "0A0000FF", nullptr, 91, "Настройки успешно записаны"},
        {"both", "10. 0.0.7", 3, {}, "0A000007", "03", 171, "Настройки успешно записаны"},
        {"link only, No", "", 2, {ui::Button::No}, nullptr, nullptr, 0, "IP-адрес не указан. Вы хотите сменить только канал связи?"},
        {"nothing at all", "", 0, {}, nullptr, nullptr, 0, ""},
        {"bad address", "10.0.0.0", 1, {}, nullptr, nullptr, 0, "Некорректный IP-адрес"},
        {"unreadable part", "10.0.x.1", 1, {}, nullptr, nullptr, 0, "Некорректный IP-адрес"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // pendingCode takes the maximum, so the 171 of the first case would hide the 91 of the
        // second if its row stayed.
        d().exec(QStringLiteral("delete from fb_wtt"));
        sim->clearRequests();
        script.clear();
        for (ui::Button b : k.answers)
            script.answer(b);
        // A named, non-const string, because WriteGsmSettings strips the spaces in the caller's
        // copy: "10. 0.0.7" comes back as 10.0.0.7.
        QString address = QString::fromLatin1(k.address);
        WriteGsmSettings(QStringLiteral("00:11:3A:00:00:01"), address, k.link);
        EXPECT_FALSE(address.contains(QLatin1Char(' ')));
        EXPECT_EQ(script.lastText(), QString::fromUtf8(k.message));
        if (!k.sentAddress) {
            EXPECT_TRUE(sim->requestsOf(QStringLiteral("setgsmparam")).isEmpty());
            continue;
        }
        EXPECT_EQ(sent(QStringLiteral("setgsmparam")), QString::fromLatin1(k.sentAddress));
        // With link 0 the request has no link value, and a missing parameter reads as an empty
        // string.
        EXPECT_EQ(sent(QStringLiteral("setgsmparam"), QStringLiteral("param3")), k.sentLink ? QString::fromLatin1(k.sentLink) : QString());
        EXPECT_EQ(pendingCode(QStringLiteral("00113A000001")), k.code);
    }
    // The controller does not confirm.
    standIns->refuse(QStringLiteral("setgsmparam"));
    QString address = QStringLiteral("10.0.0.7");
    script.clear();
    WriteGsmSettings(QStringLiteral("00:11:3A:00:00:01"), address, 1);
    EXPECT_EQ(script.lastText(), QStringLiteral("Ошибка записи настроек"));
}
