// People import and export at register scale. The import adds 100 000 lines (departments and
// positions by name, missing positions created) the way the import window runs it, on worker
// connections while a heartbeat timer measures the longest pause of the user-interface thread;
// beside it the raw batched INSERTs of the same rows. The export writes the same 100 000 people
// with their keys to a text file; beside it one plain statement, loop and write making the same
// file (medians of four turns, the first side alternating).
//
//   bench_peopletransfer [lines] [--small]   (default 100000; needs the local Firebird server)
#include "bench.h"
#include "people/peopleexport.h"
#include "people/peopleimport.h"
#include "people/ui/peoplework.h"
#include "platform/db/db.h"
#include "session/dbconnections.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <soci/soci.h>

#include <cstdio>
#include <string>

using namespace vessar::people;

namespace {

QString dictionarySql()
{
    QString sql;
    for (int i = 0; i < 20; ++i)
        sql += QStringLiteral("INSERT INTO fb_pod (id, parent, name) VALUES (%1, 1001, 'Отдел %2');\n").arg(1690000000100 + i).arg(i);
    for (int i = 0; i < 40; ++i)
        sql += QStringLiteral("INSERT INTO fb_dol (id, name) VALUES (%1, 'Должность %2');\n").arg(1690000000200 + i).arg(i);
    return sql + QStringLiteral("COMMIT;\n");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int lines = std::max(1, bench::intArg(argc, argv, 0, bench::sized(100000, 300)));
    testsupport::TestDatabases dbs(false, dictionarySql());
    QTemporaryDir settings;
    testsupport::UseTestSession(dbs, settings.path());
    vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());

    ImportRequest request;
    request.mapping = {ImportTarget::TabNumber, ImportTarget::Surname, ImportTarget::FirstName, ImportTarget::Patronymic,
                       ImportTarget::DepartmentByName, ImportTarget::PositionByName};
    request.positionPolicy = PositionPolicy::Create;
    QString text;
    for (int n = 0; n < lines; ++n)
        text += QStringLiteral("T%1;Фамилия%1;Имя;Отчество;Отдел %2;Должность %3\r\n").arg(n).arg(n % 20).arg(n % 50);
    request.records = ReadImportRecords(text, QLatin1Char(';'));

