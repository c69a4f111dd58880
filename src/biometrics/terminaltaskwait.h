#pragma once
// Waiting for a terminal task of the installation's server: the command is sent, the server
// answers "task" with the task id, and the task is polled with gettask until its answer says it
// ended well, failed with the family's failure word, or the stage's time limit ran out. Timer
// driven, requests on a worker thread: the window that waits stays responsive and no nested event
// loop runs. Only "ok" is success and only the failure word is failure; everything else, a failed
// poll included, is waited out.
#include "biometrics/terminalfamily.h"
#include "session/taskrunner.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace vessar::biometrics {

class TerminalTaskWait : public QObject {
    Q_OBJECT
public:
    explicit TerminalTaskWait(const TerminalFamily& family, QObject* parent = nullptr);

    // Turn length and poll rhythm (tickMs, pollEveryTicks) and the length of a second of the time
    // limit (msPerSecond); defaults to session::taskTiming().
    void setTiming(const session::TaskTiming& timing) { m_timing = timing; m_timingSet = true; }
    // The server; defaults to the session's ServerHost and ServerPort.
    void setServer(const QString& host, quint16 port);

    // Sends the command text and, when it is answered "task", follows the task for at most
    // timeoutMs (in milliseconds of the time limit's clock). A running wait is dropped first.
    void start(const QString& commandJson, int timeoutMs);
    // Moves the start of the time limit to now (a stage that made progress gets its full limit).
    void restartClock();
    // Drops the wait: nothing more is signalled.
    void stop();

    bool isRunning() const { return m_active; }
    QString taskId() const { return m_taskId; }
    const TerminalFamily& family() const { return m_family; }

signals:
    // The command's reply carried an error: error + answer.
    void commandFailed(const QString& text);
    // The command's reply was neither an error nor "task": its answer.
    void notTask(const QString& answer);
    // One turn of the wait passed (about every 100 ms of the limit's clock).
    void turned();
    // A "process" answer: its decoded params (progress counters).
    void progressed(const QString& params);
    // "ok": the decoded params.
    void succeeded(const QString& params);
    // The decoded answer containing the failure word.
    void failed(const QString& answer);
    void timedOut();

private:
    void onStartReply(const session::jsonansw& reply);
    void onTick();
    void poll();
    void onPollReply(const session::jsonansw& reply);
    void finish();
    qint64 limitElapsedMs() const;

    const TerminalFamily& m_family;
    session::TaskTiming m_timing;
    bool m_timingSet = false;
    QString m_host;
    quint16 m_port = 0;
    bool m_serverSet = false;
    QString m_taskId;
    int m_timeoutMs = 0;
    QElapsedTimer m_clock;
    QTimer m_tick;
    int m_turns = 0;
    bool m_pollInFlight = false;
    bool m_active = false;
    quint64 m_generation = 0; // replies of a dropped wait are ignored
};

} // namespace vessar::biometrics
