// The event link and the key-capture link against the simulator's event link over real sockets:
// login frame, welcome and waitconfirm, dispatch by marker, the reopen timer, the close with
// 1000 "bye", frames handled while a modal window is open, the caps, and the key-capture feed.
#include "support/linkfixture.h"

#include "platform/db/db.h"
#include "platform/ui/grid.h"
#include "platform/dialogs/messages.h"
#include "serversim/eventlink.h"
#include "session/dbconnections.h"
#include "session/eventlink.h"
#include "session/linkmonitor.h"
#include "session/sessionstate.h"
#include "session/ui/capturedkeysfeed.h"
#include "support/fbfixture.h"

#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>
#include <QtTest/QTest>

using namespace vessar::session;

using serversim::EventLinkServer;
using serversim::EventFrameFields;

namespace {

// Upper bound in milliseconds for most waits here. QTest::qWaitFor returns as soon as its
// condition holds, so the full five seconds are spent only when a step fails.
constexpr int kWait = 5000;

// Time, device and ev1 are fixed, and the tests count on two calls with equal arguments giving
// equal text: they push one frame and compare what arrives with a second call.
QString eventFrame(const QString& key, int ev2 = 3, qint64 id = 1)
{
    EventFrameFields e;
    e.time = QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12));
    e.dvs = QStringLiteral("00003A1B2C01");
    e.ev1 = 0;
    e.ev2 = ev2;
    e.key = key;
    e.id = id;
    return EventLinkServer::eventFrame(e);
}

// Each test gets its own simulator and its own link, joined through the global session state,
// which supplies host, port, login and password hash. The hooks write plain members without a
// lock, so they must run on the test's thread. They do so while that thread pumps events in
// qWaitFor, qWait or a dialog's exec, which is why results are awaited and not read straight after
// a push.
class EventLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& dbs = testsupport::TestDatabases::shared();
        OpenMainConnections(dbs.mainParams(), dbs.imageParams());
        serversim::Options o;
        sim = std::make_unique<serversim::ServerSim>(o);
        ASSERT_TRUE(sim->start());
        // The simulator must know the same login and hash that go into the session state below;
        // with a different hash the login is refused and no welcome comes.
        sim->addUser(linktest::kLogin, linktest::passHash(linktest::kPassword));
        vessar::session::state().setServerHost(QStringLiteral("127.0.0.1"));
        // The port is read from the simulator after start(), so this has to follow it.
        vessar::session::state().setEventPort(sim->eventPort());
        vessar::session::state().setOperatorLogin(linktest::kLogin);
        vessar::session::state().setOperatorPassHash(linktest::passHash(linktest::kPassword));
        // Type 1 sends no waitconfirm after the welcome. Tests that need confirmation requests
        // switch to type 3 before they start monitoring.
        vessar::session::state().setOperatorType(1);
        vessar::session::state().setOperatorSet(QStringLiteral("0000"));
        link = std::make_unique<EventLink>();
        // Reopen period of 100 ms. The fixed waits further down are sized by it: 350 ms covers
        // three periods, 500 ms covers five.
        link->setWatchdogInterval(100);
        link->hooks().reciveevent = [this](const QString& t) { events << t; };
        link->hooks().reciveconfirm = [this](const QString& t) { confirms << t; };
        link->hooks().welcomed = [this] { ++welcomes; };
    }

    void TearDown() override
    {
        // The link goes first, while its server still exists, so its reopen timer cannot fire
        // against a simulator that is gone. The session state is global and outlives the fixture,
        // so it is reset for the next test.
        link.reset();
        sim.reset();
        CloseEventsDB();
        CloseEventsGDB();
        CloseMainConnections();
        vessar::session::state().reset();
    }

    EventLinkServer& server() { return sim->events(); }

    // Presses the monitoring button and waits for the server's welcome to be handled.
    void startMonitoring(int welcomesBefore = 0)
    {
        // The caller passes the number of welcomes seen so far, and the wait ends only on a
        // further one. With the default 0 the counter must still be 0; a restart after three
        // welcomes passes 3 and waits for the fourth. Without it an old welcome would end the wait
        // at once.
        link->toggleMonitoring();
        ASSERT_TRUE(QTest::qWaitFor([&] { return welcomes > welcomesBefore; }, kWait));
    }

    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<EventLink> link;
    // Collects the message boxes raised during a test, so that a test can read their captions from
    // records().
    vessar::ui::MessageScript script;
    QStringList events, confirms;
    int welcomes = 0;
};

} // namespace

