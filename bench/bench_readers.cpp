// Fingerprint readers on a large installation: 10 000 people with two templates each, 200 access
// schemes on one controller bound to an OV9 reader and a bulk-table reader. The full load of each
// reader beside the raw SELECTs of the same selection fetched to the end plus the same writes made
// directly on the reader; the sync of one person over 50 readers beside the same raw work; the
// longest gap of the event loop while the load window runs its load. Four turns a case with the
// first side alternating, the medians, against the simulated provider.
//
//   bench_readers [--small]   (needs the local Firebird server and libreadersim.so beside the build; offscreen)
#include "bench.h"
#include "biometrics/bulkreaderlibrary.h"
#include "biometrics/readerdevice.h"
#include "biometrics/readerload.h"
#include "biometrics/readerrecords.h"
#include "biometrics/readersync.h"
#include "biometrics/ui/readerloadwindow.h"
#include "session/clientconfig.h"
#include "session/dbconnections.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vessar;
using namespace vessar::biometrics;

namespace {

const int kPeople = bench::sized(10000, 300);
// Counts the readers beyond the two that the load cases use: those hold ids 1 and 2, these take
// ids 3 to kReaders + 2, so 3 to 52 at full size and 3 to 12 with the small one.
const int kReaders = bench::sized(50, 10);

// Person n gets id 1900000000000 + n, key 100000 + n, scheme 500 + n mod 200 and templates for
// fingers 1 and 6. Person 7 thus has key 100007 and scheme 507. All schemes hang on the one
// controller, so every person is selected for its readers. Each template ends in its person's
// number, so no two are equal. Among readers 3 and up the odd ids are OV9 and the even ones
// bulk-table.
QString setupSql()
{
    // The terminator is switched to ^ because the block has semicolons of its own. %1 takes the
    // people and %2 the last reader id, so the two arg calls must keep this order.
    return QStringLiteral(
        "INSERT INTO fb_dvs (id,name) VALUES ('0000000000C1','Бенч');\n"
        "INSERT INTO smartec_rds (id,name,server,port,flag,ov9) VALUES (1,'OV9','10.1.0.1',4370,0,1);\n"
        "INSERT INTO smartec_rds (id,name,server,port,flag,ov9) VALUES (2,'Bulk','10.1.0.2',4370,1,0);\n"
        "INSERT INTO smartec_dvs (dvs,rd1,rd2) VALUES ('0000000000C1',1,2);\n"
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE n INTEGER = 0; BEGIN\n"
        "  WHILE (n < 200) DO BEGIN INSERT INTO fb_odo2 (ob,kont) VALUES (500 + :n,'0000000000C1'); n = n + 1; END\n"
        "  n = 3;\n"
        "  WHILE (n <= %2) DO BEGIN\n"
        "    INSERT INTO smartec_rds (id,name,server,port,flag,ov9) VALUES (:n,'R' || :n,'10.2.0.' || :n,4370,1,MOD(:n,2));\n"
        "    n = n + 1; END\n"
        "  n = 0;\n"
        "  WHILE (n < %1) DO BEGIN\n"
        "    INSERT INTO fb_usr (id,lname,fname) VALUES (1900000000000 + :n,'Ф' || :n,'И');\n"
        "    INSERT INTO fb_tdg (userid,td,flag1) VALUES (1900000000000 + :n, 500 + MOD(:n,200), 1);\n"
        "    INSERT INTO fb_key (id,guid,dn) VALUES (100000 + :n, 1900000000000 + :n, 1);\n"
        "    INSERT INTO smartec_usr (usr,fpr,fdx) VALUES (1900000000000 + :n, 'TPLA' || LPAD('', 600, 'a') || :n, 1);\n"
        "    INSERT INTO smartec_usr (usr,fpr,fdx) VALUES (1900000000000 + :n, 'TPLB' || LPAD('', 600, 'b') || :n, 6);\n"
        "    n = n + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ; ^\n"
        "INSERT INTO smartec_dvs (dvs,rd1,rd2) VALUES ('0000000000C1',3,4);\n")
        .arg(kPeople)
        .arg(kReaders + 2);
}

// Needs the application object, since applicationDirPath works from it; call it after QApplication
// is constructed.
QString simPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/libreadersim.so"); }

// Sends one JSON command to the simulated provider. The library and its entry point are static, so
// they are resolved on the first call and reused; the command's bytes live only until the call
// returns.
void sim(const QJsonObject& cmd)
{
    static QLibrary lib(simPath());
    using Control = const char* (*)(const char*);
    static auto control = reinterpret_cast<Control>(lib.resolve("readersim_control"));
    control(QJsonDocument(cmd).toJson(QJsonDocument::Compact).constData());
}

// Ours and the raw side in four turns, the first side alternating; the medians.
void report(const char* what, const std::function<void()>& ours, const std::function<void()>& raw)
{
    const bench::Pair p = bench::medianInTurns(4, ours, raw);
    // The ratio is ours over raw: 12 ms against 10 ms prints 1.20x. A raw time of zero prints
    // 0.00x instead of dividing by it.
    std::printf("%s: %.1f ms, raw %.1f ms\n%s / raw SQL: %.2fx\n", what, p.ours, p.raw, what, p.raw > 0 ? p.ours / p.raw : 0.0);
    bench::figure(what, p.ours, p.raw);
}

// The selection as raw SELECTs fetched to the end (no merging).
void rawSelection(db::Session& db)
{
    // Reader 1 stands for both load cases: one controller row holds reader 1 in rd1 and reader 2
    // in rd2, so either id selects the same people.
    const db::Params rd{{QStringLiteral("a"), qint64(1)}, {QStringLiteral("b"), qint64(1)}};
    db.queryEach(QStringLiteral("SELECT s.dvs FROM smartec_dvs s JOIN fb_dvs d ON d.id=s.dvs WHERE s.rd1=:a OR s.rd2=:b"), rd,
                 [](const db::Row&) { return true; });
    // A key matches when its dn equals the person's flag1; two NULLs are matched explicitly
    // because SQL equality does not hold between them. The test data has one scheme and one key
    // per person and one controller row for reader 1, which gives one row per person.
    db.queryEach(QStringLiteral("SELECT t.userid, k.id FROM fb_odo2 o JOIN smartec_dvs s ON s.dvs=o.kont JOIN fb_dvs d ON d.id=s.dvs "
                                "JOIN fb_tdg t ON t.td=o.ob JOIN fb_key k ON k.guid=t.userid "
                                "WHERE (s.rd1=:a OR s.rd2=:b) AND (k.dn=t.flag1 OR (k.dn IS NULL AND t.flag1 IS NULL)) "
                                "ORDER BY t.userid, k.dn"),
                 rd, [](const db::Row&) { return true; });
    // Reads the whole template table without a reader filter, two rows per person, so 20 000 rows
    // at full size.
    db.queryEach(QStringLiteral("SELECT usr,fpr,fdx FROM smartec_usr ORDER BY usr"), {}, [](const db::Row&) { return true; });
}

} // namespace

