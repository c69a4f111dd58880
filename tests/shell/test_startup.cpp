// Start-up: the settings folder, the move of an old settings file, the single-instance lock.
#include "platform/ui/messages.h"
#include "shell/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vessar::ui::Button;

namespace {
// Checks what PrepareSettingsFolder leaves on disk and which messages it shows, then how
// CreateInstanceMutex guards a name. Temporary folders stand for the program's folder and the
// application data folder, and a MessageScript, set up before the call, records the texts and
// gives the answers.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A failure here returns only from this helper; the calling test is marked as failed but runs
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
} // namespace

TEST(Startup, OldSettingsFileIsMovedIntoTheSettingsFolder)
{
    QTemporaryDir prog, appData;
    writeFile(prog.path() + "/settings.ini", "[server]\r\nip=a\r\n");
    vessar::ui::MessageScript script;
    const QString dir = PrepareSettingsFolder(prog.path(), appData.path());
    EXPECT_EQ(dir, appData.path() + "/Vessar/Client");
    EXPECT_TRUE(QFile::exists(dir + "/settings.ini"));
    EXPECT_FALSE(QFile::exists(prog.path() + "/settings.ini"));
    EXPECT_EQ(script.lastText(), "Файл настроек settings.ini успешно перенесён в папку " + dir);
}

TEST(Startup, FileInBothPlacesAsksToDeleteTheOldOne)
{
    QTemporaryDir prog, appData;
    // writeFile does not create folders, so the target must exist first.
    QDir().mkpath(appData.path() + "/Vessar/Client");
    writeFile(appData.path() + "/Vessar/Client/settings.ini", "[server]\r\nip=new\r\n");
    writeFile(prog.path() + "/settings.ini", "[server]\r\nip=old\r\n");
    {
        vessar::ui::MessageScript script;
        script.answer(Button::No);
        PrepareSettingsFolder(prog.path(), appData.path());
        // After No the question is the only message; Yes adds a second one that reports the
        // deletion.
        ASSERT_EQ(script.records().size(), 1u);
        EXPECT_TRUE(script.lastText().startsWith("Файл " + prog.path() + "/settings.ini больше не используется."));
        EXPECT_TRUE(script.lastText().endsWith("\r\n\r\nУдалить данный файл сейчас?"));
        EXPECT_TRUE(QFile::exists(prog.path() + "/settings.ini"));
    }
    vessar::ui::MessageScript script;
    script.answer(Button::Yes);
    // The refusal is not remembered: while the old file remains, the next start asks again.
    PrepareSettingsFolder(prog.path(), appData.path());
    EXPECT_EQ(script.lastText(), "Файл успешно удалён");
    EXPECT_FALSE(QFile::exists(prog.path() + "/settings.ini"));
    QFile kept(appData.path() + "/Vessar/Client/settings.ini");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().contains("ip=new"));
}

TEST(Startup, UncreatableSettingsFolderKeepsTheProgramFolder)
{
    QTemporaryDir prog;
    writeFile(prog.path() + "/blocker", "x"); // a file where a folder should be
    vessar::ui::MessageScript script;
    // No folder can be made beneath a regular file, so the program's own folder comes back, and
    // without a message.
    EXPECT_EQ(PrepareSettingsFolder(prog.path(), prog.path() + "/blocker"), prog.path());
    EXPECT_TRUE(script.records().empty());
}

TEST(Startup, SingleInstanceLockHeldUntilTheProcessEnds)
{
    EXPECT_EQ(MakeMutexName("a\\b\\c"), "a_b_c");
    // The process id keeps test runs side by side from refusing each other's lock.
    const QString name = "vessar-test-lock-" + QString::number(QCoreApplication::applicationPid());
    ASSERT_TRUE(CreateInstanceMutex(name));
    // A second taker (here another open of the same lock in this process) is refused.
    EXPECT_FALSE(CreateInstanceMutex(name));
    // Another process is refused while we live; flock(1) reports it.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Must lead to the same folder as the lock under test: elsewhere flock would create a fresh
    // file, lock it and return 0.
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QProcess p;
    p.start("flock", {"-n", dir + "/" + name + ".lock", "true"});
    ASSERT_TRUE(p.waitForFinished(5000));
    // With -n flock does not wait: it exits with 1 when the lock is held, otherwise with the 0 of
    // "true".
    EXPECT_NE(p.exitCode(), 0);
}
