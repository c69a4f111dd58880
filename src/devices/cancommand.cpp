/*
 * Sends a command for a CAN device through the server and waits for its result. The runner's
 * start() posts the command and receives a task id, then turn() asks for that task again and again
 * until finish() stores the result and emits the signal. Failures travel in the same string as
 * results, marked with kCanErrorMark, which IsCanError and CanErrorReason read back. A generation
 * number ties every callback to its run, so late replies and timers are ignored. execcandvscommand
 * wraps this in a blocking call, and the last functions build a mode frame and format a version
 * answer.
 */
#include "devices/cancommand.h"

#include "devices/log.h"
#include "platform/text/numbers.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"

#include <QEventLoop>

using vessar::session::jsonansw;
using vessar::session::MakeJsonObjectText;

namespace vessar::devices {

namespace {

// One timing shared by all runners. start() takes a copy, so a change made during a run applies
// from the next start.
CanCommandTiming& timingStore()
{
    static CanCommandTiming t;
    return t;
}

std::function<void(bool)>& busyHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

// Walks back two hex characters at a time: "010203" becomes "030201". An odd first character is
// left out, and empty text stays empty.
QString reversedBytes(const QString& hex)
{
    QString out;
    for (qsizetype i = hex.size() - 2; i >= 0; i -= 2)
        out += hex.mid(i, 2);
    return out;
}

} // namespace

CanCommandTiming canCommandTiming() { return timingStore(); }
void SetCanCommandTiming(const CanCommandTiming& timing) { timingStore() = timing; }
void SetCanCommandBusyHook(std::function<void(bool busy)> hook) { busyHook() = std::move(hook); }

CanCommandRunner::CanCommandRunner(QObject* parent) : QObject(parent) {}

// Starting again during a run abandons the earlier one: its callbacks see an older generation and
// return, so it emits no finished signal.
void CanCommandRunner::start(const QString& dvsId, const QString& command, int timeoutMs)
{
    m_timing = canCommandTiming();
    m_active = true;
    m_result.clear();
    m_timeoutMs = timeoutMs;
    m_turns = 0;
    const quint64 gen = ++m_generation;
    const auto& st = vessar::session::state();
    // Only eight characters of the id, from the fifth on, go to the server.
    const QString json = MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("cancommand")},
                                             {QStringLiteral("param1"), dvsId.mid(4, 8)},
                                             {QStringLiteral("param2"), command},
                                             {QStringLiteral("accesskey"), st.serverAccessKey()}});
    vessar::session::jsonrequestAsync(this, st.serverHost(), st.serverPort(), json, false, [this, gen](const jsonansw& r) {
        if (gen != m_generation || !m_active)
            return;
        if (!r.error.isEmpty()) {
            finish(QString::fromLatin1(kCanErrorMark) + r.error + r.answer);
            return;
        }
        // Without a task there is nothing to poll, so the run ends at once with an empty result
        // that carries no error mark.
        if (r.answer != QLatin1String("task")) {
            finish(QString());
            return;
        }
        m_taskId = r.params;
        // The time-out counts from the arrival of the task id; the wait for this first reply is
        // not part of it, but the quiet turns are.
        m_clock.start();
        turn();
    });
}

