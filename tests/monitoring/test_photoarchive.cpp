// The photo archive: the series file, the video server's R/F/Q exchange over real sockets, the
// viewer's fetch, play and steps, the journal button with its host prompt, and the event-image
// server's answers for terminal rows.
#include "journalfixture.h"

#include "monitoring/journalrowdecoder.h"
#include "monitoring/photoseries.h"
#include "monitoring/videoserverclient.h"
#include "monitoring/ui/journalpanel.h"
#include "monitoring/ui/offthread.h"
#include "monitoring/ui/photoarchivedialog.h"
#include "mainwindow/ui/imageviewerdialog.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/settings.h"
#include "videosim/videosim.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace vessar::monitoring;
using vessar::ui::MessageScript;
using videosim::ArchiveFile;
using videosim::ImageAnswer;

namespace {

// Tests the path of event pictures from the series file format up to the journal button. Series
// are built in memory, fetched from a simulated video server, shown in the viewer dialog by
// calling its slots, and at last reached through the archive button of a journal panel over test
// databases. The video server takes R to look up an event's path, F to fetch that path and Q to
// end the exchange. Answers to prompts are queued in the message script before the call that asks
// for them.
QList<QByteArray> threeFrames()
{
    return {videosim::VideoSim::makeJpeg("1", 0), videosim::VideoSim::makeJpeg("2", 120),
            videosim::VideoSim::makeJpeg("3", 240)};
}

// Gives each test a fresh simulator and an address that points at its photo port. The journal
// button tests extend it, so its SetUp has to run before theirs uses the port.
class VideoServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.start());
        address.host = QStringLiteral("127.0.0.1");
        address.port = sim.photoPort();
        // Kept short because the silent and stalled cases have to run into this timeout before
        // they fail.
        address.timeoutMs = 400;
    }
    template <class F>
    auto offThread(F&& f) { return RunOffUiThread(std::forward<F>(f)); }

    videosim::VideoSim sim;
    VideoServerAddress address;
    MessageScript script;
};

} // namespace

TEST(PhotoSeriesFile, TagsTwoThreeAndFourAndBrokenFiles)
{
    // The sizes match the length field behind each tag: 100 fits the one signed byte of tag 2, 300
    // needs the two bytes of tag 3, and 40000 is above 32767, so it needs tag 4.
    const QList<QByteArray> small{QByteArray(100, 'a'), QByteArray(300, 'b'), QByteArray(40000, 'c')};
    const QByteArray file = BuildPhotoSeries(small, {2, 3, 4});
    EXPECT_EQ(file.at(0), 2);
    // The first record takes one tag byte, one length byte and 100 data bytes, so the second tag
    // stands at offset 102.
    EXPECT_EQ(file.at(102), 3);
    PhotoSeries s = ParsePhotoSeries(file);
    EXPECT_FALSE(s.broken);
    EXPECT_EQ(s.frames, small);

    // The frames column counts the whole frames read before the damage: they are kept although the
    // file is marked broken. In the negative length row the byte 0xff is read as -1, so not even
    // one frame is found. The length 10 00 runs past the end in either byte order, as 16 or 4096,
    // because only three bytes follow.
    const struct {
        const char* what;
        QByteArray file;
        int frames;
    } broken[] = {
        {"unknown tag after the first frame", BuildPhotoSeries({"xy"}) + QByteArray("\x05\x01", 2) + "z", 1},
        {"length past the end", BuildPhotoSeries({"xy"}) + QByteArray("\x03\x10\x00", 3) + "abc", 1},
        {"negative length", QByteArray("\x02\xff", 2) + "abc", 0},
        {"tag without its length", BuildPhotoSeries({"xy"}) + QByteArray("\x04\x01", 2), 1},
    };
    for (const auto& b : broken) {
        s = ParsePhotoSeries(b.file);
        EXPECT_TRUE(s.broken) << b.what;
        EXPECT_EQ(s.frames.size(), b.frames) << b.what;
    }
    EXPECT_TRUE(ParsePhotoSeries({}).frames.isEmpty());
}

