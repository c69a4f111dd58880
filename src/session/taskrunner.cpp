/*
 * Follows one server job at a time from command to outcome. start() sends the command,
 * onStartReply() keeps the task id and starts the timer, and onTick() shows the elapsed time,
 * polls and checks the time-out. onTaskReply() either ends the run or lets the count to the next
 * poll begin again. Outcomes are delivered through finish(), while stop() ends a run silently.
 * Every run has a generation number that its reply callbacks capture, so a reply arriving after
 * the run has ended is dropped.
 */
#include "session/taskrunner.h"

#include "platform/text/numbers.h"
#include "session/sessionstate.h"

#include <mutex>

using vessar::text::HexToInt64Def;
namespace vessar::session {

namespace {

std::mutex g_timingLock;
TaskTiming g_timing;

} // namespace

TaskTiming taskTiming()
{
    std::lock_guard<std::mutex> l(g_timingLock);
    return g_timing;
}

void SetTaskTiming(const TaskTiming& timing)
{
    std::lock_guard<std::mutex> l(g_timingLock);
    g_timing = timing;
}

int TaskErrorCode(const QString& params)
{
    if (params.size() < 2)
        return 0;
    // "1F05" gives 0x1F, that is 31. Text that is not hexadecimal gives 0, so a code of 0 does not
    // mean success; the outcome's kind tells that.
    return static_cast<int>(HexToInt64Def(params.left(2), 0));
}

std::optional<QString> TaskStageText(const QString& answer)
{
    if (answer.contains(QLatin1String("CBASE.FDB in progress")))
        return QStringLiteral("выполняется резервирование CBASE.FDB");
    if (answer.contains(QLatin1String("CBASE.FDB complete")))
        return QStringLiteral("резервирование CBASE.FDB выполнено");
    if (answer.contains(QLatin1String("GBASE.FDB in progress")))
        return QStringLiteral("выполняется резервирование GBASE.FDB");
    // Not an empty string, because onTaskReply() emits an empty stage text to clear the line.
    return std::nullopt;
}

QString TaskStartErrorText(const jsonansw& reply)
{
    QString error = reply.error;
    if (error.contains(QLatin1String("backup in progress")))
        error = QStringLiteral("Резервирование уже выполняется");
    else if (error.contains(QLatin1String("backup path not found")))
        error = QStringLiteral("Не указан путь для резервирования БД");
    return QStringLiteral("Ошибка: ") + error + reply.answer;
}

TaskRunner::TaskRunner(QObject* parent) : QObject(parent)
{
    connect(&m_tick, &QTimer::timeout, this, &TaskRunner::onTick);
}

void TaskRunner::start(const QString& command, int timeoutSeconds)
{
    start(command, timeoutSeconds, vessar::session::state().serverHost(), vessar::session::state().serverPort());
}

void TaskRunner::start(const QString& command, int timeoutSeconds, const QString& host, quint16 port)
{
    ++m_generation;
    m_timing = taskTiming();
    // The run works on its own copy of the timing, so SetTaskTiming() affects the next run only.
    // Values of zero or below fall back to the defaults; a zero msPerSecond would make
    // elapsedSeconds() divide by zero.
    if (m_timing.tickMs <= 0) m_timing.tickMs = 100;
    if (m_timing.pollEveryTicks <= 0) m_timing.pollEveryTicks = 10;
    if (m_timing.msPerSecond <= 0) m_timing.msPerSecond = 1000;
    m_host = host;
    m_port = port;
    m_timeoutSeconds = timeoutSeconds;
    m_taskId.clear();
    m_passes = 0;
    // Set while there is no task id yet, so that onTick() cannot poll before onStartReply() clears
    // it.
    m_requestInFlight = true;
    m_active = true;
    m_outcome = TaskOutcome{};
    // The clock starts before the command is sent, so the wait for the first reply counts towards
    // the time-out.
    m_clock.start();
    emit elapsedChanged(0, QStringLiteral("00:00"));

    const quint64 gen = m_generation;
    jsonrequestAsync(this, host, port, command, false, [this, gen](const jsonansw& reply) {
        if (gen == m_generation && m_active)
            onStartReply(reply);
    });
}

void TaskRunner::stop()
{
    // Moving the generation on makes the callback of a request still under way ignore its reply.
    // m_outcome is left alone, so a run stopped midway still reads as Running there while
    // isRunning() is false.
    ++m_generation;
    m_tick.stop();
    m_active = false;
    m_requestInFlight = false;
}

int TaskRunner::elapsedSeconds() const
{
    return static_cast<int>(m_clock.elapsed() / m_timing.msPerSecond);
}

void TaskRunner::onStartReply(const jsonansw& reply)
{
    m_requestInFlight = false;
    TaskOutcome rejected;
    rejected.kind = TaskOutcome::Kind::Rejected;
    rejected.code = 2;
    if (!reply.error.isEmpty()) {
        rejected.message = TaskStartErrorText(reply);
        finish(rejected);
        return;
    }
    // Only the exact answer "task" means the server has queued the job; its params then carry the
    // id that each poll sends back.
    if (reply.answer != QLatin1String("task")) {
        rejected.message = QStringLiteral("Ошибка: ") + reply.error + reply.answer;
        finish(rejected);
        return;
    }
    if (reply.params.isEmpty()) {
        rejected.message = QStringLiteral("Не получен ID задачи");
        finish(rejected);
        return;
    }
    m_taskId = reply.params;
    emit statusChanged(QStringLiteral("Ожидание выполнения запроса"));
    m_passes = 0;
    m_tick.start(m_timing.tickMs);
}

void TaskRunner::onTick()
{
    const int s = elapsedSeconds();
    // The precision .2 pads to two digits: 125 seconds show as "02:05". Minutes are not split into
    // hours, so 3600 seconds show as "60:00".
    emit elapsedChanged(s, QString::asprintf("%.2d:%.2d", s / 60, s % 60));
    ++m_passes;
    // Passes also count while a request is under way, but onTaskReply() sets them back to zero, so
    // the pause runs from the last reply and polls never overlap. With the defaults it is about
    // one second.
    if (!m_requestInFlight && m_passes >= m_timing.pollEveryTicks)
        poll();
    // The product is taken in 64 bits, as a long time-out in milliseconds can exceed an int.
    if (m_active && m_clock.elapsed() >= static_cast<qint64>(m_timeoutSeconds) * m_timing.msPerSecond) {
        TaskOutcome out;
        out.kind = TaskOutcome::Kind::TimedOut;
        out.code = 2;
        finish(out);
    }
}

void TaskRunner::poll()
{
    m_requestInFlight = true;
    // The access key is read afresh for each poll because a re-login changes it; host and port
    // stay those given to start().
    const QString json = MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("gettask")},
                                             {QStringLiteral("param1"), m_taskId},
                                             {QStringLiteral("accesskey"), vessar::session::state().serverAccessKey()}});
    const quint64 gen = m_generation;
    jsonrequestAsync(this, m_host, m_port, json, false, [this, gen](const jsonansw& reply) {
        if (gen == m_generation && m_active)
            onTaskReply(reply);
    });
}

