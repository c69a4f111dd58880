// The command channel against the server simulator over real sockets: request texts on the
// wire, reply reading, transport failures, the re-login, refusals and the controller wait.
#include "support/linkfixture.h"

#include "platform/db/db.h"
#include "platform/text/cp1251.h"
#include "session/ui/controllerupdatedialog.h"
#include "session/workerwait.h"
#include "support/fbfixture.h"

#include <QApplication>
#include <QJsonDocument>
#include <QTimer>

#include <atomic>
#include <thread>

using namespace vessar::session;

using serversim::Reply;
using serversim::WttMode;

namespace {

// Scripts the simulator's answer to "probe", sends that command straight through jsonrequest and
// returns the error text. Because it bypasses ExecServerCommand, no access key is added, no
// re-login takes place and no database row is written, so a test sees nothing but the reading of
// the reply. Pass `out` to get the answer and params as well.
QString probe(serversim::ServerSim& sim, const QByteArray& body, bool raw = false, jsonansw* out = nullptr)
{
    sim.setReply(QStringLiteral("probe"), Reply::raw(body));
    jsonansw a;
    jsonrequest(vessar::session::state().serverHost(), vessar::session::state().serverPort(), QStringLiteral("{\"command\":\"probe\"}"), a, raw);
    if (out)
        *out = a;
    return a.error;
}

} // namespace

TEST(JsonText, MembersInOrderAndEscapedAsAscii)
{
    // The members are passed as a list because their order matters: QJsonObject would sort the
    // keys and lose it. The values cover a quote, a backslash, control characters, Cyrillic
    // letters and a null string.
    const QString text = MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("setstat")},
                                              {QStringLiteral("param1"), QStringLiteral("Дверь \"A\"\\1\r\n\t\x01")},
                                              {QStringLiteral("accesskey"), QString()}});
    EXPECT_EQ(text, QStringLiteral("{\"command\":\"setstat\",\"param1\":\"\\u0414\\u0432\\u0435\\u0440\\u044c "
                                   "\\\"A\\\"\\\\1\\r\\n\\t\\u0001\",\"accesskey\":\"\"}"));
    // Any JSON reader gets the original values back.
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    EXPECT_EQ(o.value(QStringLiteral("param1")).toString(), QStringLiteral("Дверь \"A\"\\1\r\n\t\x01"));
}

TEST(SplitCommand, FieldsParametersAndLimits)
{
    struct Case {
        QString text;
        QStringList values; // command, param1, ...
    };
    // A bar closes a field, so one bar at the end adds no empty parameter: "beep|X|" gives command
    // and param1. A second one does: "beep|X||" gives param2 as an empty string. An empty field in
    // the middle keeps its place, as in "setstat|ABC||00", where param2 is empty and param3 is 00.
    // An empty text yields no members at all, not a command with an empty name.
    const std::vector<Case> cases = {
        {QStringLiteral("setstat|ABC||00"), {"setstat", "ABC", "", "00"}},
        {QStringLiteral("startevnarch|"), {"startevnarch"}},
        {QStringLiteral("beep|X|"), {"beep", "X"}},
        {QStringLiteral("beep|X||"), {"beep", "X", ""}},
        {QStringLiteral("syncrostat"), {"syncrostat"}},
        // A line break stays inside its parameter and shifts nothing.
        {QStringLiteral("unitronik|A\r\nB|C"), {"unitronik", "A\r\nB", "C"}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        const JsonMembers m = SplitServerCommand(c.text);
        QStringList values;
        for (qsizetype i = 0; i < m.size(); ++i) {
            // Names follow from the position alone: index 0 is "command" and index i is "param"
            // plus i, so the first parameter is param1, not param0.
            EXPECT_EQ(m[i].first, i == 0 ? QStringLiteral("command") : QStringLiteral("param") + QString::number(i));
            values << m[i].second;
        }
        EXPECT_EQ(values, c.values) << c.text.toStdString();
    }
    QString many = QStringLiteral("cmd");
    // The text has 301 fields, the command and 300 parameters. The split stops at 256 members,
    // which leaves param255 as the last one and drops p256 to p300 without an error.
    for (int i = 1; i <= 300; ++i)
        many += QStringLiteral("|p") + QString::number(i);
    const JsonMembers m = SplitServerCommand(many);
    // This has to be an ASSERT, since calling last() on an empty list is undefined.
    ASSERT_EQ(m.size(), 256);
    EXPECT_EQ(m.last(), std::make_pair(QStringLiteral("param255"), QStringLiteral("p255")));
}

// Gives a test its own simulator with a session already logged in to it. Host, port, access key
// and offline mark live in the global session state and not in the fixture, so whatever a test
// changes there has to be undone in TearDown.
class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override { sim = linktest::startLoggedIn(); }
    void TearDown() override
    {
        sim.reset();
        // Tests shorten the request time-out and mark the server offline, while
        // TransportFailuresAndTheTimeOut expects to start with the default of 5000 ms. Nothing of
        // that kind may carry over into the next test.
        linktest::resetLink();
    }
    std::unique_ptr<serversim::ServerSim> sim;
};

