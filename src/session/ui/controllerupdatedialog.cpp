/*
 * Shows a modal progress window while a pending command row is being settled. waitForController
 * stores the row id and blocks in exec; showing the window starts a short timer, whose timeout
 * starts the PendingCommandWait. Its progress drives the bar, and its finished signal closes the
 * window with the result that waitForController returns as true or false.
 */
#include "session/ui/controllerupdatedialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vessar::session {

ControllerUpdateDialog::ControllerUpdateDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(QStringLiteral("Обновление контроллера"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    messageLabel = new QLabel(QStringLiteral("Запись настроек в контроллер"), this);
    messageLabel->setObjectName(QStringLiteral("Label1"));
    messageLabel->setAlignment(Qt::AlignCenter);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar->setTextVisible(false);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(messageLabel);
    lay->addWidget(progressBar);
    setMinimumWidth(360);

    waitDelayTimer = new QTimer(this);
    waitDelayTimer->setObjectName(QStringLiteral("Timer1"));
    waitDelayTimer->setInterval(200);
    waitDelayTimer->setSingleShot(true);
    connect(waitDelayTimer, &QTimer::timeout, this, &ControllerUpdateDialog::onWaitDelay);

    pendingWait = new PendingCommandWait(this);
    connect(pendingWait, &PendingCommandWait::progress, progressBar, &QProgressBar::setValue);
    connect(pendingWait, &PendingCommandWait::finished, this, &ControllerUpdateDialog::onFinished);
}

void ControllerUpdateDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    progressBar->setValue(0);
    waitDelayTimer->start();
}

void ControllerUpdateDialog::onWaitDelay()
{
    const ControllerWaitTiming timing = controllerWaitTiming();
    // The wait's progress values go straight to the bar, so its range must match the number of
    // rounds before the wait starts.
    progressBar->setRange(0, timing.rounds);
    progressBar->setValue(0);
    // Without a row there is nothing to wait for, and the window closes as not done.
    if (id == 0) {
        onFinished(false);
        return;
    }
    pendingWait->start(id, timing);
}

void ControllerUpdateDialog::onFinished(bool done)
{
    // Cleared so that a later showing without a new id ends at once instead of waiting for the old
    // row.
    id = 0;
    // The base class reject is named because the override here does nothing.
    done ? accept() : QDialog::reject();
}

void ControllerUpdateDialog::reject()
{
    // Esc and the window manager's close do not end the wait: the row must be settled first.
}

bool ControllerUpdateDialog::waitForController(qint64 id)
{
    // The window has no parent and is deleted when the application quits; the QPointer then turns
    // null.
    static QPointer<ControllerUpdateDialog> shared;
    if (!shared) {
        shared = new ControllerUpdateDialog;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, shared, &QObject::deleteLater);
    }
    // A second wait while the shared window is in use gets a window of its own.
    ControllerUpdateDialog* w = shared->isVisible() ? new ControllerUpdateDialog : shared.data();
    w->id = id;
    // exec runs a nested event loop, so another call can arrive here while this one is still
    // waiting.
    const bool done = w->exec() == QDialog::Accepted;
    if (w != shared)
        delete w;
    return done;
}

void ControllerUpdateDialog::installAsWaiter()
{
    SetControllerWaiter(&ControllerUpdateDialog::waitForController);
}

} // namespace vessar::session
