#pragma once
// "Обновление контроллера": waits while the server hands a command to a controller, until the
// server marks the pending fb_wtt row done or the wait runs out.
#include "session/pendingcommandwait.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;

namespace vessar::session {

class ControllerUpdateDialog : public QDialog {
    Q_OBJECT
public:
    explicit ControllerUpdateDialog(QWidget* parent = nullptr);

    // The pending row's id; set before showing the window.
    qint64 id = 0;

    QLabel* messageLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QTimer* waitDelayTimer = nullptr;   // 200 ms after showing: starts the wait
    PendingCommandWait* pendingWait = nullptr;

    // Shows the window (created on first use) modally for the row; true when the row was reported
    // done, false when the wait ran out.
    static bool waitForController(qint64 id);
    // Makes waited server commands show this window while they wait (SetControllerWaiter).
    static void installAsWaiter();

    void reject() override; // the wait cannot be cut short

protected:
    void showEvent(QShowEvent* e) override;

private:
    void onWaitDelay();
    void onFinished(bool done);
};

} // namespace vessar::session
