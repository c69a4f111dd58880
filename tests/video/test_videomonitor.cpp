// The video monitor (fb_cms) playing the stand-in's stream and a local file, a dead address's
// message, and the stream buttons' VLC start (fb_ipc) with a stand-in "vlc" found through PATH.
#include "platform/dialogs/messages.h"
#include "platform/ui/videoplayer.h"
#include "video/ipcameras.h"
#include "video/ui/ipcamerabuttons.h"
#include "video/ui/videomonitorwindow.h"
#include "videosim/videosim.h"

#include "liniasuite.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vessar::video;
using vessar::ui::MessageScript;

namespace {

// Groups the tests that take camera addresses from the database and play them or pass them on. The
// monitor window reads fb_cms into its list, and starting a view hands the chosen address to the
// player, which then reports success or failure back to the window's buttons and timer. The stream
// buttons take a separate path, from a row of fb_ipc straight to an outside program. The fixture
// adds nothing to its base, which supplies the database and the simulator.
class VideoMonitor : public videotest::LiniaSuite {};

TEST_F(VideoMonitor, PlaysOneCameraAtATime)
{
    sim.setStream(QStringLiteral("/cam"), videosim::MjpegStream{});
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.mjpg"));
    {
        QFile f(clip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // JPEG pictures written one after another are already a playable motion JPEG file, so no
        // container is needed.
        for (int i = 1; i <= 200; ++i)
            f.write(videosim::VideoSim::makeJpeg(QStringLiteral("файл %1").arg(i), i));
    }
    // Listening and closing again yields a port number that was free a moment ago, so a connection
    // to it should find nobody.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString dead = QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort());
    closed.close();
    // Camera 1 has no address and is skipped, so list positions 0, 1 and 2 stand for cameras 2, 5
    // and 7.
    const std::pair<int, QString> rows[] = {{1, QString()}, {2, sim.address(QStringLiteral("/cam"))}, {5, clip}, {7, dead}};
    for (const auto& [cam, url] : rows)
        Exec(QStringLiteral("INSERT INTO fb_cms (cam,dvs,url) VALUES (:cam,'',:url)"),
             {{QStringLiteral("cam"), cam}, {QStringLiteral("url"), url}});

    MessageScript script;
    VideoMonitorWindow w;
    w.loadCameras();
    EXPECT_EQ(w.objectName(), QStringLiteral("TForm35"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Видеомонитор"));
    ASSERT_EQ(w.cameraList->count(), 3); // the row without an address is left out
    EXPECT_EQ(w.cameraList->itemText(0), QStringLiteral("Камера 2"));
    EXPECT_EQ(w.cameraList->itemText(1), QStringLiteral("Камера 5"));
    w.startTimer->setInterval(3000);

    w.onStartViewing();
    EXPECT_FALSE(w.startButton->isEnabled());
    // The start button is disabled while a start is under way; its return together with a playing
    // player marks the end of a successful start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.player->isPlaying() && w.startButton->isEnabled(); }, 15000));
    EXPECT_FALSE(w.startTimer->isActive());
    // Playing does not yet mean that a picture has arrived, so the first frame is awaited
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.player->framesReceived() > 0; }, 15000));
    // Remembered so that a second start of the same camera can be shown to send no new request.
    const int requests = sim.requests().size();
    w.onStartViewing(); // the same camera playing: not restarted
    EXPECT_TRUE(w.startButton->isEnabled());
    EXPECT_EQ(sim.requests().size(), requests);

    w.cameraList->setCurrentIndex(1); // the local file
    w.onStartViewing();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.startButton->isEnabled() && w.player->isPlaying(); }, 15000));
    EXPECT_EQ(w.player->source(), clip);

    w.cameraList->setCurrentIndex(2); // nobody there
    w.onStartViewing();
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.contains(QStringLiteral("Не удается подключиться к IP-камере.")); }, 15000));
    // After a failure the controls must come back, or the user could not choose another camera.
    EXPECT_TRUE(w.startButton->isEnabled());
    EXPECT_TRUE(w.cameraList->isEnabled());

    w.show();
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.player->isPlaying());
    // -1 means that no camera is started, so closing also forgets the last one.
    EXPECT_EQ(w.startedCamera, -1);
}

TEST_F(VideoMonitor, NoCameraIsSaid)
{
    MessageScript script;
    Exec(QStringLiteral("INSERT INTO fb_cms (cam,dvs,url) VALUES (1,'','')"));
    VideoMonitorWindow w;
    w.loadCameras();
    EXPECT_EQ(script.lastText(), QStringLiteral("IP-камеры не назначены."));
    EXPECT_EQ(w.cameraList->count(), 0);
    // With an empty list the start does nothing, so its timer must not be left running.
    w.onStartViewing(); // nothing to start
    EXPECT_FALSE(w.startTimer->isActive());
}

TEST_F(VideoMonitor, StreamButtonsStartVlcWithTheirRow)
{
    // The space and the semicolon would split the address if it went through a shell; it has to
    // arrive as one argument.
    Exec(QStringLiteral("INSERT INTO fb_ipc (id,url) VALUES (2,'rtsp://cam/a b;x')"));
    Exec(QStringLiteral("INSERT INTO fb_ipc (id,url) VALUES (5,'')"));
    EXPECT_EQ(LoadStreamButtonTags(Db()), (QVector<int>{2, 5}));
    EXPECT_EQ(LoadStreamButtonUrl(Db(), 2), QStringLiteral("rtsp://cam/a b;x"));
    // An empty address and a missing row give the same empty result, though row 5 still gets a
    // button tag.
    EXPECT_TRUE(LoadStreamButtonUrl(Db(), 5).isEmpty());
    EXPECT_TRUE(LoadStreamButtonUrl(Db(), 3).isEmpty());

    QTemporaryDir dir;
    {
        QFile f(dir.filePath(QStringLiteral("vlc")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
        // Closed before the start so that the script is fully on disk and no longer open for
        // writing when it is run.
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // The folder goes in front so that this "vlc" is found before an installed one. The old PATH
    // stays behind it because the script needs dirname.
    qputenv("PATH", dir.path().toUtf8() + ':' + path);
    MessageScript script;
    EXPECT_TRUE(StartVlc(LoadStreamButtonUrl(Db(), 2), nullptr));
    QFile args(dir.filePath(QStringLiteral("args.txt")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return args.exists() && args.size() > 0; }, 10000));
    // The file may be seen before its last line is written, so a short pause lets the script
    // finish.
    QTest::qWait(50);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), QByteArray("rtsp://cam/a b;x\n--qt-minimal-view\n--video-on-top\n"));

    // PATH now names a folder that does not exist, so even an installed player is not found. The
    // old value is put back afterwards for the tests that follow in the same process.
    qputenv("PATH", dir.filePath(QStringLiteral("none")).toUtf8());
    EXPECT_FALSE(StartVlc(QStringLiteral("http://x"), nullptr));
    qputenv("PATH", path);
    EXPECT_EQ(script.lastText(), QStringLiteral("Ошибка запуска VLC media player"));
}

} // namespace
