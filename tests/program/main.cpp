// Entry point of the test of the whole program: the program's own application object on an
// offscreen screen of 1280 x 1024, the smallest screen the workstation is laid out for, so that
// what is cut there is cut for the operator.
#include "app/ui/application.h"
#include "platform/ui/messagebox.h"
#include "support/hangwatch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testsupport::WatchForHang();
    QTemporaryDir dir;
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        const QString config = dir.filePath(QStringLiteral("screen.json"));
        QFile f(config);
        if (f.open(QIODevice::WriteOnly))
            f.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280, "height": 1024,
                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        f.close();
        platform = "offscreen:configfile=" + QFile::encodeName(QDir::toNativeSeparators(config));
    }
    qputenv("QT_QPA_PLATFORM", platform);
    vessar::app::Application app(argc, argv);
    vessar::ui::InstallMessageBoxes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
