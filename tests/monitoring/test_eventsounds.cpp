// Event sounds: the kind each live event and the confirmation window plays, a new sound cutting
// the last, missing files and a missing output device, the settings window's copy of changed
// files, and the shipped sounds loading in the real player.
#include "journalfixture.h"

#include "monitoring/confirmation.h"
#include "monitoring/eventsounds.h"
#include "monitoring/monitoringhooks.h"
#include "monitoring/ui/soundsettingsdialog.h"
#include "monitoring/ui/soundsregister.h"
#include "mainwindow/ui/sectionregistry.h"
#include "platform/dialogs/messages.h"
#include "platform/media/qtsoundplayer.h"
#include "platform/media/recordingsoundplayer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vessar::monitoring;
using vessar::media::RecordingSoundPlayer;
using vessar::media::SoundStream;

namespace {

const QString kShipped = QStringLiteral(VESSAR_SOURCE_DIR "/config/sound");

class EventSoundsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/sound"));
        for (const EventSoundInfo& i : EventSoundKinds()) {
            const QString name = QString::fromLatin1(i.stem) + ".mp3";
            ASSERT_TRUE(QFile::copy(kShipped + "/" + name, dir.path() + "/sound/" + name)) << i.stem;
        }
        start(true);
    }
    void TearDown() override
    {
        EventSounds::instance().reset();
        monitoringHooks() = MonitoringHooks{};
        confirmHooks() = ConfirmHooks{};
        vessar::mainwindow::ClearRegistry();
    }
    // The program's wiring with a recording output: the hooks and the creation step.
    void start(bool device)
    {
        EventSounds::instance().reset();
        player = std::make_shared<RecordingSoundPlayer>(device);
        EventSounds::instance().setPlayer(player);
        EventSounds::instance().setProgramDir(dir.path());
        vessar::mainwindow::ClearRegistry();
        RegisterEventSounds();
        QWidget mainWindow;
        vessar::mainwindow::RunWindowHooks(vessar::mainwindow::WindowHook::Created, &mainWindow);
    }
    QString file(const char* stem) const { return dir.path() + "/sound/" + stem + ".mp3"; }

    QTemporaryDir dir;
    std::shared_ptr<RecordingSoundPlayer> player;
    vessar::ui::MessageScript script;
};

} // namespace

TEST_F(EventSoundsTest, EachEventPlaysItsKindAndANewSoundCutsTheLast)
{
    ASSERT_TRUE(EventSounds::instance().ready());
    const struct {
        EventSound sound;
        const char* stem;
    } cases[] = {{EventSound::Pass, "pass"},     {EventSound::Denied, "denied"},   {EventSound::Unknown, "unknown"},
                 {EventSound::Alarm, "alarm"},   {EventSound::Fire, "fire"},       {EventSound::Gerkon, "gerkon"},
                 {EventSound::Timeout, "timeout"}};
    for (const auto& c : cases) {
        monitoringHooks().playSound(c.sound);
        EXPECT_EQ(player->playing(SoundStream::Event), file(c.stem)) << c.stem;
    }
    confirmHooks().playSound(QString::fromLatin1(kConfirmSound));
    EXPECT_EQ(player->playing(SoundStream::Event), file("confirmw"));
    // One event stream: every sound replaced the one before it.
    EXPECT_EQ(player->calls.filter("event:").size(), 8);

    // A file deleted while the program runs: that kind is silent and the last sound goes on.
    ASSERT_TRUE(QFile::remove(file("pass")));
    monitoringHooks().playSound(EventSound::Pass);
    EXPECT_EQ(player->playing(SoundStream::Event), file("confirmw"));
}

TEST_F(EventSoundsTest, WithoutAnOutputDeviceNothingSoundsAndTheSettingsStayShut)
{
    ASSERT_TRUE(QFile::remove(file("fire")));
    start(false);
    EXPECT_FALSE(EventSounds::instance().ready());
    monitoringHooks().playSound(EventSound::Pass);
    EXPECT_TRUE(player->playing(SoundStream::Event).isEmpty());
    EXPECT_FALSE(player->calls.join(",").contains("event:"));
    OpenSoundSettings(nullptr); // would block on a modal window if it opened
    EXPECT_EQ(player->startCount, 1);

    // With an output, a kind missing at start-up is silent until its file comes.
    start(true);
    EXPECT_FALSE(EventSounds::instance().present(EventSoundKind::Fire));
    monitoringHooks().playSound(EventSound::Fire);
    EXPECT_TRUE(player->playing(SoundStream::Event).isEmpty());
}

