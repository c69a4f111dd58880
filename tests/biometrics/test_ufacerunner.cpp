// The Uface task runner (TForm87) against the simulator's Uface terminals: the JSON sent (no
// port anywhere), log and stage lines, the clock, and what the terminals hold afterwards.
#include "ufacefixture.h"
#include "support/qstringprint.h"

#include "biometrics/terminalrunnerbase.h"
#include "biometrics/terminalsync.h"
#include "biometrics/ufaceterminals.h"
#include "biometrics/ui/terminalrunnerwindow.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace vessar::biometrics;
using namespace ufacetest;
using Script = serversim::UfaceBehaviour::Script;

namespace {

// What one finished run left behind, copied out of the runner so that the tests can examine it
// after the runner is gone. The starting values of ended-state fields differ from the expected
// ones where possible: clockRunning begins true, so a false has come from the runner.
struct UfaceRun {
    int result = 0;
    bool closes = false;
    QString error;
    QString stage;
    QString clock;
    bool clockRunning = true;
    QStringList log; // without the time stamps
};

// Runs one task from start to end and returns its outcome. The finished signal supplies result and
// closes; the remaining fields are read from the runner after the wait.
UfaceRun runUface(const TerminalRunInput& in)
{
    std::unique_ptr<TerminalRunnerBase> runner(MakeTerminalRunner(TerminalFamily::uface()));
    // A frozen time makes the log stamps predictable and the elapsed time zero.
    runner->setClock([] { return QTime(9, 30, 0); });
    UfaceRun r;
    bool ended = false;
    // Connected before start(), so that a run ending at once, such as one refused for its input,
    // is not missed.
    QObject::connect(runner.get(), &TerminalRunnerBase::finished, [&](int result, bool closes) {
        r.result = result;
        r.closes = closes;
        ended = true;
    });
    runner->start(in);
    // The limit lies above the 10000 ms timeoutMs of the synchronisations, so a request that times
    // out still ends as a result of the run and not as a failed wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
    r.error = runner->taskError();
    r.stage = runner->stageLine();
    r.clock = runner->elapsedText();
    r.clockRunning = runner->elapsedRunning();
    for (const QString& l : runner->log()) {
        EXPECT_TRUE(l.startsWith(QStringLiteral("[9:30:00] "))) << l.toStdString();
        // The first 8 characters are "[9:30:00", so what is kept starts with the closing bracket.
        // That is why the expected lines in these tests begin with "] ".
        r.log << l.mid(8);
    }
    return r;
}

// Input for a full load of one terminal. A port is supplied on purpose, as the tests check that no
// request contains one. loadCount is the figure the capacity check compares, and it need not match
// what the database holds.
TerminalRunInput ufaceFullSync(const QString& ip, int loadCount)
{
    TerminalRunInput in;
    in.runMode = QStringLiteral("fullsync");
    in.termIp = ip;
    in.termPort = QStringLiteral("8090");
    in.ctrlId = kCtrl1;
    in.loadCount = loadCount;
    in.timeoutMs = 10000;
    return in;
}

// Input for a person's synchronisation. No terminal address is set here, because every task line
// brings its own.
TerminalRunInput ufaceSync(const QStringList& lines, bool face)
{
    TerminalRunInput in;
    in.runMode = QStringLiteral("sync");
    in.timeoutMs = 10000;
    in.taskLines = lines;
    in.syncFace = face;
    return in;
}

} // namespace

using UfaceRunnerTest = UfaceSimTest;

