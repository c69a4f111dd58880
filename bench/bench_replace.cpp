// Replacing a controller on a large installation: 2 000 controllers and 1 000 000 journal events,
// 200 000 of them the old controller's. The move of every reference to the new id (run on a
// worker session while the window keeps painting) stands beside the same statements as raw SQL in
// one transaction. The two alternate, so each run moves the rows back.
//
//   bench_replace [runs] [--small]   (default 2, the best run counts; needs the local Firebird server)
#include "bench.h"
#include "devices/controllerreplace.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/workerwait.h"
#include "support/fbfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace vessar::devices;
using vessar::db::Session;

namespace {

const QString kOld = QStringLiteral("00113A000001");
const QString kNew = QStringLiteral("00113A000002");

QString dataSql()
{
    return QStringLiteral(
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE n INTEGER = 0; DECLARE id VARCHAR(12); BEGIN\n"
        "  WHILE (n < 2000) DO BEGIN\n"
        "    id = '00113A' || LPAD(n + 1, 6, '0');\n"
        "    INSERT INTO fb_dvs (id, name, stat, vtype, tpn, rel) VALUES (:id, 'Контроллер ' || :n, 0, 1, 0, 0);\n"
        "    INSERT INTO fb_odo2 (ob, kont) VALUES (500 + MOD(:n, 20), :id);\n"
        "    INSERT INTO fb_pld (id, top_pos, left_pos, plan_id) VALUES (:id, 10, 10, 1);\n"
        "    n = n + 1; END\n"
        "  n = 0;\n"
        // One event in five is the old controller's, the others spread over the rest.
        "  WHILE (n < %1) DO BEGIN\n"
        "    INSERT INTO fb_evn (id, dt, dvs, evn, usr) VALUES (:n, DATEADD(:n SECOND TO TIMESTAMP '2026-01-01 00:00:00'),\n"
        "      IIF(MOD(:n, 5) = 0, '00113A000001', '00113A' || LPAD(MOD(:n, 1997) + 3, 6, '0')), 1, 0);\n"
        "    n = n + 1; END\n"
        "END^\n"
        "SET TERM ; ^\n")
        .arg(bench::sized(1000000, 2000));
}

// The statements of the move as one would write them by hand, in one transaction.
void rawRename(Session& s, const QString& from, const QString& to)
{
    vessar::db::Transaction tx(s);
    const vessar::db::Params p{{"newmac", to}, {"oldmac", from}};
    for (const RenameStep& step : RenameSteps())
        s.exec(step.sql, p);
    s.exec(QStringLiteral("UPDATE fb_ipd2 SET dvs=:newmac WHERE dvs=:oldmac"), p);
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int runs = std::max(1, bench::intArg(argc, argv, 0, bench::sized(3, 2)));
    vessar::ui::MessageScript quiet;
    std::printf("preparing 2000 controllers and 1000000 events (200000 of the old controller) ...\n");
    testsupport::TestDatabases dbs(false, dataSql());
    vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    Session raw;
    raw.open(dbs.mainParams());
    std::printf("events of the old controller: %lld\n",
                raw.scalar(QStringLiteral("select count(*) from fb_evn where dvs=:d"), {{"d", kOld}}).toLongLong());

    // A timer standing for the window's painting: how long the longest gap between its ticks is.
    QTimer paint;
    paint.setInterval(16);
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QObject::connect(&paint, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });

    // In turns, the side that goes first alternating: the first renames the old id to the new one
    // on rows the other side last wrote, the second renames it back. Medians.
    std::vector<double> oursRuns, plainRuns;
    for (int i = 0; i < runs; ++i) {
        const bool oursFirst = i % 2 == 0;
        const QString from = kOld, to = kNew;
        auto runOurs = [&](const QString& a, const QString& b) {
            paint.start();
            sinceTick.start();
            longestGap = 0;
            QElapsedTimer t;
            t.start();
            QString result;
            const vessar::db::ConnectionParams params = vessar::session::MainConnectionParams();
            vessar::session::RunOnWorkerAndWait([&] {
                std::unique_ptr<Session> worker = vessar::session::OpenWorkerSession(params);
                result = changedvsindb(*worker, a, b);
            });
            oursRuns.push_back(t.nsecsElapsed() / 1e6);
            paint.stop();
            std::printf("rename %s, longest pause of the window: %lld ms\n", qPrintable(result), longestGap);
        };
        auto runPlain = [&](const QString& a, const QString& b) {
            QElapsedTimer t;
            t.start();
            rawRename(raw, a, b);
            plainRuns.push_back(t.nsecsElapsed() / 1e6);
        };
        if (oursFirst) {
            runOurs(from, to);
            runPlain(to, from);
        } else {
            runPlain(from, to);
            runOurs(to, from);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double ours = median(oursRuns), plain = median(plainRuns);
    std::printf("%-44s %9.2f ms\n", "changedvsindb (200000 events)", ours);
    std::printf("%-44s %9.2f ms\n", "  raw SQL of the same work", plain);
    std::printf("changedvsindb / raw SQL: %.2fx\n", plain > 0 ? ours / plain : 0.0);
    bench::figure("changedvsindb", ours, plain);
    vessar::session::CloseMainConnections();
    return 0;
}