TEST_F(ChannelTest, RepliesAreReadIntoTheRecord)
{
    // Expected outcome of one reply body; all three fields of the record are compared, so a
    // failure that leaves an answer behind is caught too.
    struct Case {
        QByteArray body;
        QString error, answer, params;
    };
    // Params are trimmed and joined with bars: [" 12 ",3] becomes "12|3", and null leaves an empty
    // field, as in "1.5|true||a b". Params that are not an array read as empty. The number
    // 1234567890123456789 is above 2^53, so it must not pass through a double, which would change
    // its last digits. Success has to be the number 1: a missing value or the string "1" counts as
    // failure, and 2 has an error of its own. Valid JSON that is no object is told apart from text
    // that is not JSON.
    const std::vector<Case> cases = {
        {R"({"success":1,"answer":"ok","params":[" 12 ",3]})", "", "ok", "12|3"},
        {R"(  {"success":1,"answer":"ok","params":[]}  )", "", "ok", ""},
        {R"({"success":1,"answer":"x","params":[1.5,true,null,"a b"]})", "", "x", "1.5|true||a b"},
        {R"({"success":1,"answer":"task","params":[1234567890123456789]})", "", "task", "1234567890123456789"},
        {R"({"success":1,"answer":"x","params":"12"})", "", "x", ""},
        {R"({"success":1,"params":["a"]})", "", "", "a"},
        {R"({"success":0,"error":"monopoly"})", "monopoly", "", ""},
        // A failure without an error text still reads as a failure.
        {R"({"success":0})", kUnnamedServerError, "", ""},
        {R"({"success":0,"error":""})", kUnnamedServerError, "", ""},
        {R"({"success":"1","answer":"ok"})", kUnnamedServerError, "", ""},
        {R"({"answer":"ok"})", kUnnamedServerError, "", ""},
        {R"({"success":2,"answer":"ok"})", kBadSuccessError, "", ""},
        {"<html><body>502 Bad Gateway</body></html>", kNotJsonError, "", ""},
        {"", kNotJsonError, "", ""},
        {"[1,2]", kNotObjectError, "", ""},
        {R"("text")", kNotObjectError, "", ""},
        {"42", kNotObjectError, "", ""},
        {R"({"success":1} {"success":1})", kNotJsonError, "", ""},
    };
    for (const Case& c : cases) {
        // A fresh record for each body, so that values from the case before cannot make this one
        // pass.
        jsonansw a;
        probe(*sim, c.body, false, &a);
        EXPECT_EQ(a.error, c.error) << c.body.toStdString();
        EXPECT_EQ(a.answer, c.answer) << c.body.toStdString();
        EXPECT_EQ(a.params, c.params) << c.body.toStdString();
    }
}