TEST_F(VideoServerTest, LookupAndFetchExchanges)
{
    sim.setFrames("00003A000001_0503180A0000", "/a/1.2");
    FrameLookup r = offThread([&] { return LookupEventFrames(address, "00003A000001_0503180A0000"); });
    EXPECT_EQ(r.status, VideoServerStatus::Ok);
    EXPECT_EQ(r.path, "/a/1.2");
    r = offThread([&] { return LookupEventFrames(address, "unknown"); });
    EXPECT_EQ(r.status, VideoServerStatus::NotFound);
    sim.setSilentLookup("quiet");
    r = offThread([&] { return LookupEventFrames(address, "quiet"); });
    EXPECT_EQ(r.status, VideoServerStatus::Failed);

    const QByteArray series = BuildPhotoSeries(threeFrames());
    sim.setFile("/a/1.2", {series});
    sim.setFile("/a/small.1", {QByteArray(50, 'x')});
    // This file and the next break off during the data, one by stalling and one by dropping the
    // connection, and both must end as Failed. The huge file announces a size over the cap and is
    // refused like the one that is too small, with NotFound.
    sim.setFile("/a/stall.2", {series, -1, 120, true, false});
    sim.setFile("/a/drop.2", {series, -1, 120, false, true});
    sim.setFile("/a/huge.2", {series, 9000000000000000000LL});
    // Drops the lookups made above, so that the positions checked below count from the first
    // fetch.
    sim.clearRequests();
    const struct {
        const char* path;
        VideoServerStatus status;
    } cases[] = {{"/a/1.2", VideoServerStatus::Ok},      {"/a/small.1", VideoServerStatus::NotFound},
                 {"/a/stall.2", VideoServerStatus::Failed}, {"/a/drop.2", VideoServerStatus::Failed},
                 {"/a/huge.2", VideoServerStatus::NotFound}};
    for (const auto& c : cases) {
        const ArchiveFetch f = offThread([&] { return FetchArchiveFile(address, c.path); });
        EXPECT_EQ(f.status, c.status) << c.path;
        if (c.status == VideoServerStatus::Ok) {
            EXPECT_EQ(f.data, series);
        }
    }
    // The simulator may record the Q after the client has returned, so the test waits for it. The
    // order shows that a refused file is followed by Q, while the good fetch before it is not.
    QTRY_VERIFY(sim.requests().contains("Q"));
    EXPECT_EQ(sim.requests().mid(0, 3), QStringList({"F/a/1.2", "F/a/small.1", "Q"}));

    address.port = 1; // nothing listens there
    EXPECT_EQ(offThread([&] { return LookupEventFrames(address, "x"); }).status, VideoServerStatus::ConnectFailed);
}