TEST_F(EventLinkTest, LoginFrameThenWaitconfirmForTheOperatorsWhoTakeConfirmations)
{
    // For type 3 the second character of the set decides: "0000" and "0200" ask for confirmations,
    // "0100" does not, and neither does a set too short to have a second character, such as "0" or
    // "". The other types in the table never ask, whatever their set.
    struct Case {
        quint16 type;
        const char* set;
        bool waitconfirm;
    };
    const Case cases[] = {
        {3, "0000", true}, {3, "0200", true}, {3, "0100", false}, {3, "0", false},
        {3, "", false},    {1, "0000", false}, {2, "0000", false}, {4, "0300", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " u_set '" << c.set << "'");
        vessar::session::state().setOperatorType(c.type);
        vessar::session::state().setOperatorSet(QString::fromLatin1(c.set));
        // The received frames and the welcome counter are cleared for each case, so the counts
        // below belong to this login alone and startMonitoring can use its default.
        server().clearReceived();
        welcomes = 0;
        startMonitoring();
        const int expected = c.waitconfirm ? 2 : 1;
        // Waiting for "at least" ends as soon as the expected frames are in; the short pause after
        // it gives a surplus frame time to show up, so the exact counts below mean something.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server().received().size() >= expected; }, kWait));
        QTest::qWait(50); // nothing further arrives
        const QList<serversim::EventLinkFrame> got = server().received();
        ASSERT_GE(got.size(), 1);
        // The whole text is compared, so member order and the absence of spaces are part of what
        // is checked, not just the values.
        EXPECT_EQ(got.at(0).text, QStringLiteral("{\"command\":\"login\",\"user\":\"Oper\",\"password\":\"")
                                      + linktest::passHash(linktest::kPassword) + QStringLiteral("\"}"));
        if (c.waitconfirm) {
            ASSERT_EQ(got.size(), 2);
            EXPECT_EQ(got.at(1).text, QStringLiteral("{\"command\":\"waitconfirm\"}"));
        } else {
            EXPECT_EQ(got.size(), 1);
        }
        EXPECT_TRUE(link->EventClientConnected());
        EXPECT_TRUE(vessar::session::state().eventClientConnected());
        EXPECT_EQ(link->monitoringImage(), 8);
        EXPECT_EQ(link->monitoringHint(), QStringLiteral("Остановить мониторинг"));
        // The event database is open only while monitoring runs: it is there after the welcome and
        // gone again once the operator has stopped.
        EXPECT_NE(EventDatabase(), nullptr);

        // The operator stops: the link is closed with 1000 "bye".
        link->toggleMonitoring();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !link->EventClientConnected(); }, kWait));
        EXPECT_EQ(link->monitoringImage(), 7);
        EXPECT_EQ(link->monitoringHint(), QStringLiteral("Запустить мониторинг"));
        EXPECT_EQ(EventDatabase(), nullptr);
        // The client reports itself closed before the server has necessarily recorded the close.
        // Reading closes() without this wait could find the list empty or still ending with the
        // previous case.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server().openLinks() == 0; }, kWait));
        const auto closes = server().closes();
        ASSERT_FALSE(closes.isEmpty());
        EXPECT_EQ(closes.last().code, 1000);
        EXPECT_EQ(closes.last().reason, QStringLiteral("bye"));
    }
    for (const QString& r : server().requestedResources())
        EXPECT_EQ(r, QStringLiteral("/"));
}

