#include "devices/ui/devicesregister.h"

#include "devices/changequeue.h"
#include "mainwindow/ui/mainwindow.h"
#include "mainwindow/ui/sectionregistry.h"

#include <QPushButton>
#include <QWidget>

namespace vessar::devices {

void RegisterDevicesServices()
{
    RegisterWarningCheck();
    sections::RegisterWindowHook(sections::WindowHook::Created, [](QWidget* mainWindow) {
        MainWindow* frame = MainWindow::of(mainWindow);
        if (QAbstractButton* full = frame ? frame->fullLoadButton() : nullptr)
            QObject::connect(full, &QAbstractButton::clicked, mainWindow, [] { RequestFullLoad(); });
        waitupdate();
    });
}

} // namespace vessar::devices
