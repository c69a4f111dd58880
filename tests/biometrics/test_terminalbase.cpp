// The terminal command bodies, the reading of task answers and counters, the task wait against
// the simulator's terminal side.
#include "terminaltestsupport.h"
#include "support/qstringprint.h"

#include "biometrics/terminalfamily.h"
#include "biometrics/terminaltaskwait.h"
#include "platform/text/texts.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using vessar::session::jsonansw;
using terminaltest::kIp1;
using terminaltest::kIp2;

namespace {

// The common rules are tested with this family; its name and its failure word, lib_error, appear
// in the expected texts.
const TerminalFamily& hik() { return TerminalFamily::hikvision(); }

// Packs a text the way the server sends its answers, as Base64 over UTF-8.
QString b64(const QString& s) { return QString::fromLatin1(s.toUtf8().toBase64()); }

} // namespace

// The bodies are compared as text because the order of the keys is part of what is tested. Parsing
// them into a QJsonObject would lose it, since that type sorts its keys. A parameter that is not
// given is left out altogether and not sent as an empty string.
TEST(TerminalBase, CommandBodiesKeepTheServersKeyOrder)
{
    EXPECT_EQ(TerminalCommandText(hik(), QStringLiteral("addcard"), QStringLiteral("10.0.0.5"), QStringLiteral("80"),
                                  QStringLiteral("K"), QStringLiteral("123"), QStringLiteral("1000000000001")),
              QStringLiteral("{\"command\":\"hikvision\",\"param1\":\"addcard\",\"param2\":\"123\",\"param3\":\"1000000000001\","
                             "\"ip\":\"10.0.0.5\",\"port\":\"80\",\"accesskey\":\"K\"}"));
    EXPECT_EQ(TerminalCommandText(hik(), QStringLiteral("clearface"), QStringLiteral("10.0.0.5"), QStringLiteral("80"),
                                  QStringLiteral("K"), QStringLiteral("0")),
              QStringLiteral("{\"command\":\"hikvision\",\"param1\":\"clearface\",\"param2\":\"0\",\"ip\":\"10.0.0.5\","
                             "\"port\":\"80\",\"accesskey\":\"K\"}"));
    EXPECT_EQ(TerminalCommandBody(hik(), QStringLiteral("initlib"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  QStringLiteral("K")),
              QStringLiteral("{\"command\":\"hikvision\",\"param1\":\"initlib\",\"accesskey\":\"K\"}"));
    // A poll names the task by its number and no terminal family, so it looks the same for
    // whichever family started the task.
    EXPECT_EQ(GetTaskText(QStringLiteral("7"), QStringLiteral("K")),
              QStringLiteral("{\"command\":\"gettask\",\"param1\":\"7\",\"accesskey\":\"K\"}"));
}

// Decides when a wait may stop. The answer "error" by itself is not this family's failure word, so
// it counts as pending and the wait goes on. The reply's three fields are the connection error,
// the answer and its parameters, the last two in Base64.
TEST(TerminalBase, TaskAnswersEndOnlyOnOkOrTheFailureWord)
{
    struct Case {
        jsonansw reply;
        TerminalTaskAnswer::Kind kind;
        QString answer;
        QString params;
    };
    const QList<Case> cases{
        {{{}, b64("ok"), b64("00:11")}, TerminalTaskAnswer::Kind::Ok, "ok", "00:11"},
        {{{}, b64("process"), b64("000A00050001")}, TerminalTaskAnswer::Kind::Process, "process", "000A00050001"},
        {{{}, b64("lib_error: login failed"), {}}, TerminalTaskAnswer::Kind::Failure, "lib_error: login failed", ""},
        {{{}, b64("error"), {}}, TerminalTaskAnswer::Kind::Pending, "error", ""},
        {{{}, {}, {}}, TerminalTaskAnswer::Kind::Pending, "", ""},
        // A poll that failed is waited out, whatever its answer says.
        {{QStringLiteral("Connection error"), b64("ok"), {}}, TerminalTaskAnswer::Kind::Pending, "", ""},
        // The server's answers are Base64: a plain "ok" decodes to something else.
        {{{}, QStringLiteral("ok"), {}}, TerminalTaskAnswer::Kind::Pending, QString::fromUtf8(vessar::text::Base64Decode("ok")), ""},
    };
    for (const Case& c : cases) {
        const TerminalTaskAnswer a = DecodeTaskAnswer(hik(), c.reply);
        EXPECT_EQ(a.kind, c.kind) << c.reply.answer.toStdString();
        EXPECT_EQ(a.answer, c.answer);
        EXPECT_EQ(a.params, c.params);
    }
}

TEST(TerminalBase, CountersAndCapacity)
{
    const auto one = ParseLoadCounters(QStringLiteral("000A00050001"));
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1);
    EXPECT_EQ(one->at(0), (LoadCounters{10, 5, 1}));
    EXPECT_EQ(CountersText(one->at(0)), QStringLiteral(" (Всего: 10, Успешно: 5, Неудачно: 1)"));
    // The pieces have 12, 13 and 13 characters, 38 together, and left(36) cuts them to three
    // blocks. The block borders do not fall on the borders of the pieces: the second block is
    // 000200010001, which gives 2, 1 and 1.
    const auto three = ParseLoadCounters(QStringLiteral("000300030000" "0002000100010" "0000000000000").left(36));
    ASSERT_TRUE(three);
    EXPECT_EQ(three->size(), 3);
    EXPECT_EQ(three->at(1), (LoadCounters{2, 1, 1}));
    // Lengths 0, 10, 13 and 48. The last is four whole blocks, so being a multiple of 12 is not
    // enough.
    for (const QString& bad : {QString(), QStringLiteral("0000000000"), QStringLiteral("0000000000000"), QString(48, '0')})
        EXPECT_FALSE(ParseLoadCounters(bad)) << bad.size();
    EXPECT_EQ(HexToInt(QStringLiteral("FFFF")), 65535);
    // Nine hex digits do not fit into an int. Overflow gives 0, just as text that is not hex does.
    EXPECT_EQ(HexToInt(QStringLiteral("123456789")), 0);
    EXPECT_EQ(HexToInt(QStringLiteral("zz")), 0);

    EXPECT_EQ(MaxCardNumber(QStringLiteral("<a><maxCardNum>3000</maxCardNum></a>")), 3000);
    // As with the Tank capacity, tags around something that is no number give 0, while a missing
    // tag gives nullopt.
    EXPECT_EQ(MaxCardNumber(QStringLiteral("<maxCardNum>many</maxCardNum>")), 0);
    EXPECT_EQ(MaxCardNumber(QStringLiteral("<maxCardNum>3000")), std::nullopt);
    EXPECT_EQ(MaxCardNumber(QStringLiteral("<cards>3000</cards>")), std::nullopt);
}