TEST_F(EventLinkTest, DroppedLinkIsReopenedWithLoginAndWaitconfirmAgainUntilTheOperatorStops)
{
    vessar::session::state().setOperatorType(3);
    vessar::session::state().setOperatorSet(QStringLiteral("0000"));
    startMonitoring();
    EXPECT_TRUE(link->wsconnectwd()->isActive());
    // The client sends waitconfirm only after it has handled the welcome, so the server may
    // receive it a little after startMonitoring returns and it needs its own wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server().receivedOf(QStringLiteral("waitconfirm")).size() == 1; }, kWait));

    // The server drops the link; the close notification shows the stopped button, the reopen
    // timer opens a new link within its period, with a new login and a new waitconfirm.
    server().dropAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link->EventClientConnected(); }, kWait));
    EXPECT_EQ(link->monitoringImage(), 7);
    EXPECT_TRUE(link->wsconnectwd()->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return welcomes == 2; }, kWait));
    EXPECT_TRUE(link->EventClientConnected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server().receivedOf(QStringLiteral("waitconfirm")).size() == 2; }, kWait));
    EXPECT_EQ(server().receivedOf(QStringLiteral("login")).size(), 2);

    // While the server cannot be reached, the timer keeps trying; once it can, the link opens.
    server().setReachable(false);
    // The server is made unreachable before the links are dropped. In the other order the 100 ms
    // timer could reopen the link in between, and the test would never see it stay down.
    server().dropAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link->EventClientConnected(); }, kWait));
    QTest::qWait(350); // several periods without a server
    EXPECT_FALSE(link->EventClientConnected());
    server().setReachable(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return welcomes == 3; }, kWait));

    // Stopped by the operator while the link is lost and being reopened: the reopening ends.
    server().setReachable(false);
    server().dropAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link->EventClientConnected(); }, kWait));
    EXPECT_TRUE(link->wsconnectwd()->isActive());
    // The link is down and the button shows the stopped image, yet this press means stop, not
    // start: what counts is that monitoring is still wanted and the timer is running, not whether
    // a socket is open.
    link->toggleMonitoring();
    EXPECT_FALSE(link->wsconnectwd()->isActive());
    server().setReachable(true);
    {
        // An unwanted reopening would show as a further welcome from the server, so its counter is
        // compared over five timer periods.
        const int before = server().welcomesSent();
        QTest::qWait(500); // five periods
        EXPECT_EQ(server().welcomesSent(), before);
        EXPECT_FALSE(link->EventClientConnected());
        EXPECT_EQ(link->monitoringImage(), 7);
    }
    // Pressed again: a new link.
    startMonitoring(welcomes);
    EXPECT_TRUE(link->EventClientConnected());

    // Stopped by the operator: closed with 1000 "bye" and never reopened.
    link->toggleMonitoring();
    // The timer stops within the press itself, while the closing of the socket needs the event
    // loop. Hence a direct check here and a wait on the next line.
    EXPECT_FALSE(link->wsconnectwd()->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link->EventClientConnected(); }, kWait));
    // The server takes the close on its own thread, after the client has let the link go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server().openLinks() == 0; }, kWait));
    EXPECT_EQ(server().closes().constLast().code, 1000);
    const int links = server().welcomesSent();
    QTest::qWait(500); // five periods
    EXPECT_EQ(server().welcomesSent(), links);
    EXPECT_EQ(server().openLinks(), 0);

    // Pressed again: a new link.
    startMonitoring(welcomes);
    EXPECT_TRUE(link->EventClientConnected());
}

