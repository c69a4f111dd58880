// Entry point of the start-up tests: the program's own application object, so that its safety
// net is what the tests see.
#include "app/ui/application.h"
#include "platform/ui/messagebox.h"
#include "support/hangwatch.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testsupport::WatchForHang();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    vessar::app::Application app(argc, argv);
    vessar::ui::InstallMessageBoxes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
