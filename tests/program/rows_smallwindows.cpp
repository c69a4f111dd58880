// The main window's shared small windows opened by their openers in the sections: the picture
// viewer from the vehicle's photo, the wait panel of the event journal's search and the photo
// archive of a journal row, fetched from the video server's stand-in; and the login's counting
// question about a database server of another version.
#include "programfixture.h"
#include "journalsteps.h"

#include "mainwindow/ui/imagezoomview.h"
#include "mainwindow/ui/imageviewerdialog.h"
#include "mainwindow/ui/progresspanel.h"
#include "monitoring/journalrowdecoder.h"
#include "monitoring/ui/photoarchivedialog.h"
#include "people/ui/vehiclessectionpanel.h"
#include "platform/db/db.h"
#include "platform/ui/grid.h"
#include "session/ui/logindialog.h"
#include "session/settings.h"
#include "videosim/videosim.h"

#include <QColor>
#include <QImage>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>

#include <utility>

using namespace wholeprogram;

namespace {

const OpenerRows rows{{
    // The vehicle's photo, loaded from a file, opens whole in the picture viewer.
    {A | C, Section::Vehicles, "\"Открыть фотографию на весь экран\" (AdvToolBarButton83) after a photo from a file (AdvToolBarButton81)",
     [] {
         pickFirstRow(Section::Vehicles, "AdvStringGrid24");
         auto* vehicles = g_program->panel<vessar::people::VehiclesSectionPanel>(Section::Vehicles);
         ASSERT_TRUE(testsupport::waitUntil([&] { return vehicles->currentVehicle() != 0; }, 5000)) << "no vehicle card";
         QImage picture(321, 123, QImage::Format_RGB32);
         picture.fill(QColor(40, 120, 200));
         const QString file = g_program->settings.filePath(QStringLiteral("vehicle.png"));
         ASSERT_TRUE(picture.save(file));
         clickTab(vehicles->pager, vehicles->pager->indexOf(find<QWidget>(QStringLiteral("AdvToolBarButton81"))->parentWidget()));
         g_program->script.file(file);
         clickButton(QStringLiteral("AdvToolBarButton81"));
         clickButton(QStringLiteral("AdvToolBarButton83"));
     },
     "Form28",
     [](QWidget* w) {
         auto* viewer = qobject_cast<vessar::mainwindow::ImageViewerDialog*>(w);
         ASSERT_NE(viewer, nullptr);
         EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Просмотр   [ESC — закрыть]"));
         EXPECT_EQ(viewer->imageView->picture().size(), QSize(321, 123));
     }},
}};

} // namespace

