// The slow parts of four windows with the window's longest stall: the time its event loop stood
// still while the part ran (target: under 100 ms each). Beside each, the plain work done on the
// window's thread as it was before (the raw figure): the terminals' clear requests, the key read
// and workbook, the kit's recognition, the camera list request.
//   - "Удалить пользователя" of the person card for a person known to 3 Uface terminals, the
//     server answering each request after 5 s;
//   - the key export of 12 000 keys;
//   - a passport scan with a kit that takes 3 s;
//   - the Linia camera list, the server answering after 3 s;
// and of the reads that were the window's own (the raw figure: the same reads on the window's
// connection, and for the report the layout prepared there):
//   - the users table of 100 000 people: opening, a sort, a jump by id, "next match";
//   - the report page's people list (100 000 people) and controller list with the journal-only
//     controllers (a scan of the whole journal);
//   - "События" over 500 000 journal events, to its preview, and the preview closed;
//   - the edition's lateness by days over the same journal, to its modal preview;
//   - the group deletion of 200 people;
//   - a holder's photo per live event at 50 events a second, beside the grid and in the photo
//     monitor (5 s of events, each of another person), and in the photo monitor the exits with
//     "Время внутри" (a last entry read per event);
// and of the year's report (a list as long as the detailed report of a year, 101 251 pages)
// exported from its preview to PDF and Excel and printed to a PDF file (the raw figure: the same
// export on the window's thread, as the preview did it; target 1.1x; two turns, on one processor; both
// files checked to be of about the same size). VESSAR_BENCH_REPORT_PAGES sets another length.
//
//   bench_stalls     [--small]  (needs the local Firebird server)
#include "bench.h"
#include "reportsgenerator.h"
#include "biometrics/passportprovider.h"
#include "biometrics/passportreaderkit.h"
#include "biometrics/terminaldeletion.h"
#include "biometrics/ui/passportscanwindow.h"
#include "keys/keytablequery.h"
#include "keys/ui/keysectionpanel.h"
#include "integration/ui/photocell.h"
#include "integration/ui/photomonitorwindow.h"
#include "monitoring/eventreception.h"
#include "monitoring/holderphoto.h"
#include "monitoring/holderphotoreader.h"
#include "monitoring/ui/monitoringpanel.h"
#include "people/groupactions.h"
#include "people/persondelete.h"
#include "people/ui/groupactionswizard.h"
#include "people/ui/personcardview.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "people/userspagereader.h"
#include "people/userstablequeries.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/export.h"
#include "platform/ui/filejob.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportexport.h"
#include "platform/report/ui/previewpanel.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/report/ui/reportpreview.h"
#include "platform/ui/grid.h"
#include "reports/eventslayout.h"
#include "reports/eventsreport.h"
#include "reports/reportdispatcher.h"
#include "reports/reportlists.h"
#include "reports/ui/reportpagepanel.h"
#include "reports/ui/reportrun.h"
#include "reports/ui/reportsregister.h"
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
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QDir>
#include <QToolButton>

#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

using namespace vessar;