TEST_F(ChannelTest, AStatusOtherThan200IsAnErrorWhateverTheBody)
{
    struct Case {
        Reply reply;
        bool raw;
        QString error;
    };
    // Where several errors compete, the order is: the server's own text, then the HTTP status,
    // then the general error for a failure without text. So lib_error with status 500 stays
    // "lib_error", while {"success":0} with 503 reads "HTTP error #503". Even 204, a success code
    // in HTTP, is an error here, and raw mode does not skip the check.
    const std::vector<Case> cases = {
        {Reply::ok(QStringLiteral("ok")).withStatus(500), false, QStringLiteral("HTTP error #500")},
        {Reply::ok(QStringLiteral("ok")).withStatus(500), true, QStringLiteral("HTTP error #500")},
        {Reply::ok(QStringLiteral("ok"), QStringList{"1"}).withStatus(204), false, QStringLiteral("HTTP error #204")},
        {Reply::raw("<html>Not Found</html>").withStatus(404), false, QStringLiteral("HTTP error #404")},
        {Reply::raw(R"({"success":0})").withStatus(503), false, QStringLiteral("HTTP error #503")},
        // The server's own error text says more than the status.
        {Reply::fail(QStringLiteral("lib_error")).withStatus(500), false, QStringLiteral("lib_error")},
        {Reply::ok(QStringLiteral("ok")), false, QString()},
    };
    for (const Case& c : cases) {
        sim->setReply(QStringLiteral("probe"), c.reply);
        jsonansw a;
        jsonrequest(vessar::session::state().serverHost(), vessar::session::state().serverPort(),
                    QStringLiteral("{\"command\":\"probe\"}"), a, c.raw);
        EXPECT_EQ(a.error, c.error) << c.reply.status << " " << c.reply.body.toStdString();
        // The bodies of some failing cases carry "ok" and "1"; neither may reach the record, or a
        // caller looking at the answer alone would take the command as done.
        if (!c.error.isEmpty()) {
            EXPECT_EQ(a.answer, QString()) << c.reply.status;
            EXPECT_EQ(a.params, QString()) << c.reply.status;
        }
    }
}

TEST_F(ChannelTest, RepliesInUtf8OrCp1251AndRawMode)
{
    const QString text = QStringLiteral("Ошибка базы");
    // The same text must come out of both encodings. In CP1251 it begins with the bytes CE F8,
    // which cannot be UTF-8 because F8 is no continuation byte, so the two forms can be told apart
    // by their content.
    EXPECT_EQ(probe(*sim, QByteArrayLiteral("{\"success\":0,\"error\":\"") + text.toUtf8() + "\"}"), text);
    EXPECT_EQ(probe(*sim, QByteArrayLiteral("{\"success\":0,\"error\":\"") + vessar::text::toCp1251(text) + "\"}"), text);

    // Raw mode puts the whole body, with the white space around it trimmed, into the answer. The
    // JSON is not taken apart, so params stay empty although the body has some.
    jsonansw a;
    probe(*sim, "  {\"success\":1,\"answer\":\"ok\",\"params\":[1]}\r\n", true, &a);
    EXPECT_EQ(a.error, QString());
    EXPECT_EQ(a.answer, QStringLiteral("{\"success\":1,\"answer\":\"ok\",\"params\":[1]}"));
    EXPECT_EQ(a.params, QString());
}

TEST_F(ChannelTest, TransportFailuresAndTheTimeOut)
{
    EXPECT_EQ(JsonRequestTimeoutMs(), 5000);
    SetJsonRequestTimeoutMs(400);

    // No reply within the time-out.
    sim->setSlow(true);
    QElapsedTimer t;
    t.start();
    // The scripted "{}" must not be what is read: an object without success would give the error
    // for an unnamed failure instead of the one for a missing reply.
    EXPECT_EQ(probe(*sim, "{}"), QString::fromLatin1(kNoExchangeError));
    // The lower bound allows 20 ms of timer inaccuracy below the 400 ms set above. The upper one
    // lies well under the default of 5000 ms, which shows that the new time-out is in force.
    EXPECT_GE(t.elapsed(), 380);
    EXPECT_LT(t.elapsed(), 2000);
    sim->setSlow(false);

    // The exchange breaks off half-way.
    sim->setReply(QStringLiteral("probe"), Reply::broken());
    jsonansw a;
    jsonrequest(vessar::session::state().serverHost(), vessar::session::state().serverPort(), QStringLiteral("{\"command\":\"probe\"}"), a);
    // A broken exchange has a different error from a missing reply. The difference matters to
    // ExecServerCommand, which marks the server offline after the first but not after the second;
    // see TransportFailuresOfACommand.
    EXPECT_EQ(a.error, QString::fromLatin1(kExchangeFailedError));

    // Nobody listens.
    ASSERT_TRUE(sim->setReachable(false));
    t.restart();
    jsonrequest(vessar::session::state().serverHost(), vessar::session::state().serverPort(), QStringLiteral("{\"command\":\"online\"}"), a);
    EXPECT_EQ(a.error, QString::fromLatin1(kNoExchangeError));
    // The limit is below the 400 ms time-out, so a refused connection has to be reported at once
    // and not after the time-out has run down.
    EXPECT_LT(t.elapsed(), 300);
    ASSERT_TRUE(sim->setReachable(true));
    jsonrequest(vessar::session::state().serverHost(), vessar::session::state().serverPort(),
                MakeJsonObjectText({{"command", "online"}, {"accesskey", vessar::session::state().serverAccessKey()}}), a);
    // The record still held the error of the failed call, so a successful request has to clear it.
    EXPECT_EQ(a.error, QString());
}

