// Face and fingerprint terminals on a large register: 10 000 people, 12 000 keys, 200 access
// schemes, a 30 KB face and two templates per person, every person passing one controller.
//  (a) the count of persons a full load brings (one query) beside the same count made by the
//      server in one plain statement over the same rows (both counts must agree);
//  (b) a full synchronisation through the runner and the simulator (the server's load reading
//      the databases at its real speed) beside the same tasks (the capacity question, the three
//      clears, fullsync) sent straight to the server and polled by gettask at the same pause, in
//      turns with the first side alternating (medians), the terminal's cards, faces and templates
//      compared after both sides. The load itself is the server's work, the same on both sides:
//      what the comparison measures is the client's own (its commands, its polls, the answers
//      and counters it handles), at a poll every 10 ms so that the polling rhythm neither hides
//      nor adds to it. The server's load time is shown beside the raw SELECTs of the rows it reads;
//  (c) the longest gap of the event loop while our side of (b) runs.
//
//   bench_terminals          [--small]  (needs the local Firebird server)
//   bench_terminals dahua    the Dahua case (bench_terminals_dahua.cpp)
#include "bench.h"
#include "biometrics/terminalrunner.h"
#include "biometrics/terminalfamily.h"
#include "biometrics/terminalsync.h"
#include "platform/db/db.h"
#include "serversim/terminal_behaviour.h"
#include "support/fbfixture.h"
#include "support/linkfixture.h"
#include "terminalbench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

using namespace vessar;

// The rest of a register's EXECUTE BLOCK (after the statements of its scheme loop, whose variable
// n it reuses): people each with a key on reader 1 and one access row, the first secondKeys of
// them with a second key and access row; scheme numbers 1..schemes. Shared by the terminal cases.
QString TerminalBenchPeopleSql(int people, int secondKeys, int schemes, qint64 firstPerson)
{
    return QStringLiteral(
               "    n = n + 1;\n"
               "  END\n"
               "  n = 0;\n"
               "  WHILE (n < %1) DO BEGIN\n"
               "    INSERT INTO fb_usr (id, tabnum, lname, guest, dolz, podr) VALUES (%4 + :n, 'B' || :n, 'T' || :n, 0, 0, 0);\n"
               "    INSERT INTO fb_key (id, guid, dn, flag3) VALUES (3000000 + :n, %4 + :n, 1, 0);\n"
               "    INSERT INTO fb_tdg (userid, td, flag1) VALUES (%4 + :n, MOD(:n, %3) + 1, 1);\n"
               "    IF (n < %2) THEN BEGIN\n"
               "      INSERT INTO fb_key (id, guid, dn, flag3) VALUES (4000000 + :n, %4 + :n, 2, 0);\n"
               "      INSERT INTO fb_tdg (userid, td, flag1) VALUES (%4 + :n, MOD(:n + 7, %3) + 1, 2);\n"
               "    END\n"
               "    n = n + 1;\n"
               "  END\n"
               "END^\n"
               "SET TERM ; ^\n")
        .arg(people)
        .arg(secondKeys)
        .arg(schemes)
        .arg(firstPerson);
}

