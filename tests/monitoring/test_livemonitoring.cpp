// Live monitoring end to end: the simulator's event link pushes frames over a real socket to the
// event link of the client, whose monitoring panel looks them up on the event-side connection of
// the fixture databases and shows them.
#include "livefixture.h"

#include "monitoring/confirmation.h"
#include "monitoring/ui/confirmdialog.h"
#include "monitoring/ui/monitoringpanel.h"
#include "platform/ui/grid.h"
#include "serversim/serversim.h"
#include "session/eventlink.h"
#include "session/linkmonitor.h"
#include "platform/dialogs/messages.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <numeric>

using namespace vessar::session;
using namespace vessar::monitoring;

namespace {

constexpr int kWait = 10000;

class LiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        livetest::openConnections();
        auto& dbs = livetest::liveDatabases();
        serversim::Options o;
        o.dbLocation = dbs.location();
        o.dbPassword = testsupport::fbPassword();
        sim = std::make_unique<serversim::ServerSim>(o);
        ASSERT_TRUE(sim->start());
        vessar::session::state().setServerHost(QStringLiteral("127.0.0.1"));
        vessar::session::state().setEventPort(sim->eventPort());
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        vessar::session::state().setOperatorPassHash(QStringLiteral("21232F297A57A5A743894A0E4A801FC3"));
        vessar::session::state().setOperatorType(1);
        panel = std::make_unique<MonitoringPanel>();
        panel->resize(1500, 560);
        panel->show();
        link = std::make_unique<EventLink>();
        panel->attachEventLink(link.get());
        grid = panel->eventGrid;
    }
    void TearDown() override
    {
        link.reset();
        panel.reset();
        sim.reset();
        livetest::resetState();
    }

    void startMonitoring()
    {
        panel->monitoringButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim->events().welcomedLinks() == 1; }, kWait));
    }

    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<MonitoringPanel> panel;
    std::unique_ptr<EventLink> link;
    vessar::ui::StringGrid* grid = nullptr;
};

} // namespace

TEST_F(LiveTest, BurstIsShownInOrderWithHolderControllerTextAndDirection)
{
    startMonitoring();
    EXPECT_EQ(panel->monitoringButton->property("imageIndex").toInt(), 8);
    EXPECT_EQ(panel->monitoringButton->toolTip(), QStringLiteral("Остановить мониторинг"));
    // The operator may see two controllers; the others' events are dropped.
    vessar::session::state().workstation().AllowedDevices =
        livetest::kMainEntrance + QStringLiteral(",") + livetest::kTurnstileB + QStringLiteral(",");

    using livetest::frame;
    const QDateTime t0(QDate(2024, 5, 6), QTime(9, 0, 0));
    sim->events().push({
        frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey, 1, t0),                  // enters (vor 1)
        frame(livetest::kStore, 0, 3, livetest::kSokolovKey, 2, t0.addSecs(1)),              // not allowed
        frame(livetest::kTurnstileB, 0, 5, livetest::kPhotoKey, 3, t0.addSecs(2)),           // enters (vor 2)
        frame(livetest::kUnknownController, 0, 3, livetest::kSokolovKey, 4, t0.addSecs(3)),  // not in fb_dvs
        frame(livetest::kMainEntrance, 0, 5, livetest::kSokolovKey, 5, t0.addSecs(4)),       // leaves
        frame(livetest::kTurnstileB, 2, 4, QStringLiteral("424242"), 6, t0.addSecs(5)),      // unknown key
        frame(livetest::kMainEntrance, 0, 1, QString(), 7, t0.addSecs(6)),                   // break-in
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->handledEventFrames() == 7; }, kWait));
    ASSERT_EQ(grid->RowCount(), 6);
    auto row = [&](int r) {
        return QStringList{grid->Cells(0, r), grid->Cells(1, r), grid->Cells(2, r), grid->Cells(3, r), grid->Cells(4, r)};
    };
    EXPECT_EQ(row(1), (QStringList{"06.05.2024 9:00:00", "Главный вход", "Соколов Андрей Викторович", "проход", "вход"}));
    EXPECT_EQ(row(2), (QStringList{"06.05.2024 9:00:02", "Турникет Б", "Фотографов Пётр Ильич", "проход", "вход"}));
    EXPECT_EQ(row(3), (QStringList{"06.05.2024 9:00:04", "Главный вход", "Соколов Андрей Викторович", "проход", "выход"}));
    EXPECT_EQ(row(4), (QStringList{"06.05.2024 9:00:05", "Турникет Б", "[ключ=424242]", "неизвестный ключ", "вход"}));
    EXPECT_EQ(row(5), (QStringList{"06.05.2024 9:00:06", "Главный вход", "", "ВЗЛОМ", ""}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->Row() == 5; }, kWait)); // autoscroll

    // More than the cap: the grid keeps the newest 99.
    QStringList many;
    for (int i = 0; i < 150; ++i)
        many << frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey, 100 + i, t0.addSecs(100 + i));
    sim->events().push(many);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->handledEventFrames() == 157; }, kWait));
    EXPECT_EQ(grid->RowCount(), 100);
    EXPECT_EQ(grid->Cells(0, 1), t0.addSecs(100 + 51).toString(QStringLiteral("dd.MM.yyyy H:mm:ss")));
    EXPECT_EQ(grid->Cells(0, 99), t0.addSecs(100 + 149).toString(QStringLiteral("dd.MM.yyyy H:mm:ss")));

    // Stopped: closed with 1000 "bye", the button shows the stopped state.
    panel->monitoringButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim->events().openLinks() == 0; }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->monitoringImage() == 7; }, kWait));
    EXPECT_EQ(sim->events().closes().last().code, 1000);
    EXPECT_EQ(EventDatabase(), nullptr);
}

