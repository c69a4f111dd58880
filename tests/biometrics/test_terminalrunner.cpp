// The terminal task runner's modes against the simulator's terminals: log and stage lines, the
// outputs, and what the terminals hold afterwards.
#include "terminalfixture.h"
#include "terminaltestsupport.h"
#include "support/qstringprint.h"

#include "biometrics/terminalrunner.h"
#include "biometrics/terminalsync.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using namespace terminaltest;
using Script = serversim::TerminalBehaviour::Script;

namespace {

// Runs the terminal runner in its different modes and compares what it reports with what the
// simulator received and stored. A test prepares stores, scripts or reachability, builds a
// TerminalRunInput with fullSync() or single() or by hand, and passes it to run(), which waits for
// the end and returns a RunOutcome. The simulator keeps its state between runs of one test, so a
// script or an unreachable terminal set earlier still acts on later runs. Log order and command
// order are compared literally.
struct RunOutcome {
    // 1 when the run got through its stages and 7 when it broke off with an error; a full
    // synchronisation whose load stage runs out of time still ends with 1 and puts the error in
    // the log.
    int result = 0;
    // True after a finished clearall and after errors that end a full synchronisation early, false
    // after a synchronisation that reached its closing log line.
    bool closes = false;
    QString error;
    QString taskResult;
    QString stage;
    QStringList log; // without the time stamps
    QList<std::pair<int, int>> progress;
};

RunOutcome run(const TerminalRunInput& in)
{
    TerminalRunner runner(TerminalFamily::hikvision());
    runner.setClock([] { return QTime(12, 0, 0); });
    RunOutcome r;
    bool ended = false;
    QObject::connect(&runner, &TerminalRunner::progressChanged, [&](int v, int m) { r.progress << std::pair{v, m}; });
    // Connected before start(), so an end signalled from inside start() is not missed.
    QObject::connect(&runner, &TerminalRunner::finished, [&](int result, bool closes) {
        r.result = result;
        r.closes = closes;
        ended = true;
    });
    runner.start(in);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
    EXPECT_FALSE(runner.isRunning());
    r.error = runner.taskError();
    r.taskResult = runner.taskResult();
    r.stage = runner.stageLine();
    for (QString l : runner.log()) {
        EXPECT_TRUE(l.startsWith(QStringLiteral("[12:00:00] "))) << l.toStdString();
        // The full prefix "[12:00:00] " has 11 characters but 9 are cut, which leaves "] " in
        // front; the expected lines in the tests therefore begin with that bracket.
        r.log << l.mid(9);
    }
    return r;
}

TerminalRunInput fullSync(const QString& ip, const QString& port, int kind, int loadCount)
{
    TerminalRunInput in;
    in.runMode = QStringLiteral("fullsync");
    in.termIp = ip;
    in.termPort = port;
    // 0 is a terminal with photos and fingerprints, 1 has fingerprints without photos, 2 has
    // photos without fingerprints.
    in.termFlag1 = kind;
    in.ctrlId = kCtrl1;
    // With 0 the capacity check is left out and no getdvsability is sent.
    in.loadCount = loadCount;
    in.timeoutMs = 10000;
    return in;
}

TerminalRunInput single(const QString& mode, const QString& ip = kIp1, const QString& port = QStringLiteral("80"))
{
    TerminalRunInput in;
    in.runMode = mode;
    in.termIp = ip;
    in.termPort = port;
    in.timeoutMs = 5000;
    return in;
}

struct RunnerTag;
using TerminalRunnerTest = TerminalSimTest<RunnerTag>;

} // namespace

