#pragma once
// "Выполняется": runs one server task, showing the elapsed time and the stage the server
// reports, and ends when the task ends, fails or runs out of time.
#include "session/taskrunner.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;

namespace vessar::session {

class ServerTaskDialog : public QDialog {
    Q_OBJECT
public:
    explicit ServerTaskDialog(QWidget* parent = nullptr);

    // Set by the caller before showing: the complete JSON command (access key included) and the
    // time-out in seconds (also the progress bar's maximum).
    QString command;
    int timeout = 0;
    // Read by the caller: the task's result (the final params); empty unless the task ended well.
    QString result;

    QLabel* statusLabel = nullptr;      // status line
    QProgressBar* elapsedBar = nullptr; // elapsed seconds, text "mm:ss"
    QLabel* stageLabel = nullptr;       // stage line
    QTimer* sendDelayTimer = nullptr;   // first tick sends the command
    TaskRunner* runner = nullptr;

    // How the last run ended. exec() returns QDialog::Accepted only when the task ended well.
    const TaskOutcome& outcome() const { return m_outcome; }

    // Shows the window (created on first use, kept for the next task) modally for the command.
    static TaskOutcome run(const QString& command, int timeoutSeconds);

    void reject() override; // a running task cannot be abandoned from the window

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void FormShow();
    void onSendDelay();
    void onFinished(const TaskOutcome& outcome);

    TaskOutcome m_outcome;
};

} // namespace vessar::session
