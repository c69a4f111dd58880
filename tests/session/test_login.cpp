// The login window against the simulator over real sockets and the real main database.
#include "platform/crypto/crypto.h"
#include "support/qstringprint.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "serversim/serversim.h"
#include "session/ui/countdownquestion.h"
#include "session/ui/logindialog.h"
#include "session/clientconfig.h"
#include "platform/crypto/digests.h"
#include "session/sessionstate.h"
#include "session/loginprocess.h"
#include "session/servercommands.h"
#include "session/settings.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace vessar::session;
using vessar::crypto::Md5DigestToHex;
using vessar::crypto::Md5OfText;


using vessar::ui::Button;
using vessar::ui::Icon;

namespace {

using testsupport::waitUntil;

// Demo data: admin/admin (type 1), operator/operator (type 3).
testsupport::TestDatabases& demoDatabases()
{
    // Built at the first call and kept until the program ends, so the login tests share one pair
    // of databases. What a test writes there stays for the tests after it.
    static testsupport::TestDatabases d(true);
    return d;
}

// Keeps the order in which the simulator lists its requests, so a test can compare the whole
// exchange or check that "bye" came last.
QStringList commandsOf(const serversim::ServerSim& sim)
{
    QStringList out;
    for (const auto& r : sim.requests())
        out << r.command();
    return out;
}

// gtest builds a new fixture for each test, so the settings folder, simulator and message script
// start fresh. The session state, the client configuration and the request time-out are
// process-wide and have to be set back by hand in SetUp and TearDown.
class LoginTest : public ::testing::Test {
protected:
    // The session state as before a login, talking to the simulator.
    void resetSession()
    {
        // The reset comes first, because the values set below it would otherwise be wiped again.
        vessar::session::state().reset();
        vessar::session::state().setClientIdent(clientConfig().clientIdent);
        vessar::session::state().setDbPassword(clientConfig().defaultDbPassword);
        // SetUp calls this before the simulator exists and sets the port itself after start().
        // Calls from a test body find the simulator running and restore its port here.
        if (sim)
            vessar::session::state().setServerPort(sim->cmdPort());
    }

    void SetUp() override
    {
        // DatabasePasswordEmptyDefaultOrEncrypted changes this global object. It goes back to its
        // defaults before resetSession copies the client ident and the default database password
        // out of it.
        clientConfig() = ClientConfig{};
        resetSession();
        ASSERT_TRUE(m_settings.isValid());
        vessar::session::state().setSettingsDir(m_settings.path());
        // The offscreen screen is smaller than 1024 x 768.
        testsupport::writeSetting("trespass", "bad_resolution", "1");
        // The simulator hands out the location and password of the demo databases, so after the
        // socket exchange the login opens a real database.
        serversim::Options o;
        o.dbLocation = demoDatabases().location();
        o.dbPassword = testsupport::fbPassword();
        sim = std::make_unique<serversim::ServerSim>(o);
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        // The simulator's port is taken over after start() has succeeded; the resetSession call
        // above ran without a simulator and could not set it.
        vessar::session::state().setServerPort(sim->cmdPort());
        // No login test waits for a request to time out (an unreachable server refuses at once),
        // while the simulator's first "login" attaches to the database: on a loaded machine, or
        // under a sanitizer, that took more than 2 s, and the press failed with "no server".
        SetJsonRequestTimeoutMs(15000);
        // The database server and the client library of the test machine may differ: go on.
        script.onMessage = [](const vessar::ui::MessageRecord& r) {
            // The comparison is case-sensitive: "ВНИМАНИЕ! (20)" of the version question gets Yes,
            // while "Внимание!" of the clock warning and "Ошибка" get None.
            return r.caption.startsWith("ВНИМАНИЕ!") ? Button::Yes : Button::None;
        };
    }
    void TearDown() override
    {
        // The time-out is not tied to the fixture, so the long value from SetUp would otherwise
        // stay in force for whatever test runs next in this process.
        sim.reset();
        SetJsonRequestTimeoutMs(5000);
    }

    // The constructor already reads the settings and checks the screen, so a test must write its
    // settings before calling this. The window is not shown here; a test that needs the activation
    // step calls FormActivate itself. The edit text is set last so that the simulator's address
    // wins over the stored server list.
    std::unique_ptr<LoginDialog> window()
    {
        auto w = std::make_unique<LoginDialog>();
        w->process()->setTiming({10, 20, 1, 1});
        w->serverBox->setEditText("127.0.0.1");
        return w;
    }