TEST_F(ChannelTest, RequestsFromManyThreadsAtOnce)
{
    // Plain std::thread workers have no Qt event loop running, so jsonrequest must manage without
    // one and must not share request data between calls. Each worker has its own record; the key
    // is read once beforehand on the main thread.
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    const QString key = vessar::session::state().serverAccessKey();
    // The lambda takes `i` by value because the loop goes on changing it while the workers run;
    // the other captures outlive the threads, which are joined below.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            jsonansw a;
            jsonrequest(QStringLiteral("127.0.0.1"), sim->cmdPort(),
                        MakeJsonObjectText({{"command", "gettime"}, {"accesskey", key}, {"n", QString::number(i)}}), a);
            if (a.error.isEmpty() && !a.answer.isEmpty())
                ++good;
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(good.load(), 8);
    // Counting on the simulator's side as well shows that all eight requests arrived there as
    // separate ones.
    EXPECT_EQ(sim->requestsOf(QStringLiteral("gettime")).size(), 8);
}

TEST_F(ChannelTest, CommandTextTravelsWithTheAccessKey)
{
    jsonansw a;
    sim->setReply(QStringLiteral("setstat"), Reply::ok(QStringLiteral("ok"), QStringList{QStringLiteral(" 12 "), QStringLiteral("3")}));
    // The arguments are the command text, whether to wait for the controller, the device, the
    // record to fill and the command code for the database row. With the wait off, device and code
    // stay empty and 0.
    EXPECT_EQ(ExecServerCommand(QStringLiteral("setstat|ABC||00"), false, QString(), a, 0), ExecResult::Sent);
    EXPECT_EQ(a.error, QString());
    EXPECT_EQ(a.answer, QStringLiteral("ok"));
    EXPECT_EQ(a.params, QStringLiteral("12|3"));
    ASSERT_EQ(sim->requests().size(), 1);
    // Compared byte for byte: the access key comes last, after the parameters, and the empty
    // param2 is sent rather than left out.
    EXPECT_EQ(sim->requests().first().body,
              QByteArrayLiteral("{\"command\":\"setstat\",\"param1\":\"ABC\",\"param2\":\"\",\"param3\":\"00\",\"accesskey\":\"")
                  + vessar::session::state().serverAccessKey().toLatin1() + "\"}");

    // A line break inside a parameter does not split it.
    sim->clearRequests();
    ExecServerCommand(QStringLiteral("unitronik|строка 1\r\nстрока 2|7"), false, QString(), a, 0);
    const QJsonObject o = sim->lastRequest();
    EXPECT_EQ(o.value("param1").toString(), QStringLiteral("строка 1\r\nстрока 2"));
    EXPECT_EQ(o.value("param2").toString(), QStringLiteral("7"));
    // Had the line break been taken as a separator, the 7 would have moved on to param3.
    EXPECT_FALSE(o.contains("param3"));
    EXPECT_FALSE(CommandBusy());
}