TEST_F(EventSoundsTest, ApplyCopiesOnlyChangedFilesAndReportsFailures)
{
    ASSERT_TRUE(QFile::remove(file("gerkon")));
    start(true);
    QTemporaryDir other;
    const QString newAlarm = other.path() + "/new alarm.mp3";
    ASSERT_TRUE(QFile::copy(kShipped + "/fire.mp3", newAlarm));
    const QString newGerkon = other.path() + "/g.mp3";
    ASSERT_TRUE(QFile::copy(kShipped + "/pass.mp3", newGerkon));
    const QByteArray passBefore = [&] { QFile f(file("pass")); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    // The dialog's way: the window asks for a second start of the output.
    SoundSettingsDialog dlg;
    dlg.show();
    EXPECT_EQ(dlg.objectName(), QStringLiteral("Form44"));
    EXPECT_EQ(dlg.fileEdit(EventSoundKind::Pass)->text(), file("pass"));
    EXPECT_TRUE(dlg.fileEdit(EventSoundKind::Gerkon)->text().isEmpty());
    dlg.fileEdit(EventSoundKind::Alarm)->setText(newAlarm);
    dlg.fileEdit(EventSoundKind::Gerkon)->setText(newGerkon);
    dlg.fileEdit(EventSoundKind::Denied)->setText(other.path() + "/missing.mp3");
    journaltest::screenshot(&dlg, "Form44");
    dlg.onPlay(EventSoundKind::Alarm);
    EXPECT_EQ(player->playing(SoundStream::Preview), newAlarm);
    dlg.onApply();
    EXPECT_TRUE(player->playing(SoundStream::Preview).isEmpty());
    EXPECT_TRUE(script.records().empty());
    auto bytes = [](const QString& name) { QFile f(name); f.open(QIODevice::ReadOnly); return f.readAll(); };
    EXPECT_EQ(bytes(file("alarm")), bytes(kShipped + "/fire.mp3"));
    EXPECT_EQ(bytes(file("gerkon")), bytes(kShipped + "/pass.mp3"));
    EXPECT_EQ(bytes(file("pass")), passBefore);
    EXPECT_TRUE(QFile::exists(file("denied")));

    // A kind added by "Применить" sounds from then on.
    EventSounds::instance().refreshPresent();
    monitoringHooks().playSound(EventSound::Gerkon);
    EXPECT_EQ(player->playing(SoundStream::Event), file("gerkon"));

    // A copy that cannot be made is reported and the old sound stays whole.
    QMap<EventSoundKind, QString> chosen{{EventSoundKind::Pass, newAlarm}};
    ASSERT_TRUE(QFile::remove(file("pass")));
    ASSERT_TRUE(QDir().mkpath(file("pass"))); // a folder where the file should be
    SoundApplyResult r = EventSounds::instance().apply(chosen);
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_TRUE(r.failures.first().startsWith(QStringLiteral("Не удалось заменить файл")));
    EXPECT_TRUE(r.copied.isEmpty());

    // No sound folder can be made: nothing is copied.
    QFile blocker(other.path() + "/program");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EventSounds::instance().setProgramDir(blocker.fileName());
    r = EventSounds::instance().apply({{EventSoundKind::Alarm, newAlarm}});
    EXPECT_TRUE(r.folderFailed);
}

TEST(ShippedSounds, EachLoadsInTheRealPlayerAndABrokenFileDoesNot)
{
    vessar::media::SelectSoundBackend();
    for (const EventSoundInfo& i : EventSoundKinds()) {
        const QString name = kShipped + "/" + QString::fromLatin1(i.stem) + ".mp3";
        EXPECT_TRUE(vessar::media::QtSoundPlayer::canLoad(name)) << i.stem;
    }
    QTemporaryDir dir;
    QFile broken(dir.path() + "/broken.mp3");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4000, 'x'));
    broken.close();
    EXPECT_FALSE(vessar::media::QtSoundPlayer::canLoad(broken.fileName()));
}