    // Types the login and password, presses "ОК" and waits until the press has ended.
    void press(LoginDialog& w, const QString& login, const QString& password)
    {
        w.loginEdit->setText(login);
        w.passwordEdit->setText(password);
        // click() does nothing on a disabled button. The wait below would then end at once, and
        // the checks after press() would see the old state.
        w.okButton->click();
        ASSERT_TRUE(waitUntil([&] { return !w.process()->running(); }));
    }

    // Declared first and so destroyed last: the folder is removed after the script and the
    // simulator pointer are gone.
    QTemporaryDir m_settings;
    std::unique_ptr<serversim::ServerSim> sim;
    vessar::ui::MessageScript script;
};

TEST_F(LoginTest, GoodLoginFillsTheSessionStateAndTheServerList)
{
    testsupport::writeSetting("server", "ip", "a,127.0.0.1,c");
    auto w = window();
    ASSERT_EQ(w->serverBox->count(), 3);
    EXPECT_EQ(w->serverBox->itemText(0), "a");
    EXPECT_EQ(w->serverBox->itemText(1), "127.0.0.1");
    // Letter case of the login differs from the account's; the account check ignores it.
    press(*w, "ADMIN", "admin");

    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(script.records().empty()) << script.lastText().toStdString();
    // This is the whole exchange in its fixed order. There is no "bye", because a successful login
    // leaves its server session open for the program.
    EXPECT_EQ(commandsOf(*sim),
              QStringList({"login", "getdb", "getdbpass", "firmware", "getserverversion", "gettime"}));
    const QJsonObject loginReq = sim->requestsOf("login").first();
    // The five fields checked below plus "command" itself make six; a field added to the request
    // must be counted here too.
    EXPECT_EQ(loginReq.keys().size(), 6);
    EXPECT_EQ(loginReq.value("user").toString(), "ADMIN");
    EXPECT_EQ(loginReq.value("password").toString(), "218F60A4646382DF68F2993D74C3FB8C");
    EXPECT_EQ(loginReq.value("uniqueid").toString(), vessar::session::state().sessionUniqueId());
    EXPECT_EQ(vessar::session::state().sessionUniqueId().size(), 32);
    EXPECT_EQ(loginReq.value("client").toString(), clientConfig().clientIdent);
    // The version is shown on screen with "сборка" but sent with "build": a text like "1.2.3
    // сборка 4" goes out as "1.2.3 build 4".
    EXPECT_TRUE(loginReq.value("clientversion").toString().contains(" build "));
    EXPECT_FALSE(loginReq.value("clientversion").toString().contains("сборка"));

    EXPECT_EQ(vessar::session::state().operatorLogin(), "ADMIN");
    EXPECT_EQ(vessar::session::state().operatorPassHash(), "218F60A4646382DF68F2993D74C3FB8C");
    EXPECT_EQ(vessar::session::state().operatorType(), 1);
    EXPECT_EQ(vessar::session::state().serverHost(), "127.0.0.1");
    EXPECT_EQ(vessar::session::state().dbLocation(), demoDatabases().location());
    EXPECT_TRUE(vessar::session::state().dbPathSlash());
    EXPECT_EQ(vessar::session::state().dbPassword(), testsupport::fbPassword());
    EXPECT_EQ(vessar::session::state().serverVersion(), (std::array<quint16, 5>{3, 2, 60, 1, 0}));
    EXPECT_TRUE(sim->activeKeys().contains(vessar::session::state().serverAccessKey()));
    // The connection opened for the login checks is closed again even on success, while the access
    // key stays active on the server.
    EXPECT_FALSE(w->process()->databaseOpen());
    EXPECT_EQ(testsupport::readSetting("server", "ip", ""), "127.0.0.1,a,c");
    EXPECT_EQ(testsupport::readSetting("server", "autologin", ""), "");

    // The operator's own sets come from the account.
    resetSession();
    sim->clearRequests();
    auto w2 = window();
    press(*w2, "operator", "operator");
    EXPECT_EQ(w2->result(), QDialog::Accepted);
    EXPECT_EQ(vessar::session::state().operatorType(), 3);
    EXPECT_EQ(vessar::session::state().operatorSet(), "0002"); // the demo observer sees the person
}

// Only wrong passwords use up attempts: two failed connections first leave all three.
TEST_F(LoginTest, ThreeWrongPasswordsEndTheProgram)
{
    // One window serves all the presses, because the attempts are counted in its login process; a
    // new window would start again with three. The count stays at 3 through both failed
    // connections, then goes to 2, 1 and the end.
    auto w = window();
    ASSERT_TRUE(sim->setReachable(false));
    for (int i = 0; i < 2; ++i) {
        script.clear();
        press(*w, "admin", "admin");
        EXPECT_EQ(script.lastText(), kNoServerText);
        EXPECT_EQ(script.records().back().caption, "Ошибка");
        EXPECT_EQ(script.records().back().icon, Icon::Critical);
        EXPECT_TRUE(w->okButton->isEnabled());
        EXPECT_EQ(w->loginEdit->text(), "admin"); // kept for another try
    }
    ASSERT_TRUE(sim->setReachable(true));
    // Cleared once before the wrong passwords, so the empty record list after the second one
    // proves that both were reported in the status text and not in a message box.
    script.clear();

    press(*w, "admin", "wrong");
    EXPECT_EQ(w->statusText(), WrongPasswordText(2));
    EXPECT_TRUE(w->statusText().endsWith("У Вас осталось две попытки."));
    EXPECT_TRUE(w->loginEdit->text().isEmpty());
    EXPECT_TRUE(w->passwordEdit->text().isEmpty());
    EXPECT_TRUE(w->loginEdit->isEnabled());
    EXPECT_FALSE(w->terminated());

    press(*w, "admin", "wrong");
    EXPECT_TRUE(w->statusText().endsWith("У Вас осталась одна попытка."));
    EXPECT_TRUE(script.records().empty());

    // An unknown login uses up an attempt just as a wrong password does. The last failure is told
    // in a message box, since the window ends with it.
    press(*w, "nobody", "wrong");
    EXPECT_EQ(script.lastText(), kWrongPasswordLastText);
    EXPECT_TRUE(w->terminated());
    EXPECT_EQ(w->result(), QDialog::Rejected);
}

TEST_F(LoginTest, EachServerErrorGivesItsMessage)
{
    // The field ends tells whether the error closes the program or leaves the window ready for
    // another press. Both occur for "firmware": the answer "yes" lets the operator try again, an
    // error reply ends the program.
    struct Case {
        const char* command;
        serversim::Reply reply;
        QString message;
        bool ends;
    } cases[] = {
        {"login", serversim::Reply::fail("monopoly"), kMonopolyText, false},
        {"login", serversim::Reply::fail("monopoly2"), kMonopoly2Text, false},
        {"login", serversim::Reply::fail("lib_error"), "lib_error", false},
        {"login", serversim::Reply::raw("<html>busy</html>"), kNotJsonError, false},
        {"getdb", serversim::Reply::fail("no database"), "no database", false},
        {"getdbpass", serversim::Reply::fail("denied"), "denied", false},
        {"getserverversion", serversim::Reply::fail("busy"), "busy", false},
        {"gettime", serversim::Reply::fail("no clock"), "no clock", false},
        {"gettime", serversim::Reply::ok("12:30"), kBadClockAnswerText, false},
        {"firmware", serversim::Reply::ok("yes"), kFirmwareUpdateText, false},
        {"firmware", serversim::Reply::fail("firmware?"), "firmware?", true},
    };
    // The session state is not reset between the cases, so each login starts from what the failed
    // one before it left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.message.toStdString());
        sim->clearReplies();
        sim->clearRequests();
        // The one command named gets the prepared reply and the others their normal ones, so the
        // login runs up to that step and stops there.
        sim->queueReply(c.command, c.reply);
        script.clear();
        auto w = window();
        press(*w, "admin", "admin");
        ASSERT_FALSE(script.records().empty());
        EXPECT_EQ(script.lastText(), c.message);
        EXPECT_EQ(script.records().back().caption, "Ошибка");
        EXPECT_EQ(w->terminated(), c.ends);
        EXPECT_NE(w->result(), QDialog::Accepted);
        // Nothing of the attempt stays open: no database connection, no server session.
        EXPECT_FALSE(w->process()->databaseOpen());
        EXPECT_TRUE(sim->activeKeys().isEmpty());
        EXPECT_TRUE(vessar::session::state().serverAccessKey().isEmpty());
        // A refused "login" gives no session, so there is nothing to close. From "getdb" on a key
        // has been issued, and the attempt must give it back with "bye".
        if (QString(c.command) != "login") {
            EXPECT_EQ(commandsOf(*sim).last(), "bye");
        }
        if (!c.ends) {
            EXPECT_TRUE(w->okButton->isEnabled());
            EXPECT_TRUE(w->serverBox->isEnabled());
            EXPECT_TRUE(w->statusText().isEmpty());
            // None of these errors counts as a wrong password, so all three attempts remain.
            EXPECT_EQ(w->process()->attemptsLeft(), 3);
        }
    }
}

