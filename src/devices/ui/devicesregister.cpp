/*
 * Hooks the controllers subsystem into the main window. RegisterDevicesServices sets up the
 * background side: the warning check, the full-load button and a waitupdate call once the window
 * is created. RegisterDevicesSection registers how the section panel is made and loaded, adds the
 * forced-load strip, and ties the CAN busy hook to the window from its creation to its closing.
 * The two poll functions find the panel through DevicesSectionPanel::of and drive its tick or its
 * timer.
 */
#include "devices/ui/devicesregister.h"

#include "devices/cancommand.h"
#include "devices/changequeue.h"
#include "devices/log.h"
#include "devices/ui/devicessectionpanel.h"
#include "devices/ui/groupoperationdialog.h"
#include "devices/ui/syncstatusdialog.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "mainwindow/ui/mainwindow.h"
#include "mainwindow/ui/sectionregistry.h"
#include "platform/ui/menubar.h"
#include "session/sessionstate.h"
#include "platform/db/operatorerror.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace vessar::devices {

namespace {

// The bottom panel of the [dops] dops8756 switch: a forced load of all controllers and the
// synchronisation status, placed above the pending-load bar.
void addForcedLoadPanel(vessar::mainwindow::MainWindow* frame)
{
    // Needs a central widget with a box layout; with any other layout the cast gives null and no
    // panel is added.
    QWidget* central = frame->centralWidget();
    auto* root = central ? qobject_cast<QBoxLayout*>(central->layout()) : nullptr;
    if (!root)
        return;
    auto* panel = new QFrame(central);
    panel->setObjectName(QStringLiteral("yanpanel"));
    auto* l = new QHBoxLayout(panel);
    l->setContentsMargins(8, 3, 8, 3);
    auto* load = new QPushButton(QStringLiteral("Выполнить принудительную загрузку данных в контроллер"), panel);
    auto* sync = new QPushButton(QStringLiteral("Принудительная выгрузка событий из контроллеров"), panel);
    l->addWidget(load);
    l->addWidget(sync);
    l->addStretch(1);
    // indexOf gives -1 when the pending-load bar is not in this layout, and the panel then goes to
    // the end. With the bar at index 2 the panel takes 2 and the bar moves to 3.
    const int at = root->indexOf(frame->pendingLoadBar);
    root->insertWidget(at < 0 ? root->count() : at, panel);
    // The panel is built in either case; only its visibility follows the switch, read here once.
    panel->setVisible(vessar::session::state().workstation().ForcedLoadPanel);
    QObject::connect(load, &QPushButton::clicked, frame, [frame] { OpenGroupOperation(GroupOperation::FullLoad, 0, frame); });
    QObject::connect(sync, &QPushButton::clicked, frame, [frame] { ShowSyncStatus(frame); });
}

} // namespace

void RegisterDevicesServices()
{
    RegisterWarningCheck();
    vessar::mainwindow::RegisterWindowHook(vessar::mainwindow::WindowHook::Created, [](QWidget* mainWindow) {
        vessar::mainwindow::MainWindow* frame = vessar::mainwindow::MainWindow::of(mainWindow);
        if (QAbstractButton* full = frame ? frame->fullLoadButton() : nullptr)
            QObject::connect(full, &QAbstractButton::clicked, mainWindow, [] {
                // A database failure is caught inside the slot, since an exception must not travel
                // through Qt's event loop; the operator gets a message instead.
                try {
                    RequestFullLoad();
                } catch (const vessar::db::DbError& e) {
                    qCWarning(lcDevices) << "full load not requested:" << e.message();
                    vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Полная загрузка данных не начата")));
                }
            });
        // Runs even when the window has no full-load button.
        waitupdate();
    });
}

void RegisterDevicesSection()
{
    vessar::mainwindow::RegisterSection(vessar::mainwindow::Section::Devices, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new DevicesSectionPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<DevicesSectionPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
    vessar::mainwindow::RegisterWindowHook(vessar::mainwindow::WindowHook::Created, [](QWidget* mainWindow) {
        vessar::mainwindow::MainWindow* frame = vessar::mainwindow::MainWindow::of(mainWindow);
        if (!frame)
            return;
        addForcedLoadPanel(frame);
        // A CAN command keeps the window live but takes the menu and the panels from the operator
        // until the device has answered.
        QPointer<vessar::mainwindow::MainWindow> guard(frame);
        // The hook outlives this lambda, so it holds the window by QPointer and does nothing once
        // the window is gone. Override cursors form a stack, so each busy(true) must be followed
        // by one busy(false).
        SetCanCommandBusyHook([guard](bool busy) {
            if (!guard)
                return;
            if (busy)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QApplication::restoreOverrideCursor();
            if (guard->sectionMenu())
                guard->sectionMenu()->setEnabled(!busy);
            guard->panelHost->setEnabled(!busy);
        });
    });
    vessar::mainwindow::RegisterWindowHook(vessar::mainwindow::WindowHook::Closing, [](QWidget* mainWindow) {
        // The hook is dropped and the poll stopped here, so that neither acts on a window that is
        // closing.
        SetCanCommandBusyHook({});
        if (DevicesSectionPanel* p = DevicesSectionPanel::of(mainWindow))
            p->pollTimer->stop();
    });
}

void RunStatePollOnce(QWidget* w)
{
    if (DevicesSectionPanel* p = DevicesSectionPanel::of(w))
        p->wathdogTimer();
}

void RestartStatePoll(QWidget* w)
{
    if (DevicesSectionPanel* p = DevicesSectionPanel::of(w))
        p->pollTimer->start();
}

} // namespace vessar::devices