void TaskRunner::onTaskReply(const jsonansw& reply)
{
    m_requestInFlight = false;
    if (const auto stage = TaskStageText(reply.answer))
        emit stageChanged(*stage);
    const QString& a = reply.answer;
    if (a == QLatin1String("done") || a == QLatin1String("complete") || a == QLatin1String("ok")) {
        emit stageChanged(QString());
        TaskOutcome out;
        out.kind = TaskOutcome::Kind::Done;
        out.result = reply.params;
        finish(out);
        return;
    }
    if (a == QLatin1String("error")) {
        // A failed task ends as a failure with its code, whatever the code reads as.
        emit stageChanged(QString());
        TaskOutcome out;
        out.kind = TaskOutcome::Kind::Failed;
        out.code = TaskErrorCode(reply.params);
        finish(out);
        return;
    }
    // Any other answer, such as a progress text, means the task goes on; the next poll comes after
    // another full count of passes, until the time-out ends the run.
    m_passes = 0;
}

void TaskRunner::finish(TaskOutcome outcome)
{
    // The state is settled before the signal goes out, so a slot sees isRunning() false and
    // outcome() filled. The new generation discards a poll reply that arrives after a time-out.
    m_tick.stop();
    m_active = false;
    m_requestInFlight = false;
    ++m_generation;
    m_outcome = std::move(outcome);
    emit finished(m_outcome);
}

} // namespace vessar::session
