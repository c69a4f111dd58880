#include "devices/ui/devicesregister.h"

#include "devices/changequeue.h"
#include "mainwindow/ui/mainwindow.h"
#include "mainwindow/ui/sectionregistry.h"

#include <QPushButton>
#include <QWidget>

void RegisterDevicesServices()
{
    RegisterWarningCheck();
    vessar::mainwindow::RegisterWindowHook(vessar::mainwindow::WindowHook::Created, [](QWidget* mainWindow) {
        vessar::mainwindow::MainWindow* frame = vessar::mainwindow::MainWindow::of(mainWindow);
        if (QAbstractButton* full = frame ? frame->fullLoadButton() : nullptr)
            QObject::connect(full, &QAbstractButton::clicked, mainWindow, [] { AdvGlowButton57Click(); });
        waitupdate();
    });
}