namespace {

const int kKeys = bench::sized(12000, 300);
const int kAnswerMs = bench::sized(5000, 200);
const int kKitMs = bench::sized(3000, 200);
const int kLiniaMs = bench::sized(3000, 200);
const int kRegister = bench::sized(100000, 300);
const int kJournalPeople = bench::sized(4400, 20); // a month of their passes: about 500 000 events
const int kGroup = bench::sized(200, 10);
const int kLiveEvents = bench::sized(250, 25); // 5 s at 50 a second
constexpr int kYearPages = 101251;             // the detailed report of 2 000 people over a year
constexpr qint64 kGroupFirst = 1970000000000;  // 2 * kGroup people to delete, half of them raw
constexpr qint64 kPhotoFirst = 1980000000000;  // kLiveEvents people with photos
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

// A case's name, marked at the small size.
std::string sizedName(const char* name)
{
    return std::string(name) + (bench::small() ? " (small)" : "");
}

struct Figure {
    qint64 oursMs = 0;
    qint64 stallMs = 0;
    qint64 busyMs = -1; // the window's thread at work during the longest stall
    qint64 rawMs = 0;
};

void printFigure(const char* name, const Figure& f)
{
    std::printf("%-44s %6lld ms   raw %6lld ms   longest stall: %lld ms (the window's thread at work %lld ms of it)\n", name,
                static_cast<long long>(f.oursMs), static_cast<long long>(f.rawMs), static_cast<long long>(f.stallMs),
                static_cast<long long>(f.busyMs));
    std::printf("%-44s / raw SQL: %.2fx\n", name, f.rawMs > 0 ? double(f.oursMs) / double(f.rawMs) : 0.0);
    // How much of the blocking work the window still feels.
    std::printf("%-44s longest stall / raw: %.3f\n", name, f.rawMs > 0 ? double(f.stallMs) / double(f.rawMs) : 0.0);
    bench::figure(name, f.oursMs, f.rawMs, 0);
    bench::figureWithin((std::string(name) + ", longest stall").c_str(), f.stallMs, f.rawMs, 100);
    std::fflush(stdout);
}

// Holds every thread of this process on the processor the window's thread is running on, and
// gives them back their processors when it goes (threads started meanwhile inherit the one).
// The processors of a shared machine do not all run at one pace: an export of 10 000 pages took
// 8.8 s on one and 12.5 s on another of the same machine, turn after turn, so a side's time said
// which processor its thread had landed on. On one processor both sides' turns agree within 2%.
class OneProcessor
{
public:
    OneProcessor()
    {
        CPU_ZERO(&before_);
        (void)sched_getaffinity(0, sizeof(before_), &before_);
        cpu_set_t one;
        CPU_ZERO(&one);
        cpu_ = sched_getcpu();
        CPU_SET(cpu_ < 0 ? 0 : cpu_, &one);
        applyToAll(one);
    }
    ~OneProcessor() { applyToAll(before_); }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;
    int cpu() const { return cpu_; }

private:
    static void applyToAll(const cpu_set_t& set)
    {
        const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& task : tasks)
            (void)sched_setaffinity(pid_t(task.toInt()), sizeof(set), &set);
    }
    cpu_set_t before_;
    int cpu_ = -1;
};

// Waits (the loop turning) until the widget has painted once more: the relayout and repaint an
// action leaves queued belong to its stall.
void untilRepainted(QWidget* widget)
{
    struct Watch : QObject {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                painted = true;
            return false;
        }
    } watch;
    widget->installEventFilter(&watch);
    widget->update();
    (void)QTest::qWaitFor([&] { return watch.painted; }, 10000);
    widget->removeEventFilter(&watch);
}

