// Trassir video: the time form, the request addresses, every failure text of the exchange against
// the HTTPS stand-in, the live windows (one per camera, the close countdown), the archive clip's
// requests and the viewer's frames, track bar and saved picture.
#include "platform/dialogs/messages.h"
#include "platform/ui/videoplayer.h"
#include "trassirsuite.h"
#include "videosim/mjpegserver.h"
#include "video/trassirarchive.h"
#include "video/trassirtime.h"
#include "video/ui/trassirarchiveviewer.h"
#include "video/ui/trassirlivewindow.h"
#include "video/ui/trassirvideo.h"

#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QStackedWidget>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vessar::video;
using vessar::ui::MessageScript;

namespace {

// Runs the video service against the simulator, with a camera lookup replaced so that two guids
// lead to it. A test calls show(), which starts a request, waits for the finished signal and hands
// back its failure text; the test then compares that text with the message boxes, the simulator's
// request log and the windows. The service is a single shared object, so the lookup, live windows
// and archive viewer outlast a test unless TearDown clears them. The plain tests in between check
// the URL builders, the highlight rule and the archive viewer without the service.
class TrassirVideoTest : public trassirtest::TrassirSuite {
protected:
    void SetUp() override
    {
        // NoAnswerAndCertificateFailures calls SetUp again in mid-test to get a running simulator
        // and a new lookup, so this method has to bear being run more than once.
        TrassirSuite::SetUp();
        // The lambda reads password at each call, so a test may change it before its request. It
        // captures the fixture, which is why TearDown puts the default lookup back.
        TrassirVideoService::instance().findCamera = [this](const QString& guid) -> std::optional<TrassirServer> {
            if (guid == QLatin1String("cam-1") || guid == QLatin1String("cam-2"))
                return server(password);
            return std::nullopt;
        };
    }
    void TearDown() override
    {
        // topLevelWidgets() returns a list of its own, so deleting windows does not disturb the
        // loop. A window left over would make the next test's request for the same camera find it
        // and ask the server nothing.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TrassirLiveWindow*>(w))
                delete w;
        // The viewer pointer may be null when no archive was asked for, hence the check; it is
        // closed here, not deleted.
        if (auto* v = TrassirVideoService::instance().archiveViewer())
            v->close();
        TrassirVideoService::instance().findCamera = &TrassirVideoService::loadedCamera;
        TrassirSuite::TearDown();
    }
    // Runs one request to its end and returns its failure text (empty on success).
    QString show(const QString& guid, int seconds = 0, bool archive = false, const QDateTime& when = {})
    {
        // The spy has to exist before the request starts, or it could miss the signal.
        QSignalSpy done(&TrassirVideoService::instance(), &TrassirVideoService::finished);
        TrassirVideoService::instance().ShowTrassirVideo(guid, seconds, QStringLiteral("Вход"), archive, when);
        // wait() reacts to signals that arrive while it runs, so it relies on the request ending
        // from the event loop. After 5 seconds the marker text is returned, which matches no
        // expected failure.
        if (!done.wait(5000))
            return QStringLiteral("(no end)");
        return done.first().at(1).toString();
    }
    QString password = QStringLiteral("secret");
};

TEST(TrassirTime, FormatAndArchiveWindow)
{
    // Month, hour, minute and second are padded to two digits: 8:05:09 becomes 080509.
    EXPECT_EQ(FormatTrassirTime(QDateTime(QDate(2021, 5, 13), QTime(8, 5, 9))), QStringLiteral("20210513T080509"));
    const TrassirServer s{QStringLiteral("srv"), 8080, QStringLiteral("Admin"), QStringLiteral("p")};
    // The window reaches 5 seconds to either side of the event, so 10:00:00 gives 09:59:55 to
    // 10:00:05 and crosses the hour on the way.
    const QUrl play = TrassirArchivePlayUrl(s, QStringLiteral("tok"), QDateTime(QDate(2022, 1, 14), QTime(10, 0)), QStringLiteral("S"));
    const QUrlQuery q(play);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("start")), QStringLiteral("20220114T095955"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("stop")), QStringLiteral("20220114T100005"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("command")), QStringLiteral("play"));
}