    // The import as the window runs it, with the heartbeat of the window's thread.
    QElapsedTimer beat;
    qint64 longestGap = 0;
    QTimer heartbeat;
    heartbeat.setInterval(10);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, beat.restart());
    });
    bool importFailed = false;
    const auto ourImport = [&] {
        ImportResult result;
        beat.start();
        heartbeat.start();
        const QString failure = RunPeopleWork(QStringLiteral("Не все пользователи импортированы"),
                                              [&](vessar::db::Session& main, vessar::db::Session& image, std::atomic<int>& done) {
                                                  result = RunPeopleImport(main, image, request, [&done](int n) { done.store(n); });
                                              });
        heartbeat.stop();
        if (!failure.isEmpty() || !result.error.isEmpty() || result.added != lines) {
            std::fprintf(stderr, "import failed: %s %s (%d added)\n", qPrintable(failure), qPrintable(result.error), result.added);
            importFailed = true;
        }
    };

    vessar::db::Session main;
    main.open(dbs.mainParams());
    vessar::db::Session image;
    image.open(dbs.imageParams());

    // The raw batched INSERTs of the same rows, committed every 500 like the import, with the ten
    // positions the file names and the register lacks ("Должность 40" to "Должность 49") created
    // in the first block as the import creates them.
    const auto rawImport = [&] {
        soci::session& sql = main.raw();
        long long id = 0, podr = 0, dolz = 0;
        std::string tab, lname, fname = "Имя", sname = "Отчество";
        long long positionId = 0;
        std::string positionName;
        soci::statement position = (sql.prepare << "INSERT INTO fb_dol (id,name) VALUES (:id,:name)",
                                    soci::use(positionId, "id"), soci::use(positionName, "name"));
        soci::statement st = (sql.prepare << "INSERT INTO fb_usr (id,guest,tabnum,lname,fname,sname,podr,dolz) "
                                              "VALUES (:v0,0,:v1,:v2,:v3,:v4,:v9,:v10)",
                              soci::use(id, "v0"), soci::use(tab, "v1"), soci::use(lname, "v2"), soci::use(fname, "v3"),
                              soci::use(sname, "v4"), soci::use(podr, "v9"), soci::use(dolz, "v10"));
        main.begin();
        for (int n = 0; n < lines; ++n) {
            id = 1800000000000 + n;
            tab = "T" + std::to_string(n);
            lname = "Фамилия" + std::to_string(n);
            podr = 1690000000100 + n % 20;
            dolz = 1690000000200 + n % 50;
            if (n % 50 >= 40 && n < 50) {
                positionId = dolz;
                positionName = "Должность " + std::to_string(n % 50);
                position.execute(true);
            }
            st.execute(true);
            if ((n + 1) % 500 == 0) {
                main.commit();
                main.begin();
            }
        }
        main.commit();
    };
    // Before each side: the people and the positions an import created are gone, and the deleted
    // rows are swept by a full read, so neither side pays for the other's garbage.
    // The people each side left are kept (by the hook before the next side, untimed): the turns
    // run ours, raw, raw, ours, so the second call finds our people and the third the raw ones.
    int sidesRun = 0;
    QStringList oursPeople, rawPeople;
    const auto registerContent = [&] {
        QStringList people;
        main.queryEach(QStringLiteral("SELECT a.guest,a.tabnum,a.lname,a.fname,a.sname,c.name,b.name FROM fb_usr a "
                                      "LEFT JOIN fb_dol b ON (a.dolz=b.id) LEFT JOIN fb_pod c ON (a.podr=c.id) "
                                      "ORDER BY a.tabnum"),
                       {}, [&](const vessar::db::Row& r) {
                           QStringList values;
                           for (const QVariant& v : r)
                               values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                           people << values.join(QLatin1Char('|'));
                           return true;
                       });
        return people;
    };
    const auto emptyRegister = [&] {
        ++sidesRun;
        if (sidesRun == 2)
            oursPeople = registerContent();
        else if (sidesRun == 3)
            rawPeople = registerContent();
        main.exec(QStringLiteral("DELETE FROM fb_usr"));
        main.exec(QStringLiteral("DELETE FROM fb_dol WHERE id NOT BETWEEN 1690000000200 AND 1690000000239"));
        main.queryEach(QStringLiteral("SELECT COUNT(*) FROM fb_usr"), {}, [](const vessar::db::Row&) { return true; });
    };
    // Two turns each, ours last, so the register holds our import for the export below.
    const bench::Pair importTurns = bench::medianInTurns(2, ourImport, rawImport, emptyRegister);
    if (importFailed)
        return 1;
    bench::requireSame("imported people", oursPeople, rawPeople);
    const qint64 importMs = qint64(importTurns.ours);
    const qint64 rawInsertMs = qint64(importTurns.raw);

    // The export of the same people with their keys (one key per person).
    main.exec(QStringLiteral("INSERT INTO fb_key (id, guid, cid, dn) SELECT id - 1600000000000, id, 0, 1 FROM fb_usr"));
    ExportRequest exportRequest;
    exportRequest.fields = {ExportId, ExportTabNumber, ExportSurname, ExportFirstName, ExportPatronymic, ExportPosition,
                            ExportDepartment, ExportKey1, ExportControlKey1};
    QTemporaryDir out;
    exportRequest.photoFolder = out.path();
    const QString oursFile = out.filePath(QStringLiteral("people.txt"));
    const QString rawFile = out.filePath(QStringLiteral("plain.txt"));
    QString error;
    const auto ourExport = [&] {
        const ExportSummary summary = ExportPeopleToText(main, image, exportRequest, QLatin1Char(';'), oursFile, {}, &error);
        if (!error.isEmpty() || summary.rows != lines)
            std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
    };
    // The same file by the plainest means: one statement reading what the export reads - the
    // register's documented export statement's columns (the export runs that statement as it
    // stands) with each person's key of access 1 joined (an access number below 3 other than 2,
    // or none, as the export takes them) - each row joined by the delimiter and written as it
    // comes.
    const auto rawExport = [&] {
        QFile file(rawFile);
        if (!file.open(QIODevice::WriteOnly))
            return;
        main.queryEach(QStringLiteral("SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id,a.dop1,a.dop2,"
                                      "a.dop3,a.dop4,a.guest,a.web_login,a.web_pass,a.balance,a.DIST_DES,a.DIST_DAT,c.sname,"
                                      "a.phone,a.email,k.id,k.cid FROM fb_usr a LEFT JOIN fb_dol b ON (a.dolz=b.id) "
                                      "LEFT JOIN fb_pod c ON (a.podr=c.id) LEFT JOIN fb_key k ON (k.guid=a.id "
                                      "AND (k.dn<3 OR k.dn IS NULL) AND k.dn IS DISTINCT FROM 2)"),
                       {}, [&](const vessar::db::Row& r) {
                           QStringList values;
                           for (const int column : {0, 1, 2, 3, 4, 5, 7, 22, 23})
                               values << r.value(column).toString();
                           file.write((values.join(QLatin1Char(';')) + QStringLiteral("\r\n")).toUtf8());
                           return true;
                       });
    };
    const bench::Pair exportTurns = bench::medianInTurns(4, ourExport, rawExport);
    const qint64 exportMs = qint64(exportTurns.ours);
    const qint64 rawExportMs = qint64(exportTurns.raw);
    QFile oursBytes(oursFile), rawBytes(rawFile);
    if (!error.isEmpty() || !oursBytes.open(QIODevice::ReadOnly) || !rawBytes.open(QIODevice::ReadOnly)
        || oursBytes.readAll() != rawBytes.readAll()) {
        std::fprintf(stderr, "export failed or its file differs from the plain one: %s\n", qPrintable(error));
        return 1;
    }

    std::printf("import of %d lines: %lld ms, longest pause of the window: %lld ms\n", lines, importMs, longestGap);
    std::printf("import / raw SQL: %.2fx\n", double(importMs) / std::max<qint64>(1, rawInsertMs));
    std::printf("export of %d people with keys: %lld ms\n", lines, exportMs);
    std::printf("export / raw SQL: %.2fx\n", double(exportMs) / std::max<qint64>(1, rawExportMs));
    bench::figure("import", importMs, rawInsertMs);
    bench::figure("export", exportMs, rawExportMs);
    return 0;
}
