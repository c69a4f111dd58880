// The parallel full synchronisation of Dahua terminals against the simulator and the fixture:
// workers, the watch, LAST_UPD_ID, the failed items' CSV.
#include "dahuafixture.h"
#include "support/qstringprint.h"

#include "biometrics/dahuafullsync.h"
#include "platform/text/cp1251.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using namespace dahuatest;
using serversim::DahuaBehaviour;
using terminaltest::kCtrl1;
using terminaltest::kPerson1;
using terminaltest::kPerson2;

namespace {

// The prefix tells a load that timed out from a clearing that did, which shows the bare timeout
// text.
const QString kLoadFailed = QStringLiteral("ОШИБКА синхронизации: Превышен интервал ожидания для запроса");

// Outcome of one run. The three lists share the index of the terminal in the list given to
// start().
struct RunResult {
    QList<QStringList> statuses; // per terminal, every status shown
    QList<int> finished;         // -1 running, 0 failed, 1 succeeded
    QStringList taskIds;
    bool allDone = false;
};

DahuaSyncTerminal term(const QString& ip, const QString& ctrl = kCtrl1)
{
    return {ip, QString::number(kDahuaPort), ctrl};
}

// Runs a full synchronisation to its end and returns what the signals reported. afterStart is
// called once start() has returned but before this thread's event loop turns again, so a test can
// change the database in the middle of a run.
RunResult runSync(vessar::db::Session& main, const QList<DahuaSyncTerminal>& terminals,
                  const std::function<void()>& afterStart = {})
{
    DahuaFullSync sync(main);
    sync.setWatchIntervalMs(5);
    RunResult r;
    // One slot per terminal is made beforehand because the handlers write by index; a terminal
    // that never reports stays at -1.
    for (int i = 0; i < terminals.size(); ++i) {
        r.statuses << QStringList{};
        r.finished << -1;
        r.taskIds << QString();
    }
    QObject::connect(&sync, &DahuaFullSync::statusChanged, [&](int i, const QString& t) {
        r.statuses[i] << t;
    });
    QObject::connect(&sync, &DahuaFullSync::terminalFinished, [&](int i, bool ok, const QString& task) {
        r.finished[i] = ok ? 1 : 0;
        r.taskIds[i] = task;
    });
    QObject::connect(&sync, &DahuaFullSync::allFinished, [&](qint64) { r.allDone = true; });
    sync.start(terminals);
    if (afterStart)
        afterStart();
    // An empty list has nothing to wait for, so only a run with terminals must still be active
    // here.
    EXPECT_TRUE(sync.isRunning() || terminals.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.allDone; }, 30000));
    EXPECT_FALSE(sync.isRunning());
    return r;
}

// The fallback of -1 differs from the marks these tests store (1, 3 and 57), so a missing value
// cannot pass for one of them.
qint64 lastUpdId(vessar::db::Session& main, const QString& ip)
{
    return main.scalar(QStringLiteral("SELECT LAST_UPD_ID FROM DAHUA_BIO_DVS WHERE IP=:ip"), {{"ip", ip}}, -1).toLongLong();
}

} // namespace

TEST(DahuaFullSync, StatusTextsAndElapsedTime)
{
    // Counters are groups of three four-digit hex numbers: total, done, failed. 000A 0005 0001
    // reads as 10, 5 in green and 1 in red.
    EXPECT_EQ(DahuaCountersStatus(*ParseLoadCounters(QStringLiteral("000A00050001"))),
              QStringLiteral("Польз.: 10 / <FONT color=\"clGreen\">5</FONT> / <FONT color=\"clRed\">1</FONT>"));
    // Three groups make 36 digits, in the order people, keys, photos; the middle one, 0005 0004
    // 0001, gives 5 / 4 / 1 for the keys.
    EXPECT_EQ(DahuaCountersStatus(*ParseLoadCounters(QStringLiteral("000A000A0000" "000500040001" "000300030000"))),
              QStringLiteral("Польз.: 10 / <FONT color=\"clGreen\">10</FONT> / <FONT color=\"clRed\">0</FONT>,  "
                             "Ключи: 5 / <FONT color=\"clGreen\">4</FONT> / <FONT color=\"clRed\">1</FONT>,  "
                             "Фото: 3 / <FONT color=\"clGreen\">3</FONT> / <FONT color=\"clRed\">0</FONT>"));
    // 125 s is 2 min and 5 s; the seconds are padded to two digits, the minutes are not.
    EXPECT_EQ(DahuaElapsedText(125), QStringLiteral("Общее время: 2 мин. 05 сек."));
    EXPECT_EQ(DahuaElapsedText(7), QStringLiteral("Общее время: 0 мин. 07 сек."));
}

