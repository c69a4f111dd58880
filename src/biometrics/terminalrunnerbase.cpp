/*
 * Takes a terminal through server commands one stage at a time and publishes stage text, log,
 * progress and clock as signals. start() resets that state and calls the family's run(), which
 * chains stages: runTask() subscribes to the shared m_wait, starts it and hands its callback one
 * StageOutcome. The callback begins the next stage or closes the run through end() or fail(), so
 * result texts must be set before that. In the per-person course syncStep() and syncLine() call
 * each other until the parsed lines run out.
 */
#include "biometrics/terminalrunnerbase.h"

#include "biometrics/log.h"
#include "biometrics/terminaltaskwait.h"
#include "session/sessionstate.h"

namespace vessar::biometrics {

// The field order is the one ParseTaskLine() reads back, so both must change together. Values are
// not escaped: a TAB inside a name would shift the fields after it.
QString TerminalTaskLine::text() const
{
    return QStringList{ip, keyNumber, controllerName, personId, kind, terminalName, port}.join(QLatin1Char('\t'));
}

std::optional<TerminalTaskLine> ParseTaskLine(const QString& line)
{
    QStringList f = line.split(QLatin1Char('\t'));
    // Seven values with a closing TAB split into eight parts, and dropping the empty last one
    // leaves seven. Two closing TABs still leave eight, and the line is refused.
    if (!f.isEmpty() && f.last().isEmpty())
        f.removeLast();
    if (f.size() != 7)
        return std::nullopt;
    return TerminalTaskLine{f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
}

// m_family is a reference, so the descriptor passed in must outlive the runner.
TerminalRunnerBase::TerminalRunnerBase(const TerminalFamily& family, QObject* parent)
    : QObject(parent), m_family(family), m_wait(new TerminalTaskWait(family, this))
{
    m_clock = [] { return QTime::currentTime(); };
}

TerminalRunnerBase::~TerminalRunnerBase() = default;

void TerminalRunnerBase::setTiming(const session::TaskTiming& timing) { m_wait->setTiming(timing); }
void TerminalRunnerBase::setServer(const QString& host, quint16 port) { m_wait->setServer(host, port); }

QString TerminalRunnerBase::unexpectedAnswer(const QString& answer)
{
    return QStringLiteral("Неожиданный ответ сервера: ") + answer;
}

QString TerminalRunnerBase::timeOutText() { return QStringLiteral("Превышен интервал ожидания для запроса"); }

// Gives the time with its bracket still open, such as "[9:05:07"; the text handed to addLine()
// closes it with its leading "] ".
QString TerminalRunnerBase::stamp() const { return QStringLiteral("[") + m_clock().toString(QStringLiteral("H:mm:ss")); }

int TerminalRunnerBase::addLine(const QString& text)
{
    m_log.push_back(stamp() + text);
    emit logChanged(m_log);
    return static_cast<int>(m_log.size()) - 1;
}

// Replaces the whole line, time stamp included, so callers pass the old line plus their addition.
// An index outside the log is ignored.
void TerminalRunnerBase::setLine(int index, const QString& text)
{
    if (index < 0 || index >= m_log.size())
        return;
    m_log[index] = text;
    emit logChanged(m_log);
}

void TerminalRunnerBase::setStage(const QString& text)
{
    m_stage = text;
    emit stageChanged(text);
}

void TerminalRunnerBase::setProgress(int value, std::optional<int> maximum)
{
    if (maximum)
        m_progressMax = *maximum;
    m_progress = qMin(value, m_progressMax);
    emit progressChanged(m_progress, m_progressMax);
}

void TerminalRunnerBase::startElapsedClock()
{
    m_elapsedSeconds = 0;
    m_elapsedText = QStringLiteral("00:00");
    m_elapsedRunning = true;
    emit elapsedChanged(m_elapsedText);
    emit elapsedRunningChanged(true);
}

// A tick that arrives after end() is ignored, which keeps the final time on display. 75 seconds
// give "01:15" and 6000 give "100:00".
void TerminalRunnerBase::tickElapsedClock()
{
    if (!m_elapsedRunning)
        return;
    ++m_elapsedSeconds;
    m_elapsedText = QStringLiteral("%1:%2")
                        .arg(m_elapsedSeconds / 60, 2, 10, QLatin1Char('0'))
                        .arg(m_elapsedSeconds % 60, 2, 10, QLatin1Char('0'));
    emit elapsedChanged(m_elapsedText);
}

// Settles the runner's state before finished() goes out, so a slot that reads isRunning() or
// starts another run from it finds the old one closed. Clearing m_lines invalidates references
// into it, which matters to syncStep().
void TerminalRunnerBase::end(int result, bool closeWindow)
{
    m_wait->stop();
    m_running = false;
    m_lines.clear();
    if (m_elapsedRunning) {
        m_elapsedRunning = false;
        emit elapsedRunningChanged(false);
    }
    emit finished(result, closeWindow);
}

void TerminalRunnerBase::fail(const QString& error)
{
    m_taskError = error;
    end(No, true);
}

void TerminalRunnerBase::runTask(const QString& operation, const std::optional<QString>& param2,
                                 const std::optional<QString>& param3, const QString& ip, const QString& port,
                                 bool clockProgress, Next next)
{
    // Drops whatever an earlier stage left connected, including the progressed() handler that
    // runLoadTask() adds. Otherwise a signal of the shared wait would also reach the old stage's
    // callback.
    QObject::disconnect(m_wait, nullptr, this, nullptr);
    m_clockProgress = clockProgress;
    auto deliver = [this, next](StageOutcome::Kind kind, const QString& text) {
        // Disconnecting comes before next because next may call runTask() again for the following
        // stage. Done afterwards, it would tear down the connections just made, and that stage's
        // outcome would never arrive.
        QObject::disconnect(m_wait, nullptr, this, nullptr);
        next(StageOutcome{kind, text});
    };
    // Turns add to the current value, so a stage that should start from zero needs a reset first.
    // From zero, a limit of 5000 is reached after 50 turns.
    connect(m_wait, &TerminalTaskWait::turned, this, [this] {
        if (m_clockProgress)
            setProgress(m_progress + 100);
    });
    connect(m_wait, &TerminalTaskWait::commandFailed, this,
            [deliver](const QString& t) { deliver(StageOutcome::Kind::CommandError, t); });
    connect(m_wait, &TerminalTaskWait::notTask, this, [deliver](const QString& t) { deliver(StageOutcome::Kind::NotTask, t); });
    connect(m_wait, &TerminalTaskWait::succeeded, this, [deliver](const QString& t) { deliver(StageOutcome::Kind::Ok, t); });
    connect(m_wait, &TerminalTaskWait::failed, this, [deliver](const QString& t) { deliver(StageOutcome::Kind::Failure, t); });
    connect(m_wait, &TerminalTaskWait::timedOut, this, [deliver] { deliver(StageOutcome::Kind::TimedOut, {}); });
    m_wait->start(TerminalCommandBody(m_family, operation, param2, param3, ip, port, session::state().serverAccessKey()),
                  m_in.timeoutMs);
}

void TerminalRunnerBase::start(const TerminalRunInput& input)
{
    m_wait->stop();
    m_in = input;
    m_running = true;
    m_taskError.clear();
    m_taskResult.clear();
    m_log.clear();
    emit logChanged(m_log);
    setStage(QString());
    setProgress(0, qMax(0, m_in.timeoutMs));
    m_elapsedSeconds = 0;
    m_elapsedText.clear();
    if (m_elapsedRunning) {
        m_elapsedRunning = false;
        emit elapsedRunningChanged(false);
    }
    emit elapsedChanged(m_elapsedText);
    // run() can end the run before start() returns, for instance on an empty address, so
    // finished() must be connected before start() is called.
    run();
}

// ---- single commands ------------------------------------------------------------------------

void TerminalRunnerBase::runSingleCommand()
{
    setStage(QStringLiteral("этап 1 из 1"));
    addLine(QStringLiteral("] Выполняется команда"));
    runTask(m_in.runMode, std::nullopt, std::nullopt, m_in.termIp, m_in.termPort, true, [this](const StageOutcome& o) {
        switch (o.kind) {
        case StageOutcome::Kind::Ok:
            m_taskResult = o.text;
            end(Ok, true);
            return;
        case StageOutcome::Kind::CommandError:
        case StageOutcome::Kind::Failure:
            fail(o.text);
            return;
        case StageOutcome::Kind::NotTask:
            // Without a task nothing was done: saying so is the only sound end.
            fail(unexpectedAnswer(o.text));
            return;
        case StageOutcome::Kind::TimedOut:
            setProgress(m_progressMax);
            fail(timeOutText());
            return;
        }
    });
}

void TerminalRunnerBase::runSingleCommandOf(std::initializer_list<const char*> modes)
{
    if (m_in.termIp.isEmpty()) {
        fail(QStringLiteral("Пустой IP-адрес"));
        return;
    }
    for (const char* mode : modes) {
        if (m_in.runMode == QLatin1String(mode)) {
            runSingleCommand();
            return;
        }
    }
    fail(QStringLiteral("Неизвестная команда"));
}

// ---- full synchronisation -------------------------------------------------------------------

bool TerminalRunnerBase::stageSucceeded(const StageOutcome& o)
{
    // Names the stage in the error, as in "... (этап 2 из 6)". On false the run is already over
    // and finished() has been emitted, so the caller must return without starting another stage.
    const QString at = QStringLiteral(" (") + m_stage + QStringLiteral(")");
    switch (o.kind) {
    case StageOutcome::Kind::Ok: return true;
    case StageOutcome::Kind::CommandError:
    case StageOutcome::Kind::Failure: fail(o.text + at); return false;
    // A stage the server did not take as a task did nothing: the terminal would be loaded on top
    // of what it still holds.
    case StageOutcome::Kind::NotTask: fail(unexpectedAnswer(o.text) + at); return false;
    case StageOutcome::Kind::TimedOut: fail(timeOutText() + at); return false;
    }
    return false;
}

void TerminalRunnerBase::runCapacityCheck(std::optional<int> (*capacityOf)(const QString&), bool answerKeptOnRefusal,
                                          std::function<void()> next)
{
    setStage(QStringLiteral("определяем емкость терминала"));
    runTask(QStringLiteral("getdvsability"), std::nullopt, std::nullopt, m_in.termIp, m_in.termPort, true,
            [this, capacityOf, answerKeptOnRefusal, next](const StageOutcome& o) {
                const QString at = QStringLiteral(" (") + m_stage + QStringLiteral(")");
                const QString noCapacity = QStringLiteral("Не удалось определить емкость терминала");
                switch (o.kind) {
                case StageOutcome::Kind::TimedOut: fail(timeOutText()); return;
                case StageOutcome::Kind::CommandError:
                case StageOutcome::Kind::Failure: fail(o.text + at); return;
                case StageOutcome::Kind::NotTask: fail(noCapacity); return;
                case StageOutcome::Kind::Ok: break;
                }
                // Stored ahead of both checks so that an unreadable and a too small capacity each
                // leave the answer in taskResult(); a passed check clears it again below.
                if (answerKeptOnRefusal)
                    m_taskResult = o.text;
                const std::optional<int> capacity = capacityOf(o.text);
                if (!capacity) {
                    fail(noCapacity);
                    return;
                }
                // An exact fit passes: a capacity of 1000 takes a loadCount of 1000 and refuses
                // 1001.
                if (*capacity < m_in.loadCount) {
                    fail(QStringLiteral("Емкость терминала (%1) меньше количества ключей предназначенных для загрузки (%2)")
                             .arg(*capacity)
                             .arg(m_in.loadCount));
                    return;
                }
                if (answerKeptOnRefusal)
                    m_taskResult.clear();
                setProgress(0);
                next();
            });
}

void TerminalRunnerBase::runLoadTask(std::function<void(const QString&)> onProgress,
                                     std::function<void(const QString&)> onOk)
{
    // Wait turns do not move the bar here. The onProgress connection has to follow this call,
    // because runTask() begins by dropping every connection from m_wait to this runner.
    runTask(QStringLiteral("fullsync"), m_in.ctrlId, std::nullopt, m_in.termIp, m_in.termPort, false,
            [this, onOk](const StageOutcome& o) {
                const QString at = QStringLiteral(" (") + m_stage + QStringLiteral(")");
                switch (o.kind) {
                case StageOutcome::Kind::Ok: onOk(o.text); return;
                case StageOutcome::Kind::CommandError:
                case StageOutcome::Kind::Failure: fail(o.text + at); return;
                case StageOutcome::Kind::NotTask: fail(unexpectedAnswer(o.text) + at); return;
                case StageOutcome::Kind::TimedOut:
                    // Unlike the other failures this one ends with Ok and an open window, and
                    // taskError() is not set; the log line is where the error shows.
                    setProgress(m_progressMax);
                    addLine(QStringLiteral("] ОШИБКА синхронизации: ") + timeOutText());
                    end(Ok, false);
                    return;
                }
            });
    // Connected after the task's own signals, with this runner as the context: the task's outcome
    // disconnects it with them.
    connect(m_wait, &TerminalTaskWait::progressed, this, std::move(onProgress));
}

void TerminalRunnerBase::failLoadParams()
{
    fail(QStringLiteral("incorrect answer params (") + m_stage + QStringLiteral(")"));
}

void TerminalRunnerBase::endLoad(bool complete)
{
    if (complete) {
        m_taskResult = QStringLiteral("ok4");
        addLine(QStringLiteral("] Синхронизация завершена"));
    } else {
        // The server said "ok" without the final counters: nothing tells what was loaded.
        addLine(QStringLiteral("] ОШИБКА синхронизации: incorrect answer params (") + m_stage + QStringLiteral(")"));
    }
    end(Ok, false);
}

// ---- per-person synchronisation -------------------------------------------------------------

QList<TerminalRunnerBase::SyncStep> TerminalRunnerBase::syncSteps(const TerminalTaskLine&) const { return {}; }

QString TerminalRunnerBase::syncClosingLine(bool anyFailed) const
{
    return anyFailed ? QStringLiteral("] Синхронизация не выполнена") : QStringLiteral("] Синхронизация выполнена");
}

void TerminalRunnerBase::runStepSync()
{
    if (m_in.taskLines.isEmpty()) {
        fail(QStringLiteral("Пустой список заданий"));
        return;
    }
    // Counted before parsing, so a malformed line keeps its share of the stage total. Three lines
    // of six steps give "из 18" even when one is passed over and the count stops at 12.
    m_totalLines = static_cast<int>(m_in.taskLines.size());
    m_lines.clear();
    for (const QString& l : std::as_const(m_in.taskLines)) {
        if (const auto parsed = ParseTaskLine(l))
            m_lines.push_back(*parsed);
        else
            qCDebug(lcBiometrics) << "task line passed over:" << l;
    }
    m_lineIndex = -1;
    m_handled = 0;
    m_anyFailed = false;
    syncLine();
}

void TerminalRunnerBase::syncLine()
{
    ++m_lineIndex;
    if (m_lineIndex >= m_lines.size()) {
        addLine(syncClosingLine(m_anyFailed));
        end(Ok, false);
        return;
    }
    m_lineFailed = false;
    m_steps = syncSteps(m_lines.at(m_lineIndex));
    syncStep(1);
}

// Steps count from 1. Those that send nothing move on by a direct nested call, a sent one from its
// callback. After the last step syncLine() replaces m_steps, or clears m_lines through end(), so
// line and s must not be touched after a nested call.
void TerminalRunnerBase::syncStep(int step)
{
    if (step > m_steps.size()) {
        ++m_handled;
        syncLine();
        return;
    }
    const TerminalTaskLine& line = m_lines.at(m_lineIndex);
    const SyncStep& s = m_steps.at(step - 1);
    setProgress(0);
    const int perLine = syncStepCount();
    // With 6 steps a line and 2 lines, step 2 of the second line gives 6 * 1 + 2, shown as "этап 8
    // из 12".
    setStage(QStringLiteral("этап %1 из %2").arg(perLine * m_handled + step).arg(perLine * m_totalLines));
    const QString header = s.header + QLatin1Char('"') + line.terminalName;
    // The order of these checks decides the wording: after a failure that skips the line, even an
    // unwanted step is logged as "пропуск этапа", and further down sendsNothing wins over a false
    // supported.
    if (step > 1 && m_lineFailed && failedStepSkipsLine()) {
        addLine(header + QStringLiteral("\": пропуск этапа"));
        syncStep(step + 1);
        return;
    }
    if (s.skipped) {
        addLine(header + QStringLiteral("\": пропуск этапа"));
        syncStep(step + 1);
        return;
    }
    if (!s.wanted) {
        addLine(header + QStringLiteral("\": не требуется"));
        syncStep(step + 1);
        return;
    }
    m_headerLine = addLine(header + QStringLiteral("\":"));
    if (s.sendsNothing) {
        setLine(m_headerLine, m_log.at(m_headerLine) + QStringLiteral(" OK"));
        syncStep(step + 1);
        return;
    }
    // Not counted as a failure: m_lineFailed stays as it was, and the line's later steps still get
    // their turn.
    if (!s.supported) {
        setLine(m_headerLine, m_log.at(m_headerLine) + QStringLiteral(" не поддерживается"));
        syncStep(step + 1);
        return;
    }
    // The callback captures the step number and not line or s, which are references into lists
    // that may be replaced before the answer arrives.
    runTask(s.operation, s.param2, s.param3, line.ip, line.port, true, [this, step](const StageOutcome& o) {
        QString tail;
        switch (o.kind) {
        case StageOutcome::Kind::Ok: tail = QStringLiteral(" OK"); break;
        case StageOutcome::Kind::CommandError:
        case StageOutcome::Kind::Failure: tail = QStringLiteral(" Ошибка - ") + o.text; break;
        // A step the server did not take as a task was not done.
        case StageOutcome::Kind::NotTask: tail = QStringLiteral(" Ошибка - ") + unexpectedAnswer(o.text); break;
        case StageOutcome::Kind::TimedOut: tail = QStringLiteral(" Ошибка - превышен интервал ожидания"); break;
        }
        // A failure marks the line and the whole run but does not end the run; the next terminals
        // are still handled.
        if (o.kind != StageOutcome::Kind::Ok) {
            m_lineFailed = true;
            m_anyFailed = true;
        }
        setLine(m_headerLine, m_log.at(m_headerLine) + tail);
        syncStep(step + 1);
    });
}

// ---- a family without a course --------------------------------------------------------------

namespace {
class NoCourseRunner : public TerminalRunnerBase {
public:
    using TerminalRunnerBase::TerminalRunnerBase;

protected:
    void run() override { fail(QStringLiteral("Неизвестная команда")); }
};
} // namespace

// A missing makeRunner yields a runner whose start() fails at once through finished(), rather than
// a null pointer the caller would have to check for.
TerminalRunnerBase* MakeTerminalRunner(const TerminalFamily& family, QObject* parent)
{
    if (family.makeRunner)
        return family.makeRunner(family, parent);
    qCWarning(lcBiometrics) << "no task runner course for the terminal family" << family.command;
    return new NoCourseRunner(family, parent);
}

} // namespace vessar::biometrics