void CanCommandRunner::turn()
{
    if (!m_active)
        return;
    ++m_turns;
    const quint64 gen = m_generation;
    // Shared end of a turn that has no result yet. The time-out is checked only here, between
    // turns, so a reply that arrives late but holds the result is still accepted. The next turn
    // goes through a timer even for a wait of 0, which keeps turns from nesting on the stack.
    auto endOfTurn = [this, gen](int waitMs) {
        if (gen != m_generation || !m_active)
            return;
        if (m_clock.elapsed() >= m_timeoutMs) {
            finish(QString::fromLatin1(kCanErrorMark) + QStringLiteral("Превышен интервал ожидания для запроса"));
            return;
        }
        QTimer::singleShot(waitMs, this, [this, gen] {
            if (gen == m_generation)
                turn();
        });
    };
    // Turns count from 1: with quietTurns at 2, the third turn sends the first poll. The pause is
    // already over when endOfTurn runs, hence its wait of 0.
    if (m_turns <= m_timing.quietTurns) {
        // The first turns only wait: the device needs a moment before the server has anything.
        QTimer::singleShot(m_timing.turnMs, this, [endOfTurn] { endOfTurn(0); });
        return;
    }
    const auto& st = vessar::session::state();
    const QString json = MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("gettask")},
                                             {QStringLiteral("param1"), m_taskId},
                                             {QStringLiteral("accesskey"), st.serverAccessKey()}});
    vessar::session::jsonrequestAsync(this, st.serverHost(), st.serverPort(), json, false,
                                      [this, gen, endOfTurn](const jsonansw& r) {
        if (gen != m_generation || !m_active)
            return;
        // A refused poll ends the command with the server's words, whatever the answer holds:
        // an error with an empty answer is no task still running.
        if (!r.error.isEmpty()) {
            finish(QString::fromLatin1(kCanErrorMark) + r.error + r.answer);
            return;
        }
        // An "ok" without content is turned into an error, so a finished task never yields an
        // empty result.
        if (r.answer == QLatin1String("ok")) {
            finish(r.params.isEmpty() ? QString::fromLatin1(kCanErrorMark) + QStringLiteral("Пустой ответ") : r.params);
            return;
        }
        // A task still running is asked again after a pause, up to the time-out; asking back to
        // back only loads the server.
        const bool running = r.answer.isEmpty() || r.answer == QLatin1String("process")
            || r.answer.contains(QLatin1String("progress"));
        if (!running) {
            finish(QString::fromLatin1(kCanErrorMark) + r.answer);
            return;
        }
        endOfTurn(m_timing.turnMs);
    });
}

// The state is settled before the signal goes out, so a connected slot can read the result or
// start the next command. Raising the generation cuts off callbacks still pending.
void CanCommandRunner::finish(const QString& result)
{
    m_active = false;
    ++m_generation;
    m_result = result;
    emit finished(result);
}

// Blocks the caller but keeps processing events, so other handlers can run before it returns.
QString execcandvscommand(const QString& dvsId, const QString& command, int timeoutMs)
{
    if (busyHook())
        busyHook()(true);
    CanCommandRunner runner;
    QEventLoop loop;
    QObject::connect(&runner, &CanCommandRunner::finished, &loop, &QEventLoop::quit);
    runner.start(dvsId, command, timeoutMs);
    // If the run already ended inside start(), the quit came before exec() and had no effect;
    // entering the loop then would wait forever.
    if (runner.isRunning())
        loop.exec();
    if (busyHook())
        busyHook()(false);
    qCDebug(lcDevices) << "CAN command" << command << "for" << dvsId << "->" << runner.result();
    return runner.result();
}

bool IsCanError(const QString& result) { return result.contains(QLatin1String(kCanErrorMark)); }

QString CanErrorReason(const QString& result)
{
    QString r = result;
    return r.remove(QLatin1String(kCanErrorMark));
}

// The mode is sent plus one as two hex digits: mode 0 gives "0A01070101", mode 9 gives
// "0A0107010A".
QString CanModeFrame(int mode)
{
    return QStringLiteral("0A010701") + QString::number(mode + 1, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// The first line joins tags 255 and 254, each byte-reversed, with a dot: "0201" and "05" give
// "0102.05". The labelled lines follow only for tags that have a value.
QString CanVersionText(const QString& answer)
{
    using vessar::text::FindTlvValue;
    QString text = reversedBytes(FindTlvValue(255, answer, false, false)) + QLatin1Char('.')
        + reversedBytes(FindTlvValue(254, answer, false, false));
    const std::pair<int, const char*> parts[] = {{251, "bl: "}, {252, "fw: "}, {250, "hw: "}};
    for (const auto& [tag, label] : parts) {
        const QString v = FindTlvValue(tag, answer, false, true);
        if (!v.isEmpty())
            text += QLatin1Char('\n') + QString::fromLatin1(label) + v;
    }
    return text;
}

} // namespace vessar::devices
