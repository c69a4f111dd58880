// The Tank course of the task runner against the simulator's Tank terminals: the full
// synchronisation's capacity, stages and counters, the per-person course over every Tank
// terminal, the single commands; the JSON sent and what the terminals hold afterwards.
#include "tankfixture.h"
#include "support/qstringprint.h"

#include "biometrics/tanksync.h"
#include "biometrics/terminalrunnerbase.h"
#include "biometrics/ui/terminalrunnerwindow.h"
#include "platform/text/keynumbers.h"
#include "serversim/serversim.h"
#include "serversim/tank_behaviour.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using namespace tanktest;
using Script = serversim::TankBehaviour::Script;
using terminaltest::kPerson1;
using terminaltest::kPerson2;

namespace {

// What one run leaves behind. The result, closes and elapsed fields are filled by the runner's
// signals while it works; the rest is read from the runner after it has ended, so those fields
// show the final state and not a moment in between.
struct RunOutcome {
    int result = 0;
    bool closes = false;
    QString error;
    QString taskResult;
    QString stage;
    QStringList log; // without the time stamps
    QStringList elapsed; // every text the clock showed
    bool clockRunningAtEnd = true;
};

// Runs the real runner against a simulated server with three Tank terminals. The access databases
// are built once and shared by the suite, while the simulator and what its terminals hold are new
// for each test. A test therefore starts from empty terminals, but a change it made to the
// databases would be seen by the tests after it.
class TankRunnerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_fx = new TankFixture; }
    static void TearDownTestSuite()
    {
        delete s_fx;
        s_fx = nullptr;
    }
    void SetUp() override
    {
        sim = linktest::startLoggedIn();
        tank = std::make_unique<serversim::TankBehaviour>(*sim, s_fx->dbs->mainParams(), s_fx->dbs->imageParams());
        // The second terminal differs on purpose: port 8080 and no login. A test that mixes up the
        // terminals' ports or relies on a login being present shows up there.
        for (const auto& [ip, port, login] : {std::tuple{kTankIp1, 80, QStringLiteral("admin")}, std::tuple{kTankIp2, 8080, QString()},
                                              std::tuple{kTankIp3, 80, QStringLiteral("admin")}}) {
            serversim::SimTerminal t;
            t.ip = ip;
            t.port = port;
            t.login = login;
            t.maxCardNumber = 1500;
            tank->addTerminal(t);
        }
        // The timing is a setting of the whole process, not of one runner, so what is set here
        // would last beyond the test if TearDown did not put the default back.
        vessar::session::SetTaskTiming(terminaltest::fastTiming());
    }
    void TearDown() override
    {
        // The behaviour was built on *sim and on the suite's databases, so it has to go while the
        // simulator still exists.
        tank.reset();
        sim->stop();
        vessar::session::SetTaskTiming(vessar::session::TaskTiming{});
        linktest::resetLink();
    }

    // Carries one run from start to finish and returns what it showed. The work is asynchronous:
    // start() only sets it going, and the wait below turns the event loop until the finished
    // signal arrives. Each call makes a new runner, so two runs in one test share just the
    // simulator and the databases.
    RunOutcome run(const TerminalRunInput& in)
    {
        std::unique_ptr<TerminalRunnerBase> runner(MakeTerminalRunner(TerminalFamily::tank()));
        // A fixed time of day gives each log line the same stamp, which lets the loop below check
        // it and cut it off.
        runner->setClock([] { return QTime(12, 0, 0); });
        RunOutcome r;
        bool ended = false;
        // Both signals are connected before start(), because the first clock texts may be sent
        // from inside it and would otherwise be lost. The lambdas write to locals by reference,
        // which is fine as the runner dies with this function.
        QObject::connect(runner.get(), &TerminalRunnerBase::elapsedChanged, [&](const QString& t) { r.elapsed << t; });
        QObject::connect(runner.get(), &TerminalRunnerBase::finished, [&](int result, bool closes) {
            r.result = result;
            r.closes = closes;
            ended = true;
        });
        runner->start(in);
        // The window's Timer2: one tick while the run goes on.
        runner->tickElapsedClock();
        // EXPECT and not ASSERT, since an ASSERT needs a function returning void. After 20 seconds
        // without an end the test is marked failed and the fields below are still read. The limit
        // lies above the 10 seconds the sync inputs allow.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
        r.clockRunningAtEnd = runner->elapsedRunning();
        r.error = runner->taskError();
        r.taskResult = runner->taskResult();
        r.stage = runner->stageLine();
        for (QString l : runner->log()) {
            EXPECT_TRUE(l.startsWith(QStringLiteral("[12:00:00] "))) << l.toStdString();
            // "[12:00:00] " has 11 characters and 9 are cut, so the closing bracket stays:
            // "[12:00:00] Выполняется команда" becomes "] Выполняется команда". This is why the
            // expected log lines in the tests begin with "] ".
            r.log << l.mid(9);
        }
        return r;
    }

    // The Tank requests that arrived, accesskey left out, keys in the order sent.
    QStringList sent() const
    {
        QStringList out;
        for (const serversim::Request& r : sim->requests()) {
            // Requests of other commands, such as polls for a task's state, are skipped. Their
            // number depends on timing, so counting them would make the expected lists unstable.
            if (r.command() != serversim::TankBehaviour::familyCommand())
                continue;
            QString body = QString::fromUtf8(r.body);
            // The access key belongs to the session and can't be written into an expectation. The
            // pattern takes the comma in front as well, so {"port":"80","accesskey":"K"} becomes
            // {"port":"80"}. It relies on accesskey not being the first key.
            body.remove(QRegularExpression(QStringLiteral(",\"accesskey\":\"[^\"]*\"")));
            out << body;
        }
        return out;
    }

    // Input for loading one terminal with the people of the first controller. loadCount is the
    // number compared with the terminal's capacity; it is given by the test and not counted from
    // the database, so a test can set it to 0 or 2 at will.
    static TerminalRunInput fullSync(int loadCount, const QString& ip = kTankIp1, const QString& port = QStringLiteral("80"))
    {
        TerminalRunInput in;
        in.runMode = QStringLiteral("fullsync");
        in.termIp = ip;
        in.termPort = port;
        in.ctrlId = kCtrl1;
        in.loadCount = loadCount;
        in.timeoutMs = 10000;
        return in;
    }
    // Input for one person's course over the terminals. The task lines come from the real planner,
    // so these tests cover planner and runner together. The fixed true and false mean that
    // synchronising is switched on and that no unsaved changes stand in the way; the planner's run
    // flag and message are not looked at here.
    static TerminalRunInput personSync(const QString& person, bool photoForAccess)
    {
        TerminalRunInput in;
        in.runMode = QStringLiteral("sync");
        in.timeoutMs = 10000;
        in.taskLines = PlanTankPersonSync(s_fx->main, {person, true, false, photoForAccess}).taskLines;
        return in;
    }
    // The key number in the text form in which the terminals are expected to hold it.
    static QString key(qint64 id) { return vessar::text::UidToText(id); }

    static inline TankFixture* s_fx = nullptr;
    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<serversim::TankBehaviour> tank;
};

} // namespace

