/*
 * Shows a modal window while one server command runs and hands the outcome back to a blocking
 * caller. run() stores the command and enters exec(); showing the window resets the display and
 * starts a one-shot delay, whose tick starts the runner. The runner's signals then drive the
 * labels and the bar until finished arrives and closes the window. Hiding stops both the timer and
 * the runner, which matters because the same object is shown again for later tasks.
 */
#include "session/ui/servertaskdialog.h"

#include "platform/dialogs/messages.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vessar::session {

ServerTaskDialog::ServerTaskDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm31"));
    setWindowTitle(QStringLiteral("Выполняется"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("Label1"));
    statusLabel->setAlignment(Qt::AlignCenter);
    elapsedBar = new QProgressBar(this);
    elapsedBar->setObjectName(QStringLiteral("AdvSmoothProgressBar1"));
    elapsedBar->setAlignment(Qt::AlignCenter);
    stageLabel = new QLabel(this);
    stageLabel->setObjectName(QStringLiteral("Panel2"));
    stageLabel->setFrameShape(QFrame::StyledPanel);
    stageLabel->setAlignment(Qt::AlignCenter);
    stageLabel->setMinimumHeight(24);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(statusLabel);
    lay->addWidget(elapsedBar);
    lay->addWidget(stageLabel);
    setMinimumWidth(380);

    sendDelayTimer = new QTimer(this);
    sendDelayTimer->setObjectName(QStringLiteral("Timer1"));
    sendDelayTimer->setSingleShot(true);
    sendDelayTimer->setInterval(1000);
    connect(sendDelayTimer, &QTimer::timeout, this, &ServerTaskDialog::onSendDelay);

    runner = new TaskRunner(this);
    connect(runner, &TaskRunner::statusChanged, statusLabel, &QLabel::setText);
    connect(runner, &TaskRunner::stageChanged, stageLabel, &QLabel::setText);
    connect(runner, &TaskRunner::elapsedChanged, this, [this](int s, const QString& text) {
        // QProgressBar ignores a value outside its range, so the seconds are capped: with a
        // maximum of 30, second 31 still sets 30, a full bar.
        elapsedBar->setValue(qMin(s, elapsedBar->maximum()));
        elapsedBar->setFormat(text);
    });
    connect(runner, &TaskRunner::finished, this, &ServerTaskDialog::onFinished);
}

void ServerTaskDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void ServerTaskDialog::hideEvent(QHideEvent* e)
{
    // However the window goes, the task is no longer followed.
    sendDelayTimer->stop();
    runner->stop();
    QDialog::hideEvent(e);
}

void ServerTaskDialog::FormShow()
{
    stageLabel->clear();
    result.clear();
    m_outcome = TaskOutcome{};
    // A range of 0 to 0 would turn the bar into a busy indicator, so a time-out of 0 gives the
    // range 0 to 1.
    elapsedBar->setRange(0, qMax(timeout, 1));
    elapsedBar->setValue(0);
    elapsedBar->setFormat(QStringLiteral("00:00"));
    statusLabel->setText(QStringLiteral("Отправляем запрос"));
    sendDelayTimer->setInterval(taskTiming().startDelayMs);
    sendDelayTimer->start();
}

void ServerTaskDialog::onSendDelay()
{
    sendDelayTimer->stop();
    runner->start(command, timeout);
}

void ServerTaskDialog::onFinished(const TaskOutcome& outcome)
{
    // Stored before the window closes, because run() reads it as soon as exec() returns.
    m_outcome = outcome;
    if (outcome.kind == TaskOutcome::Kind::Rejected)
        vessar::ui::message(outcome.message, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, this);
    if (outcome.ok()) {
        result = outcome.result;
        accept();
    } else {
        // The base version is named explicitly: the override below does nothing, so calling it
        // would leave exec() running.
        QDialog::reject();
    }
}

void ServerTaskDialog::reject()
{
    // Esc and the window manager's close do nothing: the window ends with the task.
}

TaskOutcome ServerTaskDialog::run(const QString& command, int timeoutSeconds)
{
    static QPointer<ServerTaskDialog> shared;
    if (!shared)
        shared = new ServerTaskDialog;
    // A visible shared window means this call came from inside another task's event loop, so the
    // inner task gets a temporary window of its own.
    ServerTaskDialog* w = shared->isVisible() ? new ServerTaskDialog : shared.data();
    w->command = command;
    w->timeout = timeoutSeconds;
    w->exec();
    // Copied, not referenced, since outcome() points into a window that may be deleted next.
    const TaskOutcome outcome = w->outcome();
    if (w != shared)
        delete w;
    return outcome;
}

} // namespace vessar::session
