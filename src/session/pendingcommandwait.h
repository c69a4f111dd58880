#pragma once
// The wait for a controller command: the server marks the pending fb_wtt row done (st = 1) once
// the controller has taken the command.
#include "session/servercommands.h"

#include <QObject>
#include <QTimer>

namespace vessar::session {

// Watches one pending fb_wtt row: every poll interval it looks for the row with st = 1; after
// the last round without it, the row is deleted. Timer-driven: the caller's event loop keeps
// running while it waits.
class PendingCommandWait : public QObject {
    Q_OBJECT
public:
    explicit PendingCommandWait(QObject* parent = nullptr);

    void start(qint64 id, const ControllerWaitTiming& timing = controllerWaitTiming());
    bool isRunning() const { return m_id != 0; }
    qint64 id() const { return m_id; }

    // Runs the wait for the row in a local event loop without a window; true when the row was
    // reported done.
    static bool waitFor(qint64 id);

signals:
    // After a check that did not find the row done: the round number (1 .. rounds).
    void progress(int round);
    // Once per start: true when the server marked the row done (the row stays), false after the
    // last round (the row is deleted).
    void finished(bool done);

private:
    void check();
    void finish(bool done);

    QTimer m_timer;
    qint64 m_id = 0;
    int m_round = 0;
    int m_rounds = 0;
};

} // namespace vessar::session
