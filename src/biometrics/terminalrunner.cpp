#include "biometrics/terminalrunner.h"

#include "biometrics/terminaltaskwait.h"

namespace vessar::biometrics {

TerminalRunner::TerminalRunner(const TerminalFamily& family, QObject* parent) : TerminalRunnerBase(family, parent) {}

TerminalRunnerBase* MakeHikvisionRunner(const TerminalFamily& family, QObject* parent)
{
    return new TerminalRunner(family, parent);
}

void TerminalRunner::run()
{
    const QString& mode = m_in.runMode;
    if (mode == QLatin1String("fullsync")) {
        runFullSync();
        return;
    }
    if (mode == QLatin1String("sync")) {
        runStepSync();
        return;
    }
    if (m_in.termIp.isEmpty()) {
        fail(QStringLiteral("Пустой IP-адрес"));
        return;
    }
    if (mode == QLatin1String("clearall")) {
        runClearAll(1);
        return;
    }
    if (mode == QLatin1String("restart") || mode == QLatin1String("getdvsability") || mode == QLatin1String("gettime")
        || mode == QLatin1String("settime")) {
        runSingleCommand();
        return;
    }
    fail(QStringLiteral("Неизвестная команда"));
}

// ---- emptying a terminal --------------------------------------------------------------------

void TerminalRunner::runClearAll(int stage)
{
    struct Clear {
        const char* line;
        const char* operation;
        bool skipped;
    };
    const Clear clears[3] = {
        {"] Удаляем все фото из терминала", "clearface", !KindHasFaces(m_in.termFlag1)},
        {"] Удаляем все отпечатки из терминала", "clearfinger", !KindHasFingers(m_in.termFlag1)},
        {"] Удаляем все ключи из терминала", "clearcard", false},
    };
    const Clear& c = clears[stage - 1];
    setProgress(0);
    setStage(QStringLiteral("этап %1 из 3").arg(stage));
    auto next = [this, stage] {
        if (stage == 3)
            end(Ok, true);
        else
            runClearAll(stage + 1);
    };
    if (c.skipped) {
        addLine(QString::fromUtf8(c.line) + QStringLiteral(" - не поддерживается"));
        next();
        return;
    }
    addLine(QString::fromUtf8(c.line));
    runTask(QString::fromLatin1(c.operation), QStringLiteral("0"), std::nullopt, m_in.termIp, m_in.termPort, true,
            [this, next](const StageOutcome& o) {
                const QString at = QStringLiteral(" (") + m_stage + QStringLiteral(")");
                switch (o.kind) {
                case StageOutcome::Kind::Ok: next(); return;
                case StageOutcome::Kind::CommandError:
                case StageOutcome::Kind::Failure: fail(o.text + at); return;
                case StageOutcome::Kind::NotTask: fail(unexpectedAnswer(o.text) + at); return;
                case StageOutcome::Kind::TimedOut: fail(timeOutText() + at); return;
                }
            });
}

// ---- full synchronisation -------------------------------------------------------------------

void TerminalRunner::runFullSync()
{
    if (m_in.loadCount < 1) {
        fullSyncClears(1);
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
                case StageOutcome::Kind::NotTask: fail(QStringLiteral("Не удалось определить емкость терминала")); return;
                case StageOutcome::Kind::Ok: break;
                }
                m_taskResult = o.text;
                const std::optional<int> capacity = MaxCardNumber(o.text);
                if (!capacity) {
                    fail(QStringLiteral("Не удалось определить емкость терминала"));
                    return;
                }
                if (*capacity < m_in.loadCount) {
                    fail(QStringLiteral("Емкость терминала (%1) меньше количества ключей предназначенных для загрузки (%2)")
                             .arg(*capacity)
                             .arg(m_in.loadCount));
                    return;
                }
                m_taskResult.clear();
                setProgress(0);
                fullSyncClears(1);
            });
}