TEST_F(EventLinkTest, WatchdogOfTheMainWindowsLinkMonitorReopensTheLink)
{
    // The period comes from the monitor's timings here, not from setWatchdogInterval, which the
    // fixture applied to the link's earlier timer.
    LinkTimings t;
    t.watchdogMs = 100;
    LinkMonitor monitor(t);
    // From here on the link starts and stops the monitor's timer in place of its own;
    // wsconnectwd() of both returns the same object.
    link->attachWatchdog(&monitor);
    EXPECT_EQ(link->wsconnectwd(), monitor.wsconnectwd());
    startMonitoring();
    EXPECT_TRUE(monitor.wsconnectwd()->isActive());
    server().dropAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return welcomes == 2; }, kWait));
    link->toggleMonitoring();
    EXPECT_FALSE(monitor.wsconnectwd()->isActive());
}

TEST_F(EventLinkTest, FramesAreDispatchedByTheirMarkersInArrivalOrder)
{
    startMonitoring();
    // Carries both markers at once. The event marker wins, so this frame goes to reciveevent and
    // does not raise the welcome counter.
    const QString both = QStringLiteral("{\"type\":\"event\",\"answer\":\"welcome\",\"id\":\"9\"}");
    const QString confirm = EventLinkServer::confirmFrame({QDateTime::currentDateTime(), QStringLiteral("00003A1B2C01"),
                                                           10, 0, QStringLiteral("123"), 1, 1, QStringLiteral("77")});
    // Seven frames, of which four are events (1, 2, the one with both markers, 3) and one is a
    // welcome. The unknown answer and the text that is not JSON reach no hook and do not disturb
    // the frames behind them. With the login's own welcome the counter ends at 2.
    server().push({eventFrame(QStringLiteral("1"), 3, 1), QStringLiteral("  ") + eventFrame(QStringLiteral("2"), 3, 2) + QStringLiteral("\n"),
                   both, QStringLiteral("{\"answer\":\"something else\"}"), QStringLiteral("not json"),
                   QStringLiteral("{\"success\":1,\"answer\":\"welcome\"}"), eventFrame(QStringLiteral("3"), 3, 3)});
    // Confirmation requests go only to links that asked for them: none here.
    server().pushConfirm(confirm);
    // Event 3 was pushed last in the batch and frames are handled in order, so once the fourth
    // event is in, the frames before it have been dealt with too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 4; }, kWait));
    EXPECT_EQ(events.at(0), eventFrame(QStringLiteral("1"), 3, 1));
    EXPECT_EQ(events.at(1), eventFrame(QStringLiteral("2"), 3, 2)); // trimmed
    EXPECT_EQ(events.at(2), both);                                  // an event, not a welcome
    EXPECT_EQ(events.at(3), eventFrame(QStringLiteral("3"), 3, 3));
    EXPECT_EQ(welcomes, 2);
    EXPECT_TRUE(confirms.isEmpty());
    EXPECT_EQ(link->handledEventFrames(), 4);

    // An operator who takes confirmations gets them after the next login.
    link->toggleMonitoring();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link->EventClientConnected(); }, kWait));
    // The operator type is changed while the link is stopped and takes effect with the next login,
    // when the link decides whether to send waitconfirm.
    vessar::session::state().setOperatorType(3);
    startMonitoring(welcomes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server().receivedOf(QStringLiteral("waitconfirm")).size() == 1; }, kWait));
    server().pushConfirm(confirm);
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirms.size() == 1; }, kWait));
    EXPECT_EQ(confirms.at(0), confirm);
    EXPECT_TRUE(link->sendEventFrame(QStringLiteral("{\"command\":\"confirm\",\"param1\":\"00003A1B2C01\",\"param2\":\"1\",\"param3\":\"77\"}")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server().receivedOf(QStringLiteral("confirm")).size() == 1; }, kWait));
}

TEST_F(EventLinkTest, BadLoginGetsNoWelcomeAndNoEvents)
{
    // Only the client's hash changes; the simulator keeps the right one, so the login frame is
    // well formed but refused.
    vessar::session::state().setOperatorPassHash(linktest::passHash(QStringLiteral("wrong")));
    link->toggleMonitoring();
    // startMonitoring cannot be used, as it would wait for a welcome that never comes. The
    // server's count of refused logins marks the point from which the push below can be judged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server().refusedLogins() == 1; }, kWait));
    server().push(eventFrame(QStringLiteral("1")));
    QTest::qWait(150);
    EXPECT_EQ(welcomes, 0);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(server().welcomedLinks(), 0);
}

