// The Uface case of bench_terminals: a full synchronisation of one Uface terminal over 10 000
// people with a 30 KB face each, through the Uface runner and the simulator (the server's load
// reading the databases at its real speed), beside the raw SELECTs of every row that load reads.
//
//   bench_terminals uface     [--small]  (needs the local Firebird server)
#include "bench.h"
#include "biometrics/terminalrunnerbase.h"
#include "biometrics/terminalsync.h"
#include "platform/db/db.h"
#include "serversim/uface_behaviour.h"
#include "support/fbfixture.h"
#include "support/linkfixture.h"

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

    std::unique_ptr<biometrics::TerminalRunnerBase> runner(biometrics::MakeTerminalRunner(biometrics::TerminalFamily::uface()));
    biometrics::TerminalRunInput in;
    in.runMode = QStringLiteral("fullsync");
    in.termIp = term.ip;
    in.ctrlId = kUfaceCtrl;
    in.loadCount = biometrics::CountFullSyncPersons(main, kUfaceCtrl);
    in.timeoutMs = 10000;
    qint64 loadStart = -1;
    QElapsedTimer run;
    QObject::connect(runner.get(), &biometrics::TerminalRunnerBase::stageChanged, [&](const QString& s) {
        if (s == QStringLiteral("этап 2 из 4") && loadStart < 0)
            loadStart = run.elapsed();
    });
    bool done = false;
    QObject::connect(runner.get(), &biometrics::TerminalRunnerBase::finished, [&] { done = true; });
    run.start();
    runner->start(in);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 whole = run.elapsed();
    const qint64 load = whole - loadStart;
    std::printf("uface full sync: %lld ms in all, load stage %lld ms; terminal holds %lld persons, %lld faces\n",
                static_cast<long long>(whole), static_cast<long long>(load),
                static_cast<long long>(uface.stores(term.ip).users.size()), static_cast<long long>(uface.stores(term.ip).faces.size()));
    for (const QString& l : runner->log())
        std::printf("  %s\n", qPrintable(l));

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
    const qint64 raw = t.elapsed();
    const qint64 poll = 1000;
    std::printf("raw SELECTs of the Uface load: %lld ms (%d rows, %lld MB)\n", static_cast<long long>(raw), rows,
                static_cast<long long>(bytes >> 20));
    std::printf("uface full sync load stage / raw SQL: %.2fx\n", raw > 0 ? double(load) / double(raw) : 0.0);
    std::printf("uface full sync load stage less one poll period / raw SQL: %.2fx\n", raw > 0 ? double(load - poll) / double(raw) : 0.0);
    std::printf("uface full sync in all / raw SQL: %.2fx\n", raw > 0 ? double(whole) / double(raw) : 0.0);
    bench::figure("uface full sync load stage", load, raw);
    bench::figure("uface full sync in all", whole, raw, 0);
    sim->stop();
    return 0;
}