namespace {

// How a wait ended. kind names the signal that ended it, with "ok" standing for succeeded, and
// text is what that signal carried; a time-out carries none.
struct WaitResult {
    QString kind;
    QString text;
    QStringList progress;
};

// Runs one wait to its end.
WaitResult runWait(const QString& command, int timeoutMs)
{
    TerminalTaskWait wait(hik());
    WaitResult r;
    bool ended = false;
    // Five of the six signals end the wait, and each of their handlers replaces r as a whole. They
    // pass r.progress along, as otherwise the progress collected so far would be thrown away.
    QObject::connect(&wait, &TerminalTaskWait::commandFailed, [&](const QString& t) { r = {"commandFailed", t, r.progress}; ended = true; });
    QObject::connect(&wait, &TerminalTaskWait::notTask, [&](const QString& t) { r = {"notTask", t, r.progress}; ended = true; });
    QObject::connect(&wait, &TerminalTaskWait::succeeded, [&](const QString& t) { r = {"ok", t, r.progress}; ended = true; });
    QObject::connect(&wait, &TerminalTaskWait::failed, [&](const QString& t) { r = {"failed", t, r.progress}; ended = true; });
    QObject::connect(&wait, &TerminalTaskWait::timedOut, [&] { r = {"timedOut", {}, r.progress}; ended = true; });
    QObject::connect(&wait, &TerminalTaskWait::progressed, [&](const QString& p) { r.progress << p; });
    wait.start(command, timeoutMs);
    // This limit is in real time and holds even if the caller allows more, such as the 30 seconds
    // given for captures. An operation must therefore end within 10 seconds here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
    // The wait has to be idle by the time its ending signal has been handled.
    EXPECT_FALSE(wait.isRunning());
    return r;
}

// Read from the session at each call and not stored, so a test gets the key of its own simulator.
// It must be called after SimWithTerminals has been created.
QString key() { return vessar::session::state().serverAccessKey(); }

QString cmd(const QString& op, const QString& ip, const QString& port, std::optional<QString> p2 = std::nullopt)
{
    return TerminalCommandText(hik(), op, ip, port, key(), p2);
}

} // namespace