TEST_F(TankRunnerTest, FullSyncLoadsThePeopleOfTheControllerWithTheirPhotos)
{
    // User 42 is unknown to the databases. He must be gone after the run, which shows that the
    // terminal was emptied before the load and not just added to.
    serversim::TankStores old;
    old.users.insert(QStringLiteral("42"), QStringLiteral("1"));
    tank->setStores(kTankIp1, 80, old);
    const RunOutcome r = run(fullSync(2));
    EXPECT_EQ(r.result, 1);
    EXPECT_FALSE(r.closes);
    EXPECT_EQ(r.taskResult, QStringLiteral("ok4"));
    EXPECT_EQ(r.stage, QStringLiteral("этап 2 из 2"));
    EXPECT_EQ(r.log, (QStringList{"] Удаляем все данные из терминала",
                                   "] Загружаем фото пользователей в терминал (Всего: 2, Успешно: 2, Неудачно: 0)",
                                   "] Синхронизация завершена"}));
    // The clock starts at 00:00, ticks, and stops with the run.
    EXPECT_EQ(r.elapsed.value(1), QStringLiteral("00:00"));
    // Comes from the single tick that run() gives the clock by hand, so the test does not depend
    // on a real second passing.
    EXPECT_TRUE(r.elapsed.contains(QStringLiteral("00:01")));
    EXPECT_FALSE(r.clockRunningAtEnd);
    const QString c = "\"command\":\"tank\",";
    // The order matters: the capacity is asked before clearall, so a terminal that is too small
    // keeps its data. The load itself is one request that names the controller; the persons are
    // not sent one by one.
    EXPECT_EQ(sent(), (QStringList{"{" + c + "\"param1\":\"getdvsability\",\"ip\":\"10.0.0.31\",\"port\":\"80\"}",
                                   "{" + c + "\"param1\":\"clearall\",\"ip\":\"10.0.0.31\",\"port\":\"80\"}",
                                   "{" + c + "\"param1\":\"fullsync\",\"param2\":\"" + kCtrl1 + "\",\"ip\":\"10.0.0.31\",\"port\":\"80\"}"}));
    const serversim::TankStores st = tank->stores(kTankIp1, 80);
    // Person 1 also has key 102, which belongs to the second controller. The load for the first
    // controller must bring 101.
    EXPECT_EQ(st.users, (QMap<QString, QString>{{kPerson1, key(101)}, {kPerson2, key(201)}}));
    EXPECT_EQ(st.faces.keys(), (QStringList{kPerson1, kPerson2}));
    EXPECT_EQ(st.clears, 1);
}