TEST(DahuaFullSync, SucceededTerminalTakesTheMarkReadBeforeClearing)
{
    DahuaDatabases dbs;
    DahuaSim s(&dbs);
    dbs.main.exec(QStringLiteral("ALTER SEQUENCE GEN_DAHUA_AUTOSYNC_ID RESTART WITH 57"));
    // A change queued while the terminals load must not count as delivered.
    const RunResult r = runSync(dbs.main, {term(kDahuaIp1)}, [&] {
        dbs.main.exec(QStringLiteral("INSERT INTO dahua_autosync (dt,uid,utype,flag1) VALUES (CURRENT_TIMESTAMP,5,1,0)"));
    });
    EXPECT_EQ(r.finished, QList<int>{1});
    // The task id is handed over only for a failed load, where it serves to look up the failed
    // items.
    EXPECT_TRUE(r.taskIds.first().isEmpty());
    EXPECT_TRUE(r.statuses.first().last().contains(QStringLiteral("Фото: 1 / ")));
    // Still the value set before the start, although a row joined the queue afterwards. A mark
    // read at the end could skip that change for good.
    EXPECT_EQ(lastUpdId(dbs.main, kDahuaIp1), 57);
    EXPECT_EQ(s.sent(), (QStringList{QStringLiteral("clearall"), QStringLiteral("fullsync")}));
    EXPECT_EQ(s.sim->requestsOf(QStringLiteral("dahua")).last().value(QStringLiteral("param2")).toString(), kCtrl1);
}

TEST(DahuaFullSync, FailedPhotoGoesRedWithItsTaskAndTheCsvListsIt)
{
    DahuaDatabases dbs;
    DahuaSim s(&dbs, 100);
    dbs.main.exec(QStringLiteral("UPDATE DAHUA_BIO_DVS SET LAST_UPD_ID=3"));
    s.dahua->setFailingPerson(kPerson2.toLongLong());
    const RunResult r = runSync(dbs.main, {term(kDahuaIp2)});
    ASSERT_EQ(r.finished, QList<int>{0});
    ASSERT_FALSE(r.taskIds.first().isEmpty());
    EXPECT_EQ(lastUpdId(dbs.main, kDahuaIp2), 3); // a failed terminal keeps its mark

    const QStringList lines = DahuaSyncErrorLines(dbs.main, r.taskIds.first());
    // Each line is kind;person id;name. The failing person yields a user line and a key line,
    // while the photo line belongs to the first person.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("пользователь;1000000000002;Петров"),
                                  QStringLiteral("ключ;1000000000002;Петров"), QStringLiteral("фото;1000000000001;Иванов")}));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("errors.csv"));
    ASSERT_TRUE(WriteCp1251Lines(path, lines));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is Windows-1251 with CRLF after every line, the last included.
    EXPECT_EQ(f.readAll(), vessar::text::toCp1251(QStringLiteral("пользователь;1000000000002;Петров\r\nключ;1000000000002;"
                                                                 "Петров\r\nфото;1000000000001;Иванов\r\n")));
    // Missing folders are not created: the write just returns false.
    EXPECT_FALSE(WriteCp1251Lines(dir.filePath(QStringLiteral("no/such/folder/x.csv")), lines));
    EXPECT_TRUE(DahuaSyncErrorLines(dbs.main, QStringLiteral("no-such-task")).isEmpty());
}

