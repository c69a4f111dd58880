/*
 * Follows one server task from command to outcome through callbacks. start() sends the command,
 * onStartReply() takes the task id and starts the timer and the clock, onTick() counts turns, lets
 * poll() ask for the state and checks the limit, and onPollReply() turns the decoded answer into a
 * signal. The requests capture m_generation and stop() raises it, so a reply that arrives after
 * the wait was dropped, ended or restarted no longer matches and is ignored.
 */
#include "biometrics/terminaltaskwait.h"

#include "biometrics/log.h"
#include "session/sessionstate.h"

namespace vessar::biometrics {

// The family is held by reference, so it must outlive this object.
TerminalTaskWait::TerminalTaskWait(const TerminalFamily& family, QObject* parent) : QObject(parent), m_family(family)
{
    connect(&m_tick, &QTimer::timeout, this, &TerminalTaskWait::onTick);
}

void TerminalTaskWait::setServer(const QString& host, quint16 port)
{
    m_host = host;
    m_port = port;
    m_serverSet = true;
}

void TerminalTaskWait::start(const QString& commandJson, int timeoutMs)
{
    // Raises the generation before it is captured below, so a reply to an earlier command cannot
    // be taken for this one's.
    stop();
    if (!m_timingSet)
        m_timing = session::taskTiming();
    // Zero or negative values would upset the turn rhythm and the division in limitElapsedMs().
    if (m_timing.tickMs <= 0) m_timing.tickMs = 100;
    if (m_timing.pollEveryTicks <= 0) m_timing.pollEveryTicks = 10;
    if (m_timing.msPerSecond <= 0) m_timing.msPerSecond = 1000;
    if (!m_serverSet) {
        m_host = session::state().serverHost();
        m_port = session::state().serverPort();
    }
    m_timeoutMs = timeoutMs;
    m_taskId.clear();
    m_turns = 0;
    m_active = true;
    m_pollInFlight = true;
    const quint64 gen = m_generation;
    session::jsonrequestAsync(this, m_host, m_port, commandJson, false, [this, gen](const session::jsonansw& reply) {
        if (gen == m_generation && m_active)
            onStartReply(reply);
    });
}

void TerminalTaskWait::restartClock() { m_clock.start(); }

void TerminalTaskWait::stop()
{
    ++m_generation;
    m_tick.stop();
    m_active = false;
    m_pollInFlight = false;
}

void TerminalTaskWait::finish()
{
    stop();
}

// Real time scaled to the limit's clock: with msPerSecond 10, 50 real milliseconds count as 5000.
qint64 TerminalTaskWait::limitElapsedMs() const
{
    return m_clock.elapsed() * 1000 / m_timing.msPerSecond;
}

void TerminalTaskWait::onStartReply(const session::jsonansw& reply)
{
    m_pollInFlight = false;
    // finish() precedes the signal here and at the other endings, so a receiver may call start()
    // at once without the new wait being stopped.
    if (!reply.error.isEmpty()) {
        finish();
        emit commandFailed(reply.error + reply.answer);
        return;
    }
    if (reply.answer != QLatin1String("task")) {
        finish();
        emit notTask(reply.answer);
        return;
    }
    m_taskId = reply.params;
    m_turns = 0;
    m_clock.start();
    m_tick.start(m_timing.tickMs);
    // A turn comes first and the pause after it: the first turn is taken at once, so gettask goes
    // out on the tenth turn, nine pauses after the task started, and every ten turns after that.
    onTick();
}

void TerminalTaskWait::onTick()
{
    const quint64 gen = m_generation;
    ++m_turns;
    // While a poll is unanswered m_turns keeps growing, so the next one goes out on the first turn
    // after the reply.
    if (m_turns >= m_timing.pollEveryTicks && !m_pollInFlight) {
        m_turns = 0;
        poll();
    }
    emit turned();
    if (gen != m_generation || !m_active)
        return; // a receiver of turned() dropped or restarted the wait
    if (limitElapsedMs() >= m_timeoutMs) {
        finish();
        emit timedOut();
    }
}

void TerminalTaskWait::poll()
{
    m_pollInFlight = true;
    const quint64 gen = m_generation;
    session::jsonrequestAsync(this, m_host, m_port, GetTaskText(m_taskId, session::state().serverAccessKey()), false,
                              [this, gen](const session::jsonansw& reply) {
                                  if (gen == m_generation && m_active)
                                      onPollReply(reply);
                              });
}

void TerminalTaskWait::onPollReply(const session::jsonansw& reply)
{
    m_pollInFlight = false;
    if (!reply.error.isEmpty())
        qCDebug(lcBiometrics) << "gettask" << m_taskId << "failed, waiting on:" << reply.error;
    const TerminalTaskAnswer a = DecodeTaskAnswer(m_family, reply);
    switch (a.kind) {
    case TerminalTaskAnswer::Kind::Ok:
        finish();
        emit succeeded(a.params);
        return;
    case TerminalTaskAnswer::Kind::Failure:
        finish();
        emit failed(a.answer);
        return;
    case TerminalTaskAnswer::Kind::Process:
        emit progressed(a.params);
        return;
    case TerminalTaskAnswer::Kind::Pending:
        return;
    }
}

} // namespace vessar::biometrics