TEST_F(TankRunnerTest, APhotoTooLargeForTheTerminalFailsItsPerson)
{
    serversim::SimTerminal small;
    small.ip = QStringLiteral("10.0.0.35");
    // The second argument sets a photo limit of 10 for this terminal, too small for either
    // person's photo.
    tank->addTerminal(small, 10);
    const RunOutcome r = run(fullSync(2, small.ip));
    EXPECT_EQ(r.log.value(1), QStringLiteral("] Загружаем фото пользователей в терминал (Всего: 2, Успешно: 0, Неудачно: 2)"));
    // A person whose photo is refused is not left behind as a user without a face.
    EXPECT_TRUE(tank->stores(small.ip, 80).users.isEmpty());
}

// The capacity check at its borders. A capacity of 2 for 2 persons is enough, 1 is not, and an
// answer in which the exact opening tag is not found stops the run as well, even if it holds the
// number 1500. With nobody to load the answer is never asked for, so its content can't stop the
// run.
TEST_F(TankRunnerTest, CapacityComesFromTheFaceDatabaseSize)
{
    struct Case {
        QString xml;
        int loadCount;
        QString error; // empty: the run goes on to the load
    };
    const QList<Case> cases{
        {"<FDLibCap><MaxFaceDatabaseNumber type=\"uint32\">2</MaxFaceDatabaseNumber></FDLibCap>", 2, ""},
        {"<FDLibCap><MaxFaceDatabaseNumber type=\"uint32\">1</MaxFaceDatabaseNumber></FDLibCap>", 2,
         "Емкость терминала (1) меньше количества ключей предназначенных для загрузки (2)"},
        {"<FDLibCap><MaxFaceDatabaseNumber>1500</MaxFaceDatabaseNumber></FDLibCap>", 2, "Не удалось определить емкость терминала"},
        {"<FDLibCap><MaxFaceDatabaseNumber type=\"uint32\" >1500</MaxFaceDatabaseNumber></FDLibCap>", 2,
         "Не удалось определить емкость терминала"},
        // No persons to load: no capacity asked at all.
        {"<nothing/>", 0, ""},
    };
    for (const Case& c : cases) {
        serversim::SimTerminal t;
        t.ip = QStringLiteral("10.0.0.36");
        t.capabilityXml = c.xml;
        tank->addTerminal(t);
        // Without this, sent() would also return the requests of the cases before, and both
        // first() and size() below would speak of the wrong run.
        sim->clearRequests();
        const RunOutcome r = run(fullSync(c.loadCount, t.ip));
        if (c.error.isEmpty()) {
            EXPECT_EQ(r.result, 1) << c.xml.toStdString();
            // The third log line, after the clearing and the load, is reached only if the capacity
            // check let the run go on.
            EXPECT_EQ(r.log.value(2), QStringLiteral("] Синхронизация завершена")) << c.xml.toStdString();
            EXPECT_EQ(sent().first().contains(QStringLiteral("getdvsability")), c.loadCount > 0);
        } else {
            EXPECT_EQ(r.result, 7) << c.xml.toStdString();
            EXPECT_TRUE(r.closes);
            EXPECT_EQ(r.error, c.error);
            // The one request is getdvsability. A run refused for its capacity must end before
            // clearall goes out.
            EXPECT_EQ(sent().size(), 1); // nothing cleared
        }
    }
}