TEST(DahuaFullSync, LoadEndingsThatFail)
{
    DahuaDatabases dbs;
    DahuaSim s(&dbs);
    struct Case {
        const char* name;
        DahuaBehaviour::Script script;
        QString text;
        QString status; // the last status shown
        // True where the load became a task before failing, so its items can be looked up; false
        // where the command was refused or the answer was not a task.
        bool taskKept;
    };
    const QList<Case> cases{
        {"final ok with 24 digits", DahuaBehaviour::Script::OkParams, QStringLiteral("000A000A0000000500050000"), kLoadFailed, true},
        {"stalled counters", DahuaBehaviour::Script::StalledCounters, {}, kLoadFailed, true},
        {"counters of another length", DahuaBehaviour::Script::MalformedCounters, {}, QStringLiteral("incorrect answer params"), true},
        {"terminal library error", DahuaBehaviour::Script::Failure, QStringLiteral("device busy"), QStringLiteral("lib_error: device busy"), true},
        {"refused command", DahuaBehaviour::Script::CommandError, QStringLiteral("server busy"), QStringLiteral("server busy"), false},
        {"no task", DahuaBehaviour::Script::NotTask, QStringLiteral("queued"), QStringLiteral("Неожиданный ответ сервера: queued"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.dahua->clearScripts();
        // Scripts stay set in the simulator, so the previous case's one is dropped first.
        s.dahua->setScript(QStringLiteral("fullsync"), c.script, c.text);
        // A known mark, checked below to have survived the failure.
        dbs.main.exec(QStringLiteral("UPDATE DAHUA_BIO_DVS SET LAST_UPD_ID=1"));
        const RunResult r = runSync(dbs.main, {term(kDahuaIp1)});
        EXPECT_EQ(r.finished, QList<int>{0});
        ASSERT_FALSE(r.statuses.first().isEmpty());
        EXPECT_TRUE(r.statuses.first().last().startsWith(c.status)) << r.statuses.first().last().toStdString();
        EXPECT_EQ(!r.taskIds.first().isEmpty(), c.taskKept);
        EXPECT_EQ(lastUpdId(dbs.main, kDahuaIp1), 1);
    }
    // A clearing that never ends stops the terminal before its load.
    s.dahua->clearScripts();
    s.dahua->setScript(QStringLiteral("clearall"), DahuaBehaviour::Script::Never);
    // The cases above have already sent fullsync; without emptying the record the last check would
    // find those.
    s.sim->clearRequests();
    const RunResult r = runSync(dbs.main, {term(kDahuaIp1)});
    EXPECT_EQ(r.statuses.first().last(), QStringLiteral("Превышен интервал ожидания для запроса"));
    EXPECT_FALSE(s.sent().contains(QStringLiteral("fullsync")));
}

TEST(DahuaFullSync, OneOfThreeFailsAndTheOthersRunToTheEnd)
{
    DahuaDatabases dbs;
    DahuaSim s(&dbs);
    const QString ip3 = QStringLiteral("10.0.1.33");
    serversim::SimTerminal t3;
    t3.ip = ip3;
    t3.port = kDahuaPort;
    s.dahua->addTerminal(t3);
    // The second terminal breaks at its clearing, so of three terminals only two get as far as
    // fullsync.
    s.dahua->setReachable(kDahuaIp2, kDahuaPort, false);
    // A controller nobody passes: nothing to load, yet both commands are still sent.
    const RunResult r = runSync(dbs.main, {term(kDahuaIp1), term(kDahuaIp2), term(ip3, QStringLiteral("0011AABBCC09"))});
    // Results stand in the order of the input list, whatever order the workers finish in.
    EXPECT_EQ(r.finished, (QList<int>{1, 0, 1}));
    EXPECT_TRUE(r.statuses.at(1).last().contains(QStringLiteral("lib_error")));
    EXPECT_TRUE(r.taskIds.at(1).isEmpty()); // failed at the clearing: no task to list
    // (Intermediate texts may pass between two looks of the watch: only the ends are certain.)
    EXPECT_EQ(s.sent().count(QStringLiteral("fullsync")), 2);
}

// Without LAST_UPD_ID there is no mark to read, so nothing is stored and the load itself still
// succeeds.
TEST(DahuaFullSync, WithoutTheColumnNothingIsWritten)
{
    DahuaDatabases dbs(false);
    DahuaSim s(&dbs);
    EXPECT_FALSE(DahuaLastUpdIdExists(dbs.main));
    EXPECT_FALSE(DahuaQueueMark(dbs.main).has_value());
    const RunResult r = runSync(dbs.main, {term(kDahuaIp1)});
    EXPECT_EQ(r.finished, QList<int>{1});
}

namespace {

// One worker on a thread of its own, run to its end.
std::shared_ptr<DahuaSyncSlot> runWorker(const DahuaSyncInput& input)
{
    // The slot is shared between worker and test, so the result outlives the worker, which is
    // deleted when its thread finishes.
    auto slot = std::make_shared<DahuaSyncSlot>();
    QThread thread;
    auto* worker = new DahuaSyncWorker(input, slot);
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();
    // Queued, so that run() executes in the worker's thread; a direct call would run it here and
    // block the test.
    QMetaObject::invokeMethod(worker, "run", Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return slot->read().second; }, 10000));
    // Nothing here calls quit(), so the worker must end its thread's event loop itself or this
    // wait never returns. Callers read succeeded, taskId and storeError directly, which relies on
    // the thread being over by now.
    thread.wait();
    return slot;
}

} // namespace