TEST_F(ChannelTest, RefusalsLeaveTheRecordAlone)
{
    // Filled with marker values, so that any write by a refused command would show, even one that
    // merely clears the record.
    jsonansw a{QStringLiteral("e"), QStringLiteral("a"), QStringLiteral("p")};
    EXPECT_EQ(ExecServerCommand(QString(), false, QString(), a, 0), ExecResult::NoCommand);
    vessar::session::state().setServerOffline(true);
    EXPECT_EQ(ExecServerCommand(QStringLiteral("beep|1"), false, QString(), a, 0), ExecResult::Offline);
    EXPECT_EQ(a.error, QStringLiteral("e"));
    EXPECT_EQ(a.answer, QStringLiteral("a"));
    EXPECT_EQ(a.params, QStringLiteral("p"));
    // Both refusals are decided before anything goes on the wire; the caller learns the reason
    // from the return value alone.
    EXPECT_TRUE(sim->requests().isEmpty());
}

TEST_F(ChannelTest, ExpiredKeyIsRenewedOnceSilently)
{
    const QString oldKey = vessar::session::state().serverAccessKey();
    sim->expireKeys();
    jsonansw a;
    EXPECT_EQ(ExecServerCommand(QStringLiteral("beep|1"), false, QString(), a, 0), ExecResult::Sent);
    EXPECT_EQ(a.error, QString());
    EXPECT_EQ(a.answer, QStringLiteral("ok"));
    const QString newKey = vessar::session::state().serverAccessKey();
    EXPECT_NE(newKey, oldKey);

    const QList<serversim::Request> r = sim->requests();
    // The three requests are the command with the old key, the login, and the same command again
    // with the new key. The caller sees just the last reply, with no trace of the refusal.
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].object.value("accesskey").toString(), oldKey);
    // The login repeats the identity kept in the session state, including the stored password
    // hash, so the operator is not asked again. Member order is part of the comparison.
    EXPECT_EQ(r[1].body, MakeJsonObjectText({{"command", "login"},
                                             {"user", vessar::session::state().operatorLogin()},
                                             {"password", vessar::session::state().operatorPassHash()},
                                             {"uniqueid", vessar::session::state().sessionUniqueId()},
                                             {"client", vessar::session::state().clientIdent()}})
                             .toLatin1());
    EXPECT_EQ(r[2].object.value("accesskey").toString(), newKey);

    // Later commands go with the new key at once.
    sim->clearRequests();
    ExecServerCommand(QStringLiteral("beep|2"), false, QString(), a, 0);
    ASSERT_EQ(sim->requests().size(), 1);
    EXPECT_EQ(sim->lastRequest().value("accesskey").toString(), newKey);
}

TEST_F(ChannelTest, ReloginHappensAtMostOnce)
{
    // The server keeps refusing the key: one re-login, then its error is the result.
    sim->queueReply(QStringLiteral("beep"), Reply::fail(QStringLiteral("unknown accesskey")));
    // Two refusals are queued because the command goes out twice: the first triggers the login,
    // the second meets the repeated command. A third attempt would show in the counts below.
    sim->queueReply(QStringLiteral("beep"), Reply::fail(QStringLiteral("unknown accesskey")));
    jsonansw a;
    ExecServerCommand(QStringLiteral("beep|1"), false, QString(), a, 0);
    EXPECT_EQ(a.error, QStringLiteral("unknown accesskey"));
    EXPECT_EQ(sim->requestsOf(QStringLiteral("login")).size(), 1);
    EXPECT_EQ(sim->requestsOf(QStringLiteral("beep")).size(), 2);

    // The re-login itself fails: its error is the result and the command is not sent again.
    sim->clearRequests();
    const QString key = vessar::session::state().serverAccessKey();
    sim->expireKeys();
    sim->queueReply(QStringLiteral("login"), Reply::fail(QStringLiteral("unknown command #1002")));
    // Cleared because the record still holds the error of the first half.
    a = {};
    ExecServerCommand(QStringLiteral("beep|1"), false, QString(), a, 0);
    EXPECT_EQ(a.error, QStringLiteral("unknown command #1002"));
    EXPECT_EQ(sim->requestsOf(QStringLiteral("beep")).size(), 1);
    // A failed login leaves the old key in the state. Since that key is still refused, the next
    // command can try to log in again.
    EXPECT_EQ(vessar::session::state().serverAccessKey(), key);
    EXPECT_FALSE(CommandBusy());
}

