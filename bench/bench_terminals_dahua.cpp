// Dahua terminals on a large register: 10 000 people (12 000 keys, 200 access schemes), a 30 KB
// face each, eight controllers each reaching every person, one terminal per controller. The eight
// terminals are synchronised at once through DahuaFullSync against the simulator, whose server
// side reads the databases at its real speed; the eighth terminal takes no photo of that size,
// so its task ends with 10 000 failed items.
//  (a) each terminal's LoadCount (one query per controller) beside the same count in one plain
//      statement;
//  (b) the eight at once beside one terminal alone (wall time, from the click to the last end):
//      the client must not serialise them;
//  (c) the error list of the failed task beside the raw SELECT of its rows;
//  (d) the longest gap of the event loop while (b) runs, the start included;
//  (e) the floor the machine sets for (b): the server's work of a load (every face read, one log
//      row per item) in raw SQL, eight at once beside one alone.
//
//   bench_terminals dahua          [--small]  (needs the local Firebird server)
#include "bench.h"
#include "biometrics/dahuafullsync.h"
#include "biometrics/terminalsync.h"
#include "platform/db/db.h"
#include "serversim/dahua_behaviour.h"
#include "session/taskrunner.h"
#include "support/fbfixture.h"
#include "support/linkfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <soci/soci.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace vessar;

QString TerminalBenchPeopleSql(int people, int secondKeys, int schemes, qint64 firstPerson); // bench_terminals.cpp

namespace {

const int kDahuaPeople = bench::sized(10000, 300);
const int kDahuaSecondKeys = bench::sized(2000, 60);
const int kDahuaSchemes = bench::sized(200, 20);
constexpr int kDahuaTerminals = 8;
constexpr qint64 kDahuaFirstPerson = 1900000000000;
constexpr int kDahuaPort = 37777;

QString dahuaController(int i) { return QStringLiteral("DD00000000C%1").arg(i + 1); }
QString dahuaIp(int i) { return QStringLiteral("10.0.2.%1").arg(i + 1); }

QString dahuaMainSql()
{
    QString controllers;
    QString schemeRows;
    for (int c = 0; c < kDahuaTerminals; ++c) {
        controllers += QStringLiteral("INSERT INTO fb_dvs (id, name) VALUES ('%1', 'Проход %2');\n").arg(dahuaController(c)).arg(c + 1);
        schemeRows += QStringLiteral("    INSERT INTO fb_odo2 (ob, kont) VALUES (:n + 1, '%1');\n").arg(dahuaController(c));
    }
    return testsupport::readSchemaFile(QStringLiteral("cbase_optional.sql")) + QLatin1Char('\n') + controllers
           + QStringLiteral("SET TERM ^ ;\n"
                            "EXECUTE BLOCK AS DECLARE n INTEGER = 0; BEGIN\n"
                            "  WHILE (n < %1) DO BEGIN\n")
                 .arg(kDahuaSchemes)
           + schemeRows + TerminalBenchPeopleSql(kDahuaPeople, kDahuaSecondKeys, kDahuaSchemes, kDahuaFirstPerson);
}

void fillDahuaFaces(const testsupport::TestDatabases& dbs)
{
    testsupport::runIsql(QStringLiteral(
        "CONNECT '127.0.0.1:%3/GBASE.FDB' USER 'SYSDBA' PASSWORD '%4';\n"
        "CREATE TABLE DAHUA_FACES (USERID BIGINT, FACE BLOB SUB_TYPE 0 SEGMENT SIZE 80, ACT SMALLINT);\n"
        "COMMIT;\n"
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE n INTEGER = 0; BEGIN\n"
        "  WHILE (n < %1) DO BEGIN\n"
        "    INSERT INTO DAHUA_FACES (USERID, FACE, ACT) VALUES (%2 + :n, CAST(RPAD(:n, 30720, 'J') AS BLOB SUB_TYPE 0), 1);\n"
        "    n = n + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ; ^\n"
        "COMMIT;\n")
                             .arg(kDahuaPeople)
                             .arg(kDahuaFirstPerson)
                             .arg(dbs.folder())
                             .arg(testsupport::fbPassword()));
}

struct DahuaRun {
    qint64 wallMs = 0;
    qint64 maxGapMs = 0;
    qint64 maxGapAtMs = 0; // when the longest gap ended, from the click
    QList<bool> succeeded;
    QStringList taskIds;
    QStringList lastStatus;
};

// One synchronisation from the click to the last end, the event loop probed every 10 ms.
DahuaRun runDahuaSync(db::Session& main, const QList<biometrics::DahuaSyncTerminal>& terminals)
{
    DahuaRun out;
    for (int i = 0; i < terminals.size(); ++i) {
        out.succeeded << false;
        out.taskIds << QString();
        out.lastStatus << QString();
    }
    biometrics::DahuaFullSync sync(main);
    bool done = false;
    QObject::connect(&sync, &biometrics::DahuaFullSync::statusChanged, [&](int i, const QString& s) { out.lastStatus[i] = s; });
    QObject::connect(&sync, &biometrics::DahuaFullSync::terminalFinished, [&](int i, bool ok, const QString& task) {
        out.succeeded[i] = ok;
        out.taskIds[i] = task;
    });
    QObject::connect(&sync, &biometrics::DahuaFullSync::allFinished, [&](qint64) { done = true; });
    QElapsedTimer gapClock;
    QTimer probe;
    probe.setInterval(10);
    QElapsedTimer wall;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 gap = gapClock.restart();
        if (gap > out.maxGapMs) {
            out.maxGapMs = gap;
            out.maxGapAtMs = wall.elapsed();
        }
    });
    probe.start();
    gapClock.start();
    wall.start();
    // The click: the start runs inside the event loop, as the window's handler does.
    QTimer::singleShot(0, &sync, [&] { sync.start(terminals); });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    out.wallMs = wall.elapsed();
    out.maxGapMs = qMax(out.maxGapMs, gapClock.elapsed());
    probe.stop();
    return out;
}

