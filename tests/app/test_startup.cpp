// Start-up: the settings folder, the move of an old settings file, the single-instance lock.
#include "platform/dialogs/messages.h"
#include "app/startup.h"
#include "support/childprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vessar::app;

using vessar::ui::Button;

namespace {
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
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
    QDir().mkpath(appData.path() + "/Vessar/Client");
    writeFile(appData.path() + "/Vessar/Client/settings.ini", "[server]\r\nip=new\r\n");
    writeFile(prog.path() + "/settings.ini", "[server]\r\nip=old\r\n");
    {
        vessar::ui::MessageScript script;
        script.answer(Button::No);
        PrepareSettingsFolder(prog.path(), appData.path());
        ASSERT_EQ(script.records().size(), 1u);
        EXPECT_TRUE(script.lastText().startsWith("Файл " + prog.path() + "/settings.ini больше не используется."));
        EXPECT_TRUE(script.lastText().endsWith("\r\n\r\nУдалить данный файл сейчас?"));
        EXPECT_TRUE(QFile::exists(prog.path() + "/settings.ini"));
    }
    vessar::ui::MessageScript script;
    script.answer(Button::Yes);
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
    EXPECT_EQ(PrepareSettingsFolder(prog.path(), prog.path() + "/blocker"), prog.path());
    EXPECT_TRUE(script.records().empty());
}

TEST(Startup, SingleInstanceLockHeldUntilTheProcessEnds)
{
    EXPECT_EQ(MakeMutexName("a\\b\\c"), "a_b_c");
    const QString name = "vessar-test-lock-" + QString::number(QCoreApplication::applicationPid());
    ASSERT_TRUE(CreateInstanceMutex(name));
    // A second taker (here another open of the same lock in this process) is refused.
    EXPECT_FALSE(CreateInstanceMutex(name));
    // Another process is refused while we live; flock(1) reports it.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    testsupport::ChildProgram flock;
    ASSERT_TRUE(flock.start("flock", {"-n", dir + "/" + name + ".lock", "true"})) << flock.output().toStdString();
    ASSERT_TRUE(flock.waitForFinished(5000));
    EXPECT_NE(flock.exitCode(), 0);

    // The start-up's step takes it once per process: run again by the same process (the tests of
    // the whole program log in case after case) it finds the lock its own; another process is
    // still refused.
    const QString step = name + "-step";
    EXPECT_TRUE(HoldInstanceLock(step));
    EXPECT_TRUE(HoldInstanceLock(step));
    testsupport::ChildProgram other;
    ASSERT_TRUE(other.start("flock", {"-n", dir + "/" + step + ".lock", "true"})) << other.output().toStdString();
    ASSERT_TRUE(other.waitForFinished(5000));
    EXPECT_NE(other.exitCode(), 0);
    // A lock another process holds is refused to the step too.
    const QString foreign = name + "-foreign";
    testsupport::ChildProgram holder;
    ASSERT_TRUE(holder.start("flock", {"-n", dir + "/" + foreign + ".lock", "sleep", "3"})) << holder.output().toStdString();
    EXPECT_FALSE(holder.waitForFinished(300));
    EXPECT_FALSE(HoldInstanceLock(foreign));
    holder.terminate();
    holder.waitForFinished(5000);
}

// ---- Start-up around the login window --------------------------------------------------------

#include "app/ui/startupwindows.h"

namespace {

TEST(StartupWindows, MainWindowFromTheRegistryOrThePlaceholder)
{
    ClearStartupWindows();
    std::unique_ptr<QWidget> placeholder(CreateStartupWindow(StartupWindow::MainWindow));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->windowTitle(), "Вессар Контроль доступа - Клиент");
    EXPECT_EQ(placeholder->minimumSize(), QSize(1000, 750));
    EXPECT_EQ(CreateStartupWindow(StartupWindow::PrintForm1), nullptr);