TEST_F(TerminalRunnerTest, FullSyncEmptiesAndLoadsTheTerminal)
{
    serversim::TerminalStores old;
    // A card that belongs to none of the loaded persons; its absence from the keys at the end
    // proves that the terminal was emptied first.
    old.cards = {{"999", "1000000000099"}};
    s->terminals->setStores(kIp1, 80, old);
    const int count = CountFullSyncPersons(s_fx->main, kCtrl1);
    EXPECT_EQ(count, 2); // the guest and the second key of the first person do not count
    const RunOutcome r = run(fullSync(kIp1, QStringLiteral("80"), 0, count));
    EXPECT_EQ(r.result, 1);
    EXPECT_FALSE(r.closes);
    EXPECT_EQ(r.error, QString());
    EXPECT_EQ(r.taskResult, QStringLiteral("ok4"));
    EXPECT_EQ(r.stage, QStringLiteral("этап 6 из 6"));
    // Six stages and a closing line: three clear commands, then three lines of counters that are
    // fed by the one fullsync command. The capability request sent before them has no line and no
    // stage number.
    EXPECT_EQ(r.log, (QStringList{
                         "] Удаляем все фото из терминала",
                         "] Удаляем все отпечатки из терминала",
                         "] Удаляем все ключи из терминала",
                         "] Загружаем все ключи в терминал (Всего: 3, Успешно: 3, Неудачно: 0)",
                         "] Загружаем все фото в терминал (Всего: 1, Успешно: 1, Неудачно: 0)",
                         "] Загружаем все отпечатки в терминал (Всего: 3, Успешно: 3, Неудачно: 0)",
                         "] Синхронизация завершена",
                     }));
    EXPECT_EQ(sent(),
              (QStringList{"getdvsability", "clearface", "clearfinger", "clearcard", "fullsync"}));
    const serversim::TerminalStores st = s->terminals->stores(kIp1, 80);
    EXPECT_EQ(st.cards.keys(), (QStringList{"101", "102", "201"}));
    EXPECT_EQ(st.faces.keys(), QStringList{kPerson1});
    EXPECT_EQ(st.fingers.value(kPerson1).size(), 2);
    EXPECT_EQ(st.fingers.value(kPerson2).size(), 1);
}

TEST_F(TerminalRunnerTest, FullSyncOfAFaceOnlyTerminalWithoutCapacityCheck)
{
    const RunOutcome r = run(fullSync(kIp2, QStringLiteral("8000"), 2, 0));
    // An unsupported stage keeps its line and its place in the order but sends no command, as the
    // missing clearfinger below shows.
    EXPECT_EQ(r.log.mid(0, 3), (QStringList{"] Удаляем все фото из терминала",
                                            "] Удаляем все отпечатки из терминала - не поддерживается",
                                            "] Удаляем все ключи из терминала"}));
    EXPECT_EQ(r.log.value(5), QStringLiteral("] Загружаем все отпечатки в терминал (Всего: 0, Успешно: 0, Неудачно: 0)"));
    EXPECT_EQ(sent(), (QStringList{"clearface", "clearcard", "fullsync"}));
    EXPECT_TRUE(s->terminals->stores(kIp2, 8000).fingers.isEmpty());
    EXPECT_EQ(s->terminals->stores(kIp2, 8000).faces.size(), 1);
}

TEST_F(TerminalRunnerTest, CapacityCheck)
{
    struct Case {
        QString xml;
        int loadCount;
        QString error; // empty: passes
    };
    // The limit may equal the count, so 2 for 2 passes and 1 for 2 fails. Text that is not a
    // number counts as 0 and gives the ordinary capacity error, while a missing maxCardNum element
    // gives an error of its own.
    const QList<Case> cases{
        {"<maxCardNum>2</maxCardNum>", 2, {}},
        {"<maxCardNum>1</maxCardNum>", 2,
         "Емкость терминала (1) меньше количества ключей предназначенных для загрузки (2)"},
        {"<maxCardNum>lots</maxCardNum>", 1,
         "Емкость терминала (0) меньше количества ключей предназначенных для загрузки (1)"},
        {"<cardNum>5</cardNum>", 1, "Не удалось определить емкость терминала"},
    };
    for (const Case& c : cases) {
        serversim::SimTerminal t = *s->terminals->terminal(kIp1, 80);
        t.capabilityXml = c.xml;
        s->terminals->addTerminal(t);
        const RunOutcome r = run(fullSync(kIp1, QStringLiteral("80"), 0, c.loadCount));
        EXPECT_EQ(r.error, c.error) << c.xml.toStdString();
        EXPECT_EQ(r.result, c.error.isEmpty() ? 1 : 7);
        EXPECT_EQ(r.closes, !c.error.isEmpty());
    }
    s->terminals->setScript(QStringLiteral("getdvsability"), Script::Never);
    EXPECT_EQ(run(fullSync(kIp1, QStringLiteral("80"), 0, 1)).error, QStringLiteral("Превышен интервал ожидания для запроса"));
}

