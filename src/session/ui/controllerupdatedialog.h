#pragma once
// "Обновление контроллера": waits while the server hands a command to a controller, until the
// server marks the pending fb_wtt row done or the wait runs out.
#include "session/servercommands.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QProgressBar;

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

class ControllerUpdateDialog : public QDialog {
    Q_OBJECT
public:
    explicit ControllerUpdateDialog(QWidget* parent = nullptr);

    // The pending row's id; set before showing the window.
    qint64 id = 0;

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;   // 200 ms after showing: starts the wait
    PendingCommandWait* Wait = nullptr;

    // Shows the window (created on first use) modally for the row; true when the row was reported
    // done, false when the wait ran out.
    static bool waitForController(qint64 id);

    void reject() override; // the wait cannot be cut short

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Timer1Timer();
    void onFinished(bool done);
};
