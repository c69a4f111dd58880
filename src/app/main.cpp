// The operator workstation: start-up sequence.
#include "platform/db/db.h"
#include "platform/media/soundplayer.h"
#include "session/ui/logindialog.h"
#include "session/ui/controllerupdatedialog.h"
#include "app/ui/startupprogresswindow.h"
#include "session/clientconfig.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/linkmonitor.h"
#include "session/settings.h"
#include "app/ui/application.h"
#include "platform/ui/messagebox.h"
#include "app/qttranslations.h"
#include "app/modules.h"
#include "app/startup.h"
#include "app/ui/startupwindows.h"
#include "app/terminationsignals.h"
#include "app/ui/terminationcloser.h"

#include <QApplication>
#include <QLocale>
#include <QProgressBar>

#include <memory>
#include <vector>

using namespace vessar::app;
using namespace vessar::session;

int main(int argc, char** argv)
{
    // Until the handler below is in place, a stop request waits rather than killing the program.
    HoldTerminationSignals();
    vessar::media::SelectSoundBackend();
    Application app(argc, argv);
    // SIGTERM and SIGINT close the program the operator's way (without the question) at any
    // stage, instead of killing it with its links and threads in the middle of their work.
    TerminationSignals terminationSignals;
    TerminationCloser terminationCloser;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &terminationCloser,
                     &TerminationCloser::request);
    vessar::ui::InstallMessageBoxes();
    ControllerUpdateDialog::installAsWaiter();
    // The session's state belongs to the application and lives as long as it does.
    vessar::session::SessionState session;
    vessar::session::SessionState::install(&session);
    struct Uninstall {
        ~Uninstall() { vessar::session::SessionState::install(nullptr); }
    } uninstallAtEnd;

    // 1-2. Russian locale and the application title.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    InstallQtTranslations(app);
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));

    // 3. The program's own folder; the client configuration lies beside the program.
    const QString programDir = QCoreApplication::applicationDirPath();
    vessar::session::state().setSettingsDir(programDir);
    LoadClientConfig(DefaultClientConfigPath());

    // 4. The per-user settings folder (with the move of an old settings file).
    vessar::session::state().setSettingsDir(PrepareSettingsFolder(programDir, GetShellFolderPath()));

    // 5. One running copy unless [trespass] multiplerun says otherwise; a second copy ends silently.
    if (!vessar::session::Settings::multipleRunAllowed()
        && !CreateInstanceMutex(QString::fromUtf8(kInstanceMutexName)))
        return 0;

    // Every section, service, hook and start-up window of the program.
    RegisterModules();

    // Windows made at start-up live until the message loop ends; the main window goes last.
    std::vector<std::unique_ptr<QWidget>> windows;
    auto keep = [&windows](QWidget* w) {
        if (w)
            windows.emplace_back(w);
        return w;
    };

    // 6-7. The login window, run modally; anything but OK ends the program.
    {
        auto loginWindow = std::make_unique<LoginDialog>();
        keep(CreateStartupWindow(StartupWindow::PeopleDelete));
        keep(CreateStartupWindow(StartupWindow::PeopleFilter));
        if (loginWindow->exec() != QDialog::Accepted || terminationCloser.requested())
            return 0;
    }

    // From here on, a lost database link met anywhere starts the recovery of the main window.
    vessar::db::SetErrorObserver([](const vessar::db::DbError& e) { pFibErrorHandler1FIBErrorEvent(e); });

    // 8. The progress window.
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

    // 9. The main window, then the print windows.
    std::unique_ptr<QWidget> mainWindow(CreateStartupWindow(StartupWindow::MainWindow));
    if (!mainWindow)
        return 1;
    ApplyMainWindowMinimumSize(mainWindow.get());
    step(1);
    const StartupWindow prints[] = {StartupWindow::PrintForm1, StartupWindow::PrintForm2,
                                             StartupWindow::PrintForm3, StartupWindow::PrintForm22};
    int n = 2;
    for (StartupWindow w : prints) {
        keep(CreateStartupWindow(w));
        step(n++);
    }

    // 10.
    progress.reset();

    // 11. The message loop, until the main window closes.
    mainWindow->show();
    terminationCloser.setMainWindow(mainWindow.get());
    const int rc = app.exec();
    mainWindow.reset();
    windows.clear();
    return rc;
}