// Runs the window's action with the meter, then the plain work for the raw figure.
Figure measure(const std::function<void()>& action, const std::function<void()>& plain)
{
    testsupport::StallMeter meter;
    Figure f;
    QElapsedTimer clock;
    clock.start();
    f.stallMs = meter.measure(action);
    f.busyMs = meter.longestBusyMs();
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
        printFigure("person deletion, 3 face terminals, slow server", f);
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
        const Figure f = measure(
            [&] {
                panel.onExport();
                (void)QTest::qWaitFor([&] { return !ui::FileJob::runningOf(&panel); }, 600 * 1000);
            },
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
        printFigure(bench::small() ? "key export (small)" : "key export of 12 000 keys", f);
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
        printFigure("passport scan, slow kit", f);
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
        printFigure("Linia camera list, slow server", f);
    }


    // ---- the reads that were the window's own, at full size
    std::printf("preparing a register of %d people, a journal of %d people's month, %d people to delete and %d photos ...\n",
                kRegister, kJournalPeople, 2 * kGroup, kLiveEvents);
    std::fflush(stdout);
    reportsbench::ReportDataSpec spec;
    spec.people = kJournalPeople;
    spec.archive = false;
    if (bench::small()) {
        spec.controllers = 5;
        spec.last = QDate(2024, 3, 7);
    }
    db::Session& mainDb = session::pFIBDatabase1();
    db::Session& imageDb = session::pFIBDatabase2();
    const reportsbench::ReportData journal = reportsbench::FillReportData(mainDb, spec);
    reportsbench::FillLargeRegister(mainDb, kRegister);
    mainDb.exec(QStringLiteral("SET STATISTICS INDEX FB_EVN_IDX_DT"));
    mainDb.exec(QStringLiteral("SET STATISTICS INDEX FB_EVN_IDX_USR"));
    {
        db::Transaction tx(mainDb);
        for (int i = 0; i < 2 * kGroup; ++i)
            mainDb.exec(QStringLiteral("INSERT INTO fb_usr (id, tabnum, lname, fname, guest) VALUES (:id, :t, 'Уходящий', 'У', 0)"),
                        {{QStringLiteral("id"), kGroupFirst + i}, {QStringLiteral("t"), QStringLiteral("Х%1").arg(i)}});
        tx.commit();
    }
    {
        db::Transaction tx(imageDb);
        for (int i = 0; i < kLiveEvents; ++i) {
            QImage img(240, 320, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i % 360, 200, 200));
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            img.save(&buffer, "JPG");
            imageDb.exec(QStringLiteral("INSERT INTO uph (userid, photo) VALUES (:u, :p)"),
                         {{QStringLiteral("u"), kPhotoFirst + i}, {QStringLiteral("p"), jpeg}});
        }
        tx.commit();
    }
    std::printf("journal rows: %lld\n", static_cast<long long>(journal.events));
    std::fflush(stdout);

    // ---- the users table
    {
        people::UsersSectionPanel users;
        users.resize(1400, 900);
        users.show();
        users.OpenSection();
        people::UsersTable* t = users.table();
        const qint64 deep = 1960000000000 + kRegister * 2 / 3; // "Списков" n: deep in the list
        auto raw = [&](const people::UserSortList& sort, const std::function<void(const people::SqlConditions&)>& before) {
            const people::SqlConditions cond = people::BuildUserConditions(t->filters(), QString());
            if (before)
                before(cond);
            people::CountUsers(mainDb, cond);
            people::LoadUsersPage(mainDb, cond, sort, 1, 100);
        };
        const people::UserSortList bySurname(QStringLiteral("12"));
        struct Case {
            const char* name;
            std::function<void()> act;
            std::function<void()> plain;
        };
        const Case cases[] = {
            {"users table of 100 000, opening", [&] { users.OpenSection(); }, [&] { raw(bySurname, {}); }},
            {"users table of 100 000, sort", [&] { t->sortBy(5, false); },
             [&] { raw(people::UserSortList(QStringLiteral("15")), {}); }},
            {"users table of 100 000, jump by id", [&] { t->jumpTo(QString::number(deep)); },
             [&] {
                 raw(bySurname, [&](const people::SqlConditions& cond) { people::UserListNumber(mainDb, cond, bySurname, deep); });
             }},
            {"users table of 100 000, next match",
             [&] {
                 users.searchField->setText(QStringLiteral("Списков%1").arg(kRegister - 1));
                 users.onFindNext();
             },
             [&] {
                 raw(bySurname, [&](const people::SqlConditions& cond) {
                     people::FindUserMatches(mainDb, cond, bySurname, people::ColSurname,
                                             QStringLiteral("Списков%1").arg(kRegister - 1), 0);
                 });
             }},
        };
        for (const Case& c : cases) {
            users.OpenSection();
            (void)QTest::qWaitFor([&] { return t->pagesAhead()->reading() == 0; }, 60000);
            printFigure(sizedName(c.name).c_str(), measure(c.act, c.plain));
        }
    }

    // ---- the report page's lists
    {
        reports::ReportPagePanel page;
        page.resize(1300, 900);
        page.show();
        page.OpenSection();
        const reports::ReportListLimits limits{};
        printFigure(sizedName("report page, people list of 100 000").c_str(), measure([&] {
                       page.FillReportUserList();
                       untilRepainted(page.peopleGrid->viewport());
                   }, [&] {
                   reports::ReadReportPeople(mainDb, reports::PeopleKind(0), QString());
               }));
        page.journalControllers->setChecked(true);
        printFigure(sizedName("report page, controllers with the journal's").c_str(), measure([&] { page.FillReportDeviceLists(); }, [&] {
                   reports::ReadReportSchemes(mainDb, limits.restrictedSchemes);
                   reports::ReadReportControllers(mainDb, limits, true);
               }));
    }

    // ---- "События" over the journal, to its preview
    {
        reports::RegisterEventsReport();
        const reports::ReportBuilder* events = reports::ReportBuilderAt(4);
        const reports::ReportSelection selection = reportsbench::SelectionOf(journal, {{reports::PeopleSurname, QStringLiteral("Сменов")}});
        QWidget context;
        context.resize(800, 600);
        context.show();
        vessar::report::PreviewWindow* preview = nullptr;
        std::unique_ptr<vessar::report::PreparedReport> plain;
        const Figure f = measure(
            [&] { preview = reports::RunReport(*events, selection, &context); },
            [&] {
                reports::ReportWork work{mainDb, selection, {}, QDateTime::currentDateTime(), {}};
                const reports::ReportResult result = events->build(work);
                vessar::report::Report layout = events->layout(result, selection);
                plain = std::make_unique<vessar::report::PreparedReport>(vessar::report::PrepareReport(layout));
            });
        printFigure(sizedName("events report of 500 000 events to its preview").c_str(), f);
        // Closing the preview lets the pages go; the raw figure frees them on the window's thread.
        const Figure closing = measure([&] { delete preview; QApplication::processEvents(); }, [&] { plain.reset(); });
        printFigure(sizedName("events report of 500 000 events, preview closed").c_str(), closing);
    }

    // ---- the edition's lateness by days over the journal, to its modal preview
    {
        reports::RegisterLatenessReports();
        const reports::ReportBuilder* edition = reports::ReportBuilderAt(reports::kSpecialReportKey);
        const reports::ReportSelection selection = reportsbench::SelectionOf(journal, {{reports::PeopleSurname, QStringLiteral("Сменов")}});
        QWidget context;
        context.resize(800, 600);
        context.show();
        // The operator closes the preview once it shows.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(50);
        const Figure f = measure([&] { reports::RunReport(*edition, selection, &context); },
                                 [&] {
                                     reports::ReportWork work{mainDb, selection, {}, QDateTime::currentDateTime(), {}};
                                     const reports::ReportResult result = edition->build(work);
                                     vessar::report::Report layout = edition->layout(result, selection);
                                     (void)vessar::report::PrepareReport(layout);
                                 });
        printFigure(sizedName("edition's lateness by days to its preview").c_str(), f);
    }

    // ---- the group deletion
    {
        people::GroupActionsWizard wizard;
        wizard.prepare();
        wizard.show();
        wizard.showpanel(1, true);
        wizard.lineTicks[people::GroupSurname]->setChecked(true);
        wizard.textFields[people::GroupSurname]->setText(QStringLiteral("Уходящий"));
        wizard.onNext();
        for (int r = 1; r <= wizard.grid->DataRowCount(); ++r)
            if (wizard.grid->Cells(people::GroupColId, r).toLongLong() < kGroupFirst + kGroup)
                wizard.toggleRow(r);
        wizard.onNext();
        wizard.actions->setCurrentRow(people::GroupActionsWizard::DeleteAction);
        script.answer(ui::Button::Yes);
        script.answer(ui::Button::No);
        const people::DeleteEnvironment env = people::CurrentDeleteEnvironment();
        const Figure f = measure([&] { wizard.onFinish(); },
                                 [&] {
                                     for (int i = kGroup; i < 2 * kGroup; ++i)
                                         people::DeletePerson(mainDb, imageDb,
                                                              {QString::number(kGroupFirst + i), false, QStringLiteral("Уходящий У")},
                                                              env);
                                 });
        printFigure(sizedName("group deletion of 200 people").c_str(), f);
    }

    // ---- a photo per live event at 50 events a second
    {
        monitoring::MonitoringPanel live;
        live.resize(1400, 600);
        live.show();
        live.setPhotoPanelWidth(200);
        QApplication::processEvents();
        integration::PhotoMonitorWindow photoMonitor;
        photoMonitor.rebuildCells(1);
        photoMonitor.bindCell(0, QStringLiteral("00005B000001"), QStringLiteral("Вход"));
        photoMonitor.show();
        (void)QTest::qWaitFor([&] { return photoMonitor.photosReading() == 0; }, 10000);
        auto feed = [&](const std::function<void(int)>& one, const std::function<bool()>& settled) {
            int sent = 0;
            QTimer pace;
            QObject::connect(&pace, &QTimer::timeout, [&] {
                if (sent < kLiveEvents)
                    one(sent++);
            });
            pace.start(20);
            (void)QTest::qWaitFor([&] { return sent == kLiveEvents && settled(); }, 600000);
        };
        auto plainReads = [&](bool monitorForm) {
            for (int i = 0; i < kLiveEvents; ++i) {
                QImage img;
                if (monitorForm)
                    img = QImage::fromData(integration::ReadPhoto(imageDb, kPhotoFirst + i));
                else if (const auto photo = monitoring::LoadPersonPhoto(imageDb, kPhotoFirst + i))
                    img.loadFromData(*photo);
            }
        };
        // The events arrive at their pace either way: the raw figure is the reads alone.
        const Figure beside = measure(
            [&] {
                feed(
                    [&](int i) {
                        monitoring::ReceivedEvent ev;
                        ev.frame.key = QStringLiteral("7%1").arg(i);
                        ev.card.id = QString::number(kPhotoFirst + i);
                        ev.card.pht = true;
                        live.ShowHolderPhoto(ev);
                    },
                    [&] { return !live.photoReader->busy(); });
            },
            [&] { plainReads(false); });
        printFigure(sizedName("live photos, 50 events a second").c_str(), beside);
        const Figure cells = measure(
            [&] {
                feed(
                    [&](int i) {
                        monitoring::PhotoMonitorEvent ev;
                        ev.card.id = QString::number(kPhotoFirst + i);
                        ev.card.lname = QStringLiteral("Фотографов");
                        ev.card.pht = true;
                        ev.dvs = QStringLiteral("00005B000001");
                        ev.timeText = QStringLiteral("01.03.2024 10:00:00");
                        photoMonitor.ShowEventInCell(0, ev);
                    },
                    [&] { return photoMonitor.photosReading() == 0; });
            },
            [&] { plainReads(true); });
        printFigure(sizedName("photo monitor, 50 events a second").c_str(), cells);
        // Exits of the journal's people at their own controllers, "Время внутри" shown: a last
        // entry read per event besides the photo.
        photoMonitor.setExtraLine(integration::ExtraTimeInside);
        auto exitEvent = [&](int i) {
            monitoring::PhotoMonitorEvent ev;
            const int n = i % int(journal.personIds.size());
            ev.card.id = QString::number(journal.personIds[n]);
            ev.card.lname = QStringLiteral("Сменов");
            ev.dvs = journal.controllerIds[n % journal.controllerIds.size()];
            ev.readerText = QStringLiteral("выход");
            ev.code = QStringLiteral("05");
            ev.timeText = QStringLiteral("01.03.2024 18:00:00");
            return ev;
        };
        const Figure inside = measure(
            [&] {
                feed([&](int i) { photoMonitor.ShowEventInCell(0, exitEvent(i)); },
                     [&] { return photoMonitor.photosReading() == 0 && photoMonitor.entriesReading() == 0; });
            },
            [&] {
                for (int i = 0; i < kLiveEvents; ++i) {
                    const monitoring::PhotoMonitorEvent ev = exitEvent(i);
                    (void)integration::LastEntryAt(mainDb, ev.dvs, ev.card.id);
                }
            });
        printFigure(sizedName("photo monitor time inside, 50 exits a second").c_str(), inside);
    }

    // ---- the year's report exported and printed from its preview: a list as long as the
    // detailed report of 2 000 people over a year (101 251 pages), written by the preview's job on
    // a worker against the same export on the window's thread as it was (the raw side)
    {
        const int pages = qEnvironmentVariableIntValue("VESSAR_BENCH_REPORT_PAGES") > 0
                              ? qEnvironmentVariableIntValue("VESSAR_BENCH_REPORT_PAGES")
                              : bench::sized(kYearPages, 40);
        std::printf("laying out a report of %d pages ...\n", pages);
        std::fflush(stdout);
        report::Report list;
        report::ReportPage& page = list.addPage(QStringLiteral("Page1"), {210, 297});
        report::Band& band = page.addBand(report::BandType::MasterData, QStringLiteral("MasterData1"), 5);
        band.add<report::Memo>(QStringLiteral("Time"), {0, 0, 40, 5}).text = QStringLiteral("[Line#]");
        band.add<report::Memo>(QStringLiteral("Text"), {40, 0, 150, 5}).text = QStringLiteral("Проход сотрудника, вход");
        // The rows of a page, counted on the first page of a short run.
        band.rowCount = 200;
        const int perPage = std::max(1, int(report::PrepareReport(list).objectsNamed(0, QStringLiteral("Time")).size()));
        band.rowCount = pages * perPage;
        auto prepared = std::make_shared<report::PreparedReport>(report::PrepareReport(list));
        std::printf("laid out: %d pages\n", prepared->pageCount());
        report::PreviewWindow preview;
        preview.resize(1000, 800);
        preview.setReport(prepared, QStringLiteral("Отчет \"детализированный\""));
        preview.QWidget::show();
        QApplication::processEvents();
        QTemporaryDir dir;
        // The preview's job from its button to its end, the loop turning meanwhile.
        auto untilWritten = [&](const std::function<void()>& start) {
            start();
            (void)QTest::qWaitFor([&] { return !preview.panel()->exporting(); }, 3600 * 1000);
        };
        struct Case {
            const char* name;
            const char* file;
            std::function<void(const QString&)> ours;
            std::function<void(const QString&)> raw;
        };
        auto printerTo = [](const QString& path) {
            auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path);
            return printer;
        };
        const Case cases[] = {
            {"year report, PDF export", "year.pdf",
             [&](const QString& path) {
                 script.file(path);
                 untilWritten([&] { preview.onExportPdf(); });
             },
             [&](const QString& path) { report::ExportPdf(*prepared, path, preview.panel()->title()); }},
            {"year report, Excel export", "year.xlsx",
             [&](const QString& path) {
                 script.file(path);
                 untilWritten([&] { preview.onExportXlsx(); });
             },
             [&](const QString& path) { report::ExportXlsx(*prepared, path, report::ReportNameOfTitle(preview.panel()->title())); }},
            {"year report, printed to a PDF file", "printed.pdf",
             [&](const QString& path) { untilWritten([&] { preview.panel()->printTo(printerTo(path)); }); },
             [&](const QString& path) {
                 auto printer = printerTo(path);
                 report::ReportPreview::printTo(*prepared, *printer);
             }},
        };
        const OneProcessor pinned;
        std::printf("all threads held on processor %d\n", pinned.cpu());
        for (const Case& c : cases) {
            const QString ours = dir.filePath(QString::fromLatin1(c.file));
            const QString raw = dir.filePath(QStringLiteral("raw-") + QString::fromLatin1(c.file));
            // Two turns, each side first in one, all of this process on one processor (see
            // OneProcessor; unpinned, four turns of whole runs still gave 0.84x to 1.34x for the
            // same work); the longest stall of all of ours, the window's thread sharing that
            // processor with the job's worker.
            Figure f;
            testsupport::StallMeter meter;
            std::vector<double> oursTurns, rawTurns;
            const bench::Pair turns = bench::medianInTurns(
                2,
                [&] {
                    oursTurns.push_back(bench::timed([&] { f.stallMs = std::max(f.stallMs, meter.measure([&] { c.ours(ours); })); }));
                    f.busyMs = std::max(f.busyMs, meter.longestBusyMs());
                },
                [&] { rawTurns.push_back(bench::timed([&] { c.raw(raw); })); });
            std::printf("%-44s turns: ours", sizedName(c.name).c_str());
            for (double t : oursTurns)
                std::printf(" %.0f", t);
            std::printf(" ms, raw");
            for (double t : rawTurns)
                std::printf(" %.0f", t);
            std::printf(" ms\n");
            f.oursMs = qint64(turns.ours);
            f.rawMs = qint64(turns.raw);
            const qint64 oursSize = QFileInfo(ours).size(), rawSize = QFileInfo(raw).size();
            std::printf("%-44s %6lld ms   today's, on the window's thread %6lld ms   longest stall: %lld ms (the window's thread at "
                        "work %lld ms of it); files of %lld and %lld bytes\n",
                        sizedName(c.name).c_str(), static_cast<long long>(f.oursMs), static_cast<long long>(f.rawMs),
                        static_cast<long long>(f.stallMs), static_cast<long long>(f.busyMs), static_cast<long long>(oursSize),
                        static_cast<long long>(rawSize));
            std::printf("%-44s / raw SQL: %.2fx\n", sizedName(c.name).c_str(), f.rawMs > 0 ? double(f.oursMs) / double(f.rawMs) : 0.0);
            // The files carry the time they were written: their sizes may differ by a few bytes.
            if (oursSize <= 0 || std::llabs(oursSize - rawSize) > rawSize / 100) {
                std::printf("%s: not written, or not as the window's thread writes it\n", c.name);
                return 1;
            }
            bench::figure(sizedName(c.name).c_str(), f.oursMs, f.rawMs, 1.1);
            bench::figureWithin((sizedName(c.name) + ", longest stall").c_str(), f.stallMs, f.rawMs, 100);
            std::fflush(stdout);
            QFile::remove(ours);
            QFile::remove(raw);
        }
    }

    if (!script.records().empty())
        std::printf("messages shown: %s\n", qPrintable(script.texts().join(QStringLiteral(" | "))));
    sim.reset();
    session::CloseMainConnections();
    linktest::resetLink();
    return 0;
}