// After a stop at the server checks the next press starts clean and can succeed.
TEST_F(LoginTest, PressingOkAgainAfterAStopLogsInCleanly)
{
    sim->setFirmwareUpdating(true);
    auto w = window();
    press(*w, "admin", "admin");
    EXPECT_EQ(script.lastText(), kFirmwareUpdateText);
    EXPECT_FALSE(w->process()->databaseOpen());
    EXPECT_TRUE(sim->activeKeys().isEmpty());
    sim->setFirmwareUpdating(false);
    press(*w, "admin", "admin");
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // Exactly one key: the stopped attempt gave its own back, and the second press opened a single
    // new session.
    EXPECT_EQ(sim->activeKeys().size(), 1);
}

TEST_F(LoginTest, ServerBelowTheMinimumVersionIsRefusedWithBye)
{
    struct Case {
        const char* version;
        bool refused;
    } cases[] = {
        {"3.1.99.0.0", true}, {"3.2.42.0.0", true}, {"2.9.0.0.0", true},
        {"3.2.43.0.0", false}, {"4.0.0.0.0", false}, {"3.2.1.0", false}, {"error", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        resetSession();
        sim->setServerVersion(c.version);
        sim->clearRequests();
        script.clear();
        auto w = window();
        press(*w, "admin", "admin");
        if (c.refused) {
            ASSERT_EQ(script.records().size(), 1u);
            // Dereferencing without a check holds because the refused versions in the table all
            // have five parts; a new refused case must parse as well.
            const auto v = *ParseServerVersion(c.version);
            EXPECT_EQ(script.lastText(),
                      QString("Недопустимая версия сервера Вессар!\r\nТекущая версия сервера Вессар: %1.%2.%3 build 0\r\n"
                              "Минимально допустимая версия сервера Вессар: 3.2.43 build 82")
                          .arg(v[0]).arg(v[1]).arg(v[2]));
            EXPECT_TRUE(w->terminated());
            EXPECT_EQ(commandsOf(*sim).last(), "bye");
            EXPECT_TRUE(sim->activeKeys().isEmpty());
        } else {
            EXPECT_EQ(w->result(), QDialog::Accepted) << script.lastText().toStdString();
        }
    }
}

TEST_F(LoginTest, DatabasePasswordEmptyDefaultOrEncrypted)
{
    // The default database password of this configuration is the test server's password.
    clientConfig().defaultDbPassword = testsupport::fbPassword();
    // arrange runs after the common reset in the loop, so a case states just what differs. The
    // encrypted case changes nothing, as that is the simulator's normal answer.
    struct Case {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"empty", [&] { sim->setEmptyDbPass(true); }},
        {"default", [&] { sim->queueReply("getdbpass", serversim::Reply::ok(testsupport::fbPassword())); }},
        {"encrypted", [&] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim->setEmptyDbPass(false);
        // Needed after the change of defaultDbPassword above: SetUp had already copied the earlier
        // default into the session state.
        resetSession();
        c.arrange();
        auto w = window();
        press(*w, "admin", "admin");
        EXPECT_EQ(w->result(), QDialog::Accepted) << script.lastText().toStdString();
        EXPECT_EQ(vessar::session::state().dbPassword(), testsupport::fbPassword());
    }
    // Pure rule: the default is never decrypted; anything else is.
    const QString enc = vessar::crypto::encryptToBase64("K", "secret");
    // The arguments are the server's answer, the default password and the key. An answer equal to
    // the default is taken as plain text, so it must be compared before any decryption is tried.
    EXPECT_EQ(DatabasePasswordFrom("", "dflt", "K"), "dflt");
    EXPECT_EQ(DatabasePasswordFrom("dflt", "dflt", "K"), "dflt");
    EXPECT_EQ(DatabasePasswordFrom(enc, "dflt", "K"), "secret");
}

TEST_F(LoginTest, DatabaseThatCannotBeOpenedEndsTheProgramWithBye)
{
    // The server side of the login works and a session is open; the failure comes when the client
    // opens the database in this folder. That is why a "bye" is expected below.
    sim->queueReply("getdb", serversim::Reply::ok("/nonexistent/folder"));
    auto w = window();
    press(*w, "admin", "admin");
    ASSERT_EQ(script.records().size(), 1u);
    // Only the fixed start and the label of the cause are compared, because the cause itself comes
    // from the database library.
    EXPECT_TRUE(script.lastText().startsWith(
        "Невозможно соединиться с базой данных. Приложение будет закрыто.\rКод ошибки: 3355"));
    EXPECT_TRUE(script.lastText().contains("\rПричина ошибки: "));
    EXPECT_TRUE(w->terminated());
    EXPECT_EQ(commandsOf(*sim).last(), "bye");
    EXPECT_TRUE(sim->activeKeys().isEmpty());
}

TEST_F(LoginTest, AccountRefusedByTheAccountCheckEndsTheProgram)
{
    // The server knows the operator, the main database does not.
    sim->addUser("ghost", Md5DigestToHex(Md5OfText("boo")));
    // The server accepts this login, so a session exists by the time the account is looked up in
    // the main database. The refusal has to undo both: the key is given back and the operator
    // login emptied.
    auto w = window();
    press(*w, "ghost", "boo");
    EXPECT_EQ(script.lastText(), kAuthFailedText);
    EXPECT_TRUE(w->terminated());
    EXPECT_TRUE(vessar::session::state().operatorLogin().isEmpty());
    EXPECT_TRUE(sim->activeKeys().isEmpty());
}

TEST_F(LoginTest, DifferentDatabaseVersionsAskWithACountdown)
{
    struct Case {
        Button answer;
        bool accepted;
    } cases[] = {{Button::Yes, true}, {Button::No, false}, {Button::None, false}};
    for (const Case& c : cases) {
        resetSession();
        sim->clearRequests();
        script.clear();
        // Button::None stands for the box dismissed by the count-down.
        script.onMessage = {};
        // With the fixture's hook removed, the answer given here decides. Left in place, the hook
        // would say Yes to this caption in all three cases.
        script.answer(c.answer);
        auto w = window();
        // Fixed versions replace the real ones, which depend on the machine and may be equal, in
        // which case no question would appear. This must be set before the press.
        w->process()->readVersions = [](vessar::db::Session&) {
            return std::pair<QString, QString>("3.0.11", "3.0.7");
        };
        press(*w, "admin", "admin");
        ASSERT_FALSE(script.records().empty());
        const auto& q = script.records().front();
        EXPECT_EQ(q.caption, "ВНИМАНИЕ! (20)");
        EXPECT_EQ(q.text, LibraryMismatchText("3.0.11", "3.0.7"));
        EXPECT_TRUE(q.text.contains("Версия сервера БД: 3.0.11\r\nВерсия библиотеки fbclient.dll: 3.0.7\r\n\r\n"));
        EXPECT_EQ(w->result() == QDialog::Accepted, c.accepted);
        // No and a box that runs out have the same effect: the program ends and the server session
        // is closed. Only an explicit Yes goes on.
        EXPECT_EQ(w->terminated(), !c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(commandsOf(*sim).last(), "bye");
            EXPECT_FALSE(w->process()->databaseOpen());
        }
    }
}

// The real box (no script): the caption counts down and the box goes away by itself.
TEST(LoginCountdown, BoxIsDismissedWhenTheCountReachesZero)
{
    QStringList captions;
    QTimer watch;
    // AskWithCountdown blocks until the box closes, so the captions are gathered by a timer that
    // fires inside the box's own event loop. A caption is stored when it differs from the last
    // one, which leaves one entry per count.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            if (captions.isEmpty() || captions.last() != box->windowTitle())
                captions << box->windowTitle();
    });
    // Has to start before the blocking call below. The short interval keeps a count from passing
    // between two looks.
    watch.start(1);
    QElapsedTimer t;
    t.start();
    const Button b = AskWithCountdown("Продолжить?", 3, 20, 60);
    EXPECT_EQ(b, Button::None);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(captions.contains("ВНИМАНИЕ! (2)")) << captions.join(",").toStdString();
    EXPECT_TRUE(captions.contains("ВНИМАНИЕ! (1)")) << captions.join(",").toStdString();
}