TEST(TerminalBase, InitlibOkLibErrorAndTimeOut)
{
    terminaltest::SimWithTerminals s;
    // The key becomes part of this text, which is why the text is built after the simulator. It is
    // then reused for each run below, and just the simulator's behaviour changes between them.
    const QString initlib = TerminalCommandBody(hik(), QStringLiteral("initlib"), std::nullopt, std::nullopt, std::nullopt,
                                                std::nullopt, key());
    EXPECT_EQ(runWait(initlib, 5000).kind, "ok");
    EXPECT_TRUE(s.terminals->libraryLoaded());

    s.terminals->setLibraryAvailable(false);
    const WaitResult failed = runWait(initlib, 5000);
    EXPECT_EQ(failed.kind, "failed");
    EXPECT_TRUE(failed.text.startsWith(QStringLiteral("lib_error")));

    // The task starts but never finishes, so only the wait's own limit can end it.
    s.terminals->setScript(QStringLiteral("initlib"), serversim::TerminalBehaviour::Script::Never);
    EXPECT_EQ(runWait(initlib, 5000).kind, "timedOut");

    // Here the command itself is refused, so no task exists to be polled, and the text arrives as
    // the server gave it.
    s.terminals->setScript(QStringLiteral("initlib"), serversim::TerminalBehaviour::Script::CommandError, QStringLiteral("busy"));
    EXPECT_EQ(runWait(initlib, 5000).text, QStringLiteral("busy"));
    // The command is answered directly with a text instead of a task. The wait reports that text
    // under a signal of its own and does not take it for success.
    s.terminals->setScript(QStringLiteral("initlib"), serversim::TerminalBehaviour::Script::NotTask, QStringLiteral("done"));
    const WaitResult notTask = runWait(initlib, 5000);
    EXPECT_EQ(notTask.kind, "notTask");
    EXPECT_EQ(notTask.text, QStringLiteral("done"));
    // Every request carried the session's key and the polls name the task the command started.
    const QList<QJsonObject> polls = s.sim->requestsOf(QStringLiteral("gettask"));
    // first() below needs at least one poll, so an empty list has to stop the test here.
    ASSERT_FALSE(polls.isEmpty());
    EXPECT_EQ(polls.first().value("accesskey").toString(), key());
}

// A turn is taken first and the pause follows it: gettask goes out on the n-th turn, n - 1 pauses
// after the task started (with the window's timing, 900 ms rather than a whole second).
TEST(TerminalBase, TheFirstTurnIsTakenAsTheTaskStarts)
{
    terminaltest::SimWithTerminals s;
    // The task is finished by the time of the first poll, so the measured time consists of the
    // pauses before that poll.
    s.terminals->setShortTaskPolls(0);
    const QString initlib = TerminalCommandBody(hik(), QStringLiteral("initlib"), std::nullopt, std::nullopt, std::nullopt,
                                                std::nullopt, key());
    struct Case {
        int tickMs;
        int pollEveryTicks;
        qint64 atLeastMs, belowMs; // from the command to "ok"
    };
    // Timers may fire a little early or, on a busy machine, late: the bounds leave room for both
    // and still tell n - 1 pauses from n.
    for (const Case c : {Case{3000, 1, 0, 1500}, Case{1000, 2, 900, 1600}}) {
        TerminalTaskWait wait(hik());
        vessar::session::TaskTiming timing;
        timing.tickMs = c.tickMs;
        timing.pollEveryTicks = c.pollEveryTicks;
        // Set on this one wait, so the timing used by other waits is not touched.
        wait.setTiming(timing);
        bool ok = false;
        QObject::connect(&wait, &TerminalTaskWait::succeeded, [&] { ok = true; });
        QElapsedTimer t;
        t.start();
        wait.start(initlib, 60000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ok; }, 10000)) << c.pollEveryTicks;
        EXPECT_GE(t.elapsed(), c.atLeastMs) << c.pollEveryTicks;
        EXPECT_LT(t.elapsed(), c.belowMs) << c.pollEveryTicks;
    }
}