TEST_F(EventLinkTest, FramesArrivingWhileAModalBoxIsOpenAreHandledBeforeItCloses)
{
    startMonitoring();
    QDialog box;
    box.setModal(true);
    QStringList seenInside;
    // A zero timer fires once box.exec() runs its loop, so the hundred frames are sent while the
    // box is already open and not before.
    QTimer::singleShot(0, &box, [&] {
        QStringList frames;
        for (int i = 1; i <= 100; ++i)
            frames << eventFrame(QString::number(i), 3, i);
        server().push(frames);
    });
    QTimer watch;
    // The list is copied before accept() is called, so seenInside can be filled only by events
    // handled while the box was open. Frames held back until it closed would leave the list empty.
    QObject::connect(&watch, &QTimer::timeout, &box, [&] {
        if (events.size() == 100)
            seenInside = events;
        if (events.size() == 100 || !box.isVisible())
            box.accept();
    });
    watch.start(10);
    QTimer::singleShot(kWait, &box, &QDialog::reject); // a hold would end here with nothing seen
    box.exec();
    ASSERT_EQ(seenInside.size(), 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(seenInside.at(i), eventFrame(QString::number(i + 1), 3, i + 1)) << i;
    EXPECT_EQ(link->pendingNotifications(), 0);
}

TEST_F(EventLinkTest, AHandlerLearnsHowLongItsFrameWaitedBehindAnotherHandler)
{
    // The link reads this variable as its clock, so waiting times come out exact and do not depend
    // on the speed of the machine.
    qint64 now = 1000;
    link->setClock([&] { return now; });
    startMonitoring();
    QList<qint64> ages;
    link->hooks().reciveevent = [&](const QString& t) {
        const QString id = QJsonDocument::fromJson(t.toUtf8()).object().value(QStringLiteral("id")).toString();
        // Frame 1 is handled at once, at 1000, with age 0. Frame 2 arrives during that handler,
        // also at 1000; the clock then moves to 3500 before the handler returns, so frame 2 starts
        // with age 2500.
        ages << link->handledNoticeAgeMs();
        if (id == QLatin1String("1")) {
            // A box shown by this handler: the next frame arrives and waits for it to return.
            server().push(eventFrame(QStringLiteral("2"), 3, 2));
            // The clock may move only after frame 2 is in the queue. Moved earlier, the frame
            // would be stamped with the later time and its age would come out as 0.
            EXPECT_TRUE(QTest::qWaitFor([&] { return link->pendingNotifications() == 1; }, kWait));
            now += 2500;
        }
    };
    server().push(eventFrame(QStringLiteral("1"), 3, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ages.size() == 2; }, kWait));
    EXPECT_EQ(ages, (QList<qint64>{0, 2500}));
    EXPECT_EQ(link->handledNoticeAgeMs(), 0); // outside a handler
}