TEST_F(TerminalRunnerTest, LoadStageCountersAndTheirFaults)
{
    // Counters that never move: the keys line shows them, then the stage runs out of time.
    s->terminals->setScript(QStringLiteral("fullsync"), Script::StalledCounters, QStringLiteral("000A00050001"));
    RunOutcome r = run(fullSync(kIp1, QStringLiteral("80"), 0, 0));
    // Five loaded and one failed give the value 6; the maximum is 11, one above the total of 10.
    EXPECT_TRUE(r.progress.contains(std::pair{6, 11}));
    // The scripted parameters are groups of four hexadecimal digits: 000A is the total of 10, 0005
    // the loaded and 0001 the failed keys. Index 3 is the first line after the three clear stages.
    EXPECT_EQ(r.log.value(3), QStringLiteral("] Загружаем все ключи в терминал (Всего: 10, Успешно: 5, Неудачно: 1)"));
    EXPECT_EQ(r.log.last(), QStringLiteral("] ОШИБКА синхронизации: Превышен интервал ожидания для запроса"));
    // Running out of time while loading is not treated like an early error: the result stays 1,
    // the window is not told to close and the text goes to the log.
    EXPECT_EQ(r.result, 1);
    EXPECT_FALSE(r.closes);

    s->terminals->setScript(QStringLiteral("fullsync"), Script::MalformedCounters);
    r = run(fullSync(kIp1, QStringLiteral("80"), 0, 0));
    EXPECT_EQ(r.error, QStringLiteral("incorrect answer params (этап 4 из 6)"));
    EXPECT_EQ(r.result, 7);
    EXPECT_TRUE(r.closes);

    // A final "ok" without all 36 digits says what is wrong instead of a success and a time-out.
    s->terminals->setScript(QStringLiteral("fullsync"), Script::OkParams, QString(24, '0'));
    // Three kinds of data with three counters of four digits make 36 digits. The 24 given here
    // fall short by one kind, yet the three load lines are printed before the error.
    r = run(fullSync(kIp1, QStringLiteral("80"), 0, 0));
    EXPECT_EQ(r.log.mid(3), (QStringList{
                                "] Загружаем все ключи в терминал (Всего: 0, Успешно: 0, Неудачно: 0)",
                                "] Загружаем все фото в терминал (Всего: 0, Успешно: 0, Неудачно: 0)",
                                "] Загружаем все отпечатки в терминал (Всего: 0, Успешно: 0, Неудачно: 0)",
                                "] ОШИБКА синхронизации: incorrect answer params (этап 6 из 6)",
                            }));
    EXPECT_NE(r.taskResult, QStringLiteral("ok4"));
}

TEST_F(TerminalRunnerTest, AStageNotTakenAsATaskIsAFailure)
{
    s->terminals->setScript(QStringLiteral("clearcard"), Script::NotTask, QStringLiteral("busy"));
    RunOutcome r = run(fullSync(kIp1, QStringLiteral("80"), 0, 0));
    EXPECT_EQ(r.error, QStringLiteral("Неожиданный ответ сервера: busy (этап 3 из 6)"));
    // Loading must not start after a failed clear stage, or old and new data could mix on the
    // terminal.
    EXPECT_FALSE(sent().contains(QStringLiteral("fullsync")));
    // The clearcard script is still set and clearall sends the same command, so this run fails
    // too.
    r = run(single(QStringLiteral("clearall")));
    EXPECT_EQ(r.result, 7);
    // A one-stage command gets no stage suffix in its error, unlike the multi-stage runs.
    s->terminals->setScript(QStringLiteral("restart"), Script::NotTask, QStringLiteral("queued"));
    EXPECT_EQ(run(single(QStringLiteral("restart"))).error, QStringLiteral("Неожиданный ответ сервера: queued"));
}

