#include "biometrics/terminalrunner.h"

#include "biometrics/log.h"
#include "biometrics/terminaltaskwait.h"
#include "session/sessionstate.h"

namespace vessar::biometrics {

namespace {

const QString kTimeOut = QStringLiteral("Превышен интервал ожидания для запроса");

QString unexpectedAnswer(const QString& answer)
{
    return QStringLiteral("Неожиданный ответ сервера: ") + answer;
}

} // namespace

QString TerminalTaskLine::text() const
{
    return QStringList{ip, keyNumber, controllerName, personId, kind, terminalName, port}.join(QLatin1Char('\t'));
}

std::optional<TerminalTaskLine> ParseTaskLine(const QString& line)
{
    QStringList f = line.split(QLatin1Char('\t'));
    if (!f.isEmpty() && f.last().isEmpty())
        f.removeLast();
    if (f.size() != 7)
        return std::nullopt;
    return TerminalTaskLine{f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
}

struct TerminalRunner::StageOutcome {
    enum class Kind { Ok, CommandError, NotTask, Failure, TimedOut };
    Kind kind = Kind::Ok;
    QString text; // Ok: decoded params; CommandError: error + answer; NotTask: the answer; Failure: decoded answer
};

TerminalRunner::TerminalRunner(const TerminalFamily& family, QObject* parent)
    : QObject(parent), m_family(family), m_wait(new TerminalTaskWait(family, this))
{
    m_clock = [] { return QTime::currentTime(); };
}

TerminalRunner::~TerminalRunner() = default;

void TerminalRunner::setTiming(const session::TaskTiming& timing) { m_wait->setTiming(timing); }
void TerminalRunner::setServer(const QString& host, quint16 port) { m_wait->setServer(host, port); }

QString TerminalRunner::stamp() const { return QStringLiteral("[") + m_clock().toString(QStringLiteral("H:mm:ss")); }

int TerminalRunner::addLine(const QString& text)
{
    m_log.push_back(stamp() + text);
    emit logChanged(m_log);
    return static_cast<int>(m_log.size()) - 1;
}

void TerminalRunner::setLine(int index, const QString& text)
{
    if (index < 0 || index >= m_log.size())
        return;
    m_log[index] = text;
    emit logChanged(m_log);
}

void TerminalRunner::setStage(const QString& text)
{
    m_stage = text;
    emit stageChanged(text);
}

void TerminalRunner::setProgress(int value, std::optional<int> maximum)
{
    if (maximum)
        m_progressMax = *maximum;
    m_progress = qMin(value, m_progressMax);
    emit progressChanged(m_progress, m_progressMax);
}

void TerminalRunner::end(int result, bool closeWindow)
{
    m_wait->stop();
    m_running = false;
    m_lines.clear();
    emit finished(result, closeWindow);
}

void TerminalRunner::fail(const QString& error)
{
    m_taskError = error;
    end(No, true);
}

void TerminalRunner::runTask(const QString& operation, const std::optional<QString>& param2,
                             const std::optional<QString>& param3, const QString& ip, const QString& port,
                             bool clockProgress, Next next)
{
    QObject::disconnect(m_wait, nullptr, this, nullptr);
    m_clockProgress = clockProgress;
    auto deliver = [this, next](StageOutcome::Kind kind, const QString& text) {
        QObject::disconnect(m_wait, nullptr, this, nullptr);
        next(StageOutcome{kind, text});
    };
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

void TerminalRunner::start(const TerminalRunInput& input)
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

    const QString& mode = m_in.runMode;
    if (mode == QLatin1String("fullsync")) {
        runFullSync();
        return;
    }
    if (mode == QLatin1String("sync")) {
        runSync();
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
        runSingle();
        return;
    }
    fail(QStringLiteral("Неизвестная команда"));
}

// ---- single commands ------------------------------------------------------------------------

void TerminalRunner::runSingle()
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
            fail(kTimeOut);
            return;
        }
    });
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
                case StageOutcome::Kind::TimedOut: fail(kTimeOut + at); return;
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
                case StageOutcome::Kind::TimedOut: fail(kTimeOut); return;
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
                case StageOutcome::Kind::TimedOut: fail(kTimeOut + at); return;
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
                    addLine(QStringLiteral("] ОШИБКА синхронизации: ") + kTimeOut);
                    end(Ok, false);
                    return;
                }
            });
    connect(m_wait, &TerminalTaskWait::progressed, this, &TerminalRunner::onLoadProgress);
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
            m_wait->restartClock();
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
        m_wait->restartClock();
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

