#include "devices/ui/devicesregister.h"

#include "devices/changequeue.h"
#include "devices/log.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "mainwindow/ui/mainwindow.h"
#include "mainwindow/ui/sectionregistry.h"

#include <QPushButton>
#include <QWidget>

namespace vessar::devices {

void RegisterDevicesServices()
{
    RegisterWarningCheck();
    vessar::mainwindow::RegisterWindowHook(vessar::mainwindow::WindowHook::Created, [](QWidget* mainWindow) {
        vessar::mainwindow::MainWindow* frame = vessar::mainwindow::MainWindow::of(mainWindow);
        if (QAbstractButton* full = frame ? frame->fullLoadButton() : nullptr)
            QObject::connect(full, &QAbstractButton::clicked, mainWindow, [] {
                try {
                    RequestFullLoad();
                } catch (const vessar::db::DbError& e) {
                    qCWarning(lcDevices) << "full load not requested:" << e.message();
                    vessar::ui::error(e.message());
                }
            });
        waitupdate();
    });
}

} // namespace vessar::devices
