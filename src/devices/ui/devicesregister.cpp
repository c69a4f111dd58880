#include "devices/ui/devicesregister.h"

#include "devices/changequeue.h"
#include "mainwindow/ui/sectionregistry.h"

#include <QAbstractButton>
#include <QWidget>

void RegisterDevicesServices()
{
    RegisterWarningCheck();
    sections::RegisterWindowHook(sections::WindowHook::Created, [](QWidget* mainWindow) {
        if (auto* full = mainWindow->findChild<QAbstractButton*>(QStringLiteral("AdvGlowButton57")))
            QObject::connect(full, &QAbstractButton::clicked, mainWindow, [] { AdvGlowButton57Click(); });
        waitupdate();
    });
}