TEST_F(ChannelTest, TransportFailuresOfACommand)
{
    SetJsonRequestTimeoutMs(300);
    jsonansw a;
    // No reply: the error is reported; the keep-alive decides about the link.
    ASSERT_TRUE(sim->setReachable(false));
    // Sent means that the command was handed to the transport, not that it succeeded, so callers
    // must look at the error as well.
    EXPECT_EQ(ExecServerCommand(QStringLiteral("beep|1"), false, QString(), a, 0), ExecResult::Sent);
    EXPECT_EQ(a.error, QString::fromLatin1(kNoExchangeError));
    EXPECT_FALSE(vessar::session::state().serverOffline());
    ASSERT_TRUE(sim->setReachable(true));

    // A broken exchange marks the server offline, and later commands are refused.
    sim->setReply(QStringLiteral("beep"), Reply::broken());
    a = {};
    EXPECT_EQ(ExecServerCommand(QStringLiteral("beep|1"), false, QString(), a, 0), ExecResult::Sent);
    EXPECT_EQ(a.error, QString::fromLatin1(kExchangeFailedError));
    EXPECT_EQ(a.answer, QString());
    EXPECT_TRUE(vessar::session::state().serverOffline());
    EXPECT_FALSE(CommandBusy());
    // The mark set by the broken exchange is enough for a refusal here; the simulator itself is
    // still reachable.
    EXPECT_EQ(ExecServerCommand(QStringLiteral("beep|1"), false, QString(), a, 0), ExecResult::Offline);
}

TEST_F(ChannelTest, TheWindowKeepsRunningWhileACommandWaitsForItsReply)
{
    // Sets how long the command below blocks: with no reply coming, it ends after about 400 ms.
    SetJsonRequestTimeoutMs(400);
    sim->setReply(QStringLiteral("beep"), Reply::silent());
    int ticksDuringTheCall = 0;
    int ticksTakingInput = 0; // ticks during the call that did not see the wait
    bool calling = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Counts ticks during the tested calls alone. Ticks outside them rightly find no wait in
        // progress and would spoil ticksTakingInput.
        if (calling) {
            ++ticksDuringTheCall;
            ticksTakingInput += vessar::session::WaitingWithEvents() ? 0 : 1;
        }
    });
    tick.start(20);
    jsonansw a;
    EXPECT_FALSE(vessar::session::WaitingWithEvents());
    calling = true;
    EXPECT_EQ(ExecServerCommand(QStringLiteral("beep|1"), false, QString(), a, 0), ExecResult::Sent);
    calling = false;
    EXPECT_EQ(a.error, QString::fromLatin1(kNoExchangeError));
    // At 20 ms per tick, 400 ms leave room for about 20 ticks; asking for 5 allows for a slow
    // machine and still fails if the call blocks the event loop.
    EXPECT_GE(ticksDuringTheCall, 5); // the event loop ran all along
    // ... while the program held the operator's input back, and takes it again after.
    EXPECT_EQ(ticksTakingInput, 0);
    EXPECT_FALSE(vessar::session::WaitingWithEvents());
    EXPECT_FALSE(CommandBusy());
    // The same for a wait for a condition; a worker thread never waits that way.
    bool workerSaw = true;
    calling = true;
    ticksDuringTheCall = 0;
    // The condition depends on the timer, so it can come true only if this wait runs the event
    // loop too. Three ticks take about 60 ms; 2000 ms is the upper limit.
    vessar::session::WaitWithEventsUntil([&] { return ticksDuringTheCall >= 3; }, 2000);
    calling = false;
    std::thread([&] { workerSaw = vessar::session::WaitingWithEvents(); }).join();
    // The counter was not reset between the two waits, so this covers both.
    EXPECT_EQ(ticksTakingInput, 0);
    EXPECT_FALSE(vessar::session::WaitingWithEvents());
    EXPECT_FALSE(workerSaw);
}

// ---- waited controller commands against the database ----------------------------------------

class WaitedCommandTest : public ::testing::Test {
protected:
    // Goes into the command text as a parameter and, as the device argument, into the DEV column
    // of the waiting row.
    static constexpr char kDev[] = "0011AABBCCDD";