TEST_F(TankRunnerTest, CountersOfAnotherLengthEndTheLoad)
{
    // 24 digits would be two blocks of counters, but a Tank load reports one block of 12. While
    // the load is still going on, such a length ends the run with result 7.
    tank->setScript(QStringLiteral("fullsync"), Script::MalformedCounters, QString(24, QLatin1Char('0')));
    RunOutcome r = run(fullSync(2));
    EXPECT_EQ(r.result, 7);
    EXPECT_EQ(r.error, QStringLiteral("incorrect answer params (этап 2 из 2)"));
    EXPECT_FALSE(r.clockRunningAtEnd);

    // A final "ok" without the 12 digits: zeros and an error line, never "завершена".
    tank->setScript(QStringLiteral("fullsync"), Script::OkParams, QStringLiteral("000A00050001000A00050001"));
    r = run(fullSync(2));
    EXPECT_EQ(r.result, 1);
    EXPECT_FALSE(r.closes);
    EXPECT_TRUE(r.taskResult.isEmpty());
    // mid(1) leaves out the clearing line. The same 24 digits with a final "ok" are treated more
    // mildly than during the load: the result stays 1 and the window stays open, but the counters
    // are shown as 0 and the last line reports the error.
    EXPECT_EQ(r.log.mid(1), (QStringList{"] Загружаем фото пользователей в терминал (Всего: 0, Успешно: 0, Неудачно: 0)",
                                         "] ОШИБКА синхронизации: incorrect answer params (этап 2 из 2)"}));

    tank->setScript(QStringLiteral("clearall"), Script::Failure, QStringLiteral("device busy"));
    r = run(fullSync(2));
    EXPECT_EQ(r.result, 7);
    // The error text is built from the family's failure word, the terminal's message and the stage
    // at which the run stopped, here the first of two.
    EXPECT_EQ(r.error, QStringLiteral("tank_error: device busy (этап 1 из 2)"));
}

TEST_F(TankRunnerTest, PersonSyncPutsThePersonOnEveryTerminalOfHisControllers)
{
    const RunOutcome r = run(personSync(kPerson1, true));
    EXPECT_EQ(r.result, 1);
    EXPECT_FALSE(r.closes);
    // Three terminals with two steps each, a removal and an addition, make six stages.
    EXPECT_EQ(r.stage, QStringLiteral("этап 6 из 6"));
    EXPECT_EQ(r.log.last(), QStringLiteral("] Синхронизация выполнена"));
    EXPECT_EQ(r.log.first(), QStringLiteral("] Удаляем пользователя из терминала \"Tank вход\": OK"));
    EXPECT_EQ(r.log.value(1), QStringLiteral("] Добавляем пользователя в терминал \"Tank вход\": OK"));
    EXPECT_FALSE(r.clockRunningAtEnd);
    // Both terminals of the first controller hold him, the second controller's with its own key.
    EXPECT_EQ(tank->stores(kTankIp1, 80).users.value(kPerson1), key(101));
    EXPECT_EQ(tank->stores(kTankIp2, 8080).users.value(kPerson1), key(101));
    EXPECT_EQ(tank->stores(kTankIp3, 80).users.value(kPerson1), key(102));
    EXPECT_TRUE(tank->stores(kTankIp2, 8080).faces.contains(kPerson1));
    const QString p = kPerson1;
    // Requests 0 and 1 belong to the first terminal, so 2 and 3 are the pair for the second. The
    // removal goes out before the addition, and only the addition carries the key, as param3.
    EXPECT_EQ(sent().mid(2, 2),
              (QStringList{"{\"command\":\"tank\",\"param1\":\"clearuser\",\"param2\":\"" + p + "\",\"ip\":\"10.0.0.32\",\"port\":\"8080\"}",
                           "{\"command\":\"tank\",\"param1\":\"adduser\",\"param2\":\"" + p + "\",\"param3\":\"" + key(101)
                               + "\",\"ip\":\"10.0.0.32\",\"port\":\"8080\"}"}));
}

