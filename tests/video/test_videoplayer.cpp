// The video player against the MJPEG stand-in: frames through the callbacks without a display,
// credentials, a stream that ends or breaks off, a dead address, and a local file.
#include "platform/ui/videoplayer.h"

#include "videosim/mjpegserver.h"
#include "videosim/videosim.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using vessar::media::VideoPlayer;
using videosim::MjpegServer;
using videosim::MjpegStream;

namespace {

// Upper bound for one wait, not a pause: qWaitFor and QSignalSpy::wait return as soon as their
// condition holds, and they run the event loop meanwhile so that queued signals get delivered.
constexpr int kWaitMs = 15000;

// GoogleTest builds a new fixture for each test, so streams set on one server don't carry over to
// the next test. A failed ASSERT in SetUp also skips the test body.
struct PlayerFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(VideoPlayer::available());
        ASSERT_TRUE(sim.start());
    }
    MjpegServer sim;
};

TEST_F(PlayerFixture, PlaysAStreamIntoFramesAndReportsItsEnd)
{
    MjpegStream stream;
    // Twelve frames at 20 per second make about 0.6 s of stream: enough to collect three frames,
    // and short enough for the end to come well within the wait.
    stream.frames = 12;
    stream.framesPerSecond = 20;
    sim.setStream(QStringLiteral("/cam1"), stream);
    VideoPlayer player;
    player.resize(600, 300);
    // The spies are connected before play(), otherwise an early signal would go uncounted.
    QSignalSpy opened(&player, &VideoPlayer::opened);
    QSignalSpy frames(&player, &VideoPlayer::frameReady);
    QSignalSpy lost(&player, &VideoPlayer::lost);
    player.setSource(sim.address(QStringLiteral("/cam1")));
    ASSERT_TRUE(player.capturesFrames()); // offscreen: always through the callbacks
    ASSERT_TRUE(player.play());
    // wait() notices just the signals that arrive while it runs, so opened has to come through the
    // event loop and not from inside play().
    ASSERT_TRUE(opened.wait(kWaitMs));
    EXPECT_TRUE(player.isPlaying());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() >= 3; }, kWaitMs));
    // Read straight after the wait: running the event loop again here could let a newer frame
    // replace lastFrame() and break the comparison below.
    const QImage frame = frames.last().at(0).value<QImage>();
    EXPECT_EQ(frame.size(), QSize(320, 240));
    EXPECT_EQ(frame, player.lastFrame());
    // The painted widget shows the picture scaled keeping its aspect: black bars left and right.
    const QImage shown = player.grab().toImage();
    // The height limits the scale: 300 / 240 = 1.25 turns 320x240 into 400x300, which leaves 100
    // pixels at either side of the 600. So x = 5 lies in the left bar and x = 200 inside the
    // picture.
    EXPECT_EQ(shown.pixelColor(5, 150), QColor(Qt::black));
    EXPECT_NE(shown.pixelColor(200, 150), QColor(Qt::black));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost.size() == 1; }, kWaitMs));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(PlayerFixture, CredentialsReachTheStream)
{
    MjpegStream stream;
    stream.login = QStringLiteral("оператор");
    // The ampersand, colon and quote have a meaning of their own in URLs and login headers, so a
    // missing escape could show up here as a refused login.
    stream.password = QStringLiteral("p&ss:\"1");
    sim.setStream(QStringLiteral("/secure"), stream);
    struct Case { QString login, password; bool plays; };
    const Case cases[] = {{stream.login, stream.password, true}, {stream.login, QStringLiteral("wrong"), false}};
    for (const Case& c : cases) {
        VideoPlayer player;
        QSignalSpy frames(&player, &VideoPlayer::frameReady);
        QSignalSpy lost(&player, &VideoPlayer::lost);
        player.setSource(sim.address(QStringLiteral("/secure")));
        player.setCredentials(c.login, c.password);
        ASSERT_TRUE(player.play());
        if (c.plays) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() >= 2; }, kWaitMs));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return lost.size() >= 1; }, kWaitMs));
            EXPECT_EQ(frames.size(), 0);
        }
        player.stop();
        EXPECT_FALSE(player.isPlaying());
    }
    EXPECT_TRUE(sim.requests().contains(QStringLiteral("/secure good")));
    // The address never carries the credentials.
    for (const QString& r : sim.requests())
        EXPECT_FALSE(r.contains(QStringLiteral("p&ss"))) << r.toStdString();
}

TEST_F(PlayerFixture, DroppedStreamAndDeadAddressAreLost)
{
    MjpegStream dropping;
    dropping.dropAfter = 4;
    dropping.framesPerSecond = 20;
    sim.setStream(QStringLiteral("/drop"), dropping);
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port must be read before close(), as serverPort() returns 0 once the server no longer
    // listens. Closing then leaves an address where nothing answers.
    const QString dead = QStringLiteral("http://127.0.0.1:%1/none").arg(closed.serverPort());
    closed.close();
    for (const QString& address : {sim.address(QStringLiteral("/drop")), dead, sim.address(QStringLiteral("/unknown"))}) {
        VideoPlayer player;
        QSignalSpy lost(&player, &VideoPlayer::lost);
        player.setSource(address);
        // Even the dead address has to start: the failure is reported later, by lost, and not by
        // the return value.
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(QTest::qWaitFor([&] { return lost.size() >= 1; }, kWaitMs));
        EXPECT_FALSE(player.isPlaying()) << address.toStdString();
    }
}

TEST_F(PlayerFixture, SwitchingStreamsDropsTheOldOnesSignals)
{
    MjpegStream a;
    a.label = QStringLiteral("A");
    sim.setStream(QStringLiteral("/a"), a);
    VideoPlayer player;
    QSignalSpy opened(&player, &VideoPlayer::opened);
    player.setSource(sim.address(QStringLiteral("/a")));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(opened.wait(kWaitMs));
    // Connected after the first stream has opened, so it counts losses from the switch onwards.
    // The replaced playback must not report its own end as a loss of the new one.
    QSignalSpy lost(&player, &VideoPlayer::lost);
    player.setSource(sim.address(QStringLiteral("/a")));
    ASSERT_TRUE(player.play()); // replaces the first playback
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }, kWaitMs));
    EXPECT_EQ(lost.size(), 0);
    player.stop();
    EXPECT_FALSE(player.isPlaying());
}

TEST(VideoPlayerFile, PlaysALocalFileAndRefusesAnEmptySource)
{
    // A local Motion-JPEG file: the stand-in's pictures, one after the other.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.mjpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 1; i <= 30; ++i)
        file.write(videosim::VideoSim::makeJpeg(QStringLiteral("кадр %1").arg(i), i * 10));
    // Closing writes out what QFile still buffers, so the player finds all 30 pictures under the
    // path.
    file.close();
    VideoPlayer player;
    QSignalSpy frames(&player, &VideoPlayer::frameReady);
    player.setSource(path);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() >= 2; }, kWaitMs));
    player.stop();
    VideoPlayer empty;
    EXPECT_FALSE(empty.play());
}

} // namespace