TEST_F(LoginTest, ClockWarningOnlyWhenTheWorkstationRunsAhead)
{
    // A negative offset sets the server's clock back, so at -3 the workstation is three minutes
    // ahead and is warned. At 3 it is behind and nothing is shown. The login succeeds in all three
    // cases, as the warning does not stop it.
    for (int offset : {-3, 3, 0}) {
        SCOPED_TRACE(offset);
        sim->setClockOffsetMinutes(offset);
        script.clear();
        auto w = window();
        press(*w, "admin", "admin");
        EXPECT_EQ(w->result(), QDialog::Accepted);
        if (offset < 0) {
            ASSERT_EQ(script.records().size(), 1u);
            EXPECT_EQ(script.lastText(), kClockWarningText);
            EXPECT_EQ(script.records().back().caption, "Внимание!");
        } else {
            EXPECT_TRUE(script.records().empty());
        }
    }
}

TEST(LoginClock, RealDateTimesAcrossMonthYearAndCenturyEnds)
{
    // Server and local times are built in the same zone, so a difference between them comes from
    // the clock values alone.
    const QTimeZone tz = QTimeZone::systemTimeZone();
    auto at = [&](int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi), tz); };
    struct Case {
        QDateTime server;
        QDateTime local;
        ClockCheck expected;
    } cases[] = {
        // A short month's end: 28 Feb 23:59 on the server, 1 Mar 00:01 here (2 minutes).
        {at(2023, 2, 28, 23, 59), at(2023, 3, 1, 0, 1), ClockCheck::Ok},
        {at(2023, 2, 28, 23, 58), at(2023, 3, 1, 0, 1), ClockCheck::Warn},
        {at(2024, 4, 30, 23, 59), at(2024, 5, 1, 0, 0), ClockCheck::Ok},
        // The year's end, where the counts of late December and early January overlap.
        {at(2024, 12, 31, 23, 59), at(2025, 1, 1, 0, 1), ClockCheck::Ok},
        {at(2024, 12, 25, 10, 0), at(2024, 12, 25, 10, 5), ClockCheck::Warn},
        {at(2025, 1, 1, 10, 0), at(2025, 1, 1, 10, 2), ClockCheck::Ok},
        {at(2024, 11, 30, 12, 0), at(2024, 11, 30, 12, 0), ClockCheck::Ok},
        // The century's end.
        {at(2099, 12, 31, 23, 58), at(2100, 1, 1, 0, 0), ClockCheck::Ok},
        {at(2099, 12, 31, 23, 50), at(2100, 1, 1, 0, 0), ClockCheck::Warn},
        // The server ahead is never a warning.
        {at(2024, 6, 1, 12, 30), at(2024, 6, 1, 12, 0), ClockCheck::Ok},
    };
    // The count takes a year as 525600 minutes (365 days) and a month as 44640 (31 days), so two
    // counts cannot simply be subtracted: 28 February 23:59 and 1 March 00:01 lie 4322 apart, not
    // 2. Dates can also share a count: 12 * 44640 + 25 * 1440 for 25 December equals 525600 +
    // 44640 + 1440 for the next 1 January, both 571680. The local time must settle which date is
    // meant.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server.toString().toStdString() + " / " + c.local.toString().toStdString());
        EXPECT_EQ(CheckServerClock(QString::number(ClockMinutes(c.server)), c.local), c.expected);
        // The simulator counts the same way.
        EXPECT_EQ(ClockMinutes(c.server), serversim::ServerSim::clockMinutes(c.server));
    }
    const QDateTime now = at(2024, 6, 1, 12, 0);
    // An empty answer passes without a warning, unlike a text that is no usable count. The long
    // number below does not fit in 64 bits and must be refused, not wrapped round to some valid
    // time.
    EXPECT_EQ(CheckServerClock("", now), ClockCheck::Ok);
    EXPECT_EQ(CheckServerClock("12:00", now), ClockCheck::Invalid);
    EXPECT_EQ(CheckServerClock("-5", now), ClockCheck::Invalid);
    EXPECT_EQ(CheckServerClock("99999999999999999999", now), ClockCheck::Invalid);
    // 30 February is no moment (and no other date has its count).
    EXPECT_EQ(CheckServerClock(QString::number(24 * 525600 + 2 * 44640 + 30 * 1440), now), ClockCheck::Invalid);
}

