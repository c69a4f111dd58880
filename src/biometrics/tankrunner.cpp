#include "biometrics/tankrunner.h"

#include "biometrics/tanksync.h"
#include "biometrics/terminaltaskwait.h"

namespace vessar::biometrics {

namespace {
const QString kNoCapacity = QStringLiteral("Не удалось определить емкость терминала");
} // namespace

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
        if (!m_in.taskLines.isEmpty()) {
            setStage(QString());
            startElapsedClock();
        }
        runStepSync();
        return;
    }
    if (m_in.termIp.isEmpty()) {
        fail(QStringLiteral("Пустой IP-адрес"));
        return;
    }
    if (mode == QLatin1String("clearall") || mode == QLatin1String("restart") || mode == QLatin1String("gettime")
        || mode == QLatin1String("getdvsability")) {
        runSingleCommand();
        return;
    }
    fail(QStringLiteral("Неизвестная команда"));
}

// ---- full synchronisation -------------------------------------------------------------------

void TankRunner::runFullSync()
{
    startElapsedClock();
    if (m_in.loadCount < 1) {
        clearTerminal();
        return;
    }
    setStage(QStringLiteral("определяем емкость терминала"));
    runTask(QStringLiteral("getdvsability"), std::nullopt, std::nullopt, m_in.termIp, m_in.termPort, true,
            [this](const StageOutcome& o) {
                const QString at = QStringLiteral(" (") + m_stage + QStringLiteral(")");
                switch (o.kind) {
                case StageOutcome::Kind::TimedOut: fail(timeOutText()); return;
                case StageOutcome::Kind::CommandError:
                case StageOutcome::Kind::Failure: fail(o.text + at); return;
                case StageOutcome::Kind::NotTask: fail(kNoCapacity); return;
                case StageOutcome::Kind::Ok: break;
                }
                const std::optional<int> capacity = TankFaceCapacity(o.text);
                if (!capacity) {
                    fail(kNoCapacity);
                    return;
                }
                if (*capacity < m_in.loadCount) {
                    fail(QStringLiteral("Емкость терминала (%1) меньше количества ключей предназначенных для загрузки (%2)")
                             .arg(*capacity)
                             .arg(m_in.loadCount));
                    return;
                }
                setProgress(0);
                clearTerminal();
            });
}

void TankRunner::clearTerminal()
{
    setStage(QStringLiteral("этап 1 из 2"));
    addLine(QStringLiteral("] Удаляем все данные из терминала"));
    runTask(QStringLiteral("clearall"), std::nullopt, std::nullopt, m_in.termIp, m_in.termPort, true,
            [this](const StageOutcome& o) {
                const QString at = QStringLiteral(" (") + m_stage + QStringLiteral(")");
                switch (o.kind) {
                case StageOutcome::Kind::Ok: loadTerminal(); return;
                case StageOutcome::Kind::CommandError:
                case StageOutcome::Kind::Failure: fail(o.text + at); return;
                // Not taken as a task: the terminal would be loaded on top of what it holds.
                case StageOutcome::Kind::NotTask: fail(unexpectedAnswer(o.text) + at); return;
                case StageOutcome::Kind::TimedOut: fail(timeOutText() + at); return;
                }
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
    m_last = {-1, -1, -1};
    runTask(QStringLiteral("fullsync"), m_in.ctrlId, std::nullopt, m_in.termIp, m_in.termPort, false,
            [this](const StageOutcome& o) {
                const QString at = QStringLiteral(" (") + m_stage + QStringLiteral(")");
                switch (o.kind) {
                case StageOutcome::Kind::Ok: onLoadEnd(o.text); return;
                case StageOutcome::Kind::CommandError:
                case StageOutcome::Kind::Failure: fail(o.text + at); return;
                case StageOutcome::Kind::NotTask: fail(unexpectedAnswer(o.text) + at); return;
                case StageOutcome::Kind::TimedOut:
                    setProgress(m_progressMax);
                    addLine(QStringLiteral("] ОШИБКА синхронизации: ") + timeOutText());
                    end(Ok, false);
                    return;
                }
            });
    connect(wait(), &TerminalTaskWait::progressed, this, &TankRunner::onLoadProgress);
}

void TankRunner::setLoadLine(const LoadCounters& c) { setLine(m_loadLine, m_loadText + CountersText(c)); }

void TankRunner::onLoadProgress(const QString& params)
{
    const std::optional<LoadCounters> c = TankLoadCounters(params);
    if (!c) {
        fail(QStringLiteral("incorrect answer params (") + m_stage + QStringLiteral(")"));
        return;
    }
    // Only a moving count proves the load alive: the time limit starts again with it.
    if (c->loaded != m_last.loaded || c->failed != m_last.failed)
        wait()->restartClock();
    m_last = *c;
    std::optional<int> maximum;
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
    setLoadLine(c.value_or(LoadCounters{}));
    if (c) {
        m_taskResult = QStringLiteral("ok4");
        addLine(QStringLiteral("] Синхронизация завершена"));
    } else {
        // The server said "ok" without the final counters: nothing tells what was loaded.
        addLine(QStringLiteral("] ОШИБКА синхронизации: incorrect answer params (") + m_stage + QStringLiteral(")"));
    }
    end(Ok, false);
}

// ---- per-person synchronisation -------------------------------------------------------------

QList<TerminalRunnerBase::SyncStep> TankRunner::syncSteps(const TerminalTaskLine& line) const
{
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