TEST_F(LiveTest, HundredFramesArrivingUnderAMessageBoxReachTheGridBeforeItCloses)
{
    startMonitoring();
    using livetest::frame;
    const QDateTime t0(QDate(2024, 5, 6), QTime(9, 0, 0));
    QMessageBox box(QMessageBox::Information, QStringLiteral("Сообщение"), QStringLiteral("Операция выполнена"),
                    QMessageBox::Ok);
    QTimer::singleShot(0, &box, [&] {
        QStringList frames;
        for (int i = 0; i < 100; ++i)
            frames << frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey, 1 + i, t0.addSecs(i));
        sim->events().push(frames);
    });
    int rowsUnderTheBox = -1;
    QString lastTimeUnderTheBox;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &box, [&] {
        if (link->handledEventFrames() < 100)
            return;
        rowsUnderTheBox = grid->RowCount();
        lastTimeUnderTheBox = grid->Cells(0, grid->RowCount() - 1);
        box.accept();
    });
    watch.start(10);
    QTimer::singleShot(kWait, &box, &QMessageBox::reject); // events held back would end here
    box.exec();
    EXPECT_EQ(rowsUnderTheBox, 100); // the grid keeps the newest 99
    EXPECT_EQ(lastTimeUnderTheBox, t0.addSecs(99).toString(QStringLiteral("dd.MM.yyyy H:mm:ss")));
}

// Runs a local event loop until done() or the time is up; its exit code (0 when it ended by
// done(), 2 by the time), so that a program told to end (QCoreApplication::exit) shows as 1.
int runUntil(const std::function<bool()>& done, int ms)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.exit(0);
    });
    poll.start(10);
    QTimer::singleShot(ms, &loop, [&] { loop.exit(2); });
    return loop.exec();
}