TEST_F(LoginTest, AutomaticLoginRoundTrip)
{
    {
        // The inner block destroys this window before the next one is made, so the second can know
        // the login only from the settings file.
        auto w = window();
        w->autoLoginCheck->setChecked(true);
        press(*w, "admin", "admin");
        ASSERT_EQ(w->result(), QDialog::Accepted);
    }
    const QString stored = testsupport::readSetting("server", "autologin", "");
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains("admin"));
    QFile f(vessar::session::Settings::filePath());
    // The file now holds a stored password, so neither the group nor other users may read it, even
    // though the entry is encrypted.
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // The next start fills the fields, locks them and logs in when autoLoginTimer fires.
    resetSession();
    sim->clearRequests();
    auto w = window();
    // Shortens the three-second delay for the test. It is set before FormActivate, which starts
    // the timer.
    w->autoLoginTimer->setInterval(20);
    w->FormActivate();
    EXPECT_EQ(w->loginEdit->text(), "admin");
    EXPECT_EQ(w->passwordEdit->text(), "admin");
    EXPECT_FALSE(w->loginEdit->isEnabled());
    EXPECT_FALSE(w->serverBox->isEnabled());
    EXPECT_TRUE(w->autoLoginCheck->isChecked());
    EXPECT_TRUE(w->autoLoginTimer->isActive());
    ASSERT_TRUE(waitUntil([&] { return w->result() == QDialog::Accepted; }));
    EXPECT_EQ(vessar::session::state().operatorLogin(), "admin");

    // Unticking within the delay stops it, empties the fields and forgets the saved login.
    auto w2 = window();
    // This window keeps the normal delay of 3000 ms, which leaves time to untick the box before
    // the timer fires.
    w2->FormActivate();
    ASSERT_TRUE(w2->autoLoginTimer->isActive());
    w2->autoLoginCheck->setChecked(false);
    EXPECT_FALSE(w2->autoLoginTimer->isActive());
    EXPECT_TRUE(w2->loginEdit->isEnabled());
    EXPECT_TRUE(w2->loginEdit->text().isEmpty());
    EXPECT_TRUE(w2->passwordEdit->text().isEmpty());
    EXPECT_EQ(testsupport::readSetting("server", "autologin", "x"), "");
}

