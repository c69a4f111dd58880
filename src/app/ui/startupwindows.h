#pragma once
// The windows start-up creates and the order it creates them in. The parts of the program that
// build these windows register a factory for each in RegisterProgramWindows() (startupwindows.cpp,
// one line per window: start-up knows every part, the parts do not know start-up); start-up creates the registered ones and skips the others. Until the main
// window is registered, a plain placeholder stands in for it.
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace vessar::app {

enum class StartupWindow {
    PeopleDelete, // TForm75 "Удаление пользователя": created right after the login window
    PeopleFilter, // TForm89 "Настройка фильтра": created right after TForm75
    MainWindow,   // MainWindow: progress step 1; becomes the program's main window
    PrintForm1,   // TPrintForm1, yearly schedule print: step 2
    PrintForm2,   // TPrintForm2, people list print: step 3
    PrintForm3,   // TPrintForm3, "Печать пропусков": step 4
    PrintForm22,  // TPrintForm22, print of the scheme members' grid: step 5
};

// Makes the window (not shown; start-up shows the main window when everything is built). It may
// return nullptr when the window cannot be made; for the main window that ends the program (the
// factory has told the operator why).
using WindowFactory = std::function<QWidget*()>;

void RegisterStartupWindow(StartupWindow which, WindowFactory factory);
bool IsStartupWindowRegistered(StartupWindow which);
// The registered factory's window; for the main window the placeholder when none is registered;
// nullptr for another window without a factory.
QWidget* CreateStartupWindow(StartupWindow which);
// Forgets every registration (tests).
void ClearStartupWindows();

// Registers the windows of every part of the program that builds one of the windows above.
void RegisterProgramWindows();

// The smallest size of the main window.
inline constexpr QSize kMainWindowMinimumSize{1000, 750};
// Makes sure the window cannot be made smaller than kMainWindowMinimumSize.
void ApplyMainWindowMinimumSize(QWidget* window);
// The stand-in main window: empty, titled with the application title, at least 1000 x 750.
QWidget* CreatePlaceholderMainWindow();

} // namespace vessar::app