TEST_F(VideoServerTest, ViewerFetchesPlaysAndSteps)
{
    sim.setFile("/a/s.2", {BuildPhotoSeries(threeFrames(), {4, 3, 4})});
    PhotoArchiveDialog dlg;
    dlg.setArchive(address, "/a/s.2");
    dlg.show();
    dlg.onStart();
    EXPECT_TRUE(dlg.playButton->isVisible());
    EXPECT_TRUE(dlg.autoplayTimer->isActive());
    // Autoplay would start by itself once the timer fires. Stopping it lets the test start the
    // play and call each tick by hand.
    dlg.autoplayTimer->stop();
    dlg.onPlay();
    EXPECT_TRUE(dlg.playing());
    EXPECT_FALSE(dlg.toolBar->isEnabled());
    EXPECT_EQ(dlg.frameText(), "Кадр 1 из ?");
    dlg.close(); // refused while playing
    EXPECT_TRUE(dlg.isVisible());
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &left); // ignored while a frame plays
    dlg.onPlayTick();
    EXPECT_EQ(dlg.frameText(), "Кадр 2 из ?");
    journaltest::screenshot(&dlg, "Form34");
    dlg.onPlayTick();
    EXPECT_EQ(dlg.frameText(), "Кадр 3 из ?");
    EXPECT_TRUE(dlg.hasPicture());
    // The total is shown as unknown while frames play. This third tick finds nothing after frame
    // 3, so play ends, the total becomes 3 and stepping is possible.
    dlg.onPlayTick();
    EXPECT_FALSE(dlg.playing());
    EXPECT_EQ(dlg.frameText(), "Кадр 3 из 3");
    EXPECT_TRUE(dlg.previousButton->isEnabled());
    EXPECT_FALSE(dlg.nextButton->isEnabled());

    QCoreApplication::sendEvent(&dlg, &left);
    EXPECT_EQ(dlg.frameText(), "Кадр 2 из 3");
    EXPECT_TRUE(dlg.nextButton->isEnabled());
    dlg.onPrevious();
    EXPECT_EQ(dlg.frameText(), "Кадр 1 из 3");
    EXPECT_FALSE(dlg.previousButton->isEnabled());
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &right);
    EXPECT_EQ(dlg.frameCurrent(), 2);

    // Save the shown frame.
    QTemporaryDir dir;
    // The name is given without an extension, and the dialog adds .jpg. Frame 2 is index 1 of the
    // list, and the file must hold the same bytes the server sent, not a re-encoded picture.
    script.file(dir.path() + "/frame");
    dlg.onSave();
    QFile saved(dir.path() + "/frame.jpg");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), threeFrames().at(1));
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(VideoServerTest, ViewerMessagesForSmallStalledAndOtherFiles)
{
    sim.setFile("/a/one.1", {threeFrames().first()});
    sim.setFile("/a/small.1", {QByteArray(50, 'x')});
    sim.setFile("/a/stall.2", {BuildPhotoSeries(threeFrames()), -1, 150, true, false});
    // Over the size cap: one picture and a series give the same single message.
    sim.setFile("/a/huge.1", {threeFrames().first(), 9000000000000000000LL});
    sim.setFile("/a/huge.2", {BuildPhotoSeries(threeFrames()), 9000000000000000000LL});
    // The ending of the path decides what happens: .1 is one picture, .2 is a series, and .3
    // fetches nothing and leaves the viewer empty without a message.
    const struct {
        const char* path;
        const char* message; // nullptr: none
        const char* frameText;
        bool picture;
    } cases[] = {
        {"/a/one.1", nullptr, "Кадр 1 из 1", true},
        {"/a/small.1", "Файл не найден!", "Кадр 0 из 0", false},
        {"/a/stall.2", "Файл не найден!", "Кадр 0 из 0", false},
        {"/a/huge.1", "Файл не найден!", "Кадр 0 из 0", false},
        {"/a/huge.2", "Файл не найден!", "Кадр 0 из 0", false},
        {"/a/other.3", nullptr, "Кадр 0 из 0", false},
    };
    for (const auto& c : cases) {
        script.clear();
        sim.clearRequests();
        PhotoArchiveDialog dlg;
        dlg.setArchive(address, c.path);
        dlg.show();
        dlg.onStart();
        EXPECT_EQ(script.lastText(), c.message ? QString::fromUtf8(c.message) : QString()) << c.path;
        EXPECT_EQ(script.records().size(), c.message ? 1u : 0u) << c.path;
        EXPECT_EQ(dlg.frameText(), QString::fromUtf8(c.frameText)) << c.path;
        EXPECT_EQ(dlg.hasPicture(), c.picture) << c.path;
        EXPECT_FALSE(dlg.autoplayTimer->isActive()) << c.path;
        EXPECT_TRUE(dlg.toolBar->isEnabled()) << c.path;
        if (QString(c.path).endsWith("3")) {
            EXPECT_TRUE(sim.requests().isEmpty()); // nothing fetched
        }
    }
    // No video server: every kind of file says so, also one that would fetch nothing.
    address.port = 1;
    for (const char* path : {"/a/one.1", "/a/1.2", "/a/other.3"}) {
        script.clear();
        PhotoArchiveDialog dlg;
        dlg.setArchive(address, path);
        dlg.show();
        dlg.onStart();
        EXPECT_EQ(script.lastText(), "Ошибка соединения!") << path;
        EXPECT_EQ(script.records().size(), 1u) << path;
        EXPECT_EQ(dlg.frameText(), "Кадр 0 из 0") << path;
        EXPECT_TRUE(dlg.toolBar->isEnabled()) << path;
    }
}