TEST(LoginSavedLogin, PasswordWithColonsAndShortTexts)
{
    const QString key = "ABC12345678DEF_1234567";
    // "a:b:c" shows that the text is split at the first colon, so a password may contain colons.
    // "u:p" has 3 characters and is padded to 30; the last case has 15 + 1 + 40 = 56 and needs no
    // padding. The password ending in a space comes back without it, since it cannot be told from
    // the padding.
    struct Case {
        QString login, password;
    } cases[] = {{"admin", "a:b:c"}, {"u", "p"}, {"оператор", "пароль с пробелом "}, {"long_login_name", QString(40, 'x')}};
    for (const Case& c : cases) {
        const QString enc = EncryptSavedLogin(key, c.login, c.password);
        // login ":" password padded to 30 characters at least
        QByteArray plain;
        ASSERT_TRUE(vessar::crypto::decryptFromBase64(key.toUtf8(), enc, &plain));
        // Measured in characters after decoding, because a Cyrillic letter takes two bytes in
        // UTF-8 and a byte count would pass too early.
        EXPECT_GE(QString::fromUtf8(plain).size(), 30);
        const auto back = DecryptSavedLogin(key, enc);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->login, c.login);
        // Trailing spaces are cut, as the padding is.
        EXPECT_EQ(back->password, QString(c.password).remove(QRegularExpression(" +$")));
    }
    // An empty or undecodable entry gives no value at all, so a caller can tell it from a saved
    // login with empty fields.
    EXPECT_FALSE(DecryptSavedLogin(key, "").has_value());
    EXPECT_FALSE(DecryptSavedLogin(key, "***").has_value());
}