void TerminalRunner::runSync()
{
    if (m_in.taskLines.isEmpty()) {
        fail(QStringLiteral("Пустой список заданий"));
        return;
    }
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

void TerminalRunner::syncLine()
{
    ++m_lineIndex;
    if (m_lineIndex >= m_lines.size()) {
        addLine(m_anyFailed ? QStringLiteral("] Синхронизация не выполнена") : QStringLiteral("] Синхронизация выполнена"));
        end(Ok, false);
        return;
    }
    m_lineFailed = false;
    syncStep(1);
}

void TerminalRunner::syncStep(int step)
{
    if (step > 6) {
        ++m_handled;
        syncLine();
        return;
    }
    const TerminalTaskLine& line = m_lines.at(m_lineIndex);
    struct Step {
        const char* header;
        const char* operation;
        bool wanted;
        bool supported;
        bool withPerson;
    };
    const bool faces = line.kind == QLatin1String("0") || line.kind == QLatin1String("2");
    const bool fingers = line.kind == QLatin1String("0") || line.kind == QLatin1String("1");
    const Step steps[6] = {
        {"] Удаляем фото из терминала ", "clearface", true, faces, false},
        {"] Удаляем отпечатки из терминала ", "clearfinger", true, fingers, false},
        {"] Удаляем ключ из терминала ", "clearcard", true, true, false},
        {"] Загружаем ключ в терминал ", "addcard", true, true, true},
        {"] Загружаем фото в терминал ", "addface", m_in.syncFace, faces, true},
        {"] Загружаем отпечатки в терминал ", "addfinger", m_in.syncFingers, fingers, true},
    };
    const Step& s = steps[step - 1];
    setProgress(0);
    setStage(QStringLiteral("этап %1 из %2").arg(6 * m_handled + step).arg(6 * m_totalLines));
    const QString header = QString::fromUtf8(s.header) + QLatin1Char('"') + line.terminalName;
    if (step > 1 && m_lineFailed) {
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
    if (!s.supported) {
        setLine(m_headerLine, m_log.at(m_headerLine) + QStringLiteral(" не поддерживается"));
        syncStep(step + 1);
        return;
    }
    runTask(QString::fromLatin1(s.operation), line.keyNumber,
            s.withPerson ? std::optional<QString>(line.personId) : std::nullopt, line.ip, line.port, true,
            [this, step](const StageOutcome& o) {
                QString tail;
                switch (o.kind) {
                case StageOutcome::Kind::Ok: tail = QStringLiteral(" OK"); break;
                case StageOutcome::Kind::CommandError:
                case StageOutcome::Kind::Failure: tail = QStringLiteral(" Ошибка - ") + o.text; break;
                // A step the server did not take as a task was not done.
                case StageOutcome::Kind::NotTask: tail = QStringLiteral(" Ошибка - ") + unexpectedAnswer(o.text); break;
                case StageOutcome::Kind::TimedOut: tail = QStringLiteral(" Ошибка - превышен интервал ожидания"); break;
                }
                if (o.kind != StageOutcome::Kind::Ok) {
                    m_lineFailed = true;
                    m_anyFailed = true;
                }
                setLine(m_headerLine, m_log.at(m_headerLine) + tail);
                syncStep(step + 1);
            });
}

} // namespace vessar::biometrics
