#pragma once
// The program's start-up, as the program runs it and as the tests of the whole program run it: the
// Russian locale and translations, the application name, the client configuration, the settings
// folder (with the move of an old settings file), the single-instance lock; then every module
// registered, the hooks of the running program, the login window with the two windows made beside
// it, and the progress window while the main window and the print windows are built. main() keeps
// what belongs to the process: its signals and the message loop.
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace vessar::app {

// The windows start-up made; they live until the program ends (or, in the tests, until the
// operator logs out). The main window goes first, the other windows after it.
struct StartedWindows {
    std::unique_ptr<QWidget> mainWindow;
    std::vector<std::unique_ptr<QWidget>> others;

    StartedWindows() = default;
    StartedWindows(const StartedWindows&) = delete;
    StartedWindows& operator=(const StartedWindows&) = delete;
    ~StartedWindows() { close(); }
    void close();
};

enum class StartupEnd {
    Running,        // the main window is built (not yet shown)
    LoginEnded,     // the login window ended without OK, or a stop was requested during it
    NoMainWindow,   // the main window could not be built (the operator was told why)
    AnotherCopy,    // another copy of the program runs (and [trespass] multiplerun is "0"): ends silently
};

struct StartupOptions {
    // A stop requested while the login window was open (SIGTERM, SIGINT) ends start-up after it.
    std::function<bool()> stopRequested;
};

// Runs the start-up into `windows`. The main window is left for the caller to show. Needs the
// application object. A process may run it again after its main window is gone (the tests of the
// whole program log in once per case): the locale, the translations and the single-instance lock
// are taken once per process.
StartupEnd StartProgram(StartedWindows& windows, const StartupOptions& options = {});

} // namespace vessar::app