TEST_F(LiveTest, DatabaseDownWhileTheLinkReopensGivesTheBannerAndEventsFlowWhenItIsBack)
{
    // The simulator keeps its own operators here: its login must not depend on the database that
    // goes down.
    sim = std::make_unique<serversim::ServerSim>(serversim::Options{});
    ASSERT_TRUE(sim->start());
    sim->addUser(QStringLiteral("admin"), QStringLiteral("21232F297A57A5A743894A0E4A801FC3"));
    vessar::session::state().setEventPort(sim->eventPort());
    // A window closed by an earlier test leaves the process in its closing state.
    SetShuttingDown(false);
    vessar::session::state().setDbLost(false);
    LinkTimings timings;
    timings.reconnectMs = 100;
    timings.bannerMs = 20;
    timings.watchdogMs = 100;
    timings.probeConnectTimeoutSec = 5;
    LinkMonitor monitor(timings);
    link->attachWatchdog(&monitor);
    monitor.offpantimer()->start();
    vessar::ui::MessageScript script;
    const QString dbPath = livetest::liveDatabases().mainParams().databasePath();
    struct OnlineAgain {
        QString path;
        bool down = false;
        ~OnlineAgain()
        {
            try {
                if (down)
                    testsupport::BringDatabaseOnline(path);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    } online{dbPath};

    using livetest::frame;
    const QDateTime t0(QDate(2024, 5, 6), QTime(9, 0, 0));
    startMonitoring();
    sim->events().push(frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey, 1, t0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->RowCount() == 2; }, kWait));

    // The server restarts: its link goes first, then the database, and the link is back before
    // the database is.
    sim->events().setReachable(false);
    sim->events().dropAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link->EventClientConnected(); }, kWait));
    CloseMainConnections(); // no open attachment is thrown out under the program here
    testsupport::ShutDownDatabase(dbPath);
    online.down = true;
    sim->events().setReachable(true);
    EXPECT_EQ(runUntil([&] { return sim->events().welcomedLinks() == 1 && monitor.banner().visible; }, kWait), 0);
    EXPECT_TRUE(link->EventClientConnected());
    EXPECT_TRUE(vessar::session::state().dbLost());
    EXPECT_EQ(monitor.banner().text, QString::fromUtf8(kBannerDbLostText));
    EXPECT_EQ(EventDatabase(), nullptr);
    EXPECT_TRUE(script.records().empty()) << script.lastText().toStdString();

    // An event while the database is down is not shown, and nothing ends.
    sim->events().push(frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey, 2, t0.addSecs(1)));
    EXPECT_EQ(runUntil([&] { return link->handledEventFrames() == 2; }, kWait), 0);
    EXPECT_EQ(grid->RowCount(), 2);

    // The database is back: the retries reconnect, the banner goes, events flow again.
    testsupport::BringDatabaseOnline(dbPath);
    online.down = false;
    EXPECT_EQ(runUntil([&] { return !vessar::session::state().dbLost() && !monitor.banner().visible; }, 30000), 0);
    EXPECT_TRUE(pFIBDatabase1().isOpen());
    sim->events().push(frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey, 3, t0.addSecs(2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->RowCount() == 3; }, kWait));
    EXPECT_EQ(grid->Cells(0, 2), t0.addSecs(2).toString(QStringLiteral("dd.MM.yyyy H:mm:ss")));
    EXPECT_NE(EventDatabase(), nullptr);
    link->attachWatchdog(nullptr);
}

TEST_F(LiveTest, DemoStreamShowsPlausibleEvents)
{
    panel->setPhotoPanelWidth(220);
    startMonitoring();
    EXPECT_NE(EventImageDatabase(), nullptr); // the photo panel is open: the image side too
    QStringList frames;
    for (int i = 0; i < 40; ++i)
        frames << sim->events().nextDemoFrame();
    ASSERT_FALSE(frames.first().isEmpty());
    sim->events().push(frames);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->handledEventFrames() == 40; }, kWait));
    // Every demo event names a controller of the database: all of them are shown.
    EXPECT_EQ(grid->RowCount(), 41);
    const QStringList names{"Главный вход", "Служебный вход", "Склад", "Серверная", "Бухгалтерия",
                            "Въезд на парковку", "Турникет Б", "[MAC=AA:BB:CC:DD:EE:00]"};
    for (int r = 1; r < grid->RowCount(); ++r) {
        EXPECT_TRUE(names.contains(grid->Cells(1, r))) << grid->Cells(1, r).toStdString();
        EXPECT_FALSE(grid->Cells(3, r).startsWith(QLatin1Char('['))) << grid->Cells(3, r).toStdString();
    }

    // The stream of the demo keeps them coming, and like the server it keeps each one in the
    // journal table, where the event journal finds it.
    const qint64 storedBefore = pFIBDatabase1().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_evn")).toLongLong();
    sim->events().startDemoStream(50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->handledEventFrames() >= 45; }, kWait));
    sim->events().stopDemoStream();
    EXPECT_GE(pFIBDatabase1().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_evn")).toLongLong() - storedBefore, 5);
    EXPECT_EQ(pFIBDatabase1().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_evn WHERE evn=3 AND evnh=0 AND usr=0 "
                                                    "AND ekey IN (SELECT id FROM fb_key WHERE guid>0)")).toInt(),
              0); // a passage by an issued key names its holder

    // A picture of the section while events arrive, for the eyes of a reviewer.
    const QByteArray dir = qgetenv("VESSAR_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QCoreApplication::processEvents();
        panel->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("monitoring.png")));
    }
}