TEST(TrassirUrls, ValuesCannotSplitTheQuery)
{
    // The password holds four characters with a meaning in a URL. Left bare, "&" would begin a new
    // field and "#" would cut the query off, so they must arrive as %26, %3D, %2B and %23.
    const TrassirServer s{QStringLiteral("srv"), 8080, QStringLiteral("Admin"), QStringLiteral("a&b=c+d#e")};
    const QUrl login = TrassirLoginUrl(s);
    EXPECT_EQ(login.toString(QUrl::FullyEncoded),
              QStringLiteral("https://srv:8080/login?username=Admin&password=a%26b%3Dc%2Bd%23e"));
    const QUrlQuery q(login);
    // Decoding the field has to give the password back whole, not just a string that looks
    // encoded.
    EXPECT_EQ(q.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded), s.pass);
}

TEST_F(TrassirVideoTest, LoginFailureTexts)
{
    const QString link = QStringLiteral("Не удалось установить соединение: ");
    struct Case {
        const char* what;
        QByteArray body;
        QString text;
    };
    // The checks build on each other: some body, then a JSON object (an array is valid JSON but
    // still refused), then success, then a sid that is not empty.
    const Case cases[] = {
        {"empty", QByteArray(), link + QStringLiteral("сервер вернул пустой ответ")},
        {"not json", "<html>", link + QStringLiteral("неверный формат ответа")},
        {"array", "[1]", link + QStringLiteral("неверный формат ответа")},
        {"refused", R"({"success": 0})", link + QStringLiteral("ошибка авторизации")},
        {"no sid", R"({"success": 1, "sid": ""})", link + QStringLiteral("ошибка SID")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's answer so that each case sees just its own body.
        sim->clearScripts();
        sim->script(QStringLiteral("/login"), c.body);
        MessageScript script;
        EXPECT_EQ(show(QStringLiteral("cam-1")), c.text);
        // Comparing the whole list shows that the text reached the operator exactly once, and that
        // it equals the text sent with the signal.
        EXPECT_EQ(script.texts(), QStringList{c.text});
        EXPECT_EQ(TrassirLiveWindow::find(QStringLiteral("cam-1")), nullptr);
    }
}

TEST_F(TrassirVideoTest, NoAnswerAndCertificateFailures)
{
    // Nobody listening: the server and port.
    const quint16 port = sim->httpsPort();
    sim.reset();
    MessageScript script;
    EXPECT_EQ(show(QStringLiteral("cam-1")), QStringLiteral("Не удалось установить соединение: 127.0.0.1:%1").arg(port));

    // A server whose certificate is not trusted: the TLS error's own text, and no request went through.
    SetUp();
    // Without the CA file the client has no reason to accept the simulator's certificate, so the
    // TLS handshake fails.
    vessar::session::Settings::setText(vessar::session::SettingKey::TrassirCaFile, QString());
    const QString text = show(QStringLiteral("cam-1"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Не удалось установить соединение: "))) << text.toStdString();
    // The certificate failure must stay distinguishable from a server that does not answer, whose
    // text is just the address and port.
    EXPECT_NE(text, QStringLiteral("Не удалось установить соединение: 127.0.0.1:%1").arg(sim->httpsPort()));
    EXPECT_TRUE(sim->requests().isEmpty());

    // A login that never answers ends at the time-out like no answer.
    SetUp();
    // 300 ms is far below the 5 seconds that show() waits, so the client's own time-out ends the
    // request and not the test's.
    TrassirClient::setTimeoutMs(300);
    sim->silence(QStringLiteral("/login"));
    EXPECT_EQ(show(QStringLiteral("cam-1")), QStringLiteral("Не удалось установить соединение: 127.0.0.1:%1").arg(sim->httpsPort()));
}

TEST_F(TrassirVideoTest, VideoTokenFailureTexts)
{
    // shown says whether a message box is expected as well. The empty answer is reported through
    // the finished signal alone.
    struct Case {
        const char* what;
        QByteArray body;
        QString text;
        bool shown;
    };
    // In the "failed" case a token is present, but success 0 decides: the token is not used.
    const Case cases[] = {
        {"empty", QByteArray(), QStringLiteral("empty get_video answer"), false},
        {"not json", "oops", QStringLiteral("Не удалось получить видео: неверный формат ответа"), true},
        {"failed", R"({"success": 0, "token": "x"})", QStringLiteral("Не удалось получить видео токен."), true},
        {"no token", R"({"success": 1, "token": ""})", QStringLiteral("Не удалось получить видео токен."), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearScripts();
        // Only /get_video is scripted; /login keeps its normal answer, so each case gets past the
        // login and fails in the second step.
        sim->script(QStringLiteral("/get_video"), c.body);
        MessageScript script;
        EXPECT_EQ(show(QStringLiteral("cam-1")), c.text);
        EXPECT_EQ(script.texts(), c.shown ? QStringList{c.text} : QStringList{});
    }
    sim->clearScripts();
    TrassirClient::setTimeoutMs(300);
    // The same silence at this step ends in a text naming get_video, where a silent login names
    // the address and port.
    sim->silence(QStringLiteral("/get_video"));
    MessageScript script;
    EXPECT_EQ(show(QStringLiteral("cam-1")), QStringLiteral("Не удалось установить соединение: get_video"));
}

TEST_F(TrassirVideoTest, LiveWindowOncePerCameraWithItsCountdown)
{
    // The fixture's password and the simulator's must be changed together and before the request,
    // or the login would be refused. The "&" and "=" in it repeat the URL check over a real
    // connection.
    password = QStringLiteral("p&ss=1");
    sim->setPassword(password);
    MessageScript script;
    // With 0 seconds the window stays open until someone closes it, so its close timer must not
    // run.
    ASSERT_EQ(show(QStringLiteral("cam-1"), 0), QString());
    EXPECT_EQ(sim->paths(), (QStringList{QStringLiteral("/login"), QStringLiteral("/get_video")}));
    EXPECT_EQ(sim->requests().at(0).value(QStringLiteral("password")), password); // arrived whole
    EXPECT_EQ(sim->requests().at(1).value(QStringLiteral("stream")), QStringLiteral("main"));
    TrassirLiveWindow* w = TrassirLiveWindow::find(QStringLiteral("cam-1"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("trwind_cam-1"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Вход"));
    EXPECT_EQ(w->size(), QSize(640, 480));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    // The stream comes over plain http on a port of its own, with the token from /get_video as the
    // path.
    EXPECT_EQ(w->source(), QUrl(QStringLiteral("http://127.0.0.1:%1/tok-cam-1-main").arg(sim->streamPort())));
    EXPECT_FALSE(w->closeTimer()->isActive());

    // Again with 0 seconds: nothing; with 7 seconds: the countdown starts; no request either time.
    TrassirVideoService::instance().ShowTrassirVideo(QStringLiteral("cam-1"), 0, {}, false, {});
    TrassirVideoService::instance().ShowTrassirVideo(QStringLiteral("cam-1"), 7, {}, false, {});
    // Two is the count from the first show, the login and the video token. An open window is
    // reused without asking the server again.
    EXPECT_EQ(sim->requests().size(), 2);
    EXPECT_TRUE(w->closeTimer()->isActive());
    EXPECT_EQ(w->closeTimer()->interval(), 7000);
    // The windows are counted by object name, since find() returning one would not reveal a
    // second.
    int windows = 0;
    for (QWidget* t : QApplication::topLevelWidgets())
        windows += t->objectName() == QLatin1String("trwind_cam-1");
    EXPECT_EQ(windows, 1);
    // The tick closes and frees the window.
    QPointer<TrassirLiveWindow> gone(w);
    // Cuts the 7 seconds down to a millisecond so the test need not wait them out.
    w->closeTimer()->setInterval(1);
    w->closeTimer()->start();
    // QPointer turns null when the window is destroyed, so this proves it was freed and not merely
    // hidden.
    QTRY_VERIFY(gone.isNull());
    EXPECT_TRUE(script.records().empty());
}

TEST_F(TrassirVideoTest, RepeatedRequestsWhileWaitingMakeOneWindow)
{
    MessageScript script;
    QSignalSpy done(&TrassirVideoService::instance(), &TrassirVideoService::finished);
    auto& video = TrassirVideoService::instance();
    video.ShowTrassirVideo(QStringLiteral("cam-2"), 0, {}, false, {});
    // The second call joins the request under way: it starts no login of its own, but its 12
    // seconds still reach the window, as the 12000 ms interval shows.
    video.ShowTrassirVideo(QStringLiteral("cam-2"), 12, {}, false, {});
    EXPECT_EQ(video.pending(), 1);
    ASSERT_TRUE(done.wait(5000));
    TrassirLiveWindow* w = TrassirLiveWindow::find(QStringLiteral("cam-2"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("cam-2")); // empty caption: the guid
    EXPECT_TRUE(w->closeTimer()->isActive());
    EXPECT_EQ(w->closeTimer()->interval(), 12000);
    EXPECT_EQ(sim->paths().count(QStringLiteral("/login")), 1);
    // Unknown and empty guids ask nothing.
    video.ShowTrassirVideo(QStringLiteral("cam-9"), 0, {}, false, {});
    video.ShowTrassirVideo(QString(), 0, {}, false, {});
    EXPECT_EQ(video.pending(), 0);
}

TEST_F(TrassirVideoTest, LiveEventFailureReportedOnce)
{
    sim->script(QStringLiteral("/login"), R"({"success": 0})");
    MessageScript script;
    auto& video = TrassirVideoService::instance();
    for (int i = 0; i < 3; ++i) {
        // A new spy for each round, because the finished signal must come every time, even when no
        // message is shown.
        QSignalSpy done(&video, &TrassirVideoService::finished);
        video.ShowTrassirVideo(QStringLiteral("cam-1"), 5, {}, false, {}, TrassirVideoService::Origin::LiveEvent);
        ASSERT_TRUE(done.wait(5000));
    }
    // Three failures of live events leave one message, so a stream of events does not bury the
    // operator in boxes.
    EXPECT_EQ(script.records().size(), 1u);
    // The operator's own request still says why.
    EXPECT_FALSE(show(QStringLiteral("cam-1")).isEmpty());
    EXPECT_EQ(script.records().size(), 2u);
}

TEST_F(TrassirVideoTest, ArchiveClipAsksForTheTenSecondsAroundTheEvent)
{
    MessageScript script;
    const QDateTime when(QDate(2022, 1, 14), QTime(10, 0));
    ASSERT_EQ(show(QStringLiteral("cam-1"), 0, true, when), QString());
    // The order is fixed by what each step yields: the login gives the sid, /get_video the token,
    // and the play command carries both.
    EXPECT_EQ(sim->paths(),
              (QStringList{QStringLiteral("/login"), QStringLiteral("/get_video"), QStringLiteral("/archive_command")}));
    EXPECT_EQ(sim->requests().at(1).value(QStringLiteral("stream")), QStringLiteral("archive"));
    const auto& play = sim->requests().at(2);
    EXPECT_EQ(play.value(QStringLiteral("token")), QStringLiteral("tok-cam-1-archive"));
    EXPECT_EQ(play.value(QStringLiteral("start")), QStringLiteral("20220114T095955"));
    EXPECT_EQ(play.value(QStringLiteral("stop")), QStringLiteral("20220114T100005"));
    EXPECT_EQ(play.value(QStringLiteral("sid")), QStringLiteral("SID42"));
    // The endless stream was touched once (its headers) before the play command, without waiting it out.
    EXPECT_EQ(sim->streamPaths(), QStringList{QStringLiteral("/tok-cam-1-archive")});
    TrassirArchiveViewer* v = TrassirVideoService::instance().archiveViewer();
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Trassir просмотр архива"));
    EXPECT_EQ(v->source().path(), QStringLiteral("/tok-cam-1-archive"));
    // An archive request ends in the shared viewer and leaves no live window behind.
    EXPECT_EQ(TrassirLiveWindow::find(QStringLiteral("cam-1")), nullptr);
}

TEST(TrassirArchive, HighlightAroundTheMiddle)
{
    // Halves go to the even neighbour: 12.5 gives 12 while 13.5 gives 14. The second case below
    // depends on it.
    EXPECT_EQ(RoundHalfEven(12.5), 12);
    EXPECT_EQ(RoundHalfEven(13.5), 14);
    EXPECT_EQ(RoundHalfEven(20.0), 20);
    struct Case {
        int frames, first, last;
    };
    // The highlight covers 9 positions on each side of the rounded middle. For 40 frames the
    // middle is 20, giving 11 to 29; for 25 it is 12.5, rounded to 12, giving 3 to 21.
    for (const Case& c : {Case{40, 11, 29}, Case{25, 3, 21}}) {
        SCOPED_TRACE(c.frames);
        for (int p = 0; p <= c.frames; ++p)
            EXPECT_EQ(ArchiveHighlighted(p, c.frames), p >= c.first && p <= c.last) << p;
    }
}

// Makes frames that differ in hue, 9 degrees apart, so numbers 1 to 40 give 40 different colours.
// The 160 by 120 size is what the saved picture is measured against.
QImage numberedFrame(int n)
{
    QImage img(160, 120, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((n * 9) % 360, 200, 200));
    return img;
}

TEST(TrassirArchiveViewerTest, LoadsFramesStepsAndSaves)
{
    MessageScript script;
    TrassirArchiveViewer v;
    v.setEventInfo({QStringLiteral("Проходная"), QStringLiteral("14.01.2022 10:00:00"), QStringLiteral("проход"),
                    QStringLiteral("Иванов")});
    // The test plays the part of the stream itself by calling the viewer's slots, so no server is
    // needed for this address.
    v.openClip(QUrl(QStringLiteral("http://127.0.0.1:1/x")));
    EXPECT_FALSE(v.saveButton->isEnabled());
    // isHidden() looks at the widget's own flag, so the check does not depend on whether the
    // viewer's window is on screen.
    EXPECT_TRUE(v.trackBar->isHidden());
    // Frames before the stream opened are kept too; the timer runs only once it opened.
    EXPECT_FALSE(v.tickTimer->isActive());
    v.onStreamOpened();
    EXPECT_TRUE(v.tickTimer->isActive());
    for (int i = 1; i <= 40; ++i)
        v.onFrame(numberedFrame(i));
    // One hundred ticks fill the bar without ending the loading; that takes one tick more.
    for (int t = 0; t < 100; ++t)
        v.onTick();
    EXPECT_EQ(v.progress->value(), 100);
    EXPECT_FALSE(v.loaded());
    v.onTick(); // the 101st tick ends the loading
    ASSERT_TRUE(v.loaded());
    EXPECT_FALSE(v.tickTimer->isActive());
    EXPECT_TRUE(v.progress->isHidden());
    EXPECT_EQ(v.frameCount(), 40);
    EXPECT_EQ(v.trackBar->maximum(), 40);
    // The tick marks are half the clip apart, 40 / 2 = 20, so one falls on the middle.
    EXPECT_EQ(v.trackBar->tickInterval(), 20);
    EXPECT_TRUE(v.saveButton->isEnabled());
    EXPECT_FALSE(v.stripHighlighted());
    // Position 20 lies in the range 11 to 29 and position 30 just past it, so the strip has to
    // follow each move of the slider.
    v.trackBar->setValue(20);
    EXPECT_TRUE(v.stripHighlighted());
    v.trackBar->setValue(30);
    EXPECT_FALSE(v.stripHighlighted());

    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("frame.png"));
    // Supplies the answer to the file dialog that onSaveFrame opens.
    script.file(png);
    v.onSaveFrame();
    const QImage saved(png);
    ASSERT_FALSE(saved.isNull());
    // The saved picture is 90 pixels taller than the frame, 210 instead of 120, and its width is
    // unchanged.
    EXPECT_EQ(saved.size(), QSize(160, 120 + 90));
    EXPECT_EQ(QImageReader(png).format(), QByteArray("png"));
    // A name without an extension is saved as JPEG, and ".jpg" is added to it.
    const QString jpg = dir.filePath(QStringLiteral("frame"));
    script.file(jpg);
    v.onSaveFrame();
    EXPECT_EQ(QImageReader(jpg + QStringLiteral(".jpg")).format(), QByteArray("jpeg"));
    for (const auto& r : script.records())
        EXPECT_FALSE(r.text.startsWith(QStringLiteral("Не удалось"))) << r.text.toStdString();
}

TEST(TrassirArchiveViewerTest, LostStreamEndsTheLoadingAndNeverOpenedWaits)
{
    TrassirArchiveViewer v;
    v.openClip(QUrl(QStringLiteral("http://127.0.0.1:1/x")));
    for (int i = 1; i <= 25; ++i)
        v.onFrame(numberedFrame(i));
    // A lost stream ends the loading at once with the frames at hand, although no tick has passed
    // and the stream was never reported open.
    v.onStreamLost();
    ASSERT_TRUE(v.loaded());
    // 25 frames halve to 12.5, which becomes 12. The highlight then starts at 12 - 9 = 3, so
    // position 2 is the last one before it.
    EXPECT_EQ(v.trackBar->tickInterval(), 12);
    v.trackBar->setValue(3);
    EXPECT_TRUE(v.stripHighlighted());
    v.trackBar->setValue(2);
    EXPECT_FALSE(v.stripHighlighted());

    // Shown again: emptied, loading until something happens.
    v.openClip(QUrl(QStringLiteral("http://127.0.0.1:1/y")));
    EXPECT_FALSE(v.loaded());
    EXPECT_EQ(v.frameCount(), 0);
    EXPECT_FALSE(v.tickTimer->isActive());
    EXPECT_FALSE(v.progress->isHidden());
}

} // namespace

namespace {

TEST(TrassirArchiveViewerTest, CapturesTheFramesOfAStandInClip)
{
    ASSERT_TRUE(vessar::media::VideoPlayer::available());
    videosim::MjpegServer streams;
    ASSERT_TRUE(streams.start());
    videosim::MjpegStream clip;
    // 30 frames at 10 a second last about 3 seconds, so the stream's end arrives well inside the
    // 20 second wait.
    clip.frames = 30;
    clip.framesPerSecond = 10; // slow enough that a loaded machine's player drops none of them
    streams.setStream(QStringLiteral("/clip"), clip);
    TrassirArchiveViewer v;
    v.openClip(QUrl(streams.address(QStringLiteral("/clip"))));
    // The clip ends before the ten seconds are up: the stream's end finishes the loading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.loaded(); }, 20000));
    // A lower bound, not 30, so that the test does not hang on the exact number of frames the
    // player delivers.
    EXPECT_GT(v.frameCount(), 10);
    EXPECT_EQ(v.trackBar->maximum(), v.frameCount());
    EXPECT_FALSE(v.player->isPlaying());
    // Once loaded, the viewer has switched from the running player to still pictures, and the
    // track bar picks which one is shown.
    EXPECT_EQ(v.videoStack->currentWidget(), v.pictureView);
    v.trackBar->setValue(1);
    EXPECT_FALSE(v.pictureView->pixmap().isNull());
}

} // namespace