    void SetUp() override
    {
        auto& dbs = testsupport::TestDatabases::shared();
        db.open(dbs.mainParams());
        // Some checks count the whole table, so rows left by an earlier test would falsify them.
        db.exec(QStringLiteral("DELETE FROM fb_wtt"));
        // The simulator gets the same database as the test, because the confirmation does not come
        // over the socket: the server marks the row in fb_wtt and the waiting side finds it there.
        sim = linktest::startLoggedIn(dbs.location(), testsupport::fbPassword());
        // The callback hands out a pointer to a member of this fixture, so TearDown has to remove
        // it before the fixture is destroyed.
        SetCommandDatabase([this] { return &db; });
        // Room for the simulator's confirmation on a loaded machine; the never-confirmed case
        // sets its own short wait.
        SetControllerWaitTiming({20, 100});
        // The answer "ok" is what lets a waited command go on to the controller wait;
        // RejectedCommandRemovesTheRowWithoutWaiting covers other replies.
        sim->setReply(QStringLiteral("setstat"), Reply::ok(QStringLiteral("ok")));
    }
    void TearDown() override
    {
        sim.reset();
        SetCommandDatabase({});
        SetControllerWaitTiming({});
        // Takes out the window that InstalledWindowShowsTheWait installs, so that later tests wait
        // without it.
        SetControllerWaiter({});
        linktest::resetLink();
    }
    int rows(const QString& where = QStringLiteral("1=1"))
    {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM fb_wtt WHERE ") + where).toInt();
    }

    vessar::db::Session db;
    std::unique_ptr<serversim::ServerSim> sim;
};

TEST_F(WaitedCommandTest, ConfirmedByTheServer)
{
    sim->setWttMode(WttMode::Confirm, 30);
    jsonansw a;
    EXPECT_EQ(ExecServerCommand(QStringLiteral("setstat|") + kDev + QStringLiteral("|00"), true, kDev, a, 27),
              ExecResult::Sent);
    EXPECT_EQ(a.error, QString());
    // The final answer is not the "ok" of the reply: after the wait it becomes "01" for a
    // confirmed command and "00" for one that was never confirmed.
    EXPECT_EQ(a.answer, QStringLiteral("01"));
    // The row stays, marked done by the server.
    const vessar::db::Result r = db.query(QStringLiteral("SELECT dev, comm, st, tm FROM fb_wtt"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.value(0, "DEV").toString(), QString::fromLatin1(kDev));
    EXPECT_EQ(r.value(0, "COMM").toInt(), 27);
    EXPECT_EQ(r.value(0, "ST").toInt(), 1);
    EXPECT_TRUE(r.value(0, "TM").toDateTime().isValid());
}

// With the program's window installed, the wait runs inside "Обновление контроллера".
TEST_F(WaitedCommandTest, InstalledWindowShowsTheWait)
{
    ControllerUpdateDialog::installAsWaiter();
    sim->setWttMode(WttMode::Confirm, 300);
    QStringList seen;
    QTimer watch;
    // This timer can fire during the command because the wait keeps the event loop running. A name
    // is noted once, however many ticks see the window.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget(); w && !seen.contains(w->objectName()))
            seen << w->objectName();
    });
    watch.start(5);
    jsonansw a;
    ExecServerCommand(QStringLiteral("setstat|") + kDev + QStringLiteral("|00"), true, kDev, a, 27);
    EXPECT_EQ(a.answer, QStringLiteral("01"));
    // Comparing the whole list also proves that no other named modal window was seen during the
    // command.
    EXPECT_EQ(seen, QStringList{QStringLiteral("TForm6")});
    EXPECT_EQ(rows(QStringLiteral("st=1")), 1);
}

