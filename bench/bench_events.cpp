// Live events end to end: the simulator pushes event frames over its event link to a running
// client (event link, reception with its look-ups on the event-side connection, the monitoring
// grid at its 100-row cap) on databases with 10 000 people and keys. Reports frames handled per
// second, and beside it the time of the same controller and holder look-ups run as raw SQL (in
// turns with the first side alternating, the medians).
//
//   bench_events [frames] [--small]        (default 5000; needs the local Firebird server)
#include "bench.h"
#include "monitoring/ui/monitoringpanel.h"
#include "monitoring/eventreception.h"
#include "platform/db/db.h"
#include "platform/ui/grid.h"
#include "serversim/eventlink.h"
#include "serversim/serversim.h"
#include "session/dbconnections.h"
#include "session/eventlink.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest/QTest>

#include <soci/soci.h>

#include <cstdio>
#include <string>

using namespace vessar::session;

namespace {

const int kPeople = bench::sized(10000, 300);
// Keys of their own range: the demo data holds keys from 1000001 and 3000001 on.
constexpr int kFirstKey = 7000000;

// 10 000 people, each with an issued key kFirstKey + n.
QString peopleSql()
{
    return QStringLiteral(
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE n INTEGER = 0; BEGIN\n"
        "  WHILE (n < %1) DO BEGIN\n"
        "    INSERT INTO fb_usr (id, tabnum, fname, lname, sname, dolz, podr, dop1, pht, balance)\n"
        "      VALUES (1900000000000 + :n, 'B' || :n, _UTF8 'Иван', _UTF8 'Тестов' || :n, _UTF8 'Петрович',\n"
        "              1690000000103, 1690000000003, 'd' || :n, 0, 0);\n"
        "    INSERT INTO fb_key (id, guid, gdate) VALUES (%2 + :n, 1900000000000 + :n, CURRENT_DATE);\n"
        "    n = n + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ; ^\n")
        .arg(kPeople)
        .arg(kFirstKey);
}

const char* const kControllers[] = {"00003A1B2C01", "00003B1B2C02", "00003C1B2C03",
                                    "00003D1B2C04", "00003A1B2C05", "00003B1B2C06"};

struct Frame {
    QString dvs;
    QString key;
    QString text;
};

QVector<Frame> makeFrames(int count, qint64 firstId)
{
    QVector<Frame> out;
    out.reserve(count);
    QRandomGenerator rnd(7);
    const QDateTime t0 = QDateTime::currentDateTime();
    for (int i = 0; i < count; ++i) {
        Frame f;
        f.dvs = QString::fromLatin1(kControllers[rnd.bounded(6)]);
        f.key = QString::number(kFirstKey + rnd.bounded(kPeople));
        serversim::EventFrameFields e;
        e.time = t0.addMSecs(i);
        e.dvs = f.dvs;
        e.ev1 = 0;
        e.ev2 = rnd.bounded(2) ? 3 : 5;
        e.key = f.key;
        e.id = firstId + i;
        f.text = serversim::EventLinkServer::eventFrame(e);
        out.push_back(f);
    }
    return out;
}

// Runs the event loop as the program's own loop does (QTest::qWaitFor would sleep 10 ms between
// its rounds, time the program never spends) until `count` frames were handled.
bool waitFrames(EventLink& link, qint64 count, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (link.handledEventFrames() < count) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int frames = bench::intArg(argc, argv, 0, bench::sized(5000, 300));
    if (frames <= 0) {
        std::fprintf(stderr, "usage: bench_events [frames]\n");
        return 2;
    }

    std::printf("preparing databases with %d people and keys ...\n", kPeople);
    std::fflush(stdout);
    testsupport::TestDatabases dbs(true, peopleSql());
    OpenMainConnections(dbs.mainParams(), dbs.imageParams());

    serversim::Options o;
    o.dbLocation = dbs.location();
    o.dbPassword = testsupport::fbPassword();
    serversim::ServerSim sim(o);
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    vessar::session::state().setServerHost(QStringLiteral("127.0.0.1"));
    vessar::session::state().setEventPort(sim.eventPort());
    vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
    vessar::session::state().setOperatorPassHash(QStringLiteral("21232F297A57A5A743894A0E4A801FC3"));
    vessar::session::state().setOperatorType(1);

    vessar::monitoring::MonitoringPanel panel;
    panel.resize(1400, 600);
    panel.show();
    EventLink link;
    panel.attachEventLink(&link);
    link.toggleMonitoring();
    if (!QTest::qWaitFor([&] { return sim.events().welcomedLinks() == 1; }, 10000)) {
        std::fprintf(stderr, "the event link did not open\n");
        return 1;
    }

    // The grid at its cap before the measured run.
    const QVector<Frame> warm = makeFrames(200, 1);
    QStringList warmTexts;
    for (const Frame& f : warm)
        warmTexts << f.text;
    sim.events().push(warmTexts);
    if (!waitFrames(link, warm.size(), 60000)) {
        std::fprintf(stderr, "warm-up frames were not handled\n");
        return 1;
    }
    const int rowsBefore = panel.eventGrid->RowCount();
    // Time spent in the event handler itself (reception, look-ups, row, reactions).
    qint64 handlerNs = 0, receptionNs = 0;
    link.hooks().reciveevent = [&](const QString& frame) {
        QElapsedTimer t;
        t.start();
        const auto ev = vessar::monitoring::ReceiveEvent(frame);
        receptionNs += t.nsecsElapsed();
        if (ev)
            panel.ShowEvent(*ev);
        handlerNs += t.nsecsElapsed();
    };

    // The frames of each turn (ids of their own; the same controllers and keys in the same order).
    constexpr int kTurns = 4;
    const QVector<Frame> run = makeFrames(frames, 1000);
    QVector<QStringList> batches;
    for (int i = 0; i < kTurns; ++i) {
        QStringList texts;
        for (const Frame& f : makeFrames(frames, 1000 + qint64(i) * frames))
            texts << f.text;
        batches << texts;
    }

    // The same look-ups as raw SQL on a connection of their own: (a) both statements prepared once
    // and executed for every frame in one transaction, the least the database work can cost, the
    // raw side of the figure; (b) each statement prepared and committed on its own, as a single
    // statement runs (shown only).
    vessar::db::Session raw;
    raw.open(dbs.mainParams());
    int preparedFound = 0;
    const auto rawPrepared = [&] {
        preparedFound = 0;
        soci::session& sql = raw.raw();
        std::string dvs, name, text[14];
        long long keyId = 0;
        int vor = 0;
        soci::indicator ind[17] = {};
        soci::statement c = (sql.prepare << vessar::monitoring::kControllerLookupSql, soci::into(name, ind[0]),
                             soci::into(vor, ind[1]), soci::use(dvs, "id"));
        long long id = 0;
        double balance = 0;
        int pht = 0;
        soci::statement h = (sql.prepare << vessar::monitoring::kHolderLookupSql, soci::into(text[0], ind[2]),
                             soci::into(text[1], ind[3]), soci::into(text[2], ind[4]), soci::into(text[3], ind[5]),
                             soci::into(text[4], ind[6]), soci::into(text[5], ind[7]), soci::into(text[6], ind[8]),
                             soci::into(text[7], ind[9]), soci::into(id, ind[10]), soci::into(balance, ind[11]),
                             soci::into(text[8], ind[12]), soci::into(text[9], ind[13]), soci::into(text[10], ind[14]),
                             soci::into(text[11], ind[15]), soci::into(pht, ind[16]), soci::use(keyId, "keyid"));
        for (const Frame& f : run) {
            dvs = f.dvs.toStdString();
            keyId = f.key.toLongLong();
            const bool hc = c.execute(true);
            const bool hh = h.execute(true);
            preparedFound += (hc && hh) ? 1 : 0;
        }
        sql.commit();
    };

    // Ours (the frames pushed and handled to the last) and the prepared look-ups in turns, the
    // first side alternating, the medians.
    int turn = 0;
    qint64 expected = warm.size();
    bool lost = false;
    const bench::Pair turns = bench::medianInTurns(
        kTurns,
        [&] {
            sim.events().push(batches[turn++ % kTurns]);
            expected += frames;
            lost = !waitFrames(link, expected, 600000) || lost;
        },
        rawPrepared);
    if (lost) {
        std::fprintf(stderr, "only %lld of %lld frames were handled\n", link.handledEventFrames(), expected);
        return 1;
    }
    const double endToEndMs = turns.ours;
    const double rawPreparedMs = turns.raw;
    const int rowsAfter = panel.eventGrid->RowCount();

    QElapsedTimer clock;
    clock.start();
    int found = 0;
    for (const Frame& f : run) {
        const vessar::db::Result c = raw.query(QString::fromLatin1(vessar::monitoring::kControllerLookupSql), {{"id", f.dvs}});
        const vessar::db::Result h = raw.query(QString::fromLatin1(vessar::monitoring::kHolderLookupSql), {{"keyid", f.key.toLongLong()}});
        found += (!c.isEmpty() && !h.isEmpty()) ? 1 : 0;
    }
    const qint64 rawSingleMs = clock.elapsed();

    const double perFrame = double(endToEndMs) / frames;
    const double perSingle = double(rawSingleMs) / frames;
    const double perPrepared = double(rawPreparedMs) / frames;
    std::printf("frames pushed and handled:        %d (grid rows before/after: %d/%d, all looked up: %s)\n", frames,
                rowsBefore, rowsAfter, found == frames && preparedFound == frames ? "yes" : "no");
    std::printf("end to end (median of %d turns):  %.0f ms, %.0f frames/s, %.3f ms per frame\n", kTurns, endToEndMs,
                frames * 1000.0 / std::max(1.0, endToEndMs), perFrame);
    std::printf("  of it in the event handler:    %.3f ms per frame (reception and look-ups %.3f)\n",
                handlerNs / 1e6 / (frames * kTurns), receptionNs / 1e6 / (frames * kTurns));
    std::printf("raw look-ups, one statement each: %lld ms, %.3f ms per frame (shown only)\n", static_cast<long long>(rawSingleMs),
                perSingle);
    std::printf("raw look-ups, prepared, one tx:   %.0f ms, %.3f ms per frame (median of %d turns)\n", rawPreparedMs, perPrepared,
                kTurns);
    // The raw SQL of the same work is the prepared look-ups in one transaction (the faster of the two).
    std::printf("end to end / raw SQL:             %.2fx\n", perPrepared > 0 ? perFrame / perPrepared : 0.0);
    bench::figure("live events end to end, per frame", perFrame, perPrepared, 1.2);
    if (found != frames || preparedFound != frames) {
        std::fprintf(stderr, "some frames name a controller or key the generated data does not hold\n");
        return 1;
    }

    link.toggleMonitoring();
    QTest::qWait(100);
    CloseEventsDB();
    CloseEventsGDB();
    CloseMainConnections();
    return 0;
}