TEST_F(LiveTest, TheDemoGivesACameraBoundControllerAnEventOnlyEveryFewMinutes)
{
    // The main entrance opens a camera pop-up on its events; its binding is made here if the
    // test databases lack it, and taken away again.
    const QString bound = QStringLiteral("00003A1B2C01");
    auto& db = pFIBDatabase1();
    const bool made = db.scalar(QStringLiteral("SELECT COUNT(*) FROM trassir_cdv WHERE dvs=:d"), {{"d", bound}}).toInt() == 0;
    if (made)
        db.exec(QStringLiteral("INSERT INTO trassir_cdv (dvs, rd1, rd1w, rd2, rd2w, alr, alrw, chge, cwtc1, cwtc2, cwtca) "
                               "VALUES (:d, 1, '11000001', 2, '00000000', 0, '0', CURRENT_TIMESTAMP, 15, 0, 0)"),
                {{"d", bound}});
    QMap<QString, int> perController;
    for (int i = 0; i < 400; ++i) {
        const QJsonObject frame = QJsonDocument::fromJson(sim->events().nextDemoFrame().toUtf8()).object();
        ++perController[frame.value(QStringLiteral("dvs")).toString()];
    }
    if (made)
        db.exec(QStringLiteral("DELETE FROM trassir_cdv WHERE dvs=:d"), {{"d", bound}});
    EXPECT_LE(perController.value(bound), 1);
    // Every other controller keeps its share of the stream.
    EXPECT_GE(perController.size(), 6);
    EXPECT_EQ(std::accumulate(perController.begin(), perController.end(), 0), 400);
}

TEST_F(LiveTest, DemoConfirmationRequestsComeFromThePointThatAsksForThem)
{
    // The demo's server room waits 10 s at reader 1 for an answer; no other point asks.
    for (int i = 0; i < 5; ++i) {
        const auto req = ParseConfirmFrame(sim->events().nextDemoConfirmFrame());
        ASSERT_TRUE(req);
        EXPECT_EQ(req->dvs, QStringLiteral("00003D1B2C04"));
        EXPECT_EQ(req->reader, 1);
        EXPECT_EQ(req->direction, 1);
        EXPECT_EQ(req->waitSeconds, 10);
        EXPECT_NE(req->key, 0);
        EXPECT_FALSE(req->cid.isEmpty());
    }
}