// The server's share of a full load in raw SQL, on n threads at once: every face read to the end
// and one prepared log insert per item (rolled back). Wall time in ms.
qint64 rawServerLoads(const testsupport::TestDatabases& dbs, int n, int itemsPerLoad)
{
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&dbs, itemsPerLoad, i] {
            db::Session image, main;
            image.open(dbs.imageParams());
            main.open(dbs.mainParams());
            qint64 bytes = 0;
            image.queryEach(QStringLiteral("SELECT USERID, FACE FROM DAHUA_FACES WHERE ACT=1 ORDER BY USERID"), {},
                            [&](const db::Row& r) {
                                bytes += r.value(1).toByteArray().size();
                                return true;
                            });
            db::Transaction tr(main);
            std::string task = "raw" + std::to_string(i);
            int operation = 1000;
            long long uid = 0;
            int result = 1;
            soci::statement insert = (main.raw().prepare << "INSERT INTO DAHUA_LOGS (TASK_ID, OPERATION, UID, RESULT) "
                                                            "VALUES (:t,:o,:u,:r)",
                                      soci::use(task, "t"), soci::use(operation, "o"), soci::use(uid, "u"),
                                      soci::use(result, "r"));
            db::StatementRelease release(insert);
            for (int k = 0; k < itemsPerLoad; ++k) {
                uid = kDahuaFirstPerson + k;
                insert.execute(true);
            }
        });
    for (std::thread& th : threads)
        th.join();
    return t.elapsed();
}

double dahuaRatio(qint64 ours, qint64 raw) { return raw > 0 ? double(ours) / double(raw) : 0.0; }

} // namespace