// Person 2 has a key for the first controller and none for the second. His line for the third
// terminal therefore has an empty key, and the runner turns the addition there into a logged skip.
TEST_F(TankRunnerTest, WithoutAccessThePersonIsOnlyRemoved)
{
    // An old entry on both sides tells the two outcomes apart: on the first terminal "old" is
    // replaced by key 201, on the third it disappears.
    for (const auto& [ip, port] : {std::pair{kTankIp1, 80}, std::pair{kTankIp3, 80}}) {
        serversim::TankStores st;
        st.users.insert(kPerson2, QStringLiteral("old"));
        tank->setStores(ip, port, st);
    }
    RunOutcome r = run(personSync(kPerson2, true));
    EXPECT_EQ(r.log.value(5), QStringLiteral("] Добавляем пользователя в терминал \"Tank склад\": пропуск этапа"));
    EXPECT_EQ(r.log.last(), QStringLiteral("] Синхронизация выполнена"));
    EXPECT_EQ(tank->stores(kTankIp1, 80).users.value(kPerson2), key(201));
    EXPECT_FALSE(tank->stores(kTankIp3, 80).users.contains(kPerson2));
    // Three removals and two additions; the skipped step sends nothing.
    EXPECT_EQ(sent().size(), 5);

    // No photo used for access: removed everywhere, added nowhere.
    sim->clearRequests();
    // Starts from what the first run left, so person 2 is on the first terminal again and has to
    // be removed there once more.
    r = run(personSync(kPerson2, false));
    for (const char* ip : {"10.0.0.31", "10.0.0.33"})
        EXPECT_FALSE(tank->stores(QString::fromLatin1(ip), 80).users.contains(kPerson2)) << ip;
    for (const QString& s : sent())
        EXPECT_TRUE(s.contains(QStringLiteral("\"clearuser\""))) << s.toStdString();
    EXPECT_EQ(sent().size(), 3);
}

TEST_F(TankRunnerTest, AFailedStepDoesNotSkipTheRestAndMarksTheRun)
{
    tank->setReachable(kTankIp2, 8080, false);
    RunOutcome r = run(personSync(kPerson1, true));
    EXPECT_TRUE(r.log.value(2).startsWith(QStringLiteral("] Удаляем пользователя из терминала \"Tank выход\": Ошибка - ")));
    EXPECT_TRUE(r.log.value(2).contains(QStringLiteral("tank_error")));
    // adduser is still sent to the terminal whose clearuser failed.
    EXPECT_TRUE(r.log.value(3).startsWith(QStringLiteral("] Добавляем пользователя в терминал \"Tank выход\": Ошибка - ")));
    EXPECT_EQ(sent().filter(QStringLiteral("10.0.0.32")).size(), 2);
    EXPECT_EQ(r.log.value(5), QStringLiteral("] Добавляем пользователя в терминал \"Tank склад\": OK"));
    EXPECT_EQ(r.log.last(), QStringLiteral("] Синхронизация выполнена с ошибками"));

    tank->setReachable(kTankIp2, 8080, true);
    // The script is tied to the operation and not to a terminal, so now the addition fails while
    // the removal before it still works.
    tank->setScript(QStringLiteral("adduser"), Script::Failure, QStringLiteral("refused"));
    r = run(personSync(kPerson1, true));
    EXPECT_EQ(r.log.value(1), QStringLiteral("] Добавляем пользователя в терминал \"Tank вход\": Ошибка - tank_error: refused"));
    EXPECT_EQ(r.log.last(), QStringLiteral("] Синхронизация выполнена с ошибками"));
}