    int made = 0;
    RegisterStartupWindow(StartupWindow::MainWindow, [&] {
        ++made;
        auto* w = new QWidget;
        w->setMinimumSize(1200, 600);
        return w;
    });
    std::unique_ptr<QWidget> main(CreateStartupWindow(StartupWindow::MainWindow));
    EXPECT_EQ(made, 1);
    ApplyMainWindowMinimumSize(main.get());
    EXPECT_EQ(main->minimumSize(), QSize(1200, 750)); // never smaller than 1000 x 750
    main->resize(500, 500);
    EXPECT_GE(main->width(), 1200);
    EXPECT_GE(main->height(), 750);
    ClearStartupWindows();

    // The program's own registration puts the real main window in place of the placeholder.
    RegisterProgramWindows();
    EXPECT_TRUE(IsStartupWindowRegistered(StartupWindow::MainWindow));
    EXPECT_FALSE(IsStartupWindowRegistered(StartupWindow::PrintForm1));
    ClearStartupWindows();
}

// The program itself: a second copy ends at once and silently unless [trespass] multiplerun
// allows several; SIGTERM ends the waiting copies.
TEST(StartupProgram, SecondCopyEndsSilentlyUnlessMultiplerun)
{
    const QString program = QCoreApplication::applicationDirPath() + "/../vessar-client";
    if (!QFile::exists(program))
        GTEST_SKIP() << "vessar-client is not built";
    QTemporaryDir home, runtime;
    QDir().mkpath(home.path() + "/Vessar/Client");
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto writeSettings = [&](const QByteArray& multiplerun) {
        QFile f(home.path() + "/Vessar/Client/settings.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[trespass]\nbad_resolution=1\nmultiplerun=" + multiplerun + "\n");
    };
    const QStringList env = testsupport::EnvironmentWith(
        {"XDG_CONFIG_HOME=" + home.path(), "XDG_RUNTIME_DIR=" + runtime.path(), "QT_QPA_PLATFORM=offscreen"});
    auto start = [&](testsupport::ChildProgram& p) { return p.start(program, {}, env); };

    writeSettings("0");
    testsupport::ChildProgram first;
    ASSERT_TRUE(start(first)) << first.output().toStdString();
    // The first copy waits in its login window.
    EXPECT_FALSE(first.waitForFinished(1500));
    testsupport::ChildProgram second;
    ASSERT_TRUE(start(second)) << second.output().toStdString();
    EXPECT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0) << second.output().toStdString();

    writeSettings("1");
    testsupport::ChildProgram third;
    ASSERT_TRUE(start(third)) << third.output().toStdString();
    EXPECT_FALSE(third.waitForFinished(1500)); // shows its own login window
    // SIGTERM ends a copy waiting in its login window as Cancel would: normally, with 0.
    for (testsupport::ChildProgram* copy : {&third, &first}) {
        copy->terminate();
        EXPECT_TRUE(copy->waitForFinished(10000));
        EXPECT_EQ(copy->exitCode(), 0) << copy->output().toStdString();
    }
}

} // namespace

// ---- The safety net of the event loop -------------------------------------------------------

#include "app/ui/application.h"
#include "platform/dialogs/messages.h"

#include <QTest>
#include <QTimer>

namespace {

// A handler that throws does not end the program: the error is shown once, the loop goes on.
TEST(ApplicationSafetyNet, AnExceptionFromAHandlerIsShownAndTheProgramGoesOn)
{
    vessar::ui::MessageScript script;
    ASSERT_NE(qobject_cast<Application*>(QCoreApplication::instance()), nullptr);
    QObject target;
    QTimer::singleShot(0, &target, [] { throw std::runtime_error("сбой"); });
    bool after = false;
    QTimer::singleShot(5, &target, [&] { after = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return after && !script.records().empty(); }, 5000));
    EXPECT_EQ(script.lastText(), Application::escapedErrorText(QStringLiteral("сбой")));
}

} // namespace
