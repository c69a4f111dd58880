// Entry point of the test of the whole program: the program's own application object on an
// offscreen screen of 1280 x 1024, the smallest screen the workstation is laid out for, so that
// what is cut there is cut for the operator.
//
// With --window-manager the program runs instead on a virtual X server of its own, of the same
// size, with a window manager (the xcb platform): the cases that check what the real window system
// makes of the program's windows run only so (ctest's program_windowmanager).
#include "app/ui/application.h"
#include "platform/ui/messagebox.h"
#include "support/hangwatch.h"
#include "support/virtualdisplay.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// Removes `flag` from the arguments; true when it was there.
bool takeFlag(int& argc, char** argv, const char* flag)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) {
            for (int j = i; j < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return true;
        }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    testsupport::WatchForHang();
    QTemporaryDir dir;
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Made before the application and ended after it: the program's windows go before their server.
    testsupport::VirtualDisplay display;
    if (takeFlag(argc, argv, "--window-manager")) {
        QString error;
        if (!display.start(1280, 1024, &error)) {
            std::fprintf(stderr, "no virtual display with a window manager: %s\n", qPrintable(error));
            return 1;
        }
        qputenv("DISPLAY", display.name().toLocal8Bit());
        // No session bus: the program uses none, and on an X display Qt asks for one all the same
        // (the platform theme looks for a global menu bar when the main window makes its menu bar,
        // the accessibility bridge when a window is first shown). With no address given, the D-Bus
        // library would try to start a bus for this display (dbus-launch) and, where that fails,
        // keeps what it read from the attempt for the rest of the process, which the leak check
        // reports at exit. An address where nothing listens is refused at once; nor does the
        // program on the test's own display reach the desktop's bus of whoever runs the test.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(dir.filePath(QStringLiteral("no-session-bus"))));
        platform = "xcb";
    } else if (platform.isEmpty() || platform == "offscreen") {
        const QString config = dir.filePath(QStringLiteral("screen.json"));
        QFile f(config);
        if (f.open(QIODevice::WriteOnly))
            f.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280, "height": 1024,
                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        f.close();
        platform = "offscreen:configfile=" + QFile::encodeName(QDir::toNativeSeparators(config));
    }
    qputenv("QT_QPA_PLATFORM", platform);
    int rc = 0;
    {
        vessar::app::Application app(argc, argv);
        vessar::ui::InstallMessageBoxes();
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    return rc;
}