int RunDahuaTerminalsBench()
{
    std::printf("setting up %d people, %d keys, %d schemes, %d controllers, 30 KB faces...\n", kDahuaPeople,
                kDahuaPeople + kDahuaSecondKeys, kDahuaSchemes, kDahuaTerminals);
    std::fflush(stdout);
    testsupport::TestDatabases dbs(false, dahuaMainSql());
    fillDahuaFaces(dbs);
    db::Session main, image;
    main.open(dbs.mainParams());
    image.open(dbs.imageParams());
    QList<biometrics::DahuaSyncTerminal> terminals;
    for (int i = 0; i < kDahuaTerminals; ++i) {
        main.exec(QStringLiteral("INSERT INTO DAHUA_BIO_DVS (IP, NAME, PORT, LOGIN, PASS, DVS, DIR, FLAG1, FLAG2, LAST_UPD_ID) "
                                 "VALUES (:ip, :n, :p, 'admin', '12345', :d, 0, 2, 0, 0)"),
                  {{QStringLiteral("ip"), dahuaIp(i)},
                   {QStringLiteral("n"), QStringLiteral("Dahua %1").arg(i + 1)},
                   {QStringLiteral("p"), kDahuaPort},
                   {QStringLiteral("d"), dahuaController(i)}});
        terminals << biometrics::DahuaSyncTerminal{dahuaIp(i), QString::number(kDahuaPort), dahuaController(i)};
    }

    // (a) each terminal's LoadCount, beside the same count made by the server in one plain
    // statement (six turns, the first side alternating, medians)
    double loadCountMs = 0, loadCountRawMs = 0;
    for (int i = 0; i < kDahuaTerminals; ++i) {
        int count = 0, rawCount = 0;
        const bench::Pair p = bench::medianInTurns(
            6, [&] { count = biometrics::CountFullSyncPersons(main, dahuaController(i)); },
            [&] {
                main.queryEach(QStringLiteral("SELECT COUNT(DISTINCT k.GUID) FROM FB_KEY k JOIN FB_TDG t ON t.USERID=k.GUID "
                                              "AND t.FLAG1=k.DN JOIN FB_ODO2 o ON o.OB=t.TD WHERE o.KONT=:c AND COALESCE(k.FLAG3,0)=0"),
                               {{QStringLiteral("c"), dahuaController(i)}}, [&](const db::Row& row) {
                                   rawCount = row.value(0).toInt();
                                   return true;
                               });
            });
        std::printf("terminal %d LoadCount: %d (raw count: %d), %.1f ms per count\n", i + 1, count, rawCount, p.ours);
        std::printf("terminal %d LoadCount / raw SQL: %.2fx\n", i + 1, p.raw > 0 ? p.ours / p.raw : 0.0);
        loadCountMs += p.ours;
        loadCountRawMs += p.raw;
    }
    bench::figure("LoadCount of every terminal", loadCountMs, loadCountRawMs);

    // (b) one terminal alone, then the eight at once, at the real rhythm (a turn every 100 ms,
    // gettask every tenth)
    session::SetTaskTiming(session::TaskTiming{});
    auto sim = linktest::startLoggedIn();
    serversim::DahuaBehaviour dahua(*sim, dbs.mainParams(), dbs.imageParams());
    for (int i = 0; i < kDahuaTerminals; ++i) {
        serversim::SimTerminal t;
        t.ip = dahuaIp(i);
        t.port = kDahuaPort;
        t.kind = 2;
        // The last terminal refuses photos of this size: every photo of its load fails.
        dahua.addTerminal(t, i == kDahuaTerminals - 1 ? 16 * 1024 : 0);
    }
    dahua.setShortTaskPolls(0);
    dahua.setFullSyncPace(1, true);

    const DahuaRun alone = runDahuaSync(main, {terminals.first()});
    std::printf("one terminal alone: %lld ms, %s; longest event-loop gap %lld ms (ending %lld ms after the click)\n  %s\n",
                static_cast<long long>(alone.wallMs), alone.succeeded.first() ? "succeeded" : "FAILED",
                static_cast<long long>(alone.maxGapMs), static_cast<long long>(alone.maxGapAtMs),
                qPrintable(alone.lastStatus.first()));
    std::fflush(stdout);
    const DahuaRun all = runDahuaSync(main, terminals);
    std::printf("%d terminals at once: %lld ms\n", kDahuaTerminals, static_cast<long long>(all.wallMs));
    for (int i = 0; i < kDahuaTerminals; ++i) {
        const auto stores = dahua.stores(dahuaIp(i), kDahuaPort);
        std::printf("  terminal %d: %s, holds %lld people, %lld cards, %lld faces; %s\n", i + 1,
                    all.succeeded.at(i) ? "succeeded" : "failed", static_cast<long long>(stores.users.size()),
                    static_cast<long long>(stores.cards.size()), static_cast<long long>(stores.faces.size()),
                    qPrintable(all.lastStatus.at(i)));
    }
    std::printf("%d terminals at once / one terminal alone: %.2fx\n", kDahuaTerminals, dahuaRatio(all.wallMs, alone.wallMs));

    // (c) the error list of the failed task
    const QString failedTask = all.taskIds.last();
    QStringList lines;
    int rawRows = 0;
    const bench::Pair list = bench::medianInTurns(
        6, [&] { lines = biometrics::DahuaSyncErrorLines(main, failedTask); },
        [&] {
            rawRows = 0;
            main.queryEach(QStringLiteral("SELECT l.operation, l.uid, u.fio FROM dahua_logs l LEFT JOIN fb_usr u ON u.id=l.uid "
                                          "WHERE l.task_id=:t AND l.result=0 ORDER BY l.operation, u.fio"),
                           {{QStringLiteral("t"), failedTask}}, [&](const db::Row& row) {
                               rawRows += row.value(0).toInt() > 0 ? 1 : 0;
                               return true;
                           });
        });
    std::printf("error list of task %s: %lld lines (raw rows: %d), %.1f ms per list\n", qPrintable(failedTask),
                static_cast<long long>(lines.size()), rawRows, list.ours);
    std::printf("error list / raw SQL: %.2fx\n", list.raw > 0 ? list.ours / list.raw : 0.0);
    bench::figure("error list", list.ours, list.raw);

    // The floor the machine sets: the same server work in raw SQL, eight at once beside alone.
    const int items = kDahuaPeople + kDahuaPeople + kDahuaSecondKeys + kDahuaPeople;
    const qint64 rawAlone = rawServerLoads(dbs, 1, items);
    const qint64 rawAll = rawServerLoads(dbs, kDahuaTerminals, items);
    std::printf("server work in raw SQL: one load %lld ms, %d at once %lld ms\n", static_cast<long long>(rawAlone),
                kDahuaTerminals, static_cast<long long>(rawAll));
    std::printf("%d raw server loads at once / one alone: %.2fx\n", kDahuaTerminals, dahuaRatio(rawAll, rawAlone));
    std::printf("%d terminals at once / %d raw server loads at once: %.2fx\n", kDahuaTerminals, kDahuaTerminals,
                dahuaRatio(all.wallMs, rawAll));
    bench::figure("all terminals at once", all.wallMs, rawAll, 0);

    // (d)
    std::printf("longest event-loop gap during the %d-terminal sync: %lld ms (ending %lld ms after the click)\n",
                kDahuaTerminals, static_cast<long long>(all.maxGapMs), static_cast<long long>(all.maxGapAtMs));
    sim->stop();
    return 0;
}
