// The slow parts of four windows with the window's longest stall: the time its event loop stood
// still while the part ran (target: under 100 ms each). Beside each, the plain work done on the
// window's thread as it was before (the raw figure): the terminals' clear requests, the key read
// and workbook, the kit's recognition, the camera list request.
//   - "Удалить пользователя" of the person card for a person known to 3 Uface terminals, the
//     server answering each request after 5 s;
//   - the key export of 12 000 keys;
//   - a passport scan with a kit that takes 3 s;
//   - the Linia camera list, the server answering after 3 s.
//
//   bench_stalls     [--small]  (needs the local Firebird server)
#include "bench.h"
#include "biometrics/passportprovider.h"
#include "biometrics/passportreaderkit.h"
#include "biometrics/terminaldeletion.h"
#include "biometrics/ui/passportscanwindow.h"
#include "keys/keytablequery.h"
#include "keys/ui/keysectionpanel.h"
#include "people/persondelete.h"
#include "people/ui/personcardview.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "people/userstablequeries.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/export.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"
#include "support/linkfixture.h"
#include "support/shellfixture.h"
#include "support/stallmeter.h"
#include "video/liniadigest.h"
#include "video/ui/liniacameradialog.h"
#include "videosim/mjpegserver.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>
#include <functional>

using namespace vessar;