TEST_F(EventLinkTest, QueueBehindAWaitingHandlerIsCappedAndTheLinkStaysUsable)
{
    startMonitoring();
    const int extra = 25;
    bool waited = false;
    link->hooks().reciveevent = [&](const QString& t) {
        events << t;
        // Only the first event sends the burst and waits; the queued events that follow are merely
        // recorded, otherwise each of them would start another burst.
        if (waited)
            return;
        waited = true;
        // A box nobody answers, while the server keeps sending.
        QStringList burst;
        // The frame being handled does not count towards the cap. Of the cap plus 25 frames sent,
        // the first kMaxQueuedNotifications stay queued and 25 are dropped, which makes 1 +
        // kMaxQueuedNotifications events in the end.
        for (int i = 0; i < kMaxQueuedNotifications + extra; ++i)
            burst << QStringLiteral("{\"type\":\"event\",\"id\":\"%1\"}").arg(i);
        server().push(burst);
        EXPECT_TRUE(QTest::qWaitFor([&] { return link->droppedFrames() >= extra; }, 60000));
    };
    server().push(eventFrame(QStringLiteral("1"), 3, 1));
    // The flag is set early in the handler, but the handler runs inside this wait, so the
    // condition is looked at again only after it has returned. The dropped count is therefore
    // complete on the next line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return waited; }, kWait));
    EXPECT_EQ(link->droppedFrames(), extra);
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 1 + kMaxQueuedNotifications; }, 60000));
    // The oldest are kept, in order; the newest beyond the cap went.
    EXPECT_EQ(events.at(1), QStringLiteral("{\"type\":\"event\",\"id\":\"0\"}"));
    // The ids in the burst start at 0, so the last one kept is one less than the cap.
    EXPECT_EQ(events.last(), QStringLiteral("{\"type\":\"event\",\"id\":\"%1\"}").arg(kMaxQueuedNotifications - 1));
    // Afterwards frames are taken again.
    server().push(eventFrame(QStringLiteral("2"), 3, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 2 + kMaxQueuedNotifications; }, kWait));
    EXPECT_EQ(link->droppedFrames(), extra);
}

TEST_F(EventLinkTest, OversizedMessageClosesTheLinkWhichIsReopened)
{
    startMonitoring();
    // The padding alone has the length of the limit; the JSON around it adds 25 more bytes, so the
    // message is just over it.
    const QString huge = QStringLiteral("{\"type\":\"event\",\"pad\":\"") + QString(int(kMaxLinkFrameBytes), u'x')
                         + QStringLiteral("\"}");
    server().push({huge});
    ASSERT_TRUE(QTest::qWaitFor([&] { return welcomes == 2; }, kWait)); // lost and logged in again
    server().push(eventFrame(QStringLiteral("7"), 3, 7));
    // Exactly one event, the small one sent after the new login, shows that the oversized message
    // never reached the handler.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 1; }, kWait));
    EXPECT_EQ(events.at(0), eventFrame(QStringLiteral("7"), 3, 7));
}

TEST_F(EventLinkTest, HandlerWaitingInANestedLoopIsNotReentered)
{
    startMonitoring();
    QStringList trace;
    // Each call leaves a begin and an end entry. A nested call would show as "begin 1", "begin 2"
    // before "end 1", so the order of the six entries proves that the calls ran one after another.
    link->hooks().reciveevent = [&](const QString& t) {
        const QString id = QJsonDocument::fromJson(t.toUtf8()).object().value(QStringLiteral("id")).toString();
        trace << QStringLiteral("begin ") + id;
        if (id == QLatin1String("1")) {
            // A wait window that handles messages, and then a modal box, while the next frames arrive.
            server().push({eventFrame(QStringLiteral("2"), 3, 2), eventFrame(QStringLiteral("3"), 3, 3)});
            // Both ways of running a nested loop are tried, a plain wait and a modal dialog, with
            // frames 2 and 3 due in the meantime. They have to stay queued until the first handler
            // returns.
            QTest::qWait(200);
            QDialog box;
            QTimer::singleShot(100, &box, &QDialog::accept);
            box.exec();
        }
        trace << QStringLiteral("end ") + id;
    };
    server().push(eventFrame(QStringLiteral("1"), 3, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return trace.size() == 6; }, kWait));
    EXPECT_EQ(trace, (QStringList{"begin 1", "end 1", "begin 2", "end 2", "begin 3", "end 3"}));
}

TEST_F(EventLinkTest, ShutDownClosesBothLinksWithBye)
{
    startMonitoring();
    link->toggleKeyCapture(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->CaptureKeyClientConnected(); }, kWait));
    // Both links must be open on the server before closeAll, or the count of two closes below
    // would not be certain.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server().openLinks() == 2; }, kWait));
    link->closeAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server().openLinks() == 0; }, kWait));
    for (const auto& c : server().closes()) {
        EXPECT_EQ(c.code, 1000);
        EXPECT_EQ(c.reason, QStringLiteral("bye"));
    }
    EXPECT_EQ(server().closes().size(), 2);
    EXPECT_FALSE(link->wsconnectwd()->isActive());
}

