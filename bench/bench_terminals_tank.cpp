// Tank terminals (bench_terminals tank):
//  (a) a full synchronisation of 10 000 people with a 30 KB Tank face each through the runner and
//      the simulator (the server's load reading the databases at its real speed) beside the raw
//      SELECTs of every row that load reads, fetched to the end, in turns with the first side
//      alternating (medians); shown whole, polling rhythm of its tasks included (the client's own
//      share of the run is only its requests and polls, so no figure leaves the rhythm out);
//  (b) a per-person synchronisation over 500 Tank terminals (250 controllers, two terminals each,
//      all reached by the person) with the poll period shortened to 10 ms: the terminal list
//      beside its raw SQL, and the whole run beside the same 1 000 requests (clearuser, adduser)
//      and their gettask polls made directly at the same rhythm (the first poll as the task starts).
#include "bench.h"
#include "biometrics/tanksync.h"
#include "biometrics/terminalrunnerbase.h"
#include "biometrics/terminalsync.h"
#include "platform/db/db.h"
#include "serversim/tank_behaviour.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"
#include "support/linkfixture.h"
#include "terminalbench.h"

#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

using namespace vessar;

namespace {

const int kTankPeople = bench::sized(10000, 300);
const int kTankControllers = bench::sized(250, 10);
constexpr qint64 kTankFirstPerson = 1900000000000;
const QString kTankCtrl = QStringLiteral("0022AABB0000");

QString tankCtrl(int n) { return QStringLiteral("0022AABB%1").arg(n, 4, 16, QLatin1Char('0')).toUpper(); }

// 10 000 people, each with one key and access through scheme 1 (the full-sync controller); the
// first person also through scheme 2, which holds every one of the 250 controllers.
QString tankMainSql()
{
    QString sql = QStringLiteral("INSERT INTO fb_odo2 (ob, kont) VALUES (1, '%1');\n").arg(kTankCtrl);
    for (int c = 0; c < kTankControllers; ++c)
        sql += QStringLiteral("INSERT INTO fb_dvs (id, name) VALUES ('%1', 'К%2');\nINSERT INTO fb_odo2 (ob, kont) VALUES (2, '%1');\n")
                   .arg(tankCtrl(c))
                   .arg(c);
    sql += QStringLiteral("INSERT INTO fb_tdg (userid, td, flag1) VALUES (%1, 2, 1);\n").arg(kTankFirstPerson);
    sql += QStringLiteral("SET TERM ^ ;\n"
                          "EXECUTE BLOCK AS DECLARE n INTEGER = 0; BEGIN\n"
                          "  WHILE (n < %1) DO BEGIN\n"
                          "    INSERT INTO fb_usr (id, tabnum, lname, guest, dolz, podr) VALUES (%2 + :n, 'B' || :n, 'T' || :n, 0, 0, 0);\n"
                          "    INSERT INTO fb_key (id, guid, dn, flag3) VALUES (3000000 + :n, %2 + :n, 1, 0);\n"
                          "    INSERT INTO fb_tdg (userid, td, flag1) VALUES (%2 + :n, 1, 1);\n"
                          "    n = n + 1;\n"
                          "  END\n"
                          "END^\n"
                          "SET TERM ; ^\n")
               .arg(kTankPeople)
               .arg(kTankFirstPerson);
    return sql;
}

void fillTankTables(const testsupport::TestDatabases& dbs, db::Session& main)
{
    main.exec(QStringLiteral("CREATE TABLE TANK_BIO_DVS (IP VARCHAR(15), NAME VARCHAR(255), PORT INTEGER, LOGIN VARCHAR(64), "
                             "PASS VARCHAR(64), MODEL VARCHAR(64), SN VARCHAR(64), FW VARCHAR(64), HW VARCHAR(64), DVS VARCHAR(12), "
                             "DIR SMALLINT, ADDDATE TIMESTAMP, EDITDATE TIMESTAMP, FLAG1 SMALLINT, FLAG2 SMALLINT, INFO VARCHAR(255))"));
    {
        db::Transaction tx(main);
        for (int i = 0; i < 2 * kTankControllers; ++i)
            main.exec(QStringLiteral("INSERT INTO TANK_BIO_DVS (IP, NAME, PORT, LOGIN, PASS, DVS, DIR, FLAG1) "
                                     "VALUES (:ip, :n, 80, '', '1', :d, 0, 2)"),
                      {{QStringLiteral("ip"), QStringLiteral("10.1.%1.%2").arg(i / 200).arg(i % 200 + 1)},
                       {QStringLiteral("n"), QStringLiteral("Tank %1").arg(i)},
                       {QStringLiteral("d"), tankCtrl(i / 2)}});
        tx.commit();
    }
    testsupport::runIsql(QStringLiteral(
        "CONNECT '127.0.0.1:%3/GBASE.FDB' USER 'SYSDBA' PASSWORD '%4';\n"
        "CREATE TABLE TANK_FACES (USERID BIGINT, FACE BLOB SUB_TYPE 0 SEGMENT SIZE 80, ACT SMALLINT);\n"
        "COMMIT;\n"
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE n INTEGER = 0; BEGIN\n"
        "  WHILE (n < %1) DO BEGIN\n"
        "    INSERT INTO TANK_FACES (USERID, FACE, ACT) VALUES (%2 + :n, CAST(RPAD(:n, 30720, 'J') AS BLOB SUB_TYPE 0), 1);\n"
        "    n = n + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ; ^\n"
        "COMMIT;\n")
                                .arg(kTankPeople)
                                .arg(kTankFirstPerson)
                                .arg(dbs.folder())
                                .arg(testsupport::fbPassword()));
}

struct RunResult {
    qint64 ms = 0;
    QStringList log;
};

RunResult runTank(const biometrics::TerminalRunInput& in)
{
    std::unique_ptr<biometrics::TerminalRunnerBase> runner(biometrics::MakeTerminalRunner(biometrics::TerminalFamily::tank()));
    const bench::RunnerRun r = bench::RunTerminalRunner(*runner, in);
    return {static_cast<qint64>(r.ms), r.log};
}

double ratio(qint64 a, qint64 b) { return b > 0 ? double(a) / double(b) : 0.0; }

} // namespace

