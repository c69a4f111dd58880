#pragma once
// SIGTERM and SIGINT (a service stop, kill, Ctrl+C in a terminal) turned into an ordinary
// notification of the event loop. A signal handler may do next to nothing safely, so it only
// writes the signal's number into a pipe; the loop reads it and emits received(), where the
// program can close the way the operator closes it.
#include <QObject>

#include <signal.h>

class QSocketNotifier;

namespace vessar::app {

// Holds SIGTERM and SIGINT back in the calling thread and in the threads it starts from now on,
// until a TerminationSignals takes them over: a stop request that comes while the program starts
// waits for the handler instead of killing the program halfway.
void HoldTerminationSignals();

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Takes over SIGTERM and SIGINT, and lets a held one through to the handler. One object at a
    // time; a second one installs nothing.
    explicit TerminationSignals(QObject* parent = nullptr);
    // Gives both signals back to what handled them before.
    ~TerminationSignals() override;

    bool installed() const { return m_notifier != nullptr; }

signals:
    void received(int signo);

private:
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previousTerm {};
    struct sigaction m_previousInt {};
};

} // namespace vessar::app