void TerminalRunner::fullSyncClears(int stage)
{
    if (stage > 3) {
        fullSyncLoad();
        return;
    }
    struct Clear {
        const char* line;
        const char* operation;
        bool skipped;
    };
    const Clear clears[3] = {
        {"] Удаляем все фото из терминала", "clearface", m_in.termFlag1 == int(TerminalKind::FingerOnly)},
        {"] Удаляем все отпечатки из терминала", "clearfinger", m_in.termFlag1 == int(TerminalKind::FaceOnly)},
        {"] Удаляем все ключи из терминала", "clearcard", false},
    };
    const Clear& c = clears[stage - 1];
    setStage(fullStageText(stage));
    if (c.skipped) {
        addLine(QString::fromUtf8(c.line) + QStringLiteral(" - не поддерживается"));
        fullSyncClears(stage + 1);
        return;
    }
    addLine(QString::fromUtf8(c.line));
    runTask(QString::fromLatin1(c.operation), QStringLiteral("0"), std::nullopt, m_in.termIp, m_in.termPort, true,
            [this, stage](const StageOutcome& o) {
                const QString at = QStringLiteral(" (") + m_stage + QStringLiteral(")");
                switch (o.kind) {
                case StageOutcome::Kind::Ok: fullSyncClears(stage + 1); return;
                case StageOutcome::Kind::CommandError:
                case StageOutcome::Kind::Failure: fail(o.text + at); return;
                // A stage the server did not take as a task did nothing: the terminal would be
                // loaded on top of what it still holds.
                case StageOutcome::Kind::NotTask: fail(unexpectedAnswer(o.text) + at); return;
                case StageOutcome::Kind::TimedOut: fail(timeOutText() + at); return;
                }
            });
}

