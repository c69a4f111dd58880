#pragma once
// How long the user-interface thread's event loop went without turning. A timer on that thread
// ticks every few milliseconds while the loop runs (also inside a nested loop that waits for a
// worker); the longest gap between two ticks, or between the last tick and the end of the
// measure, is the longest stall: the time the window could neither paint nor take a live frame.
// Tests print it and assert only that the loop turned (ticks during the action), never a time;
// benchmarks print it as a figure.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace testsupport {

class StallMeter {
public:
    explicit StallMeter(int tickMs = 5);
    StallMeter(const StallMeter&) = delete;
    StallMeter& operator=(const StallMeter&) = delete;

    // Starts a new measure (the figures of the last one are dropped).
    void start();
    // Ends the measure; the gap since the last tick counts.
    void stop();
    bool running() const { return m_timer.isActive(); }

    // The longest stall of the measure so far, in milliseconds.
    qint64 longestMs() const;
    // Ticks since start(): more than zero while an action runs means the loop turned during it.
    int ticks() const { return m_ticks; }
    // The time the window's own thread spent working (its processor time) during the longest
    // stall: far below the stall, the thread was waiting for a processor of a busy machine, not
    // working. -1 where the system does not tell a thread's processor time.
    qint64 longestBusyMs() const;
    // "longest stall: 37 ms"
    QString line() const;

    // start(), the action, stop(); returns the longest stall.
    qint64 measure(const std::function<void()>& action);

private:
    void tick();
    void gapEnds(qint64 nowMs);

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTickMs = 0;
    qint64 m_longestMs = 0;
    double m_lastTickBusyMs = 0; // the thread's processor time at the last tick
    double m_longestBusyMs = -1;
    int m_ticks = 0;
};

} // namespace testsupport