// The event journal's search runs under the wait panel; the photo archive of a pass it found
// shows the frames the video server keeps for that pass, under the row's time and controller.
TEST_F(WholeProgram, TheJournalSearchWaitsUnderItsPanelAndAPassOpensItsPhotoArchive)
{
    videosim::VideoSim video;
    video.setDemoMode(true);
    ASSERT_TRUE(video.start());
    vessar::db::Session db;
    db.open(p().dbs.mainParams());
    const qint64 eventId = 990000000001;
    // A pass a minute ago by the test's clock, to the whole second as the journal's period counts;
    // the journal is shown that pass's day.
    QDateTime passedAt = QDateTime::currentDateTime().addSecs(-60);
    passedAt = passedAt.addMSecs(-passedAt.time().msec());
    db.exec(QStringLiteral("INSERT INTO fb_evn (id, dt, dvs, evn, evnh, usr, ekey, ekeyh) "
                           "VALUES (:id, :dt, '00003A1B2C01', 3, 0, 1700000000001, 1000001, '0')"),
            {{QStringLiteral("id"), eventId}, {QStringLiteral("dt"), passedAt}});
    struct DropEvent {
        vessar::db::Session& db;
        qint64 id;
        ~DropEvent() { db.exec(QStringLiteral("DELETE FROM fb_evn WHERE id=:id"), {{QStringLiteral("id"), id}}); }
    } dropEvent{db, eventId};

    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    vessar::session::Settings::setText(vessar::session::SettingKey::VideoServerPort, QString::number(video.photoPort()));
    ASSERT_TRUE(p().open(Section::EventJournal));
    QWidget* journal = sectionPanel(Section::EventJournal);
    auto* grid = journal->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid8"));
    ASSERT_NE(grid, nullptr);
    ASSERT_NO_FATAL_FAILURE(showJournalDay(passedAt.date()));

    p().script.clear();
    EXPECT_TRUE(expectWindow([] { clickButton(QStringLiteral("AdvToolBarButton110")); }, QStringLiteral("Form21"),
                             [](QWidget* wait) {
                                 auto* panel = qobject_cast<vessar::mainwindow::ProgressPanel*>(wait);
                                 ASSERT_NE(panel, nullptr);
                                 EXPECT_NE(panel->progressBar, nullptr);
                             }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !p().script.records().empty(); }, 20000)) << "the search never ended";
    EXPECT_TRUE(messagesWere({"событи"}));
    const int row = journalRowOf(eventId);
    ASSERT_GT(row, 0) << "the pass put in is not found";
    EXPECT_EQ(grid->Cells(vessar::monitoring::kJcController, row), QStringLiteral("Главный вход"));
    ASSERT_NO_FATAL_FAILURE(pickJournalRowWithInfo(row));
    p().script.clear();
    EXPECT_TRUE(expectWindow([] { clickButton(QStringLiteral("AdvGlowButton132")); }, QStringLiteral("Form34"),
                             [&](QWidget* archive) {
                                 auto* d = qobject_cast<vessar::monitoring::PhotoArchiveDialog*>(archive);
                                 ASSERT_NE(d, nullptr);
                                 EXPECT_TRUE(d->windowTitle().endsWith(QStringLiteral("Главный вход"))) << d->windowTitle().toStdString();
                                 EXPECT_TRUE(testsupport::waitUntil([&] { return d->frameTotal() == 3 && d->hasPicture(); }, 10000))
                                     << "frames shown: " << d->frameTotal();
                             }));
    EXPECT_TRUE(messagesWere({}));
    bool asked = false;
    for (const QString& r : video.requests())
        asked = asked || r.contains(grid->Cells(vessar::monitoring::kJcFrame, row));
    EXPECT_TRUE(asked) << video.requests().join(QLatin1Char('\n')).toStdString();
}

// A database server of another version than the client library: the login asks, counting down
// from twenty, whether to go on. "Нет" says bye to the server and ends the start-up before the main
// window is made; "Да" goes on to the main window.
TEST_F(WholeProgram, AServerOfAnotherVersionAsksWithACountdownAndTheAnswerDecidesTheStartUp)
{
    const QString server = QStringLiteral("WI-V3.0.12.33787 Firebird 3.0");
    const QString library = QStringLiteral("WI-V4.0.5.3140 Firebird 4.0");
    const struct {
        Button answer;
        bool goesOn;
    } cases[] = {{Button::No, false}, {Button::Yes, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goesOn ? "Да" : "Нет");
        // The versions the login reads once connected: those of another server.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* login = qobject_cast<vessar::session::LoginDialog*>(top); login && !login->process()->readVersions)
                    login->process()->readVersions = [&](vessar::db::Session&) { return std::pair{server, library}; };
        });
        poll.start();
        const auto answers = p().script.onMessage;
        p().script.onMessage = [&c](const vessar::ui::MessageRecord& r) {
            return r.caption.startsWith(QStringLiteral("ВНИМАНИЕ!")) ? c.answer : Button::None;
        };
        p().script.clear();
        p().sim->clearRequests();
        const vessar::app::StartupEnd end = p().start(kAccounts[0]);
        p().script.onMessage = answers;
        poll.stop();
        EXPECT_EQ(end == vessar::app::StartupEnd::Running, c.goesOn);
        EXPECT_EQ(p().window != nullptr && p().window->isVisible(), c.goesOn);
        EXPECT_EQ(p().sim->requestsOf(QStringLiteral("bye")).isEmpty(), c.goesOn);
        EXPECT_TRUE(messagesWere({"Версия сервера БД: WI-V3.0.12.33787"}));
        ASSERT_FALSE(p().script.records().empty());
        const vessar::ui::MessageRecord& asked = p().script.records().front();
        EXPECT_EQ(asked.caption, QStringLiteral("ВНИМАНИЕ! (20)"));
        EXPECT_TRUE(asked.text.contains(library)) << asked.text.toStdString();
        p().logout();
    }
}
