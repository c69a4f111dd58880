#include "app/programstart.h"

#include "app/modules.h"
#include "app/qttranslations.h"
#include "app/startup.h"
#include "app/ui/startupprogresswindow.h"
#include "app/ui/startupwindows.h"
#include "platform/db/db.h"
#include "session/clientconfig.h"
#include "session/linkmonitor.h"
#include "session/sessionstate.h"
#include "session/settings.h"
#include "session/ui/controllerupdatedialog.h"
#include "session/ui/logindialog.h"

#include <QApplication>
#include <QLocale>
#include <QProgressBar>

namespace vessar::app {

void StartedWindows::close()
{
    mainWindow.reset();
    others.clear();
}

namespace {

// The steps before the login: false when another copy of the program runs.
bool PrepareProgram()
{
    // 1-2. Russian locale and the application title; Qt's own texts (standard buttons, dialogs,
    // context menus) in Russian.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    static const bool translated = InstallQtTranslations(*QCoreApplication::instance());
    Q_UNUSED(translated);
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));

    // 3. The program's own folder; the client configuration lies beside the program.
    const QString programDir = QCoreApplication::applicationDirPath();
    vessar::session::state().setSettingsDir(programDir);
    vessar::session::LoadClientConfig(vessar::session::DefaultClientConfigPath());

    // 4. The per-user settings folder (with the move of an old settings file).
    vessar::session::state().setSettingsDir(PrepareSettingsFolder(programDir, GetShellFolderPath()));

    // 5. One running copy unless [trespass] multiplerun says otherwise.
    return vessar::session::Settings::multipleRunAllowed() || HoldInstanceLock(QString::fromUtf8(kInstanceMutexName));
}

} // namespace

StartupEnd StartProgram(StartedWindows& windows, const StartupOptions& options)
{
    if (!PrepareProgram())
        return StartupEnd::AnotherCopy;

    // Every section, service, hook and start-up window of the program.
    RegisterModules();
    // A command that waits for a controller shows "Обновление контроллера" while it waits.
    vessar::session::ControllerUpdateDialog::installAsWaiter();

    auto keep = [&windows](QWidget* w) {
        if (w)
            windows.others.emplace_back(w);
    };

    // The login window, then the two windows of the people register; the login runs modally and
    // anything but OK ends start-up.
    {
        auto loginWindow = std::make_unique<vessar::session::LoginDialog>();
        keep(CreateStartupWindow(StartupWindow::PeopleDelete));
        keep(CreateStartupWindow(StartupWindow::PeopleFilter));
        if (loginWindow->exec() != QDialog::Accepted || (options.stopRequested && options.stopRequested()))
            return StartupEnd::LoginEnded;
    }

    // From here on, a lost database link met anywhere starts the recovery of the main window.
    vessar::db::SetErrorObserver([](const vessar::db::DbError& e) { vessar::session::pFibErrorHandler1FIBErrorEvent(e); });

    // The progress window counts the windows being built.
    std::unique_ptr<StartupProgressWindow> progress;
    if (!vessar::session::state().noStartProgress()) {
        progress = std::make_unique<StartupProgressWindow>();
        progress->progressBar->setValue(0);
        progress->progressBar->setMaximum(5);
        progress->show();
        progress->repaint();
    }
    auto step = [&progress](int n) {
        if (progress) {
            progress->progressBar->setValue(n);
            QCoreApplication::processEvents();
        }
    };

    // The main window, then the print windows.
    windows.mainWindow.reset(CreateStartupWindow(StartupWindow::MainWindow));
    if (!windows.mainWindow)
        return StartupEnd::NoMainWindow;
    ApplyMainWindowMinimumSize(windows.mainWindow.get());
    step(1);
    int n = 2;
    for (StartupWindow w : {StartupWindow::PrintForm1, StartupWindow::PrintForm2, StartupWindow::PrintForm3,
                            StartupWindow::PrintForm22}) {
        keep(CreateStartupWindow(w));
        step(n++);
    }
    return StartupEnd::Running;
}

} // namespace vessar::app
