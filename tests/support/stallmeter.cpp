#include "support/stallmeter.h"

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <time.h>
#endif

namespace testsupport {

namespace {

// The calling thread's processor time in milliseconds; -1 where it is not known.
double threadBusyMs()
{
#if defined(Q_OS_UNIX)
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
        return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
#endif
    return -1;
}

} // namespace

StallMeter::StallMeter(int tickMs)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(tickMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
}

void StallMeter::start()
{
    m_ticks = 0;
    m_longestMs = 0;
    m_longestBusyMs = -1;
    m_clock.start();
    m_lastTickMs = 0;
    m_lastTickBusyMs = threadBusyMs();
    m_timer.start();
}

void StallMeter::gapEnds(qint64 nowMs)
{
    const double busy = threadBusyMs();
    if (nowMs - m_lastTickMs >= m_longestMs) {
        m_longestMs = nowMs - m_lastTickMs;
        m_longestBusyMs = busy < 0 ? -1 : busy - m_lastTickBusyMs;
    }
    m_lastTickMs = nowMs;
    m_lastTickBusyMs = busy;
}

void StallMeter::tick()
{
    gapEnds(m_clock.elapsed());
    ++m_ticks;
}

void StallMeter::stop()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    gapEnds(m_clock.elapsed());
}

qint64 StallMeter::longestMs() const
{
    if (!m_timer.isActive())
        return m_longestMs;
    return std::max(m_longestMs, m_clock.elapsed() - m_lastTickMs);
}

qint64 StallMeter::longestBusyMs() const { return m_longestBusyMs < 0 ? -1 : qint64(m_longestBusyMs + 0.5); }

QString StallMeter::line() const { return QStringLiteral("longest stall: %1 ms").arg(longestMs()); }

qint64 StallMeter::measure(const std::function<void()>& action)
{
    start();
    action();
    stop();
    return longestMs();
}

} // namespace testsupport