TEST_F(TerminalRunnerTest, ClearAllAndSingleCommands)
{
    TerminalRunInput in = single(QStringLiteral("clearall"));
    in.termFlag1 = 1;
    in.timeoutMs = 10000;
    // A photo is stored although kind 1 does not support photos, so that the check below can tell
    // skipping from clearing.
    s->terminals->setStores(kIp1, 80, serversim::TerminalStores{{{"5", "1"}}, {{"1", "J"}}, {}, 0});
    RunOutcome r = run(in);
    EXPECT_EQ(r.result, 1);
    EXPECT_TRUE(r.closes);
    EXPECT_EQ(r.log, (QStringList{"] Удаляем все фото из терминала - не поддерживается",
                                  "] Удаляем все отпечатки из терминала", "] Удаляем все ключи из терминала"}));
    EXPECT_EQ(r.stage, QStringLiteral("этап 3 из 3"));
    EXPECT_TRUE(s->terminals->stores(kIp1, 80).cards.isEmpty());
    EXPECT_EQ(s->terminals->stores(kIp1, 80).faces.size(), 1); // not sent to a fingerprint-only terminal

    r = run(single(QStringLiteral("gettime")));
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(QDateTime::fromString(r.taskResult, "yyyy-MM-dd HH:mm:ss").isValid(), true) << r.taskResult.toStdString();
    EXPECT_EQ(r.log, QStringList{"] Выполняется команда"});
    EXPECT_EQ(r.stage, QStringLiteral("этап 1 из 1"));
    r = run(single(QStringLiteral("getdvsability")));
    EXPECT_TRUE(r.taskResult.contains(QStringLiteral("<maxCardNum>3000</maxCardNum>")));

    s->terminals->setReachable(kIp1, 80, false);
    r = run(single(QStringLiteral("restart")));
    EXPECT_EQ(r.result, 7);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("lib_error")));
    // The terminal is still unreachable, but the script decides the outcome: a time-out is
    // expected, not lib_error.
    s->terminals->setScript(QStringLiteral("settime"), Script::Never);
    r = run(single(QStringLiteral("settime")));
    EXPECT_EQ(r.error, QStringLiteral("Превышен интервал ожидания для запроса"));
    EXPECT_EQ(r.progress.last().first, r.progress.last().second);
    s->terminals->setScript(QStringLiteral("clearface"), Script::Never);
    // Kind 0 is needed here, because with kind 1 clearface would be skipped and its script would
    // have no effect.
    in.termFlag1 = 0;
    s->terminals->setReachable(kIp1, 80, true);
    EXPECT_EQ(run(in).error, QStringLiteral("Превышен интервал ожидания для запроса (этап 1 из 3)"));

    EXPECT_EQ(run(single(QStringLiteral("clearall"), QString())).error, QStringLiteral("Пустой IP-адрес"));
    EXPECT_EQ(run(single(QStringLiteral("format"))).error, QStringLiteral("Неизвестная команда"));
    // The address is checked before the mode: the same unknown mode with an address gives the
    // other error above.
    EXPECT_EQ(run(single(QStringLiteral("format"), QString())).error, QStringLiteral("Пустой IP-адрес"));
}

TEST_F(TerminalRunnerTest, PersonSyncStepsPerTerminal)
{
    const QList<KontKey> controllers = PersonControllers(s_fx->main, kPerson1);
    ASSERT_EQ(controllers.size(), 2);
    EXPECT_EQ(controllers[0].controllerId, kCtrl1);
    EXPECT_EQ(controllers[0].keyNumber, QStringLiteral("101")); // the key that sorts first
    EXPECT_EQ(controllers[1].keyNumber, QStringLiteral("102"));
    const QList<Zagr> terminals = PersonTerminals(s_fx->main, TerminalFamily::hikvision(), controllers);
    // Seven tab-separated fields: address, key number, controller name, person id, kind, terminal
    // name and port. The second controller has no terminal, so both lines carry key 101.
    const QStringList lines = PersonTaskLines(terminals, kPerson1);
    EXPECT_EQ(lines, (QStringList{"10.0.0.21\t101\tПроходная\t1000000000001\t0\tВход А\t80",
                                  "10.0.0.22\t101\tПроходная\t1000000000001\t2\tВыход А\t8000"}));

    TerminalRunInput in;
    in.runMode = QStringLiteral("sync");
    in.timeoutMs = 10000;
    in.taskLines = lines;
    in.syncFace = true;
    in.syncFingers = true;
    RunOutcome r = run(in);
    EXPECT_EQ(r.result, 1);
    EXPECT_FALSE(r.closes);
    // Six steps for each of two terminals; an unsupported step is counted as well.
    EXPECT_EQ(r.stage, QStringLiteral("этап 12 из 12"));
    EXPECT_EQ(r.log, (QStringList{
                         "] Удаляем фото из терминала \"Вход А\": OK",
                         "] Удаляем отпечатки из терминала \"Вход А\": OK",
                         "] Удаляем ключ из терминала \"Вход А\": OK",
                         "] Загружаем ключ в терминал \"Вход А\": OK",
                         "] Загружаем фото в терминал \"Вход А\": OK",
                         "] Загружаем отпечатки в терминал \"Вход А\": OK",
                         "] Удаляем фото из терминала \"Выход А\": OK",
                         "] Удаляем отпечатки из терминала \"Выход А\": не поддерживается",
                         "] Удаляем ключ из терминала \"Выход А\": OK",
                         "] Загружаем ключ в терминал \"Выход А\": OK",
                         "] Загружаем фото в терминал \"Выход А\": OK",
                         "] Загружаем отпечатки в терминал \"Выход А\": не поддерживается",
                         "] Синхронизация выполнена",
                     }));
    EXPECT_EQ(s->terminals->stores(kIp1, 80).cards.value("101"), kPerson1);
    EXPECT_EQ(s->terminals->stores(kIp1, 80).fingers.value(kPerson1).size(), 2);
    EXPECT_EQ(s->terminals->stores(kIp2, 8000).faces.size(), 1);

    // The first terminal fails at once: its line skips the rest, the next starts afresh; a line
    // with an empty port is passed over but counted in the stage total.
    s->terminals->setReachable(kIp1, 80, false);
    // Turns off the photo upload alone; the old photo is still deleted, as the OK at index 6
    // shows.
    in.syncFace = false;
    in.taskLines = QStringList{lines[0], "10.0.0.23\t101\tПроходная\t1000000000001\t0\tБез порта\t", lines[1]};
    r = run(in);
    // Three lines with six steps each give 18, but the line without a port adds nothing to the
    // steps done, which end at 12.
    EXPECT_EQ(r.stage, QStringLiteral("этап 12 из 18"));
    // Two terminals with six lines each and the closing line; the passed-over line logs nothing.
    // Fatal on failure, since fixed indexes follow.
    ASSERT_EQ(r.log.size(), 13);
    EXPECT_TRUE(r.log[0].startsWith(QStringLiteral("] Удаляем фото из терминала \"Вход А\": Ошибка - lib_error")));
    EXPECT_EQ(r.log[1], QStringLiteral("] Удаляем отпечатки из терминала \"Вход А\": пропуск этапа"));
    EXPECT_EQ(r.log[5], QStringLiteral("] Загружаем отпечатки в терминал \"Вход А\": пропуск этапа"));
    EXPECT_EQ(r.log[6], QStringLiteral("] Удаляем фото из терминала \"Выход А\": OK"));
    EXPECT_EQ(r.log[10], QStringLiteral("] Загружаем фото в терминал \"Выход А\": не требуется"));
    // One failed terminal is enough for this verdict, although the other one was handled.
    EXPECT_EQ(r.log[12], QStringLiteral("] Синхронизация не выполнена"));

    in.taskLines.clear();
    EXPECT_EQ(run(in).error, QStringLiteral("Пустой список заданий"));
}