// ---- the key-capture feed -------------------------------------------------------------------

TEST_F(EventLinkTest, CapturedKeyOfFrameKeepsOnlyKeysOutsideTheDirectory)
{
    vessar::db::Session& db = pFIBDatabase1();
    // The rows may be left over from an earlier test in the shared database. Removing them makes
    // 555002 unknown and lets 555001 be inserted without a clash.
    db.exec(QStringLiteral("DELETE FROM fb_key WHERE id IN (555001, 555002)"));
    db.exec(QStringLiteral("INSERT INTO fb_key (id, guid, gdate) VALUES (555001, 0, DATE '1900-01-01')"));
    struct Case {
        const char* frame;
        const char* key;
    };
    // 18446744073709551615 is the largest unsigned 64-bit value. It fits neither a signed 64-bit
    // integer nor a double exactly, so its digits have to survive parsing unchanged. 5.55002e5 is
    // a whole number and gives 555002, while 555002.5 is rejected. An empty result means that
    // there is nothing to add to the list.
    const Case cases[] = {
        {R"({"type":"event","key":"555002"})", "555002"},     // unknown
        {R"({"type":"event","key":"555001"})", ""},           // registered (issued or not)
        {R"({"type":"event","key":"0"})", ""},
        {R"({"type":"event"})", ""},                          // no key
        {R"({"type":"event","key":555002})", "555002"},       // a JSON number, by its digits
        {R"({"type":"event","key":18446744073709551615})", "18446744073709551615"},
        {R"({"type":"event","key":5.55002e5})", "555002"},
        {R"({"type":"event","key":555002.5})", ""},           // not a whole number
        {R"({"type":"event","key":0})", ""},
        {R"({"type":"event","key":true})", ""},
        {R"({"type":"event","key":"12x"})", ""},              // not a key number
        {R"({"type":"confirm","key":"555002"})", ""},         // not an event
        {R"("type":"event" but no JSON)", ""},
        {R"(  {"type":"event","key":"18446744073709551615"}  )", "18446744073709551615"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CapturedKeyOfFrame(QString::fromUtf8(c.frame), db), QString::fromUtf8(c.key)) << c.frame;

    vessar::ui::StringGrid grid;
    grid.SetColCount(3);
    grid.SetHeaders({QString(), QStringLiteral("Время"), QStringLiteral("Ключ")});
    const QDateTime now(QDate(2024, 5, 6), QTime(10, 11, 12));
    // The first call adds a row and returns true; the second finds the key already in the grid,
    // adds nothing and returns false. RowCount includes the header row, hence 2, while the label
    // counts the keys alone: 0 ticked of 1.
    EXPECT_TRUE(AppendCapturedKey(grid, QStringLiteral("555002"), now));
    EXPECT_FALSE(AppendCapturedKey(grid, QStringLiteral("555002"), now));
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_TRUE(grid.HasCheckBox(0, 1));
    EXPECT_FALSE(grid.GetCheckBoxState(0, 1));
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("06.05.2024 10:11"));
    EXPECT_EQ(grid.Cells(2, 1), QStringLiteral("555002"));
    EXPECT_EQ(CapturedKeysLabelText(grid), QStringLiteral("Выбрано ключей 0 из 1"));
}