namespace {

const int kPeople = bench::sized(10000, 300);
const int kSecondKeys = bench::sized(2000, 60);
const int kSchemes = bench::sized(200, 20);
constexpr qint64 kFirstPerson = 1900000000000;
const QString kCtrl = QStringLiteral("0011AABBCC01");

QString mainSql()
{
    return QStringLiteral(
               "INSERT INTO fb_dvs (id, name) VALUES ('%2', 'Проходная');\n"
               "INSERT INTO fb_dvs (id, name) VALUES ('0011AABBCC02', 'Склад');\n"
               "SET TERM ^ ;\n"
               "EXECUTE BLOCK AS DECLARE n INTEGER = 0; BEGIN\n"
               "  WHILE (n < %1) DO BEGIN\n"
               "    INSERT INTO fb_odo2 (ob, kont) VALUES (:n + 1, '%2');\n"
               "    IF (MOD(n, 2) = 0) THEN INSERT INTO fb_odo2 (ob, kont) VALUES (:n + 1, '0011AABBCC02');\n")
               .arg(kSchemes)
               .arg(kCtrl)
           + TerminalBenchPeopleSql(kPeople, kSecondKeys, kSchemes, kFirstPerson);
}

// The face and fingerprint tables as the page save makes them, filled by isql (the block's
// variables are not bound parameters).
void fillImages(const testsupport::TestDatabases& dbs)
{
    testsupport::runIsql(QStringLiteral(
        "CONNECT '127.0.0.1:%3/GBASE.FDB' USER 'SYSDBA' PASSWORD '%4';\n"
        "CREATE TABLE HIKVISION_FACES (USERID BIGINT, FACE BLOB SUB_TYPE 0 SEGMENT SIZE 80, ACT SMALLINT);\n"
        "CREATE TABLE HIKVISION_FINGERS (USERID BIGINT, FINGER BLOB SUB_TYPE 0 SEGMENT SIZE 80, FINGERNUM SMALLINT, ACT SMALLINT);\n"
        "COMMIT;\n"
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE n INTEGER = 0; BEGIN\n"
        "  WHILE (n < %1) DO BEGIN\n"
        "    INSERT INTO HIKVISION_FACES (USERID, FACE, ACT) VALUES (%2 + :n, CAST(RPAD(:n, 30720, 'J') AS BLOB SUB_TYPE 0), 1);\n"
        "    INSERT INTO HIKVISION_FINGERS (USERID, FINGER, FINGERNUM, ACT) VALUES (%2 + :n, CAST(RPAD(:n, 512, 'F') AS BLOB SUB_TYPE 0), 1, 1);\n"
        "    INSERT INTO HIKVISION_FINGERS (USERID, FINGER, FINGERNUM, ACT) VALUES (%2 + :n, CAST(RPAD(:n, 512, 'G') AS BLOB SUB_TYPE 0), 2, 1);\n"
        "    n = n + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ; ^\n"
        "COMMIT;\n")
                                .arg(kPeople)
                                .arg(kFirstPerson)
                                .arg(dbs.folder())
                                .arg(testsupport::fbPassword()));
}

} // namespace