// Full load against a terminal that already holds somebody else, followed from the log through the
// requests to the terminal's final stores.
TEST_F(UfaceRunnerTest, FullSyncEmptiesThenLoadsPersonsKeysAndPhotos)
{
    // A user unknown to the database. He can disappear only through the clearing step, since
    // loading merely adds.
    serversim::UfaceStores stale;
    stale.users.insert(QStringLiteral("777"), QStringLiteral("999"));
    s->uface->setStores(kUfaceIp1, stale);
    const int count = CountFullSyncPersons(s_fx->main, kCtrl1);
    const UfaceRun r = runUface(ufaceFullSync(kUfaceIp1, count));
    EXPECT_EQ(r.result, TerminalRunnerBase::Ok);
    EXPECT_FALSE(r.closes);
    // The stages are clearing, persons, keys and photos; the closing log line has no stage of its
    // own.
    EXPECT_EQ(r.stage, "этап 4 из 4");
    // Persons and keys are counted apart: two persons hold three keys between them, and one photo
    // qualifies.
    EXPECT_EQ(r.log, (QStringList{"] Удаляем все данные из терминала",
                                  "] Загружаем пользователей в терминал (Всего: 2, Успешно: 2, Неудачно: 0)",
                                  "] Загружаем ключи в терминал (Всего: 3, Успешно: 3, Неудачно: 0)",
                                  "] Загружаем фото в терминал (Всего: 1, Успешно: 1, Неудачно: 0)",
                                  "] Синхронизация завершена"}));
    // The frozen time gives a zero difference, so this checks the format and that the text was
    // set.
    EXPECT_EQ(r.clock, "00:00");
    EXPECT_FALSE(r.clockRunning); // stopped at the end
    // One clearall, one fullsync; no port, no capacity request.
    const QList<QJsonObject> req = s->requests();
    // One fullsync request covers persons, keys and photos. Their three log lines come from the
    // counters in its answers and not from separate requests.
    ASSERT_EQ(s->sent(), (QStringList{"clearall", "fullsync"}));
    // QJsonObject writes its keys in alphabetical order, which fixes the expected text. The access
    // key is copied from the request itself because its value is not known beforehand.
    EXPECT_EQ(QJsonDocument(req[0]).toJson(QJsonDocument::Compact),
              QByteArray("{\"accesskey\":\"") + req[0].value("accesskey").toString().toLatin1()
                  + "\",\"command\":\"uface\",\"ip\":\"10.0.0.31\",\"param1\":\"clearall\"}");
    // The load names the controller whose persons are wanted; the terminal itself is addressed by
    // IP.
    EXPECT_EQ(req[1].value("param2").toString(), kCtrl1);
    for (const QJsonObject& o : req)
        EXPECT_FALSE(o.contains("port"));
    const serversim::UfaceStores st = s->uface->stores(kUfaceIp1);
    EXPECT_EQ(st.users.keys(), (QList<QString>{kPerson1, kPerson2}));
    EXPECT_FALSE(st.users.contains("777"));
    EXPECT_EQ(st.faces.keys(), (QList<QString>{kPerson1})); // person 2's face is not for access
    EXPECT_EQ(st.clears, 1);
}

// The limit is inclusive: 100000 passes and 100001 is refused. The refusal has to come before
// clearall, otherwise a terminal would be emptied for a load that cannot fit.
TEST_F(UfaceRunnerTest, CapacityIsFixedAndAskedOfNobody)
{
    struct Case {
        int loadCount;
        int result;
        QString error;
        QString firstSent;
    };
    const Case cases[] = {
        {0, TerminalRunnerBase::Ok, {}, "clearall"},
        {100000, TerminalRunnerBase::Ok, {}, "clearall"},
        {100001, TerminalRunnerBase::No,
         "Емкость терминала (100000) меньше количества ключей предназначенных для загрузки (100001)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loadCount);
        // Requests pile up in the simulator, and the first one is examined below, so those of the
        // previous case must go.
        s->sim->clearRequests();
        const UfaceRun r = runUface(ufaceFullSync(kUfaceIp2, c.loadCount));
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.error, c.error);
        // value(0) on an empty list gives an empty string, which is how the refused case shows
        // that nothing was sent.
        EXPECT_EQ(s->sent().value(0), c.firstSent);
        EXPECT_FALSE(r.clockRunning);
        if (c.loadCount == 0) {
            EXPECT_EQ(r.log.value(0), "] Удаляем все данные из терминала");
        }
    }
}

