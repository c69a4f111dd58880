#include "support/stallmeter.h"

#include <algorithm>

namespace testsupport {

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
    m_clock.start();
    m_lastTickMs = 0;
    m_timer.start();
}

void StallMeter::tick()
{
    const qint64 now = m_clock.elapsed();
    m_longestMs = std::max(m_longestMs, now - m_lastTickMs);
    m_lastTickMs = now;
    ++m_ticks;
}

void StallMeter::stop()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    m_longestMs = std::max(m_longestMs, m_clock.elapsed() - m_lastTickMs);
    m_lastTickMs = m_clock.elapsed();
}

qint64 StallMeter::longestMs() const
{
    if (!m_timer.isActive())
        return m_longestMs;
    return std::max(m_longestMs, m_clock.elapsed() - m_lastTickMs);
}

QString StallMeter::line() const { return QStringLiteral("longest stall: %1 ms").arg(longestMs()); }

qint64 StallMeter::measure(const std::function<void()>& action)
{
    start();
    action();
    stop();
    return longestMs();
}

} // namespace testsupport