TEST_F(WaitedCommandTest, NeverConfirmedEndsWith00AndNoRow)
{
    // The two numbers are the step in milliseconds and the number of steps, here 15 steps of 20
    // ms, about 300 ms in all. The fixture's {20, 100} gives about two seconds.
    SetControllerWaitTiming({20, 15});
    sim->setWttMode(WttMode::Never);
    QElapsedTimer t;
    t.start();
    jsonansw a;
    ExecServerCommand(QStringLiteral("setstat|") + kDev + QStringLiteral("|00"), true, kDev, a, 27);
    EXPECT_EQ(a.answer, QStringLiteral("00"));
    // Running out of time is a normal outcome, reported through the answer and not as an error.
    EXPECT_EQ(a.error, QString());
    // 15 * 20 - 20 is 280 ms, one step less than the full wait, which leaves room for how the
    // first or last step is counted.
    EXPECT_GE(t.elapsed(), 15 * 20 - 20);
    // The unconfirmed row has to go, or it would stay in the table as a command still waiting.
    EXPECT_EQ(rows(), 0);
}

TEST_F(WaitedCommandTest, RejectedCommandRemovesTheRowWithoutWaiting)
{
    // A long wait would show if the window came up.
    SetControllerWaitTiming({500, 40});
    sim->setWttMode(WttMode::Never);
    struct Case {
        Reply reply;
        QString error, answer;
    };
    // The first case has no error text at all: an answer of "error" already counts as a rejection.
    // The others fail in the server's reply, the JSON, the transport and the HTTP status.
    const std::vector<Case> cases = {
        {Reply::ok(QStringLiteral("error")), "", "error"},
        {Reply::fail(QStringLiteral("lib_error")), "lib_error", ""},
        {Reply::raw("<html/>"), kNotJsonError, ""},
        {Reply::broken(), kExchangeFailedError, ""},
        {Reply::ok(QStringLiteral("ok")).withStatus(500), "HTTP error #500", ""},
    };
    for (const Case& c : cases) {
        // The broken exchange marks the server offline. Without this reset the case after it would
        // be refused as Offline and never reach the simulator.
        vessar::session::state().setServerOffline(false);
        sim->setReply(QStringLiteral("setstat"), c.reply);
        QElapsedTimer t;
        t.start();
        jsonansw a;
        EXPECT_EQ(ExecServerCommand(QStringLiteral("setstat|") + kDev + QStringLiteral("|01"), true, kDev, a, 27),
                  ExecResult::Sent);
        EXPECT_EQ(a.error, c.error);
        EXPECT_EQ(a.answer, c.answer);
        // The full wait would take 500 * 40 ms, 20 seconds, so ending within 3 shows that none was
        // started.
        EXPECT_LT(t.elapsed(), 3000);
        EXPECT_EQ(rows(), 0) << c.error.toStdString();
        EXPECT_FALSE(CommandBusy());
    }
}

TEST_F(WaitedCommandTest, FailedRowWriteSendsNothingAndFreesTheChannel)
{
    vessar::db::Session closed;
    // A session that was never opened makes writing the row fail. The row is written before the
    // command is sent, so the failure can still stop the command.
    SetCommandDatabase([&closed] { return &closed; });
    jsonansw a;
    EXPECT_EQ(ExecServerCommand(QStringLiteral("setstat|") + kDev + QStringLiteral("|00"), true, kDev, a, 27),
              ExecResult::DbFailed);
    EXPECT_FALSE(a.error.isEmpty());
    // "01" would tell the caller that the controller had confirmed a command that never left.
    EXPECT_NE(a.answer, QStringLiteral("01"));
    EXPECT_FALSE(CommandBusy());
    EXPECT_TRUE(sim->requests().isEmpty());

    // The next command goes out as usual.
    SetCommandDatabase([this] { return &db; });
    a = {};
    EXPECT_EQ(ExecServerCommand(QStringLiteral("beep|1"), false, QString(), a, 0), ExecResult::Sent);
    EXPECT_EQ(a.answer, QStringLiteral("ok"));
}

TEST_F(WaitedCommandTest, WithoutDeviceOrCodeNoRowIsWritten)
{
    jsonansw a;
    // A row needs both a device and a code other than 0; each call lacks one of them. The command
    // is then sent like a plain one even though the wait was asked for, and the answer stays the
    // server's "ok" instead of "01" or "00".
    ExecServerCommand(QStringLiteral("setstat|X|00"), true, QString(), a, 27);
    ExecServerCommand(QStringLiteral("setstat|X|00"), true, kDev, a, 0);
    EXPECT_EQ(a.answer, QStringLiteral("ok"));
    EXPECT_EQ(rows(), 0);
}