// Feeds the runner scripted progress counters and checks how they become log lines and stages. A
// counter is four hex digits, and three of them (total, done, failed) make up one stage.
TEST_F(UfaceRunnerTest, LoadCountersRewriteTheirLinesAndMoveStages)
{
    // 10 persons, 5 loaded, 1 failed, then nothing moves until the limit.
    s->uface->setScript("fullsync", Script::StalledCounters, "000A00050001");
    // 000A, 0005 and 0001 read as 10, 5 and 1. The counters then stand still, so the run ends by
    // its time limit.
    UfaceRun r = runUface(ufaceFullSync(kUfaceIp1, 0));
    EXPECT_EQ(r.stage, "этап 2 из 4");
    // However often the counters are read, there is one line for persons: it is rewritten in place
    // and not repeated.
    EXPECT_EQ(r.log, (QStringList{"] Удаляем все данные из терминала",
                                  "] Загружаем пользователей в терминал (Всего: 10, Успешно: 5, Неудачно: 1)",
                                  "] ОШИБКА синхронизации: Превышен интервал ожидания для запроса"}));
    // 24 digits: persons done, keys being loaded (stage 3 of 4).
    s->uface->setScript("fullsync", Script::StalledCounters, "000A000A0000000300010000");
    r = runUface(ufaceFullSync(kUfaceIp1, 0));
    // The number of groups gives the stage: 12 digits mean persons, stage 2, and 24 mean keys,
    // stage 3. The second group, 0003 0001 0000, becomes 3, 1 and 0 in the keys line.
    EXPECT_EQ(r.stage, "этап 3 из 4");
    EXPECT_EQ(r.log.value(1), "] Загружаем пользователей в терминал (Всего: 10, Успешно: 10, Неудачно: 0)");
    EXPECT_EQ(r.log.value(2), "] Загружаем ключи в терминал (Всего: 3, Успешно: 1, Неудачно: 0)");
    // A failed clear ends the run before any load, naming the stage.
    s->uface->setScript("clearall", Script::Failure, "device busy");
    r = runUface(ufaceFullSync(kUfaceIp1, 0));
    EXPECT_EQ(r.result, TerminalRunnerBase::No);
    // The error is put together from the family's failure word, the terminal's own reason and the
    // stage reached.
    EXPECT_EQ(r.error, "uface_error: device busy (этап 1 из 4)");
}

// A person with access through both controllers is rewritten on both terminals, four steps for
// each: remove, add, card, photo.
TEST_F(UfaceRunnerTest, PersonSyncOverTwoTerminals)
{
    // The task lines are made from the terminals in the database, the controllers the person
    // reaches and his identifier; the runner works from these lines.
    const QStringList lines =
        UfacePersonTaskLines(ReadUfaceSyncTerminals(s_fx->main), PersonControllers(s_fx->main, kPerson1), kPerson1);
    const UfaceRun r = runUface(ufaceSync(lines, true));
    EXPECT_EQ(r.result, TerminalRunnerBase::Ok);
    EXPECT_FALSE(r.closes);
    // Two lines of four steps make eight stages.
    EXPECT_EQ(r.stage, "этап 8 из 8");
    EXPECT_EQ(r.log, (QStringList{"] Удаляем пользователя из терминала \"Uface вход\": OK",
                                  "] Добавляем пользователя в терминал \"Uface вход\": OK",
                                  "] Добавляем карту в терминал \"Uface вход\": OK",
                                  "] Загружаем фото в терминал \"Uface вход\": OK",
                                  "] Удаляем пользователя из терминала \"Uface склад\": OK",
                                  "] Добавляем пользователя в терминал \"Uface склад\": OK",
                                  "] Добавляем карту в терминал \"Uface склад\": OK",
                                  "] Загружаем фото в терминал \"Uface склад\": OK",
                                  "] Синхронизация выполнена"}));
    EXPECT_FALSE(r.clockRunning);
    // Eight steps need six requests: adduser carries the person and the key together, so the card
    // step has a log line but no request.
    EXPECT_EQ(s->sent(), (QStringList{"clearuser", "adduser", "addface", "clearuser", "adduser", "addface"}));
    // adduser: the person first, the key second; no port in any request.
    const QList<QJsonObject> req = s->requests();
    // With three requests per terminal, indexes 1 and 4 are the two adduser requests. The keys
    // differ, 101 and 102, because each controller has its own key for the person.
    EXPECT_EQ(req[1].value("param2").toString(), kPerson1);
    EXPECT_EQ(req[1].value("param3").toString(), "101");
    EXPECT_EQ(req[4].value("param3").toString(), "102");
    for (const QJsonObject& o : req)
        EXPECT_FALSE(o.contains("port"));
    EXPECT_EQ(s->uface->stores(kUfaceIp1).users.value(kPerson1), "101");
    EXPECT_EQ(s->uface->stores(kUfaceIp2).users.value(kPerson1), "102");
    EXPECT_TRUE(s->uface->stores(kUfaceIp2).faces.contains(kPerson1));
}