// The order of the setup matters: the platform name is set before QApplication reads it, the
// databases exist before the session and connections use them, and the simulator knows its readers
// before anything connects to one.
int main(int argc, char** argv)
{
    // Unbuffered, so each result shows as soon as it is printed, even if a later case stops the
    // program.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::TestDatabases dbs(false, setupSql());
    QTemporaryDir settings;
    testsupport::UseTestSession(dbs, settings.path());
    session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    session::clientConfig().readerProvider = simPath();
    sim({{"op", "reset"}});
    sim({{"op", "addReader"}, {"ip", "10.1.0.1"}, {"port", 4370}});
    sim({{"op", "addReader"}, {"ip", "10.1.0.2"}, {"port", 4370}});
    for (int n = 3; n <= kReaders + 2; ++n)
        sim({{"op", "addReader"}, {"ip", QStringLiteral("10.2.0.%1").arg(n)}, {"port", 4370}});
    auto& db = session::pFIBDatabase1();
    const LoadProgress quiet{[](const QString&) {}, [](int) {}, [] {}};

    // The plan alone, then each path.
    const LoadPlan plan = PlanReaderLoad(db, 1, {});
    std::printf("people to load: %d\n", plan.toLoad);
    report("load selection", [&] { PlanReaderLoad(db, 1, {}); }, [&] { rawSelection(db); });

    for (const bool ov9 : {true, false}) {
        const LoadReader reader{ov9 ? 1 : 2, "r", ov9 ? "10.1.0.1" : "10.1.0.2", 4370, 0, ov9};
        // Plans anew on each turn and starts with fresh device objects, so selection, connecting
        // and writing all count in our time.
        const auto ours = [&] {
            ReaderDevice dev;
            BulkReaderLibrary bulk;
            RunReaderLoad(PlanReaderLoad(db, reader.id, {}), reader, &dev, &bulk, simPath(), quiet);
        };
        // The rows fetched by rawSelection are thrown away; the writes take their data from the
        // plan made above. Both branches clear the reader first and then write each entry.
        const auto raw = [&] {
            rawSelection(db);
            if (ov9) {
                ReaderDevice dev;
                dev.connectNet(reader.server, 4370);
                dev.clearData(5);
                for (const LoadEntry& e : plan.entries) {
                    dev.setStrCardNumber(QStringLiteral("0"));
                    dev.setUserInfo(e.key.toUInt(), ReaderPin(e.userId));
                    dev.setTemplate(e.key, e.finger1, e.templ1);
                    dev.setTemplate(e.key, e.finger2, e.templ2);
                }
                dev.disconnect();
            } else {
                BulkReaderLibrary bulk;
                bulk.LoadPullSdk(simPath());
                void* h = bulk.connect(reader.server, 4370);
                // The filter is empty here because a full load replaces everything, whereas the
                // person sync below narrows its deletion with PinFilter.
                for (const QString& t : BulkTables())
                    bulk.deleteDeviceData(h, t, QString());
                // Four separate writes per person, one of them for each finger, so 10 000 entries
                // make 40 000 calls.
                for (const LoadEntry& e : plan.entries) {
                    const QString pin = ReaderPin(e.userId);
                    bulk.setDeviceData(h, QStringLiteral("user"), UserRecord(pin, e.key));
                    bulk.setDeviceData(h, QStringLiteral("userauthorize"), AuthorizeRecord(pin));
                    bulk.setDeviceData(h, QStringLiteral("templatev10"), TemplateRecord(pin, e.finger1, e.templ1));
                    bulk.setDeviceData(h, QStringLiteral("templatev10"), TemplateRecord(pin, e.finger2, e.templ2));
                }
                bulk.disconnect(h);
            }
        };
        report(ov9 ? "load of the OV9 reader" : "load of the bulk-table reader", ours, raw);
    }

    // One person over 50 readers.
    const QString person = QStringLiteral("1900000000007");
    const auto syncOurs = [&] {
        ReaderDevice dev;
        BulkReaderLibrary bulk;
        RunPersonSync(PlanPersonSync(db, person), &dev, &bulk, simPath(), [](const QString&) {});
    };
    // Planned outside the timing; the raw side takes the reader list, key and templates from it
    // and runs its own SELECTs only for their cost.
    const SyncPlan sp = PlanPersonSync(db, person);
    std::printf("readers: %d, in the person's set: %d\n", int(sp.readers.size()), int(sp.readerSet.size()));
    const auto syncRaw = [&] {
        const db::Params u{{QStringLiteral("u"), person.toLongLong()}};
        db.query(QStringLiteral("SELECT fpr,fdx FROM smartec_usr WHERE usr=:u"), u);
        db.query(QStringLiteral("SELECT id FROM fb_key WHERE guid=:u AND (flag2 IS NULL OR flag2=0) AND (flag3 IS NULL OR flag3=0) AND (dn IS NULL OR dn<>2) ORDER BY id"), u);
        // Person 7 has scheme 507 on the one controller, which has two rows in smartec_dvs, so
        // this returns the reader pairs 1, 2 and 3, 4.
        db.query(QStringLiteral("SELECT s.rd1,s.rd2 FROM fb_tdg t JOIN fb_odo2 o ON o.ob=t.td JOIN smartec_dvs s ON s.dvs=o.kont "
                                "WHERE t.userid=:u AND (t.flag1 IS NULL OR t.flag1<>2) AND s.rd1 IS NOT NULL"), u);
        db.query(QStringLiteral("SELECT id,name,server,port,flag,ov9 FROM smartec_rds ORDER BY id"));
        // Looks for another person with the same pin, comparing the last eight digits of the id:
        // 1900000000007 gives 7. The test ids differ in those digits, so no row comes back.
        db.query(QStringLiteral("SELECT FIRST 1 id,lname,fname FROM fb_usr WHERE id<>:u AND id BETWEEN 1000000000000 AND 9999999999999 AND MOD(id,100000000)=:pin"),
                 {{QStringLiteral("u"), person.toLongLong()}, {QStringLiteral("pin"), ReaderPin(person).toLongLong()}});
        ReaderDevice dev;
        BulkReaderLibrary bulk;
        bulk.LoadPullSdk(simPath());
        const QString pin = ReaderPin(person);
        // Every reader is visited and the person deleted from it first; only readers in the
        // person's set get the data back. Skipping the others would leave the person on readers no
        // longer allowed.
        for (const SyncReader& r : sp.readers) {
            if (r.ov9) {
                dev.connectNet(r.server, r.port);
                // An OV9 reader finds the person by key number, while the bulk tables below are
                // filtered by pin.
                dev.deleteEnrollData(sp.key.toUInt());
                if (sp.readerSet.contains(r.id)) {
                    dev.setStrCardNumber(QStringLiteral("0"));
                    dev.setUserInfo(sp.key.toUInt(), pin);
                    dev.setTemplate(sp.key, sp.finger1, sp.templ1);
                    dev.setTemplate(sp.key, sp.finger2, sp.templ2);
                }
                dev.disconnect();
            } else {
                void* h = bulk.connect(r.server, r.port);
                for (const QString& t : {QStringLiteral("user"), QStringLiteral("userauthorize"), QStringLiteral("templatev10")})
                    bulk.deleteDeviceData(h, t, PinFilter(pin));
                if (sp.readerSet.contains(r.id)) {
                    bulk.setDeviceData(h, QStringLiteral("user"), UserRecord(pin, sp.key));
                    bulk.setDeviceData(h, QStringLiteral("userauthorize"), AuthorizeRecord(pin));
                    bulk.setDeviceData(h, QStringLiteral("templatev10"), TemplateRecord(pin, sp.finger1, sp.templ1));
                    bulk.setDeviceData(h, QStringLiteral("templatev10"), TemplateRecord(pin, sp.finger2, sp.templ2));
                }
                bulk.disconnect(h);
            }
        }
    };
    report("person sync over 50 readers", syncOurs, syncRaw);

    // The event loop while the load window runs the load of the OV9 reader.
    ReaderLoadWindow window;
    // The texts repeat the row of reader 1 from setupSql, with flag 0 and ov9 1.
    window.prepare({QStringLiteral("1"), QStringLiteral("OV9"), QStringLiteral("10.1.0.1"), QStringLiteral("4370"), QString(),
                    QStringLiteral("0"), QStringLiteral("1")});
    QElapsedTimer gapClock;
    qint64 last = 0, gap = 0;
    QTimer tick;
    tick.setInterval(5);
    // A tick can fire only while the event loop runs, so a blocked loop shows as a longer distance
    // between two ticks. Ticks at 5, 10 and 92 ms give a gap of 82.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = gapClock.elapsed();
        gap = std::max(gap, now - last);
        last = now;
    });
    // Called before the clock starts, so its own time is not part of the gap.
    window.onStart();
    gapClock.start();
    tick.start();
    // Called directly, with no app.exec() around it: the ticks arrive only through the events
    // handled while it runs.
    window.runLoad();
    tick.stop();
    std::printf("load window: %d log lines, longest event-loop gap %lld ms\n", window.log->count(), static_cast<long long>(gap));
    // Closes the shared connections while the test databases still exist; dbs is destroyed when
    // main returns.
    session::CloseMainConnections();
    return 0;
}