TEST(LoginRules, DatabaseFolderSeparatorsAndVersions)
{
    auto a = DatabaseLocationFrom("srv", "/var/db");
    EXPECT_EQ(a.mainFile, "srv:/var/db/CBASE.FDB");
    EXPECT_TRUE(a.slash);
    auto b = DatabaseLocationFrom("srv", "C:\\db");
    EXPECT_EQ(b.mainFile, "srv:C:\\db\\CBASE.FDB");
    EXPECT_FALSE(b.slash);
    // With both separators in the folder the backslash wins, and the file name is joined with it.
    auto c = DatabaseLocationFrom("srv", "C:\\db/x");
    EXPECT_EQ(c.mainFile, "srv:C:\\db/x\\CBASE.FDB");
    EXPECT_FALSE(c.slash);

    EXPECT_FALSE(ParseServerVersion("3.2.1.0").has_value());
    EXPECT_FALSE(ParseServerVersion("error").has_value());
    // A part that is not a number is read as 0 as long as there are five parts; too few parts give
    // no value at all.
    EXPECT_EQ(*ParseServerVersion("3.x.43.9.1"), (ServerVersionNumbers{3, 0, 43, 9, 1}));
    // All zeros are let through although they are below the minimum, so this case needs its own
    // exception in the comparison.
    EXPECT_FALSE(ServerVersionTooOld({0, 0, 0, 0, 0}));
}