namespace {

const int kKeys = bench::sized(12000, 300);
const int kAnswerMs = bench::sized(5000, 200);
const int kKitMs = bench::sized(3000, 200);
const int kLiniaMs = bench::sized(3000, 200);
constexpr qint64 kPerson = 1700000000001;

QString benchSql()
{
    return QStringLiteral("CREATE TABLE UFACE_BIO_DVS (IP VARCHAR(15), NAME VARCHAR(255), PORT INTEGER, DVS VARCHAR(12));\n"
                          "INSERT INTO UFACE_BIO_DVS (IP, NAME, PORT, DVS) VALUES ('10.0.0.41', 'U1', 8090, '');\n"
                          "INSERT INTO UFACE_BIO_DVS (IP, NAME, PORT, DVS) VALUES ('10.0.0.42', 'U2', 8090, '');\n"
                          "INSERT INTO UFACE_BIO_DVS (IP, NAME, PORT, DVS) VALUES ('10.0.0.43', 'U3', 8090, '');\n"
                          "INSERT INTO fb_usr (id, tabnum, lname, fname, guest) VALUES (%2, '1', 'Иванов', 'Иван', 0);\n"
                          "INSERT INTO fb_usr (id, tabnum, lname, fname, guest) VALUES (%2 + 1, '2', 'Петров', 'Пётр', 0);\n"
                          "INSERT INTO ABBYY_TMPLS (TMPL_ID, TMPL_NAME, DOP1, DOP2, DOP3, DOP4, SVPH, SVIM)\n"
                          "  VALUES ('RUS_PASSPORT', 'Паспорт гражданина', 'BirthPlace', 'Series Number', 'Issuer', '', 1, 1);\n"
                          "SET TERM ^ ;\n"
                          "EXECUTE BLOCK AS DECLARE n INTEGER = 0; BEGIN\n"
                          "  WHILE (n < %1) DO BEGIN\n"
                          "    INSERT INTO fb_key (id,uid,expd,descr,fblock,gdate,tip,guid,inhex,flag1,expt,flag2,flag3,flag4,odo,"
                          "extcode,cid) VALUES (100000 + :n,'','1900-01-01','ключ ' || :n,0,'1900-01-01',1,0,'',255,-1,0,0,1,0,0,0);\n"
                          "    n = n + 1;\n"
                          "  END\n"
                          "END^\n"
                          "SET TERM ; ^\n")
        .arg(kKeys)
        .arg(kPerson);
}

struct Figure {
    qint64 oursMs = 0;
    qint64 stallMs = 0;
    qint64 rawMs = 0;
};

void report(const char* name, const Figure& f)
{
    std::printf("%-44s %6lld ms   raw %6lld ms   longest stall: %lld ms\n", name, static_cast<long long>(f.oursMs),
                static_cast<long long>(f.rawMs), static_cast<long long>(f.stallMs));
    std::printf("%-44s / raw SQL: %.2fx\n", name, f.rawMs > 0 ? double(f.oursMs) / double(f.rawMs) : 0.0);
    bench::figure(name, f.oursMs, f.rawMs, 0);
    bench::figureWithin((std::string(name) + ", longest stall").c_str(), f.stallMs, f.rawMs, 100);
    std::fflush(stdout);
}

// Runs the window's action with the meter, then the plain work for the raw figure.
Figure measure(const std::function<void()>& action, const std::function<void()>& plain)
{
    testsupport::StallMeter meter;
    Figure f;
    QElapsedTimer clock;
    clock.start();
    f.stallMs = meter.measure(action);
    f.oursMs = clock.elapsed();
    clock.restart();
    plain();
    f.rawMs = clock.elapsed();
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::printf("preparing %d keys, 3 Uface terminals, the stand-in kits and the Linia server ...\n", kKeys);
    std::fflush(stdout);
    testsupport::TestDatabases dbs(false, benchSql());
    QTemporaryDir settings;
    testsupport::UseTestSession(dbs, settings.path());
    session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    ui::MessageScript script; // no box may stop the bench
    auto sim = linktest::startLoggedIn();

    // ---- the deletion: 3 Uface terminals, the server answering after the delay
    {
        auto& ws = session::state().workstation();
        ws.ModuleUface = true;
        biometrics::RegisterTerminalDeletion();
        sim->setTaskScript(QStringLiteral("uface"), serversim::TaskScript{});
        // "Удалить пользователя" of the person card in the users section.
        people::RegisterPersonCard();
        people::UsersSectionPanel users;
        users.resize(1400, 900);
        users.show();
        users.OpenSection();
        users.editPanelButton->setChecked(true);
        users.onEditPanelButton();
        auto deleteThroughTheCard = [&](qint64 person) {
            auto* grid = users.table()->grid();
            grid->SetRow(grid->FindRow(people::ColId, QString::number(person)));
            users.onCardTimer();
            people::PersonCardView* card = people::PersonCardView::of(users.cardHost());
            card->confirmDelete = [](QDialog*) { return true; };
            card->deletePerson();
        };
        // A first deletion on a quick server: the window's connection has its statements ready,
        // as it has in a running program.
        deleteThroughTheCard(kPerson + 1);
        session::SetJsonRequestTimeoutMs(kAnswerMs + 5000);
        sim->setAnswerDelayMs(kAnswerMs);
        const Figure f = measure(
            [&] { deleteThroughTheCard(kPerson); },
            [&] {
                for (const char* ip : {"10.0.0.41", "10.0.0.42", "10.0.0.43"}) {
                    session::jsonansw a;
                    session::jsonrequest(session::state().serverHost(), session::state().serverPort(),
                                         biometrics::DeletionClearUserText({QStringLiteral("uface"), QString::fromLatin1(ip),
                                                                            QStringLiteral("8090")},
                                                                           QString::number(kPerson),
                                                                           session::state().serverAccessKey()),
                                         a);
                }
            });
        sim->setAnswerDelayMs(0);
        people::SetDeletedPersonFaceTerminals({});
        ws.ModuleUface = false;
        report("person deletion, 3 face terminals, slow server", f);
    }

    // ---- the key export
    {
        keys::KeySectionPanel panel;
        panel.resize(1300, 900);
        panel.show();
        panel.OpenSection();
        QApplication::processEvents();
        QTemporaryDir dir;
        script.file(dir.path() + QStringLiteral("/keys"));
        const Figure f = measure([&] { panel.onExport(); },
                                 [&] {
                                     keys::KeyTableFilter filter;
                                     const auto rows = keys::ReadKeys(session::pFIBDatabase1(),
                                                                      keys::BuildKeyCondition(filter, true, false),
                                                                      keys::KeyOrderBy(2, false));
                                     QVector<QStringList> cells;
                                     for (const auto& r : rows)
                                         cells.push_back(keys::KeyExportCells(r, false));
                                     ui::ExportRowsToXlsx(cells, dir.path() + QStringLiteral("/raw.xlsx"));
                                 });
        report(bench::small() ? "key export (small)" : "key export of 12 000 keys", f);
    }

    // ---- the passport scan with a slow kit
    {
        QTemporaryDir files;
        const QString config = files.filePath(QStringLiteral("passportsim.json"));
        QFile out(config);
        out.open(QIODevice::WriteOnly);
        out.write(QJsonDocument(QJsonObject{{QStringLiteral("recognizeMs"), kKitMs}}).toJson());
        out.close();
        qputenv("PASSPORTSIM_CONFIG", config.toLocal8Bit());
        biometrics::SetPassportLibraryPath(biometrics::PassportKitKind::Reader, QStringLiteral(PASSPORTSIM_LIBRARY));
        biometrics::PassportScanWindow* w = biometrics::PassportScanWindow::of(biometrics::PassportKitKind::Reader, nullptr);
        if (!w) {
            std::printf("passport kit not loaded\n");
            return 1;
        }
        w->prepare();
        w->templates->setCurrentIndex(0);
        w->scanners->setCurrentIndex(0);
        const auto kit = biometrics::CreatePassportReaderKit();
        const Figure f = measure([&] { w->onScanAndRecognize(); },
                                 [&] {
                                     kit->initEngine(biometrics::ReaderInitParams{});
                                     kit->selectScanner(0);
                                     kit->scanAndRecognize(QStringLiteral("RUS_PASSPORT"));
                                 });
        biometrics::PassportScanWindow::releaseAll();
        qunsetenv("PASSPORTSIM_CONFIG");
        report("passport scan, slow kit", f);
    }

    // ---- the Linia camera list
    {
        videosim::MjpegServer linia;
        bool listening = false;
        for (quint16 port = 9300; port < 9999 && !listening; ++port)
            listening = linia.start(port);
        videosim::DigestDocument doc;
        doc.body = "<?xml version=\"1.0\"?>\n<cameras>\n<camera>\n<name>Вход</name>\n<video-uri>/video/1</video-uri>\n"
                   "</camera>\n</cameras>\n";
        doc.login = QStringLiteral("op");
        doc.password = QStringLiteral("pw");
        doc.answerDelayMs = kLiniaMs;
        linia.setDocument(QStringLiteral("/cameras"), doc);
        ui::StringGrid grid;
        video::LiniaCameraDialog d(&grid);
        d.serverEdit->setText(QStringLiteral("127.0.0.1"));
        d.webPortSpin->setValue(linia.port());
        d.loginEdit->setText(QStringLiteral("op"));
        d.passwordEdit->setText(QStringLiteral("pw"));
        const Figure f = measure([&] { d.onConnectionNext(); },
                                 [&] {
                                     QByteArray body;
                                     video::HttpGetDigest(QStringLiteral("127.0.0.1:%1").arg(linia.port()),
                                                          QStringLiteral("/cameras"), QStringLiteral("op"),
                                                          QStringLiteral("pw"), &body);
                                 });
        report("Linia camera list, slow server", f);
    }

    if (!script.records().empty())
        std::printf("messages shown: %s\n", qPrintable(script.texts().join(QStringLiteral(" | "))));
    sim.reset();
    session::CloseMainConnections();
    linktest::resetLink();
    return 0;
}