void TerminalRunner::fullSyncLoad()
{
    setProgress(0);
    setStage(fullStageText(4));
    m_loadStage = 0;
    m_lastLoaded = -1;
    m_lastFailed = 0;
    m_firstKeys = true;
    m_loadTexts[0] = QStringLiteral("] Загружаем все ключи в терминал");
    m_loadTexts[1] = QStringLiteral("] Загружаем все фото в терминал");
    m_loadTexts[2] = QStringLiteral("] Загружаем все отпечатки в терминал");
    m_loadLines[0] = addLine(m_loadTexts[0]);
    m_loadLines[1] = m_loadLines[2] = -1;
    // Each line keeps the time it was started at; counters are appended to that.
    m_loadTexts[0] = m_log.at(m_loadLines[0]);
    runTask(QStringLiteral("fullsync"), m_in.ctrlId, std::nullopt, m_in.termIp, m_in.termPort, false,
            [this](const StageOutcome& o) {
                const QString at = QStringLiteral(" (") + m_stage + QStringLiteral(")");
                switch (o.kind) {
                case StageOutcome::Kind::Ok: onLoadOk(o.text); return;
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
    connect(wait(), &TerminalTaskWait::progressed, this, &TerminalRunner::onLoadProgress);
}

void TerminalRunner::onLoadProgress(const QString& params)
{
    const auto counters = ParseLoadCounters(params);
    if (!counters) {
        fail(QStringLiteral("incorrect answer params (") + m_stage + QStringLiteral(")"));
        return;
    }
    const QList<LoadCounters>& c = *counters;
    auto writeLine = [this](int stage, const LoadCounters& v) {
        setLine(m_loadLines[stage], m_loadTexts[stage] + CountersText(v));
    };
    auto update = [this, &writeLine](int stage, const LoadCounters& v, std::optional<int> maximum) {
        if (v.loaded != m_lastLoaded || v.failed != m_lastFailed) {
            wait()->restartClock();
            m_lastLoaded = v.loaded;
            m_lastFailed = v.failed;
        }
        setProgress(v.loaded + v.failed, maximum);
        writeLine(stage, v);
    };
    auto change = [this, &writeLine](int from, const LoadCounters& finalFrom, int to, const LoadCounters& v) {
        writeLine(from, finalFrom);
        m_lastLoaded = 0;
        m_lastFailed = 0;
        wait()->restartClock();
        setProgress(0, v.total + 1);
        setStage(fullStageText(4 + to));
        m_loadLines[to] = addLine(m_loadTexts[to]);
        m_loadTexts[to] = m_log.at(m_loadLines[to]);
        writeLine(to, v);
        m_loadStage = to;
    };
    if (c.size() == 1) {
        if (m_loadStage != 0)
            return;
        std::optional<int> maximum;
        if (m_firstKeys)
            maximum = c[0].total + 1;
        m_firstKeys = false;
        update(0, c[0], maximum);
    } else if (c.size() == 2) {
        if (m_loadStage == 0)
            change(0, c[0], 1, c[1]);
        else if (m_loadStage == 1)
            update(1, c[1], c[1].total);
    } else {
        if (m_loadStage == 0) {
            writeLine(0, c[0]);
            change(0, c[0], 1, c[1]);
            change(1, c[1], 2, c[2]);
        } else if (m_loadStage == 1) {
            change(1, c[1], 2, c[2]);
        } else {
            update(2, c[2], c[2].total);
        }
    }
}

void TerminalRunner::onLoadOk(const QString& params)
{
    const bool complete = params.size() == 36;
    const QList<LoadCounters> c = ParseLoadCounters(complete ? params : QString(36, QLatin1Char('0'))).value();
    if (complete)
        m_taskResult = QStringLiteral("ok4");
    setProgress(m_progressMax);
    auto writeLine = [this](int stage, const LoadCounters& v) {
        setLine(m_loadLines[stage], m_loadTexts[stage] + CountersText(v));
    };
    auto addStage = [this, &writeLine](int stage, const LoadCounters& v) {
        m_loadLines[stage] = addLine(m_loadTexts[stage]);
        m_loadTexts[stage] = m_log.at(m_loadLines[stage]);
        writeLine(stage, v);
    };
    if (m_loadStage == 2) {
        writeLine(2, c[2]);
    } else if (m_loadStage == 1) {
        setStage(fullStageText(6));
        writeLine(1, c[1]);
        addStage(2, c[2]);
    } else {
        setStage(fullStageText(6));
        writeLine(0, c[0]);
        addStage(1, c[1]);
        addStage(2, c[2]);
    }
    if (complete)
        addLine(QStringLiteral("] Синхронизация завершена"));
    else
        // The server said "ok" without the final counters: nothing tells what was loaded.
        addLine(QStringLiteral("] ОШИБКА синхронизации: incorrect answer params (") + m_stage + QStringLiteral(")"));
    end(Ok, false);
}

// ---- per-person synchronisation -------------------------------------------------------------

QList<TerminalRunnerBase::SyncStep> TerminalRunner::syncSteps(const TerminalTaskLine& line) const
{
    const bool faces = line.kind == QLatin1String("0") || line.kind == QLatin1String("2");
    const bool fingers = line.kind == QLatin1String("0") || line.kind == QLatin1String("1");
    const std::optional<QString> key = line.keyNumber;
    const std::optional<QString> person = line.personId;
    return {
        {QStringLiteral("] Удаляем фото из терминала "), QStringLiteral("clearface"), true, faces, key, std::nullopt},
        {QStringLiteral("] Удаляем отпечатки из терминала "), QStringLiteral("clearfinger"), true, fingers, key, std::nullopt},
        {QStringLiteral("] Удаляем ключ из терминала "), QStringLiteral("clearcard"), true, true, key, std::nullopt},
        {QStringLiteral("] Загружаем ключ в терминал "), QStringLiteral("addcard"), true, true, key, person},
        {QStringLiteral("] Загружаем фото в терминал "), QStringLiteral("addface"), m_in.syncFace, faces, key, person},
        {QStringLiteral("] Загружаем отпечатки в терминал "), QStringLiteral("addfinger"), m_in.syncFingers, fingers, key, person},
    };
}

} // namespace vessar::biometrics