int RunDahuaTerminalsBench();
int RunUfaceTerminalsBench(); // bench_terminals_uface.cpp
int RunTankBench(); // bench_terminals_tank.cpp

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<std::string> args = bench::args(argc, argv);
    const std::string which = args.empty() ? std::string() : args[0];
    if (which == "dahua")
        return RunDahuaTerminalsBench();
    if (which == "uface") return RunUfaceTerminalsBench(); // Uface case
    if (which == "tank") return RunTankBench(); // Tank terminals (bench_terminals_tank.cpp)
    std::printf("setting up %d people, %d keys, %d schemes, faces and templates...\n", kPeople, kPeople + kSecondKeys, kSchemes);
    std::fflush(stdout);
    testsupport::TestDatabases dbs(false, mainSql());
    fillImages(dbs);
    db::Session main, image;
    main.open(dbs.mainParams());
    image.open(dbs.imageParams());

    // (a) the count of persons to load, beside the same count made by the server in one plain
    // statement, in turns with the first side alternating (medians)
    constexpr int rounds = 6;
    int count = 0, rawCount = 0;
    const bench::Pair counted = bench::medianInTurns(
        rounds, [&] { count = biometrics::CountFullSyncPersons(main, kCtrl); },
        [&] {
            rawCount = main.scalar(QStringLiteral("SELECT COUNT(DISTINCT k.GUID) FROM FB_KEY k JOIN FB_TDG t ON "
                                                  "t.USERID=k.GUID AND t.FLAG1=k.DN JOIN FB_ODO2 o ON o.OB=t.TD "
                                                  "WHERE o.KONT=:c AND COALESCE(k.FLAG3,0)=0"),
                                   {{QStringLiteral("c"), kCtrl}})
                           .toInt();
        });
    const double ours = counted.ours * rounds, raw = counted.raw * rounds;
    std::printf("persons to load: %d (raw count: %d), %.1f ms per count\n", count, rawCount, ours / rounds);
    if (count != rawCount) {
        std::fprintf(stderr, "persons to load: ours counts %d, the plain statement %d\n", count, rawCount);
        return 1;
    }
    std::printf("persons to load / raw SQL: %.2fx\n", raw > 0 ? ours / raw : 0.0);
    bench::figure("persons to load", ours, raw);

    // (b) the full synchronisation, ours and the same tasks sent directly, gettask every 10 ms on
    // both sides, the first as the task starts.
    auto sim = linktest::startLoggedIn();
    serversim::TerminalBehaviour terminals(*sim, dbs.mainParams(), dbs.imageParams());
    serversim::SimTerminal term;
    term.ip = QStringLiteral("10.0.0.21");
    term.maxCardNumber = 50000;
    terminals.addTerminal(term);
    terminals.setShortTaskPolls(0);
    terminals.setFullSyncPace(1, true);

    biometrics::TerminalRunInput in;
    in.runMode = QStringLiteral("fullsync");
    in.termIp = term.ip;
    in.termPort = QStringLiteral("80");
    in.ctrlId = kCtrl;
    in.loadCount = count;
    in.timeoutMs = 10000;
    const QString all0 = QStringLiteral("0");
    bench::FullSyncCase c;
    c.family = &biometrics::TerminalFamily::hikvision();
    c.in = in;
    c.loadStage = QStringLiteral("этап 4 из 6");
    c.tasks = {{QStringLiteral("getdvsability"), std::nullopt},
               {QStringLiteral("clearface"), all0},
               {QStringLiteral("clearfinger"), all0},
               {QStringLiteral("clearcard"), all0},
               {QStringLiteral("fullsync"), kCtrl}};
    // What the terminal holds: each card with its person, each photo and template by size and hash.
    c.held = [&] {
        const serversim::TerminalStores s = terminals.stores(term.ip, 80);
        QStringList out;
        for (auto it = s.cards.cbegin(); it != s.cards.cend(); ++it)
            out << QStringLiteral("card %1 %2").arg(it.key(), it.value());
        for (auto it = s.faces.cbegin(); it != s.faces.cend(); ++it)
            out << QStringLiteral("face %1 %2 %3").arg(it.key()).arg(it.value().size()).arg(qHash(it.value()));
        for (auto it = s.fingers.cbegin(); it != s.fingers.cend(); ++it)
            for (auto f = it.value().cbegin(); f != it.value().cend(); ++f)
                out << QStringLiteral("finger %1 %2 %3 %4").arg(it.key()).arg(f.key()).arg(f.value().size()).arg(qHash(f.value()));
        return out;
    };
    c.empty = [&] { terminals.setStores(term.ip, 80, {}); };
    c.serverLoadMs = [&] { return terminals.lastLoadWorkMs(); };
    // The capacity question is answered as ours reads it.
    c.directFault = [&](const bench::DirectRun& r) {
        return biometrics::MaxCardNumber(r.results.value(0)).value_or(0) < count ? QStringLiteral("no room for the load")
                                                                                  : QString();
    };
    QElapsedTimer gapClock;
    qint64 maxGap = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] { maxGap = qMax(maxGap, gapClock.restart()); });
    c.oursRunning = [&](bool on) {
        if (on) {
            gapClock.start();
            probe.start();
        } else {
            probe.stop();
        }
    };
    bench::CompareFullSync(c, bench::sized(4, 2));
    const serversim::TerminalStores stores = terminals.stores(term.ip, 80);
    std::printf("terminal holds %lld cards, %lld faces, %lld people's fingers\n", static_cast<long long>(stores.cards.size()),
                static_cast<long long>(stores.faces.size()), static_cast<long long>(stores.fingers.size()));
    if (stores.faces.size() != count || stores.fingers.size() != count) {
        std::fprintf(stderr, "the terminal holds %lld faces and %lld people's fingers, the load counted %d people\n",
                     static_cast<long long>(stores.faces.size()), static_cast<long long>(stores.fingers.size()), count);
        return 1;
    }
    std::printf("longest event-loop gap during the full sync: %lld ms\n", static_cast<long long>(maxGap));

    // The server's load against the raw SELECTs of the rows it reads (its own work, not ours).
    QElapsedTimer t;
    t.start();
    qint64 bytes = 0;
    int rows = 0;
    main.queryEach(QStringLiteral("SELECT DISTINCT k.ID, k.GUID FROM FB_KEY k JOIN FB_TDG t ON t.USERID=k.GUID AND t.FLAG1=k.DN "
                                  "JOIN FB_ODO2 o ON o.OB=t.TD WHERE o.KONT=:c AND COALESCE(k.FLAG3,0)=0 AND k.GUID<>0 "
                                  "ORDER BY k.GUID, k.ID"),
                   {{QStringLiteral("c"), kCtrl}}, [&](const db::Row&) { ++rows; return true; });
    image.queryEach(QStringLiteral("SELECT USERID, FACE FROM HIKVISION_FACES WHERE ACT=1"), {}, [&](const db::Row& r) {
        bytes += r.value(1).toByteArray().size();
        ++rows;
        return true;
    });
    image.queryEach(QStringLiteral("SELECT USERID, FINGERNUM, FINGER FROM HIKVISION_FINGERS WHERE ACT=1"), {},
                    [&](const db::Row& r) {
                        bytes += r.value(2).toByteArray().size();
                        ++rows;
                        return true;
                    });
    std::printf("raw SELECTs of the rows the server's load reads: %lld ms (%d rows, %lld MB)\n",
                static_cast<long long>(t.elapsed()), rows, static_cast<long long>(bytes >> 20));
    sim->stop();
    return 0;
}