namespace {

// Runs a journal search over the test day, so that the archive button has rows to act on. The
// session state, the connections and the panel's exchange timeout are shared, so TearDown puts
// them back.
class JournalArchiveButtonTest : public VideoServerTest {
protected:
    void SetUp() override
    {
        VideoServerTest::SetUp();
        vessar::session::OpenMainConnections(journaltest::databases().mainParams(),
                                             journaltest::databases().imageParams());
        vessar::session::state().setSettingsDir(settingsDir.path());
        vessar::session::Settings::setText(vessar::session::SettingKey::VideoServerPort, QString::number(sim.photoPort()));
        vessar::session::state().workstation().DahuaEventsExists = true;
        // This timeout is static and outlives the panel, which is why TearDown sets it to 5000
        // again.
        JournalPanel::setExchangeTimeoutMs(400);
        panel = std::make_unique<JournalPanel>();
        panel->ApplyWorkstation();
        panel->terminalItem->setChecked(true);
        panel->startDate->setDate(journaltest::kDay);
        panel->endDate->setDate(journaltest::kDay);
        // The spy is connected before the search starts. Its wait counts only a signal that
        // arrives while it waits, so the search must finish through the event loop.
        QSignalSpy done(panel.get(), &JournalPanel::searchFinished);
        panel->onShowEvents();
        ASSERT_TRUE(done.wait(60000));
        script.clear();
    }
    void TearDown() override
    {
        if (auto* v = vessar::mainwindow::ImageViewerDialog::instance())
            v->hide();
        panel.reset();
        vessar::session::CloseMainConnections();
        vessar::session::state().reset();
        vessar::session::state().workstation() = {};
        JournalPanel::setExchangeTimeoutMs(5000);
    }
    // Finds the row by event id and source together, because the same id occurs with source 0 and
    // with source 1. The search starts at row 1. FAIL leaves only this helper, so the calling test
    // goes on after it.
    void select(const QString& id, const QString& source)
    {
        for (int r = 1; r < panel->grid->RowCount(); ++r)
            if (panel->grid->Cells(kJcEventId, r) == id && panel->grid->Cells(kJcSource, r) == source)
                return panel->grid->SetRow(r);
        FAIL() << "no row " << id.toStdString();
    }

    QTemporaryDir settingsDir;
    std::unique_ptr<JournalPanel> panel;
};

} // namespace