TEST(DahuaFullSync, CapacityRefusedWithoutACommand)
{
    DahuaDatabases dbs;
    DahuaSim s(&dbs);
    // One key above the limit of 100000. The refusal comes before clearall, so the terminal keeps
    // what it already holds.
    const auto slot = runWorker({kDahuaIp1, QString::number(kDahuaPort), kCtrl1, 100001});
    EXPECT_EQ(slot->read().first,
              QStringLiteral("Емкость терминала (100000) меньше количества ключей предназначенных для загрузки (100001)"));
    EXPECT_FALSE(slot->succeeded);
    EXPECT_TRUE(slot->taskId.isEmpty());
    EXPECT_TRUE(s.sent().isEmpty());
}

TEST(DahuaFullSync, WorkerCountsItsPeopleAndStoresTheMarkOnItsOwnConnection)
{
    DahuaDatabases dbs;
    DahuaSim s(&dbs);
    // The count, the clearing, the load and the mark, all on the worker's side.
    const auto loaded = runWorker({kDahuaIp1, QString::number(kDahuaPort), kCtrl1, 0, dbs.dbs->mainParams(), 57});
    EXPECT_TRUE(loaded->succeeded);
    EXPECT_TRUE(loaded->storeError.isEmpty());
    EXPECT_TRUE(loaded->read().first.startsWith(QStringLiteral("Польз.: 2 / "))) << loaded->read().first.toStdString();
    EXPECT_EQ(s.sent(), (QStringList{QStringLiteral("clearall"), QStringLiteral("fullsync")}));
    EXPECT_EQ(lastUpdId(dbs.main, kDahuaIp1), 57);

    // A database that cannot be reached: the terminal ends red with the error and no command goes out.
    vessar::db::ConnectionParams away = dbs.dbs->mainParams();
    // Only the copy's file name changes, so the connection fails while the fixture's own database
    // stays usable.
    away.file = QStringLiteral("MISSING.FDB");
    const auto failed = runWorker({kDahuaIp2, QString::number(kDahuaPort), kCtrl1, 0, away, 57});
    EXPECT_FALSE(failed->succeeded);
    EXPECT_FALSE(failed->read().first.isEmpty());
    // Still the two commands of the first run: the database is opened before the terminal is
    // cleared, so this failure leaves the terminal's contents alone.
    EXPECT_EQ(s.sent().size(), 2);
}

TEST(DahuaFullSync, AMarkThatCannotBeStoredIsReportedAndTheTerminalStaysLoaded)
{
    DahuaDatabases dbs(false); // no LAST_UPD_ID column: the update fails
    DahuaSim s(&dbs);
    // Unlike a full run, which finds no mark to pass when the column is missing, the worker is
    // given 57 outright, so its update is attempted and fails.
    const auto loaded = runWorker({kDahuaIp1, QString::number(kDahuaPort), kCtrl1, 0, dbs.dbs->mainParams(), 57});
    EXPECT_TRUE(loaded->succeeded);
    // The storing error has a field of its own, because the terminal is already loaded and must
    // not be reported as failed.
    EXPECT_FALSE(loaded->storeError.isEmpty());
}
