// The operator workstation: start-up sequence.
#include "platform/media/soundplayer.h"
#include "session/clientconfig.h"
#include "session/sessionstate.h"
#include "session/settings.h"
#include "app/ui/application.h"
#include "platform/ui/messagebox.h"
#include "app/qttranslations.h"
#include "app/programstart.h"
#include "app/startup.h"
#include "app/terminationsignals.h"
#include "app/ui/terminationcloser.h"

#include <QApplication>
#include <QLocale>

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

    // 6-10. The login, then the main window and the print windows behind the progress window.
    StartedWindows windows;
    StartupOptions options;
    options.stopRequested = [&terminationCloser] { return terminationCloser.requested(); };
    switch (StartProgram(windows, options)) {
    case StartupEnd::LoginEnded:
        return 0;
    case StartupEnd::NoMainWindow:
        return 1;
    case StartupEnd::Running:
        break;
    }

    // 11. The message loop, until the main window closes.
    windows.mainWindow->show();
    terminationCloser.setMainWindow(windows.mainWindow.get());
    const int rc = app.exec();
    windows.close();
    return rc;
}