TEST_F(JournalArchiveButtonTest, HostPromptThenStoredAndTheViewerOpens)
{
    vessar::session::state().setVideoServerHost("127.0.0.3"); // nobody listens there
    select("1", "0");
    script.text("127.0.0.1");
    panel->onPhotoArchive();
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.records().front().caption, "Ошибка соединения");
    EXPECT_EQ(script.records().front().text, "Укажите IP адрес видеосервера:");
    // One press asks once and does not try again. The typed host is kept for the next press but
    // not yet written to the settings, because no connection has been made with it.
    EXPECT_EQ(vessar::session::Settings::text(vessar::session::SettingKey::VideoServerHost), "");

    // Next press: the event has no pictures; the typed host is stored after the good connection.
    script.clear();
    panel->onPhotoArchive();
    EXPECT_EQ(script.lastText(), "Файл не найден!");
    EXPECT_EQ(vessar::session::Settings::text(vessar::session::SettingKey::VideoServerHost), "127.0.0.1");
    EXPECT_EQ(sim.requests().last(), "R00003A000001_0503180A0000");

    sim.setFrames("00003A000001_0503180A0000", "/a/e.1");
    sim.setFile("/a/e.1", {threeFrames().first()});
    // The viewer runs modally: its own start fetches the picture, then it is closed.
    QString seenText, seenTitle;
    QTimer poll;
    // onPhotoArchive returns only when the viewer is closed, so this timer looks at it from inside
    // the modal loop. It waits for the fetched picture before it copies the texts and closes the
    // viewer.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        PhotoArchiveDialog* v = panel->archiveViewer();
        if (!v || !v->isVisible() || v->frameText() != "Кадр 1 из 1")
            return;
        seenText = v->frameText();
        seenTitle = v->windowTitle();
        poll.stop();
        v->close();
    });
    poll.start(20);
    script.clear();
    panel->onPhotoArchive();
    EXPECT_EQ(seenText, "Кадр 1 из 1");
    EXPECT_EQ(seenTitle, "05.03.2024 10:00:00 Вход");
    EXPECT_TRUE(script.records().empty());
}

TEST_F(JournalArchiveButtonTest, EventImageAnswersOfTheTerminalServer)
{
    vessar::session::state().setEventImageHost("127.0.0.1");
    vessar::session::state().setEventImagePort(QString::number(sim.imagePort()));
    // The same event id with source 1 goes to the event-image server instead of the video server.
    select("1", "1");
    const struct {
        ImageAnswer answer;
        const char* message; // nullptr: the picture is shown
    } cases[] = {
        {{200, "image/jpeg", videosim::VideoSim::makeJpeg("face", 10), false}, nullptr},
        {{200, "text/html", "<html/>", false}, "Ошибка: Неверный формат файла."},
        {{404, "text/plain", "no", false}, "Ошибка: Фото события не найдено."},
        {{500, "text/plain", "boom", false}, "Ошибка HTTP. Код: 500"},
    };
    for (const auto& c : cases) {
        script.clear();
        sim.setImage("1", c.answer);
        panel->onPhotoArchive();
        if (c.message) {
            EXPECT_EQ(script.lastText(), QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(script.records().empty());
            EXPECT_TRUE(vessar::mainwindow::ImageViewerDialog::instance()->isVisible());
        }
    }
    EXPECT_EQ(sim.requests().last(), "/?img=1");

    // Silence: host and port are asked for, one more try, then the message; nothing stored.
    script.clear();
    sim.setImage("1", {200, "image/jpeg", {}, true});
    script.text("127.0.0.1");
    script.text(QString::number(sim.imagePort()));
    panel->onPhotoArchive();
    const QStringList texts = script.texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts.at(0), "Укажите IP адрес сервера событий:");
    EXPECT_EQ(texts.at(1), "Укажите Порт сервера событий:");
    EXPECT_EQ(texts.at(2), "Не удалось подключиться к серверу событий.");
    EXPECT_EQ(vessar::session::Settings::text(vessar::session::SettingKey::DahuaEventPort), "8044");

    // A wrong port corrected at the prompt is stored after the good answer.
    script.clear();
    sim.setImage("1", {404, "text/plain", "no", false});
    vessar::session::state().setEventImagePort("1");
    script.text("127.0.0.1");
    script.text(QString::number(sim.imagePort()));
    panel->onPhotoArchive();
    // A 404 is an answer too: it shows that the typed host and port reach a server, so the port is
    // stored even though there is no picture.
    EXPECT_EQ(script.lastText(), "Ошибка: Фото события не найдено.");
    EXPECT_EQ(vessar::session::Settings::text(vessar::session::SettingKey::DahuaEventPort),
              QString::number(sim.imagePort()));
}
