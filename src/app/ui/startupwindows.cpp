/*
 * Maps each start-up window to the factory that makes it, so that start-up can ask for windows by
 * enum value. RegisterProgramWindows fills the map and CreateStartupWindow reads it, so
 * registration has to come first; otherwise the main window comes out as the placeholder.
 */
#include "app/ui/startupwindows.h"

#include "mainwindow/ui/mainwindow.h"
#include "app/startup.h"
#include "platform/ui/windows.h"

#include <QLabel>
#include <QMap>
#include <QVBoxLayout>
#include <QWidget>


namespace vessar::app {

namespace {

QMap<StartupWindow, WindowFactory>& registry()
{
    // Built on first use, so it is ready however early a registration comes.
    static QMap<StartupWindow, WindowFactory> r;
    return r;
}

} // namespace

void RegisterStartupWindow(StartupWindow which, WindowFactory factory)
{
    // insert replaces an earlier factory for the same window: the last registration wins.
    registry().insert(which, std::move(factory));
}

bool IsStartupWindowRegistered(StartupWindow which)
{
    return registry().contains(which);
}

QWidget* CreateStartupWindow(StartupWindow which)
{
    const auto it = registry().constFind(which);
    // An empty factory is treated as none, since calling it would throw. A nullptr made by a real
    // factory is returned as it is, without the placeholder.
    if (it != registry().constEnd() && it.value())
        return it.value()();
    if (which == StartupWindow::MainWindow)
        return CreatePlaceholderMainWindow();
    return nullptr;
}

void ClearStartupWindows()
{
    registry().clear();
}

void RegisterProgramWindows()
{
    // Every window the program opens stays inside the screen's available area.
    vessar::ui::KeepWindowsOnScreen();
    // Each part that builds a start-up window adds its line here.
    RegisterStartupWindow(StartupWindow::MainWindow, [] { return vessar::mainwindow::CreateMainWindow(); });
}

void ApplyMainWindowMinimumSize(QWidget* window)
{
    // expandedTo takes the larger value in each direction: a minimum of 1200 x 600 becomes 1200 x
    // 750.
    if (window)
        window->setMinimumSize(window->minimumSize().expandedTo(kMainWindowMinimumSize));
}

QWidget* CreatePlaceholderMainWindow()
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("TForm1"));
    w->setWindowTitle(QString::fromUtf8(kApplicationTitle));
    auto* label = new QLabel(QString::fromUtf8(kApplicationTitle), w);
    label->setAlignment(Qt::AlignCenter);
    auto* lay = new QVBoxLayout(w);
    lay->addWidget(label);
    ApplyMainWindowMinimumSize(w);
    return w;
}

} // namespace vessar::app
