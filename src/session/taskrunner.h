#pragma once
// Long server jobs ("tasks"): a command answered with "task" and a task id, then polled with
// gettask until the server reports it finished or failed, or the caller's time-out runs out.
// TaskRunner is the state machine (timer-driven; requests run on a worker thread, so the program
// never waits on the network); ServerTaskDialog is its window.
#include "session/servercommands.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace vessar::session {

// Timing of a task run. Tests shorten it; the defaults are the window's.
struct TaskTiming {
    int startDelayMs = 1000;  // from showing the window to sending the command
    int tickMs = 100;         // one pass of the waiting loop
    int pollEveryTicks = 10;  // gettask after this many passes since the last reply
    int msPerSecond = 1000;   // length of one second of the time-out and the elapsed-time display
};
TaskTiming taskTiming();
void SetTaskTiming(const TaskTiming& timing);

struct TaskOutcome {
    enum class Kind {
        Running,
        Done,      // the server reported the task finished well; `result` holds its params
        Failed,    // the server reported "error"; `code` holds its error code
        TimedOut,  // no end within the time-out
        Rejected,  // the command was not taken (error, no task, no task id); `message` says why
    };
    Kind kind = Kind::Running;
    // Failed: the first two characters of the task's params read as hexadecimal (0 when there
    // are fewer than two or they are not hexadecimal). TimedOut and Rejected: 2 (cancelled).
    int code = 0;
    QString result;
    QString message;

    bool ok() const { return kind == Kind::Done; }
};

// The failure code of an "error" answer's params: the first two characters in hexadecimal.
int TaskErrorCode(const QString& params);
// The stage line for a gettask answer; std::nullopt leaves the line as it is.
std::optional<QString> TaskStageText(const QString& answer);
// The message for a start reply that carries an error (texts the operator understands).
QString TaskStartErrorText(const jsonansw& reply);

class TaskRunner : public QObject {
    Q_OBJECT
public:
    explicit TaskRunner(QObject* parent = nullptr);

    // Sends the JSON command (access key included) to the server and follows the task. The
    // time-out is in seconds. Host and port default to the session's server.
    void start(const QString& command, int timeoutSeconds);
    void start(const QString& command, int timeoutSeconds, const QString& host, quint16 port);
    // Stops following the task (no outcome is delivered).
    void stop();

    bool isRunning() const { return m_active; }
    const TaskOutcome& outcome() const { return m_outcome; }
    QString taskId() const { return m_taskId; }

signals:
    void statusChanged(const QString& text);
    void stageChanged(const QString& text);
    // Whole seconds since the start and their "mm:ss" text.
    void elapsedChanged(int seconds, const QString& text);
    void finished(const TaskOutcome& outcome);

private:
    void onStartReply(const jsonansw& reply);
    void onTick();
    void poll();
    void onTaskReply(const jsonansw& reply);
    void finish(TaskOutcome outcome);
    int elapsedSeconds() const;

    TaskTiming m_timing;
    QString m_host;
    quint16 m_port = 0;
    QString m_taskId;
    int m_timeoutSeconds = 0;
    QElapsedTimer m_clock;
    QTimer m_tick;
    int m_passes = 0;
    bool m_requestInFlight = false;
    bool m_active = false;
    quint64 m_generation = 0; // replies of an earlier run are ignored
    TaskOutcome m_outcome;
};

} // namespace vessar::session