TEST_F(EventLinkTest, KeyCaptureLinkFillsTheBatchGridWithUnknownKeys)
{
    vessar::db::Session& db = pFIBDatabase1();
    db.exec(QStringLiteral("DELETE FROM fb_key WHERE id IN (555001, 555002, 555003)"));
    db.exec(QStringLiteral("INSERT INTO fb_key (id, guid, gdate) VALUES (555001, 0, DATE '1900-01-01')"));
    vessar::ui::StringGrid grid;
    grid.SetColCount(3);
    // A row from an earlier capture, there to show that a new capture starts with an emptied list.
    grid.AddRow({QString(), QStringLiteral("old"), QStringLiteral("1")});
    QLabel label;
    // Grid and label are declared before the feed, which holds pointers to them, so they outlive
    // it.
    CapturedKeysFeed feed(link.get(), &grid, &label);
    QList<bool> timer;
    link->hooks().captureTimer = [&](bool run) { timer << run; };

    // The grid and the label are reset within this call, before any connection exists. The button
    // shows as pressed only once the link is up.
    link->toggleKeyCapture(true);
    EXPECT_EQ(grid.RowCount(), 1); // emptied to its header
    EXPECT_FALSE(link->captureDown());
    EXPECT_EQ(label.text(), QStringLiteral("Выбрано ключей 0 из 0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->CaptureKeyClientConnected(); }, kWait));
    EXPECT_EQ(link->captureImage(), 65);
    EXPECT_TRUE(link->captureDown());
    EXPECT_EQ(link->captureHint(), QStringLiteral("Остановить захват ключей"));
    // Being connected is not enough: the server passes events only to links whose login it has
    // welcomed, so frames pushed earlier would be lost.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server().welcomedLinks() == 1; }, kWait));
    EXPECT_EQ(server().receivedOf(QStringLiteral("login")).size(), 1);

    // Of the five frames, 555001 is registered, the second 555002 is a duplicate and one has no
    // key. That leaves 555002 and 555003, so RowCount is 3 with the header.
    server().push({eventFrame(QStringLiteral("555002")), eventFrame(QStringLiteral("555001")),
                   eventFrame(QStringLiteral("555002")), eventFrame(QString()), eventFrame(QStringLiteral("555003"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.RowCount() == 3; }, kWait));
    // 555003 came last, so a wrongly accepted earlier frame would already be in the grid; the
    // pause catches a row added late.
    QTest::qWait(50);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cells(2, 1), QStringLiteral("555002"));
    EXPECT_EQ(grid.Cells(2, 2), QStringLiteral("555003"));
    EXPECT_EQ(label.text(), QStringLiteral("Выбрано ключей 0 из 2"));
    EXPECT_TRUE(events.isEmpty()); // the capture link feeds the batch list only

    link->toggleKeyCapture(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link->CaptureKeyClientConnected(); }, kWait));
    EXPECT_EQ(link->captureImage(), 64);
    EXPECT_FALSE(link->captureDown());
    EXPECT_EQ(link->captureHint(), QStringLiteral("Начать захват ключей"));
    EXPECT_EQ(grid.RowCount(), 3); // the captured rows stay
    // The hook is told true once for the start and false once for the stop, with no repeats in
    // between.
    EXPECT_EQ(timer, (QList<bool>{true, false}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server().openLinks() == 0; }, kWait));
    EXPECT_EQ(server().closes().last().code, 1000);
    EXPECT_EQ(server().closes().last().reason, QStringLiteral("bye"));
}

TEST_F(EventLinkTest, LookUpFailureOfTheKeyCaptureIsShownAndTheFrameLost)
{
    vessar::ui::StringGrid grid;
    grid.SetColCount(3);
    // The feed also works without a label.
    CapturedKeysFeed feed(link.get(), &grid, nullptr);
    link->toggleKeyCapture(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server().welcomedLinks() == 1; }, kWait));
    // The database is closed only after the login, so the look-up of the next key is what fails.
    // TearDown closes the main connections again, so CloseMainConnections has to put up with a
    // second call.
    CloseMainConnections();
    server().push(eventFrame(QStringLiteral("555009")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !script.records().empty(); }, kWait));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Ошибка"));
    // The failed look-up must not let the key through as unknown: only the header row is there.
    EXPECT_EQ(grid.RowCount(), 1);
}
