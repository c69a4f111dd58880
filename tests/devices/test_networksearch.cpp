// The broadcast search of the add page against controllers that answer on the loopback, the
// change of a listed controller's network settings (which really moves the controller), and the
// checks of the settings window.
#include "controllerfixture.h"

#include "devices/networksearch.h"
#include "devices/ui/controlleraddpage.h"
#include "devices/ui/controllercommandsbinder.h"
#include "devices/ui/ipoctetedit.h"
#include "devices/ui/networksettingsdialog.h"
#include "platform/ui/grid.h"

#include <QProgressBar>
#include <QTcpSocket>
#include <QTimer>

using namespace vessar::devices;
using devicetest::ControllersOnServer;
using serversim::ControllerStandIns;
namespace ui = vessar::ui;

namespace {

class NetworkSearch : public ControllersOnServer {
protected:
    ControllerAddPage& page() { return *ControllerCommandsBinder::of(shownPanel())->addPage; }
    void standIn(const char* id, const char* ip = "127.0.0.1")
    {
        ControllerStandIns::StandIn s;
        s.id = QString::fromLatin1(id);
        s.ip = QString::fromLatin1(ip);
        ASSERT_TRUE(standIns->add(s));
    }
    QStringList listed(ControllerAddPage& pg)
    {
        QStringList out;
        // Data rows are numbered from 1, so the loop includes DataRowCount itself.
        for (int r = 1; r <= pg.broadcastList->DataRowCount(); ++r)
            out << pg.broadcastList->RowCells(r).join(QLatin1Char(' '));
        return out;
    }
    void search(ControllerAddPage& pg)
    {
        pg.onBroadcastSearch();
        // The search is still running when onBroadcastSearch returns; reading the list before the
        // run ends would miss rows.
        EXPECT_TRUE(runUntil([&] { return !pg.broadcastRun->isRunning(); }));
    }
};

// "FD01011E22" + id + address, mask, gateway in hexadecimal + six characters not read.
QString answerLine(const QString& id, const QString& tail = QStringLiteral("000000"))
{
    return QStringLiteral("FD01011E22") + id + QStringLiteral("C0A8004D") + QStringLiteral("FFFFFF00") + QStringLiteral("C0A80001") + tail;
}

} // namespace