TEST_F(LiveTest, TheAnswerToAConfirmationComesBackAsThePassageOrTheRefusalInTheGridAndTheJournal)
{
    // An observer who takes confirmations, every request in a window.
    vessar::session::state().setOperatorType(3);
    vessar::session::state().setOperatorSet(QStringLiteral("0000"));
    monitoringHooks().reciveconfirm = [](const QString& frame) { reciveconfirm(frame); };
    // The windows answer on this link (the main window's toolbar wires the same).
    struct Answers {
        explicit Answers(EventLink* link) { confirmHooks().send = [link](const QString& f) { return link->sendEventFrame(f); }; }
        ~Answers() { confirmHooks() = ConfirmHooks{}; }
    } answers(link.get());
    startMonitoring();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim->events().receivedOf(QStringLiteral("waitconfirm")).size() == 1; }, kWait));
    auto& db = pFIBDatabase1();
    auto request = [&](const QString& cid, const QString& dvs, const QString& key, int reader, int wait = 10) {
        serversim::ConfirmFrameFields c;
        c.time = QDateTime::currentDateTime();
        c.dvs = dvs;
        c.key = key;
        c.reader = reader;
        c.direction = reader == 1 ? 1 : 0;
        c.wait = wait;
        c.cid = cid;
        sim->events().pushConfirm(serversim::EventLinkServer::confirmFrame(c));
    };
    auto lastRow = [&] {
        const int r = grid->RowCount() - 1;
        return QStringList{grid->Cells(1, r), grid->Cells(2, r), grid->Cells(3, r), grid->Cells(4, r)};
    };
    auto newestStored = [&] {
        const vessar::db::Result r =
            db.query(QStringLiteral("SELECT FIRST 1 dvs, evnh, evn, ekey, usr FROM fb_evn ORDER BY id DESC"));
        return r.size() == 0 ? QStringList{}
                             : QStringList{r.value(0, 0).toString().trimmed(), r.value(0, 1).toString(), r.value(0, 2).toString(),
                                           r.value(0, 3).toString(), r.value(0, 4).toString()};
    };

    const struct {
        const char* cid;
        QString dvs;
        QString key;
        int reader;
        bool allow;
        QStringList row;    // controller, person, event, reader
        QStringList stored; // dvs, evnh, evn, ekey, usr
    } cases[] = {
        {"a1", livetest::kMainEntrance, livetest::kSokolovKey, 1, true,
         {"Главный вход", "Соколов Андрей Викторович", "проход", "вход"},
         {livetest::kMainEntrance, "0", "3", livetest::kSokolovKey, "1700000000001"}},
        {"a2", livetest::kMainEntrance, livetest::kSokolovKey, 2, true,
         {"Главный вход", "Соколов Андрей Викторович", "проход", "выход"},
         {livetest::kMainEntrance, "0", "5", livetest::kSokolovKey, "1700000000001"}},
        {"d1", livetest::kMainEntrance, livetest::kSokolovKey, 1, false,
         {"Главный вход", "Соколов Андрей Викторович", "не подтвержден программно", "вход"},
         {livetest::kMainEntrance, "3", "9", livetest::kSokolovKey, "1700000000001"}},
        // Reader 2 is the entry of this turnstile.
        {"d2", livetest::kTurnstileB, livetest::kPhotoKey, 2, false,
         {"Турникет Б", "Фотографов Пётр Ильич", "не подтвержден программно", "вход"},
         {livetest::kTurnstileB, "131", "9", livetest::kPhotoKey, livetest::kPhotoPerson}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cid);
        const qint64 handled = link->handledEventFrames();
        request(QString::fromLatin1(c.cid), c.dvs, c.key, c.reader);
        ASSERT_TRUE(QTest::qWaitFor([&] { return OpenConfirmDialogs().size() == 1; }, kWait));
        ConfirmDialog* dlg = OpenConfirmDialogs().first();
        (c.allow ? dlg->allowButton : dlg->denyButton)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return link->handledEventFrames() == handled + 1; }, kWait));
        EXPECT_EQ(lastRow(), c.row);
        EXPECT_EQ(newestStored(), c.stored);
    }

    // The same answer once more, an answer to no request, one for another door and one after the
    // request's waiting time: the controller does nothing.
    const qint64 handled = link->handledEventFrames();
    const qint64 stored = db.scalar(QStringLiteral("SELECT COUNT(*) FROM fb_evn")).toLongLong();
    auto answer = [&](const QString& dvs, const char* verdict, const QString& cid) {
        EXPECT_TRUE(link->sendEventFrame(QStringLiteral(R"({"command":"confirm","param1":"%1","param2":"%2","param3":"%3"})")
                                             .arg(dvs, QLatin1String(verdict), cid)));
    };
    answer(livetest::kMainEntrance, "1", QStringLiteral("a1"));
    answer(livetest::kMainEntrance, "1", QStringLiteral("nobody"));
    request(QStringLiteral("door"), livetest::kMainEntrance, livetest::kSokolovKey, 1);
    request(QStringLiteral("late"), livetest::kMainEntrance, livetest::kSokolovKey, 1, 1); // no window for 1 s
    ASSERT_TRUE(QTest::qWaitFor([&] { return OpenConfirmDialogs().size() == 1; }, kWait));
    OpenConfirmDialogs().first()->close(); // sends nothing
    answer(livetest::kStore, "1", QStringLiteral("door"));
    QTest::qWait(1100);
    answer(livetest::kMainEntrance, "1", QStringLiteral("late"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim->events().receivedOf(QStringLiteral("confirm")).size() == 8; }, kWait));
    QTest::qWait(300);
    EXPECT_EQ(link->handledEventFrames(), handled);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM fb_evn")).toLongLong(), stored);
}