TEST(TerminalBase, IdentityCredentialsAndUnreachableTerminals)
{
    terminaltest::SimWithTerminals s;
    // The body is put together by hand because it carries a login and a password, for which the
    // usual command helpers have no parameters. Both are sent in Base64.
    auto status = [&](const QString& ip, const QString& port, const QString& login, const QString& pass) {
        return runWait(vessar::session::MakeJsonObjectText({{"command", "hikvision"}, {"param1", "getdvsstatus"}, {"ip", ip},
                                                            {"port", port}, {"login", b64(login)}, {"password", b64(pass)},
                                                            {"accesskey", key()}}),
                       10000);
    };
    const WaitResult ok = status(kIp2, "8000", "admin", "12345");
    EXPECT_EQ(ok.kind, "ok");
    // The answer is one text of five lines separated by CR LF, and their order is part of the
    // format.
    EXPECT_EQ(ok.text.split(QStringLiteral("\r\n")),
              (QStringList{"SN-0002", "FT-340", "V3.2.30 build 210512", "1.0", "2"}));
    EXPECT_EQ(status(kIp2, "8000", "admin", "wrong").kind, "failed");
    // A terminal is found by address and port together, so the right address with another port
    // reaches nothing.
    EXPECT_EQ(status(kIp2, "80", "admin", "12345").kind, "failed"); // no terminal on that port
    s.terminals->setReachable(kIp1, 80, false);
    EXPECT_TRUE(runWait(cmd("gettime", kIp1, "80"), 5000).text.contains(QStringLiteral("lib_error")));
}

TEST(TerminalBase, CaptureAnswersCarryARealPictureAndATemplate)
{
    terminaltest::SimWithTerminals s;
    const WaitResult face = runWait(cmd("getface", kIp1, "80"), 30000);
    ASSERT_EQ(face.kind, "ok");
    // The text starts with the picture's size in bytes as eight hex digits, followed by the bytes
    // in hex. A picture of 4096 bytes would begin with 00001000 and go on for 8192 digits.
    const QByteArray jpeg = QByteArray::fromHex(face.text.mid(8).toLatin1());
    EXPECT_EQ(face.text.left(8).toInt(nullptr, 16), jpeg.size());
    // Decoding the bytes proves that a whole JPEG came through, which the matching length alone
    // would not show.
    EXPECT_EQ(QImage::fromData(jpeg, "JPEG").size(), QSize(480, 640));

    const WaitResult finger = runWait(cmd("getfinger", kIp1, "80", QStringLiteral("3")), 30000);
    ASSERT_EQ(finger.kind, "ok");
    EXPECT_EQ(finger.text.size(), 1024);
    // A face-only terminal has no reader.
    EXPECT_EQ(runWait(cmd("getfinger", kIp2, "8000", QStringLiteral("3")), 30000).kind, "failed");
}

TEST(TerminalBase, StoresFollowTheClearAndAddOperations)
{
    terminaltest::SimWithTerminals s;
    serversim::TerminalStores st;
    // Cards map a card number to a person, and faces are kept by person. The clear operation below
    // names a card, so the two maps are needed together.
    st.cards = {{"101", "1000000000001"}, {"102", "1000000000002"}};
    st.faces = {{"1000000000001", "J1"}, {"1000000000002", "J2"}};
    s.terminals->setStores(kIp1, 80, st);
    // The face to clear is named by card number: 101 leads to person 1000000000001, whose face
    // goes while the other stays. This works only while the card is still stored, so it comes
    // before the cards are cleared.
    EXPECT_EQ(runWait(cmd("clearface", kIp1, "80", QStringLiteral("101")), 5000).kind, "ok");
    EXPECT_EQ(s.terminals->stores(kIp1, 80).faces.keys(), QStringList{"1000000000002"});
    // 0 instead of a card number clears the whole store.
    EXPECT_EQ(runWait(cmd("clearcard", kIp1, "80", QStringLiteral("0")), 5000).kind, "ok");
    EXPECT_TRUE(s.terminals->stores(kIp1, 80).cards.isEmpty());
    // param2 is the card and param3 the person, the same way round as in the stored map.
    EXPECT_EQ(runWait(TerminalCommandText(hik(), "addcard", kIp1, "80", key(), QStringLiteral("555"), QStringLiteral("1000000000009")),
                      5000).kind, "ok");
    EXPECT_EQ(s.terminals->stores(kIp1, 80).cards.value("555"), QStringLiteral("1000000000009"));
    EXPECT_EQ(runWait(cmd("restart", kIp1, "80"), 5000).kind, "ok");
    EXPECT_EQ(s.terminals->stores(kIp1, 80).restarts, 1);
}