TEST(NetworkChecks, AnswerLinesAndAddressRules)
{
    const auto c = BroadcastAnswerLine(answerLine(QStringLiteral("00113A000001")));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(*c, (BroadcastController{QStringLiteral("00113A000001"), QStringLiteral("192.168.0.77"), QStringLiteral("255.255.255.0"),
                                       QStringLiteral("192.168.0.1")}));
    // The cut takes a character from the tail that is not read, and the line is refused all the
    // same: its full length is required, not just the fields.
    EXPECT_FALSE(BroadcastAnswerLine(answerLine(QStringLiteral("00113A000001")).left(51)).has_value());
    EXPECT_FALSE(BroadcastAnswerLine(answerLine(QStringLiteral("00113A0000ZZ"))).has_value());

    struct Case {
        const char* text;
        bool address, mask, gsm;
    } cases[] = {{"10.0.0.255", false, true, true},   {"255.255.255.255", false, true, true}, {"0.0.0.0", false, true, false},
                 {"0.0.0.1", false, true, false},     {"192.168.0.77", true, true, true},     {"10.0.0", false, false, false},
                 {"10.0.0.1.1", false, false, false}, {"10.x.0.1", true, true, true},         {"256.0.0.1", false, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // The second argument selects the rule: false for a controller address, true for a mask.
        EXPECT_EQ(IsValidIp(QString::fromLatin1(k.text), false), k.address);
        EXPECT_EQ(IsValidIp(QString::fromLatin1(k.text), true), k.mask);
        EXPECT_EQ(IsValidGsmIp(QString::fromLatin1(k.text)), k.gsm);
    }
    // The frame joins the id, address, mask and gateway in the same order as an answer line,
    // without the six-character tail.
    EXPECT_EQ(BroadcastChangeCommand(QStringLiteral("00113A000001"), QStringLiteral("192.168.0.77"), QStringLiteral("255.255.255.0"),
                                     QStringLiteral("192.168.0.1")),
              QStringLiteral("broadcastchange|FD02021E2200113A000001C0A8004DFFFFFF00C0A80001|10"));
}

TEST_F(NetworkSearch, ListsTheControllersNotYetInTheSystemOnce)
{
    standIn("00113A000001");
    standIn("00113A000002");
    standIn("00113A000003");
    // Known to the database though this operator may not see it.
    controller({.id = "00113A000003"});
    operatorIs(2, QStringLiteral("00113A000009,"));
    ControllerAddPage& pg = page();
    // The seven polls counted below are six gaps of three seconds, 18 in all; an eighth would come
    // 21 seconds after the first, beyond the twenty.
    search(pg);
    EXPECT_EQ(listed(pg).size(), 2);
    // Looked up with contains, because the order in which the two controllers are listed is not
    // part of the check.
    EXPECT_TRUE(listed(pg).contains(QStringLiteral("00:11:3A:00:00:01 127.0.0.1 255.0.0.0 127.0.0.1")));
    EXPECT_TRUE(listed(pg).contains(QStringLiteral("00:11:3A:00:00:02 127.0.0.1 255.0.0.0 127.0.0.1")));
    // The search polled every three seconds of its twenty and the bar is gone again.
    EXPECT_EQ(sim->requestsOf(QStringLiteral("gettask")).size(), 7);
    EXPECT_EQ(sim->requestsOf(QStringLiteral("broadcastfind")).first().value(QStringLiteral("param1")).toString(), QStringLiteral("FD00011E22"));
    EXPECT_TRUE(pg.broadcastProgress->isHidden());
    EXPECT_TRUE(panel->isEnabled());

    // The copy into the address editors.
    pg.broadcastList->SetRow(1);
    pg.onCopyAddress();
    EXPECT_EQ(pg.address->octets(), (QStringList{"127", "0", "0", "1"}));
    pg.address->setOctets({"1", "2", "3", "4"});
    pg.broadcastList->SetCells(1, 1, QString());
    pg.onCopyAddress();
    EXPECT_EQ(pg.address->octets(), (QStringList{"1", "2", "3", "4"}));
}

TEST_F(NetworkSearch, AShortLineEndsTheReplyAndRefusalsAreTold)
{
    sim->queueReply(QStringLiteral("broadcastfind"), serversim::Reply::ok(QStringLiteral("task"), QStringList{QStringLiteral("77")}));
    // A good line, one of 51 characters and another good one. Reading stops at the short line, so
    // the third controller is not listed although its line is valid.
    sim->setReply(QStringLiteral("gettask"),
                  serversim::Reply::ok(QStringLiteral("ok"), QStringList{answerLine(QStringLiteral("00113A000001")),
                                                                        answerLine(QStringLiteral("00113A000002")).left(51),
                                                                        answerLine(QStringLiteral("00113A000003"))}));
    ControllerAddPage& pg = page();
    search(pg);
    EXPECT_EQ(listed(pg), QStringList{QStringLiteral("00:11:3A:00:00:01 192.168.0.77 255.255.255.0 192.168.0.1")});
    // Removes the standing gettask reply, so the next part starts with nothing but the refusal
    // queued below.
    sim->clearReplies();

    sim->queueReply(QStringLiteral("broadcastfind"), serversim::Reply::fail(QStringLiteral("no network")));
    // A refused start is reported before the call returns, hence no runUntil here. The row found
    // by the previous search must be gone too.
    pg.onBroadcastSearch();
    EXPECT_EQ(script.lastText(), QStringLiteral("Ошибка поиска: no network"));
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_EQ(pg.broadcastList->DataRowCount(), 0);
}

TEST_F(NetworkSearch, NewSettingsMoveTheControllerAndTheListFollows)
{
    standIn("00113A000001");
    ControllerAddPage& pg = page();
    search(pg);
    ASSERT_EQ(pg.broadcastList->DataRowCount(), 1);
    pg.broadcastList->SetRow(1);
    // Queued before the window opens, because onEditNetworkSettings returns only when the window
    // is finished with; the lambda runs inside that wait and fills and confirms it. The gateway is
    // left as it was loaded.
    QTimer::singleShot(0, &pg, [&] {
        NetworkSettingsDialog* w = pg.networkWindow();
        EXPECT_EQ(w->text(NetworkSettingsDialog::Address), QStringLiteral("127.0.0.1"));
        w->ShowNetworkSettings(QStringLiteral("127.0.0.9"), NetworkSettingsDialog::Address);
        w->ShowNetworkSettings(QStringLiteral("255.255.255.0"), NetworkSettingsDialog::Mask);
        w->onExecute();
    });
    pg.onEditNetworkSettings();
    // The window stays live while the server changes the controller's settings.
    EXPECT_FALSE(panel->isEnabled());
    // The panel stays disabled until the change has ended, which prevents checking the result any
    // earlier.
    EXPECT_TRUE(runUntil([&] { return !pg.changeRun->isRunning(); }));
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_EQ(script.lastText(), QStringLiteral("Cетевые настройки успешно изменены."));
    // No second search is made: the row takes over the new address and mask by itself and keeps
    // the gateway.
    EXPECT_EQ(listed(pg), QStringList{QStringLiteral("00:11:3A:00:00:01 127.0.0.9 255.255.255.0 127.0.0.1")});
    EXPECT_EQ(sim->requestsOf(QStringLiteral("broadcastchange")).first().value(QStringLiteral("param1")).toString(),
              QStringLiteral("FD02021E2200113A0000017F000009FFFFFF007F000001"));
    // The controller answers at its new address now.
    EXPECT_EQ(standIns->address(QStringLiteral("00113A000001")), QStringLiteral("127.0.0.9"));
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.9"), standIns->tcpPort(QStringLiteral("00113A000001")));
    EXPECT_TRUE(s.waitForConnected(2000));
}

TEST_F(NetworkSearch, SettingsReplyOfTwoLinesOrNoneInTime)
{
    ControllerAddPage& pg = page();
    pg.broadcastList->AddRow({QStringLiteral("00:11:3A:00:00:01"), QStringLiteral("10.0.0.5"), QStringLiteral("255.0.0.0"),
                              QStringLiteral("10.0.0.1")});
    pg.broadcastList->SetRow(1);
    // Confirms the window with the values it was loaded with. It must be called before each
    // onEditNetworkSettings, since one shot serves one window.
    auto confirm = [&] { QTimer::singleShot(0, &pg, [&] { pg.networkWindow()->onExecute(); }); };

    sim->queueReply(QStringLiteral("broadcastchange"), serversim::Reply::ok(QStringLiteral("task"), QStringList{QStringLiteral("5")}));
    sim->queueReply(QStringLiteral("gettask"), serversim::Reply::ok(QStringLiteral("ok"), QStringList{answerLine(QStringLiteral("00113A000001")),
                                                                                                    answerLine(QStringLiteral("00113A000002"))}));
    confirm();
    pg.onEditNetworkSettings();
    EXPECT_TRUE(runUntil([&] { return !pg.changeRun->isRunning(); }));
    EXPECT_EQ(script.lastText(),
              QStringLiteral("Cетевые настройки успешно изменены. Обновите список доступных для добавления контроллеров."));
    EXPECT_EQ(pg.broadcastList->Cells(1, 1), QStringLiteral("10.0.0.5"));

    // No answer in time: polls at 1, 4, 7 and 10 seconds, the last one past the limit.
    sim->clearRequests();
    sim->queueReply(QStringLiteral("broadcastchange"), serversim::Reply::ok(QStringLiteral("task"), QStringList{QStringLiteral("6")}));
    // A standing reply rather than a queued one, as the same "process" has to answer all four
    // polls. It is also the status that ends the failure message.
    sim->setReply(QStringLiteral("gettask"), serversim::Reply::ok(QStringLiteral("process")));
    confirm();
    pg.onEditNetworkSettings();
    EXPECT_TRUE(runUntil([&] { return !pg.changeRun->isRunning(); }));
    EXPECT_EQ(script.lastText(), QStringLiteral("Не удалось изменить сетевые настройки: process"));
    EXPECT_EQ(sim->requestsOf(QStringLiteral("gettask")).size(), 4);
    EXPECT_TRUE(panel->isEnabled());
}

TEST_F(NetworkSearch, SettingsWindowRefusesEachRowWithItsMessage)
{
    NetworkSettingsDialog w;
    struct Case {
        const char* address;
        const char* mask;
        const char* gateway;
        const char* message;
    } cases[] = {{"10.0.0.255", "255.255.255.0", "10.0.0.1", "Укажите правильный IP-адрес"},
                 {"10.0.0.5", "255.255.256.0", "10.0.0.1", "Укажите правильную маску подсети"},
                 {"10.0.0.5", "0.0.0.0", "0.0.0.1", "Укажите правильный основной шлюз"},
                 {"10.0.0.5", "255.255.255.255", "10.0.0.1", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        w.ShowNetworkSettings(QString::fromLatin1(c.address), NetworkSettingsDialog::Address);
        w.ShowNetworkSettings(QString::fromLatin1(c.mask), NetworkSettingsDialog::Mask);
        w.ShowNetworkSettings(QString::fromLatin1(c.gateway), NetworkSettingsDialog::Gateway);
        // The window is reused, and a result of Accepted would otherwise stay and hide a refusal
        // in a case added after the accepted one.
        w.setResult(0);
        script.clear();
        w.onExecute();
        EXPECT_EQ(script.lastText(), c.message ? QString::fromUtf8(c.message) : QString());
        EXPECT_EQ(w.result(), c.message ? 0 : int(QDialog::Accepted));
    }
}