// One unreachable terminal must not stop the next one. The run also leaves photos unticked, so the
// log has to tell a step skipped after a failure from a step not required.
TEST_F(UfaceRunnerTest, PersonSyncFailuresSkipOnlyTheirLineAndPhotoOnlyWhenTicked)
{
    const QStringList lines =
        UfacePersonTaskLines(ReadUfaceSyncTerminals(s_fx->main), PersonControllers(s_fx->main, kPerson1), kPerson1);
    s->uface->setReachable(kUfaceIp1, false);
    const UfaceRun r = runUface(ufaceSync(lines, false));
    // Fatal on mismatch, because the lines below index up to 8: eight steps and the closing line.
    ASSERT_EQ(r.log.size(), 9);
    EXPECT_TRUE(r.log[0].startsWith("] Удаляем пользователя из терминала \"Uface вход\": Ошибка - uface_error"));
    // Once removal has failed, the other steps for that terminal are passed over without being
    // sent.
    EXPECT_EQ(r.log[1], "] Добавляем пользователя в терминал \"Uface вход\": пропуск этапа");
    EXPECT_EQ(r.log[2], "] Добавляем карту в терминал \"Uface вход\": пропуск этапа");
    // Photos are off for this run, yet the line says skipped and not "не требуется": after a
    // failure the skip takes precedence.
    EXPECT_EQ(r.log[3], "] Загружаем фото в терминал \"Uface вход\": пропуск этапа");
    EXPECT_EQ(r.log[4], "] Удаляем пользователя из терминала \"Uface склад\": OK");
    EXPECT_EQ(r.log[7], "] Загружаем фото в терминал \"Uface склад\": не требуется");
    // One failed line is enough for the whole run to be reported as not done, though the second
    // terminal was fully handled.
    EXPECT_EQ(r.log[8], "] Синхронизация не выполнена");
    // The first clearuser went out to the unreachable terminal; the other two belong to the second
    // one. No addface appears, as photos were not asked for.
    EXPECT_EQ(s->sent(), (QStringList{"clearuser", "clearuser", "adduser"}));
}

// Removing a person from a terminal he may no longer use is a complete task in itself: the add
// steps count as not required and the run still succeeds.
TEST_F(UfaceRunnerTest, WithdrawnTerminalIsEmptiedOfThePerson)
{
    // Person 2 was loaded on the store's terminal, but reaches only the first controller now.
    serversim::UfaceStores held;
    held.users.insert(kPerson2, "201");
    held.faces.insert(kPerson2, "jpeg");
    s->uface->setStores(kUfaceIp2, held);
    // For the second terminal the key field of the line is empty, which marks it as removal only.
    const QStringList lines =
        UfacePersonTaskLines(ReadUfaceSyncTerminals(s_fx->main), PersonControllers(s_fx->main, kPerson2), kPerson2);
    const UfaceRun r = runUface(ufaceSync(lines, true));
    // The first four entries are the steps of the first terminal, so mid(4) starts at the second.
    EXPECT_EQ(r.log.mid(4), (QStringList{"] Удаляем пользователя из терминала \"Uface склад\": OK",
                                         "] Добавляем пользователя в терминал \"Uface склад\": не требуется",
                                         "] Добавляем карту в терминал \"Uface склад\": не требуется",
                                         "] Загружаем фото в терминал \"Uface склад\": не требуется",
                                         "] Синхронизация выполнена"}));
    EXPECT_TRUE(s->uface->stores(kUfaceIp2).users.isEmpty());
    // The photo goes together with the user; no separate step removes it.
    EXPECT_TRUE(s->uface->stores(kUfaceIp2).faces.isEmpty());
    EXPECT_EQ(s->uface->stores(kUfaceIp1).users.value(kPerson2), "201");
}

// Pairs a line of seven fields with a proper one of six. The long line is neither run nor logged
// but still has its four stages in the total.
TEST_F(UfaceRunnerTest, SyncPassesOverMisshapenLinesButCountsThem)
{
    const QString good = kUfaceIp1 + "\t101\tПроходная\t" + kPerson1 + "\t7\tUface вход";
    const UfaceRun r = runUface(ufaceSync({good + "\t8090", good}, false));
    // Two lines give a total of 8, but just four steps were carried out, so the stage stops at 4.
    EXPECT_EQ(r.stage, "этап 4 из 8");
    // Four steps of the good line and the closing line.
    EXPECT_EQ(r.log.size(), 5);
    EXPECT_EQ(s->sent(), (QStringList{"clearuser", "adduser"}));
    // An empty list is an error of its own and not a successful run with nothing to do.
    EXPECT_EQ(runUface(ufaceSync({}, false)).error, "Пустой список заданий");
}

