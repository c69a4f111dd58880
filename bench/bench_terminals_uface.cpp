// The Uface case of bench_terminals: a full synchronisation of one Uface terminal over 10 000
// people with a 30 KB face each, through the Uface runner and the simulator (the server's load
// reading the databases at its real speed), beside the same tasks (clearall, fullsync) sent
// straight to the server and polled by gettask at the same pause, in turns with the first side
// alternating (medians), the terminal's persons and photos compared after both sides. The load
// itself is the server's work, the same on both sides: what the comparison measures is the
// client's own (its commands, its polls, the answers and counters it handles), at a poll every
// 10 ms so that the polling rhythm neither hides nor adds to it. The server's load time is shown
// beside the raw SELECTs of the rows it reads.
//
//   bench_terminals uface     [--small]  (needs the local Firebird server)
#include "bench.h"
#include "biometrics/terminalrunnerbase.h"
#include "biometrics/terminalsync.h"
#include "platform/db/db.h"
#include "serversim/uface_behaviour.h"
#include "support/fbfixture.h"
#include "support/linkfixture.h"
#include "terminalbench.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

using namespace vessar;

namespace {

const int kUfacePeople = bench::sized(10000, 300);
constexpr qint64 kUfaceFirstPerson = 1800000000000;
const QString kUfaceCtrl = QStringLiteral("0011AABBCC31");

// Every person one key and one access row through a scheme of the controller; a 30 KB face each.
QString ufaceBenchSql()
{
    return QStringLiteral("INSERT INTO fb_dvs (id, name) VALUES ('%3', 'Проходная');\n"
                          "INSERT INTO fb_odo2 (ob, kont) VALUES (1, '%3');\n"
                          "SET TERM ^ ;\n"
                          "EXECUTE BLOCK AS DECLARE n INTEGER = 0; BEGIN\n"
                          "  WHILE (n < %1) DO BEGIN\n"
                          "    INSERT INTO fb_usr (id, tabnum, lname, guest, dolz, podr) VALUES (%2 + :n, 'U' || :n, 'U' || :n, 0, 0, 0);\n"
                          "    INSERT INTO fb_key (id, guid, dn, flag3) VALUES (5000000 + :n, %2 + :n, 1, 0);\n"
                          "    INSERT INTO fb_tdg (userid, td, flag1) VALUES (%2 + :n, 1, 1);\n"
                          "    n = n + 1;\n"
                          "  END\n"
                          "END^\n"
                          "SET TERM ; ^\n")
        .arg(kUfacePeople)
        .arg(kUfaceFirstPerson)
        .arg(kUfaceCtrl);
}

void fillUfaceFaces(const testsupport::TestDatabases& dbs)
{
    testsupport::runIsql(QStringLiteral(
        "CONNECT '127.0.0.1:%3/GBASE.FDB' USER 'SYSDBA' PASSWORD '%4';\n"
        "CREATE TABLE UFACE_FACES (USERID BIGINT, FACE BLOB SUB_TYPE 0 SEGMENT SIZE 80, ACT SMALLINT);\n"
        "COMMIT;\n"
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE n INTEGER = 0; BEGIN\n"
        "  WHILE (n < %1) DO BEGIN\n"
        "    INSERT INTO UFACE_FACES (USERID, FACE, ACT) VALUES (%2 + :n, CAST(RPAD(:n, 30720, 'U') AS BLOB SUB_TYPE 0), 1);\n"
        "    n = n + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ; ^\n"
        "COMMIT;\n")
                             .arg(kUfacePeople)
                             .arg(kUfaceFirstPerson)
                             .arg(dbs.folder())
                             .arg(testsupport::fbPassword()));
}

} // namespace

int RunUfaceTerminalsBench()
{
    std::printf("uface: setting up %d people with a key and a 30 KB face each...\n", kUfacePeople);
    std::fflush(stdout);
    testsupport::TestDatabases dbs(false, ufaceBenchSql());
    fillUfaceFaces(dbs);
    db::Session main, image;
    main.open(dbs.mainParams());
    image.open(dbs.imageParams());

    auto sim = linktest::startLoggedIn();
    serversim::UfaceBehaviour uface(*sim, dbs.mainParams(), dbs.imageParams());
    serversim::SimTerminal term;
    term.ip = QStringLiteral("10.0.0.31");
    term.port = 8090;
    uface.addTerminal(term);
    uface.setShortTaskPolls(0);
    uface.setFullSyncPace(1, true);


    biometrics::TerminalRunInput in;
    in.runMode = QStringLiteral("fullsync");
    in.termIp = term.ip;
    in.ctrlId = kUfaceCtrl;
    in.loadCount = biometrics::CountFullSyncPersons(main, kUfaceCtrl);
    in.timeoutMs = 10000;
    bench::FullSyncCase c;
    c.label = "uface ";
    c.family = &biometrics::TerminalFamily::uface();
    c.in = in;
    c.loadStage = QStringLiteral("этап 2 из 4");
    c.tasks = {{QStringLiteral("clearall"), std::nullopt}, {QStringLiteral("fullsync"), kUfaceCtrl}};
    // What the terminal holds: each person with his key, each photo by size and hash.
    c.held = [&] {
        const serversim::UfaceStores s = uface.stores(term.ip);
        QStringList out;
        for (auto it = s.users.cbegin(); it != s.users.cend(); ++it)
            out << QStringLiteral("user %1 %2").arg(it.key(), it.value());
        for (auto it = s.faces.cbegin(); it != s.faces.cend(); ++it)
            out << QStringLiteral("face %1 %2 %3").arg(it.key()).arg(it.value().size()).arg(qHash(it.value()));
        return out;
    };
    c.empty = [&] { uface.setStores(term.ip, {}); };
    c.serverLoadMs = [&] { return uface.lastLoadWorkMs(); };
    bench::CompareFullSync(c, bench::sized(4, 2));
    const qint64 persons = uface.stores(term.ip).users.size(), faces = uface.stores(term.ip).faces.size();
    if (persons != in.loadCount || faces != in.loadCount) {
        std::fprintf(stderr, "uface: the terminal holds %lld persons and %lld faces, the load counted %d\n",
                     static_cast<long long>(persons), static_cast<long long>(faces), in.loadCount);
        return 1;
    }

    // The server's load against the raw SELECTs of the rows it reads (its own work, not ours).
    QElapsedTimer t;
    t.start();
    qint64 bytes = 0;
    int rows = 0;
    main.queryEach(QStringLiteral("SELECT DISTINCT k.GUID, k.ID FROM FB_KEY k JOIN FB_TDG t ON t.USERID=k.GUID AND t.FLAG1=k.DN "
                                  "JOIN FB_ODO2 o ON o.OB=t.TD WHERE o.KONT=:c AND COALESCE(k.FLAG3,0)=0 AND k.GUID<>0 "
                                  "ORDER BY k.GUID, k.ID"),
                   {{QStringLiteral("c"), kUfaceCtrl}}, [&](const db::Row&) { ++rows; return true; });
    image.queryEach(QStringLiteral("SELECT USERID, FACE FROM UFACE_FACES WHERE ACT=1 ORDER BY USERID"), {}, [&](const db::Row& r) {
        bytes += r.value(1).toByteArray().size();
        ++rows;
        return true;
    });
    std::printf("raw SELECTs of the rows the server's load reads: %lld ms (%d rows, %lld MB)\n",
                static_cast<long long>(t.elapsed()), rows, static_cast<long long>(bytes >> 20));
    sim->stop();
    return 0;
}
