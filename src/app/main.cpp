// The operator workstation: the process around the start-up (signals, the message loop).
#include "platform/media/soundplayer.h"
#include "session/sessionstate.h"
#include "app/ui/application.h"
#include "platform/ui/messagebox.h"
#include "app/programstart.h"
#include "app/terminationsignals.h"
#include "app/ui/terminationcloser.h"

#include <QApplication>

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

    // The start-up: locale, settings folder, single instance, the login, then the main window and
    // the print windows behind the progress window.
    StartedWindows windows;
    StartupOptions options;
    options.stopRequested = [&terminationCloser] { return terminationCloser.requested(); };
    switch (StartProgram(windows, options)) {
    case StartupEnd::LoginEnded:
    case StartupEnd::AnotherCopy:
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