TEST_F(TerminalRunnerTest, PersonListsWithoutData)
{
    // A guest reaches its controllers with its guest key; a person without access has nothing.
    const QList<KontKey> guest = PersonControllers(s_fx->main, kGuest);
    ASSERT_EQ(guest.size(), 1);
    EXPECT_EQ(guest[0].keyNumber, QStringLiteral("301"));
    EXPECT_TRUE(PersonControllers(s_fx->main, QStringLiteral("1000000000077")).isEmpty());
    // Controller 2 has no terminal.
    EXPECT_TRUE(PersonTerminals(s_fx->main, TerminalFamily::hikvision(), {{kCtrl2, "102"}}).isEmpty());
    EXPECT_EQ(CountFullSyncPersons(s_fx->main, kCtrl2), 1);
    EXPECT_EQ(CountFullSyncPersons(s_fx->main, QStringLiteral("0011AABBCC09")), 0);
    EXPECT_EQ(ControllerIdOfCell(QStringLiteral("[00:11:AA:BB:CC:01] Проходная")), kCtrl1);
    // The closing bracket does not end the id: in a cell this short it stays in the result, while
    // the opening bracket and the colon are dropped.
    EXPECT_EQ(ControllerIdOfCell(QStringLiteral("[00:11]")), QStringLiteral("0011]"));
}

TEST_F(TerminalRunnerTest, PersonSyncStepRefusedOrNotTakenAsATask)
{
    TerminalRunInput in;
    in.runMode = QStringLiteral("sync");
    in.timeoutMs = 10000;
    in.taskLines = QStringList{"10.0.0.21\t101\tПроходная\t1000000000001\t0\tВход А\t80"};
    s->terminals->setScript(QStringLiteral("addcard"), Script::CommandError, QStringLiteral("unknown key"));
    RunOutcome r = run(in);
    EXPECT_EQ(r.log.value(3), QStringLiteral("] Загружаем ключ в терминал \"Вход А\": Ошибка - unknown key"));
    // A failed step skips the rest for that terminal, although the deletions before it have
    // already been carried out.
    EXPECT_EQ(r.log.value(4), QStringLiteral("] Загружаем фото в терминал \"Вход А\": пропуск этапа"));
    EXPECT_EQ(r.log.last(), QStringLiteral("] Синхронизация не выполнена"));

    // A step the server answers without a task did nothing: it is no success.
    s->terminals->setScript(QStringLiteral("addcard"), Script::NotTask, QStringLiteral("done"));
    r = run(in);
    EXPECT_EQ(r.log.value(3), QStringLiteral("] Загружаем ключ в терминал \"Вход А\": Ошибка - Неожиданный ответ сервера: done"));
    EXPECT_EQ(r.log.last(), QStringLiteral("] Синхронизация не выполнена"));
}
