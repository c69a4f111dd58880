/*
 * Measures whether a slow action keeps the event loop turning. During the action a short timer
 * waits for the caller's condition and pushes one event frame through the simulator; the link's
 * hook notes whether that frame arrives before the action returns, while the StallMeter records
 * the stalls.
 */
#include "support/liveprobe.h"

#include "serversim/eventlink.h"
#include "serversim/serversim.h"
#include "session/eventlink.h"
#include "session/sessionstate.h"

#include <QDateTime>
#include <QtTest/QTest>

#include <cstdio>

namespace testsupport {

LiveProbe::LiveProbe(serversim::ServerSim& sim) : m_sim(sim) {}

// Defined here because the unique_ptr needs the complete EventLink type, which the header only
// declares.
LiveProbe::~LiveProbe() = default;

bool LiveProbe::open()
{
    vessar::session::state().setEventPort(m_sim.eventPort());
    m_link = std::make_unique<vessar::session::EventLink>();
    m_link->hooks().reciveevent = [this](const QString& frame) {
        if (m_inAction && frame == m_frame)
            m_seenDuring = true;
    };
    m_link->hooks().welcomed = [this] { ++m_welcomes; };
    m_link->toggleMonitoring();
    return QTest::qWaitFor([this] { return m_welcomes > 0; }, 10000);
}

LiveProbe::Outcome LiveProbe::run(const QString& what, const std::function<bool()>& begun,
                                  const std::function<void()>& action)
{
    serversim::EventFrameFields e;
    e.time = QDateTime::currentDateTime();
    e.dvs = QStringLiteral("00003A1B2C01");
    e.ev2 = 3;
    e.key = QStringLiteral("777000");
    // The serial makes every frame differ (990001, then 990002), so a late frame of an earlier run
    // is not taken for this one.
    e.id = 990000 + ++m_serial;
    m_frame = serversim::EventLinkServer::eventFrame(e);
    m_seenDuring = false;
    bool pushed = false;
    // Fires only when the action lets the loop turn; if it blocks throughout, nothing is pushed
    // and frameHandledDuring stays false.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!pushed && begun()) {
            pushed = true;
            m_sim.events().push(m_frame);
        }
    });
    watch.start(5);
    m_inAction = true;
    m_meter.start();
    action();
    m_meter.stop();
    m_inAction = false;
    watch.stop();
    Outcome out;
    out.frameHandledDuring = m_seenDuring;
    out.ticksDuring = m_meter.ticks();
    out.longestStallMs = m_meter.longestMs();
    std::printf("%s: %s\n", qPrintable(what), qPrintable(m_meter.line()));
    std::fflush(stdout);
    return out;
}

std::function<bool()> LiveProbe::requestArrived(const QString& command) const
{
    // The baseline is taken at this call: with 3 requests recorded, the condition holds from the
    // fourth. Clearing the simulator's requests in between would delay it.
    const int before = command.isEmpty() ? int(m_sim.requests().size()) : int(m_sim.requestsOf(command).size());
    serversim::ServerSim* sim = &m_sim;
    return [sim, command, before] {
        const int now = command.isEmpty() ? int(sim->requests().size()) : int(sim->requestsOf(command).size());
        return now > before;
    };
}

std::function<bool()> LiveProbe::atOnce()
{
    return [] { return true; };
}

} // namespace testsupport