// Single commands run in one stage and ask the window to close after success, whereas a finished
// synchronisation keeps it open so that its log can be read. The answer is kept as the task result
// just for the two modes that ask for something, gettime and getdvsability.
TEST_F(TankRunnerTest, SingleCommandsAreOneRequestEach)
{
    struct Case {
        QString mode;
        bool resultShown;
    };
    for (const Case& c : {Case{"clearall", false}, Case{"restart", false}, Case{"gettime", true}, Case{"getdvsability", true}}) {
        sim->clearRequests();
        TerminalRunInput in;
        in.runMode = c.mode;
        in.termIp = kTankIp2;
        in.termPort = QStringLiteral("8080");
        in.timeoutMs = 5000;
        const RunOutcome r = run(in);
        EXPECT_EQ(r.result, 1) << c.mode.toStdString();
        EXPECT_TRUE(r.closes);
        EXPECT_EQ(r.stage, QStringLiteral("этап 1 из 1"));
        EXPECT_EQ(r.log, QStringList{QStringLiteral("] Выполняется команда")});
        // value(1) gives an empty string when there is no second text, so this holds whether the
        // clock sent nothing more or sent an empty text.
        EXPECT_TRUE(r.elapsed.value(1).isEmpty()) << "no clock for single commands";
        EXPECT_EQ(sent(), QStringList{"{\"command\":\"tank\",\"param1\":\"" + c.mode + "\",\"ip\":\"10.0.0.32\",\"port\":\"8080\"}"});
        EXPECT_EQ(!r.taskResult.isEmpty(), c.resultShown) << c.mode.toStdString();
    }
    // One of the four modes above was restart, so the terminal counts exactly one.
    EXPECT_EQ(tank->stores(kTankIp2, 8080).restarts, 1);
    TerminalRunInput empty;
    empty.runMode = QStringLiteral("restart");
    EXPECT_EQ(run(empty).error, QStringLiteral("Пустой IP-адрес"));
}

TEST_F(TankRunnerTest, WindowLogIsReadableAfterTheRunAndScreens)
{
    // The window is tested as its user meets it: the input is set first, show() starts the run,
    // and the close button becomes enabled when the run is over.
    TerminalRunnerWindow w(TerminalFamily::tank());
    EXPECT_EQ(w.objectName(), QStringLiteral("TForm91"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tank - выполнение операции"));
    w.input = fullSync(2);
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.closeButton->isEnabled(); }, 20000));
    // Read-only, but enabled at the end so a long log can be scrolled and copied.
    EXPECT_TRUE(w.logView->isReadOnly());
    EXPECT_TRUE(w.logView->isEnabled());
    EXPECT_TRUE(w.logView->toPlainText().endsWith(QStringLiteral("] Синхронизация завершена")));
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    // Pictures are written only if the environment variable names a directory; an ordinary run
    // leaves no files. Pending events are handled first so that the picture shows the finished
    // window.
    auto save = [&](const char* name) {
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(dir + QLatin1Char('/') + QLatin1String(name)));
    };
    save("tank_tform91_fullsync.png");
    w.closeButton->click();

    tank->setReachable(kTankIp3, 80, false);
    w.input = personSync(kPerson1, true);
    w.show();
    // The same window is used a second time, so show() has to disable the button again. If it
    // stayed enabled from the first run, this wait would end at once and the checks below would
    // read an unfinished log.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.closeButton->isEnabled(); }, 20000));
    EXPECT_TRUE(w.logView->isEnabled());
    EXPECT_TRUE(w.logView->toPlainText().endsWith(QStringLiteral("] Синхронизация выполнена с ошибками")));
    save("tank_tform91_personsync.png");
    w.closeButton->click();
}