// Commands sent to one terminal outside a synchronisation. The cases cover success, a failure
// answered by the terminal, and two refusals made before anything is sent: an empty IP and an
// unknown command.
TEST_F(UfaceRunnerTest, SingleCommands)
{
    struct Case {
        QString mode;
        QString ip;
        Script script;
        int result;
        QString error;
        QStringList sent;
    };
    const Case cases[] = {
        {"clearall", kUfaceIp1, Script::Normal, TerminalRunnerBase::Ok, {}, {"clearall"}},
        {"restart", kUfaceIp1, Script::Normal, TerminalRunnerBase::Ok, {}, {"restart"}},
        {"restart", kUfaceIp1, Script::Failure, TerminalRunnerBase::No, "uface_error: no answer", {"restart"}},
        {"clearall", {}, Script::Normal, TerminalRunnerBase::No, "Пустой IP-адрес", {}},
        {"gettime", kUfaceIp1, Script::Normal, TerminalRunnerBase::No, "Неизвестная команда", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.mode + " " + c.ip).toStdString());
        s->sim->clearRequests();
        // Scripts stay in force until cleared, so the failure set for one case would otherwise
        // reach the next.
        s->uface->clearScripts();
        s->uface->setScript(c.mode, c.script, "no answer");
        TerminalRunInput in;
        in.runMode = c.mode;
        in.termIp = c.ip;
        in.timeoutMs = 5000;
        const UfaceRun r = runUface(in);
        EXPECT_EQ(r.result, c.result);
        // Single commands finish with closes set, even on failure; the synchronisations leave it
        // false and keep their log open to reading.
        EXPECT_TRUE(r.closes);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(s->sent(), c.sent);
        EXPECT_TRUE(r.clock.isEmpty()); // single commands leave the clock empty
        // A run refused before its first request has no stage to show.
        if (!c.sent.isEmpty()) {
            EXPECT_EQ(r.stage, "этап 1 из 1");
        }
    }
    // Of the two clearall cases one had no IP, and of the two restarts one was answered with a
    // failure, so each counter ends at 1.
    EXPECT_EQ(s->uface->stores(kUfaceIp1).clears, 1);
    EXPECT_EQ(s->uface->stores(kUfaceIp1).restarts, 1);
}

// TForm87 after a full and after a per-person synchronisation: the log readable and enabled at the
// end, the clock stopped; pictures for review where $VESSAR_SCREENSHOT_DIR is set.
TEST_F(UfaceRunnerTest, RunnerWindowAfterBothSynchronisations)
{
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    // The event processing happens in any case, the grab just with a directory set; the checks in
    // this test therefore run with or without pictures.
    auto picture = [&](QWidget& w, const char* name) {
        QApplication::processEvents();
        if (!dir.isEmpty()) {
            EXPECT_TRUE(w.grab().save(dir + QLatin1Char('/') + QLatin1String(name)));
        }
    };
    TerminalRunnerWindow w(TerminalFamily::uface());
    EXPECT_EQ(w.objectName(), "TForm87");
    EXPECT_EQ(w.windowTitle(), "Uface - выполнение операции");
    ASSERT_NE(w.clockLabel, nullptr);
    // The input has to be in place before show(), because showing the window starts the run.
    w.input = ufaceFullSync(kUfaceIp1, CountFullSyncPersons(s_fx->main, kCtrl1));
    w.show();
    // The close button is enabled at the end of the run, so it serves as the sign that the log is
    // complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.closeButton->isEnabled(); }, 20000));
    EXPECT_TRUE(w.logView->isEnabled()); // scrollable and copyable once the run has ended
    EXPECT_TRUE(w.logView->isReadOnly());
    EXPECT_FALSE(w.clockTimer->isActive());
    picture(w, "uface_tform87_fullsync.png");
    // The window is closed before new input is given, so that the next show() starts a second run
    // in the same window.
    w.closeButton->click();
    w.input = ufaceSync(UfacePersonTaskLines(ReadUfaceSyncTerminals(s_fx->main), PersonControllers(s_fx->main, kPerson2),
                                             kPerson2),
                        true);
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.closeButton->isEnabled(); }, 20000));
    // A full load closes with "завершена" and a person's synchronisation with "выполнена", so text
    // left over from the first run could not satisfy this check.
    EXPECT_TRUE(w.logView->toPlainText().endsWith("] Синхронизация выполнена"));
    picture(w, "uface_tform87_sync.png");
    w.closeButton->click();
}