int RunTankBench()
{
    std::printf("tank: setting up %d people with 30 KB faces, %d terminals...\n", kTankPeople, 2 * kTankControllers);
    std::fflush(stdout);
    testsupport::TestDatabases dbs(false, tankMainSql());
    db::Session main, image;
    main.open(dbs.mainParams());
    image.open(dbs.imageParams());
    fillTankTables(dbs, main);

    auto sim = linktest::startLoggedIn();
    serversim::TankBehaviour tank(*sim, dbs.mainParams(), dbs.imageParams());
    serversim::SimTerminal full;
    full.ip = QStringLiteral("10.0.0.31");
    full.maxCardNumber = 50000;
    tank.addTerminal(full);
    tank.setShortTaskPolls(0);
    tank.setFullSyncPace(1, true);

    // (a) the full synchronisation at the real rhythm: a turn every 100 ms, gettask every tenth,
    // taken in turns with the raw SELECTs.
    const int count = biometrics::CountFullSyncPersons(main, kTankCtrl);
    biometrics::TerminalRunInput in;
    in.runMode = QStringLiteral("fullsync");
    in.termIp = full.ip;
    in.termPort = QStringLiteral("80");
    in.ctrlId = kTankCtrl;
    in.loadCount = count;
    in.timeoutMs = 10000;
    RunResult fullRun;
    int rows = 0;
    qint64 bytes = 0;
    std::vector<qint64> loads; // the server's own work in each run: its load reading the databases
    // The run and the raw SELECTs in turns, the first side alternating, the medians: the
    // database's reading speed moves by a tenth from one read of the 300 MB to the next, on both
    // sides alike.
    const int turns = bench::sized(4, 2);
    int held = -1;
    const bench::Pair median = bench::medianInTurns(
        turns,
        [&] {
            fullRun = runTank(in);
            const qint64 load = tank.lastLoadWorkMs();
            loads.push_back(load);
            held = static_cast<int>(tank.stores(full.ip, 80).users.size());
            std::printf("tank full sync of %d people: %lld ms (the server's load %lld ms); terminal holds %d people, %lld faces\n",
                        count, static_cast<long long>(fullRun.ms), static_cast<long long>(load), held,
                        static_cast<long long>(tank.stores(full.ip, 80).faces.size()));
            for (const QString& l : fullRun.log)
                std::printf("  %s\n", qPrintable(l));
        },
        [&] {
            rows = 0;
            bytes = 0;
            int people = 0;
            main.queryEach(QStringLiteral("SELECT k.GUID, MIN(k.ID) FROM FB_KEY k JOIN FB_TDG t ON t.USERID=k.GUID AND t.FLAG1=k.DN "
                                          "JOIN FB_ODO2 o ON o.OB=t.TD WHERE o.KONT=:c AND COALESCE(k.FLAG3,0)=0 AND k.GUID<>0 GROUP BY k.GUID"),
                           {{QStringLiteral("c"), kTankCtrl}}, [&](const db::Row&) { return ++people, ++rows, true; });
            image.queryEach(QStringLiteral("SELECT USERID, FACE FROM TANK_FACES WHERE ACT=1"), {}, [&](const db::Row& r) {
                bytes += r.value(1).toByteArray().size();
                return ++rows, true;
            });
            if (people != count) {
                std::fprintf(stderr, "tank: the raw SELECTs read %d people, the count says %d\n", people, count);
                std::exit(1);
            }
            std::printf("raw SELECTs of the load: %d rows, %lld MB\n", rows, static_cast<long long>(bytes >> 20));
        });
    if (held != count) {
        std::fprintf(stderr, "tank: the terminal holds %d people after the full sync, the load counted %d\n", held, count);
        return 1;
    }
    std::sort(loads.begin(), loads.end());
    // The run is three tasks (the capacity question, clearall, fullsync), each polled by gettask
    // on the tenth turn of 100 ms after it starts and every ten turns after: about 0.9 s of each
    // short task and up to a second after the load is done are the polling rhythm.
    std::printf("median of %d turns: tank full sync %.0f ms (the server's load about %lld ms), raw SELECTs %.0f ms\n", turns,
                median.ours, static_cast<long long>(loads[loads.size() / 2]), median.raw);
    std::printf("tank full sync / raw SQL: %.2fx\n", median.raw > 0 ? median.ours / median.raw : 0.0);
    bench::figure("tank full sync (with the polling rhythm)", median.ours, median.raw, 0);

    // (b) the per-person synchronisation over 500 terminals, polls every 10 ms.
    for (int i = 0; i < 2 * kTankControllers; ++i) {
        serversim::SimTerminal term;
        term.ip = QStringLiteral("10.1.%1.%2").arg(i / 200).arg(i % 200 + 1);
        tank.addTerminal(term);
    }
    session::TaskTiming timing;
    timing.startDelayMs = 0;
    timing.tickMs = 10;
    timing.pollEveryTicks = 1;
    session::SetTaskTiming(timing);
    const QString person = QString::number(kTankFirstPerson);
    // One untimed list first: both sides then run on prepared metadata and warm pages. Then in
    // turns, the first side alternating, the medians: forty turns, as a list takes some 8 ms and
    // with six the whole runs gave 1.02x to 1.35x for the same work.
    QStringList lines = biometrics::PlanTankPersonSync(main, {person, true, false, true}).taskLines;
    int rawRows = 0;
    const auto rawList = [&] {
        rawRows = 0;
        main.queryEach(QStringLiteral("SELECT a.dvs,a.ip,b.name,a.flag1,a.name as bioname,a.port FROM TANK_BIO_DVS a "
                                      "LEFT JOIN fb_dvs b ON (b.id=a.dvs) WHERE b.name is not null ORDER BY a.dvs"),
                       {}, [&](const db::Row& r) {
                           for (int c = 0; c < 6; ++c)
                               (void)r.value(c).toString();
                           return ++rawRows, true;
                       });
        main.queryEach(QStringLiteral("SELECT o.KONT, k.ID FROM FB_TDG t JOIN FB_KEY k ON k.GUID=t.USERID AND k.DN=t.FLAG1 "
                                      "JOIN FB_ODO2 o ON o.OB=t.TD WHERE t.USERID=:u ORDER BY o.KONT, k.ID"),
                       {{QStringLiteral("u"), kTankFirstPerson}}, [&](const db::Row& r) {
                           (void)r.value(0).toString();
                           (void)r.value(1).toLongLong();
                           return ++rawRows, true;
                       });
    };
    const bench::Pair list = bench::medianInTurns(
        40, [&] { lines = biometrics::PlanTankPersonSync(main, {person, true, false, true}).taskLines; },
        rawList);
    std::printf("tank person list: %lld lines, %.1f ms per list (raw: %d rows, %.1f ms)\n", static_cast<long long>(lines.size()),
                list.ours, rawRows, list.raw);
    std::printf("tank person list / raw SQL: %.2fx\n", list.raw > 0 ? list.ours / list.raw : 0.0);
    bench::figure("tank person list", list.ours, list.raw);

    biometrics::TerminalRunInput sync;
    sync.runMode = QStringLiteral("sync");
    sync.timeoutMs = 10000;
    sync.taskLines = lines;
    sim->clearRequests();
    const RunResult syncRun = runTank(sync);
    std::printf("tank per-person sync over %lld terminals: %lld ms, %s\n", static_cast<long long>(lines.size()),
                static_cast<long long>(syncRun.ms), qPrintable(syncRun.log.value(syncRun.log.size() - 1)));

    // The same requests made directly: each command, then gettask every 10 ms until "ok".
    const QString host = session::state().serverHost();
    const quint16 port = session::state().serverPort();
    const QString key = session::state().serverAccessKey();
    const biometrics::TerminalFamily& family = biometrics::TerminalFamily::tank();
    int requests = 0;
    QElapsedTimer t;
    t.start();
    for (const QString& l : std::as_const(lines)) {
        const auto line = biometrics::ParseTaskLine(l);
        for (const bool add : {false, true}) {
            session::jsonansw answ;
            session::jsonrequest(host, port,
                                 biometrics::TerminalCommandText(family, add ? QStringLiteral("adduser") : QStringLiteral("clearuser"),
                                                                 line->ip, line->port, key, line->personId,
                                                                 add ? std::optional<QString>(line->keyNumber) : std::nullopt),
                                 answ);
            ++requests;
            const QString task = answ.params;
            for (bool first = true;; first = false) {
                if (!first)
                    QThread::msleep(10);
                session::jsonansw poll;
                session::jsonrequest(host, port, biometrics::GetTaskText(task, key), poll);
                const auto a = biometrics::DecodeTaskAnswer(family, poll);
                if (a.kind == biometrics::TerminalTaskAnswer::Kind::Ok || a.kind == biometrics::TerminalTaskAnswer::Kind::Failure)
                    break;
            }
        }
    }
    const qint64 directMs = t.elapsed();
    std::printf("the same %d requests made directly: %lld ms\n", requests, static_cast<long long>(directMs));
    std::printf("tank per-person sync / direct round trips: %.2fx\n", ratio(syncRun.ms, directMs));
    session::SetTaskTiming(session::TaskTiming{});
    sim->stop();
    return 0;
}