TEST_F(LoginTest, CreationChecksAndFields)
{
    // An 800 x 600 screen without [trespass] bad_resolution = 1 ends the program at once.
    testsupport::writeSetting("trespass", "bad_resolution", "0");
    {
        auto w = window();
        EXPECT_EQ(script.lastText(), kScreenTooSmallText);
        EXPECT_TRUE(w->terminated());
        // exec() has to return by itself here. If the window opened after the failed screen check,
        // the test would hang in its event loop.
        EXPECT_EQ(w->exec(), QDialog::Rejected);
    }
    testsupport::writeSetting("trespass", "bad_resolution", "1");
    testsupport::writeSetting("setup", "startprogressoff", "01");
    testsupport::writeSetting("server", "ip", "srv1,srv2");
    script.clear();
    {
        // Made directly, because window() would replace the selected host with 127.0.0.1.
        LoginDialog plain;
        EXPECT_EQ(plain.serverBox->currentText(), "srv1"); // the first stored host is selected
    }
    testsupport::writeSetting("server", "ip", "localhost");
    auto w = window();
    EXPECT_TRUE(script.records().empty());
    EXPECT_TRUE(vessar::session::state().noStartProgress());
    EXPECT_EQ(w->windowTitle(), "Вессар Контроль доступа - Клиент");
    // Still one entry: the address that window() typed into the box changes the edit text and not
    // the list.
    EXPECT_EQ(w->serverBox->count(), 1);
    EXPECT_EQ(w->serverBox->itemText(0), "localhost");
    EXPECT_TRUE(w->versionLabel->text().contains(" сборка "));
    EXPECT_EQ(w->passwordEdit->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(w->recoverySwitch->isVisible());
    EXPECT_EQ(w->autoLoginTimer->interval(), 3000);
    // These are Qt object names, looked up as strings at run time, so renaming one in the window
    // still compiles and fails only here.
    for (const char* name : {"AdvEdit2", "AdvEdit1", "AdvMaskEdit1", "checkbox1", "AdvGlowButton6", "AdvGlowButton1",
                             "Label252", "Label3", "Label5", "CheckBox2", "Timer2"})
        EXPECT_NE(w->findChild<QObject*>(name), nullptr) << name;

    // An empty login does nothing but put the focus there.
    w->loginEdit->clear();
    w->okButton->click();
    EXPECT_FALSE(w->process()->running());
    EXPECT_TRUE(sim->requests().isEmpty());

    // The recovery link ends the window with No after the recovery window.
    bool shown = false;
    // Replaces the real recovery window, which would otherwise wait for a user. The link then
    // closes the login with its own result and sends nothing to the server.
    w->showRecovery = [&] { shown = true; };
    w->onForgotPassword();
    EXPECT_TRUE(shown);
    EXPECT_EQ(w->result(), LoginDialog::ResultNo);
    EXPECT_TRUE(sim->requests().isEmpty());
}

} // namespace
