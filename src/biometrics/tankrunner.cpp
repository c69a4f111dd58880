/*
 * Runs the Tank operations, chosen in run() by the mode text. The full course is a chain of
 * callbacks: the capacity check leads to clearTerminal, its success to loadTerminal, and the load
 * then reports through onLoadProgress and onLoadEnd. Those two share the log line, its starting
 * text and the last counters, which loadTerminal resets before the task starts. For the per-person
 * course this class only supplies the steps and the closing line, and the base class walks through
 * them.
 */
#include "biometrics/tankrunner.h"

#include "biometrics/tanksync.h"
#include "biometrics/terminaltaskwait.h"

namespace vessar::biometrics {

TankRunner::TankRunner(const TerminalFamily& family, QObject* parent) : TerminalRunnerBase(family, parent) {}

TerminalRunnerBase* MakeTankRunner(const TerminalFamily& family, QObject* parent) { return new TankRunner(family, parent); }

void TankRunner::run()
{
    const QString& mode = m_in.runMode;
    if (mode == QLatin1String("fullsync")) {
        runFullSync();
        return;
    }
    if (mode == QLatin1String("sync")) {
        // With no task lines the stage text and the clock are left alone, but runStepSync is still
        // called.
        if (!m_in.taskLines.isEmpty()) {
            setStage(QString());
            startElapsedClock();
        }
        runStepSync();
        return;
    }
    runSingleCommandOf({"clearall", "restart", "gettime", "getdvsability"});
}

// ---- full synchronisation -------------------------------------------------------------------

void TankRunner::runFullSync()
{
    startElapsedClock();
    // With nobody to load there is no number to hold against the capacity, so the check is passed
    // over and the terminal is cleared at once.
    if (m_in.loadCount < 1) {
        clearTerminal();
        return;
    }
    runCapacityCheck(&TankFaceCapacity, false, [this] { clearTerminal(); });
}

void TankRunner::clearTerminal()
{
    setStage(QStringLiteral("этап 1 из 2"));
    addLine(QStringLiteral("] Удаляем все данные из терминала"));
    // The load starts only from the callback of a successful clearall, so persons are not loaded
    // into a terminal that refused to be emptied.
    runTask(QStringLiteral("clearall"), std::nullopt, std::nullopt, m_in.termIp, m_in.termPort, true,
            [this](const StageOutcome& o) {
                if (stageSucceeded(o))
                    loadTerminal();
            });
}

void TankRunner::loadTerminal()
{
    setProgress(0);
    setStage(QStringLiteral("этап 2 из 2"));
    m_loadLine = addLine(QStringLiteral("] Загружаем фото пользователей в терминал"));
    // The line keeps the time it was started at; the counters are appended to it.
    m_loadText = m_log.at(m_loadLine);
    m_firstCounters = true;
    // No real count is -1, so even a first report of 0 loaded and 0 failed differs and restarts
    // the time limit.
    m_last = {-1, -1, -1};
    runLoadTask([this](const QString& params) { onLoadProgress(params); },
                [this](const QString& params) { onLoadEnd(params); });
}

// The text is rebuilt from m_loadText each time, so new counters replace the previous ones instead
// of piling up behind them.
void TankRunner::setLoadLine(const LoadCounters& c) { setLine(m_loadLine, m_loadText + CountersText(c)); }

void TankRunner::onLoadProgress(const QString& params)
{
    const std::optional<LoadCounters> c = TankLoadCounters(params);
    if (!c) {
        failLoadParams();
        return;
    }
    // Only a moving count proves the load alive: the time limit starts again with it.
    if (c->loaded != m_last.loaded || c->failed != m_last.failed)
        wait()->restartClock();
    m_last = *c;
    std::optional<int> maximum;
    // The maximum is set once, one above the total: with 100 persons it is 101, so 97 loaded and 3
    // failed put the bar at 100, and the last step is left to onLoadEnd.
    if (m_firstCounters)
        maximum = c->total + 1;
    m_firstCounters = false;
    setProgress(c->loaded + c->failed, maximum);
    setLoadLine(*c);
}

void TankRunner::onLoadEnd(const QString& params)
{
    const std::optional<LoadCounters> c = TankLoadCounters(params);
    setProgress(m_progressMax);
    // Unreadable final counters are shown as default ones, and endLoad is told by its argument
    // that they could not be read.
    setLoadLine(c.value_or(LoadCounters{}));
    endLoad(c.has_value());
}

// ---- per-person synchronisation -------------------------------------------------------------

QList<TerminalRunnerBase::SyncStep> TankRunner::syncSteps(const TerminalTaskLine& line) const
{
    // The order matters: clearuser after adduser would take the person off the terminal again.
    SyncStep remove;
    remove.header = QStringLiteral("] Удаляем пользователя из терминала ");
    remove.operation = QStringLiteral("clearuser");
    remove.param2 = line.personId;
    SyncStep add;
    add.header = QStringLiteral("] Добавляем пользователя в терминал ");
    add.operation = QStringLiteral("adduser");
    add.param2 = line.personId;
    add.param3 = line.keyNumber;
    // No key number: the person has no access here and stays removed.
    add.skipped = line.keyNumber.isEmpty();
    return {remove, add};
}

QString TankRunner::syncClosingLine(bool anyFailed) const
{
    return anyFailed ? QStringLiteral("] Синхронизация выполнена с ошибками") : QStringLiteral("] Синхронизация выполнена");
}

} // namespace vessar::biometrics
