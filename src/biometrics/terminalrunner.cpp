/*
 * Drives one terminal through a job chosen by the run mode: a full synchronisation, a per-person
 * one, an emptying or a single command. Long jobs are chains of server tasks, in which the
 * callback of one task starts the next, and a stage that did not succeed starts nothing further. A
 * full synchronisation checks capacity, clears photos, fingerprints and keys, then runs one load
 * task whose progress reports move the log through keys, photos and fingerprints. The m_load
 * members carry that position from one report to the next, so fullSyncLoad must set them before
 * the first report arrives.
 */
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
    // Emptying needs an address. Without one the mode falls through to the single commands, whose
    // list does not contain it.
    if (mode == QLatin1String("clearall") && !m_in.termIp.isEmpty()) {
        runClearAll(1);
        return;
    }
    runSingleCommandOf({"restart", "getdvsability", "gettime", "settime"});
}

// ---- emptying a terminal --------------------------------------------------------------------

void TerminalRunner::runClearAll(int stage)
{
    // Stage runs from 1 to 3 and indexes the table below as stage - 1.
    struct Clear {
        const char* line;
        const char* operation;
        bool skipped;
    };
    // A face-only terminal (kind 2) runs clearface, logs the fingerprint stage as unsupported and
    // then runs clearcard. Keys are cleared for every kind.
    const Clear clears[3] = {
        {"] Удаляем все фото из терминала", "clearface", !KindHasFaces(m_in.termFlag1)},
        {"] Удаляем все отпечатки из терминала", "clearfinger", !KindHasFingers(m_in.termFlag1)},
        {"] Удаляем все ключи из терминала", "clearcard", false},
    };
    const Clear& c = clears[stage - 1];
    setProgress(0);
    setStage(QStringLiteral("этап %1 из 3").arg(stage));
    // Captures the stage by value and is itself copied into the task callback, so it does not
    // depend on this function's local table still existing when the task ends.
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
                // The next clear is sent only after this one succeeded.
                if (stageSucceeded(o))
                    next();
            });
}

// ---- full synchronisation -------------------------------------------------------------------

void TerminalRunner::runFullSync()
{
    // With nothing counted for loading there is no capacity to compare, but the terminal is still
    // emptied and the load task still runs.
    if (m_in.loadCount < 1) {
        fullSyncClears(1);
        return;
    }
    // The clears start from the continuation, so the terminal keeps its data until the check has
    // passed.
    runCapacityCheck(&MaxCardNumber, true, [this] { fullSyncClears(1); });
}

void TerminalRunner::fullSyncClears(int stage)
{
    // Stages 1 to 3 are clears, and the load takes over at 4; the same numbers are shown to the
    // operator.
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
        // A skipped stage moves on directly, without a server task, but still leaves its line in
        // the log.
        fullSyncClears(stage + 1);
        return;
    }
    addLine(QString::fromUtf8(c.line));
    runTask(QString::fromLatin1(c.operation), QStringLiteral("0"), std::nullopt, m_in.termIp, m_in.termPort, true,
            [this, stage](const StageOutcome& o) {
                if (stageSucceeded(o))
                    fullSyncClears(stage + 1);
            });
}

QStringList TerminalRunner::loadLineTexts() const
{
    // The order must follow the load stages 0, 1 and 2, because the position in this list becomes
    // the index into m_loadTexts and m_loadLines. It differs from the order of the clears, where
    // keys come last.
    return {QStringLiteral("] Загружаем все ключи в терминал"), QStringLiteral("] Загружаем все фото в терминал"),
            QStringLiteral("] Загружаем все отпечатки в терминал")};
}

void TerminalRunner::fullSyncLoad()
{
    setProgress(0);
    setStage(fullStageText(4));
    m_loadStage = 0;
    // -1 cannot equal a real count, so the first report always counts as movement, even with 0
    // loaded.
    m_lastLoaded = -1;
    m_lastFailed = 0;
    m_firstKeys = true;
    const QStringList texts = loadLineTexts();
    for (int i = 0; i < 3; ++i)
        m_loadTexts[i] = texts.value(i);
    m_loadLines[0] = addLine(m_loadTexts[0]);
    // -1 marks a line that is not in the log yet; it is added when its stage begins.
    m_loadLines[1] = m_loadLines[2] = -1;
    // Each line keeps the time it was started at; counters are appended to that.
    m_loadTexts[0] = m_log.at(m_loadLines[0]);
    runLoadTask([this](const QString& params) { onLoadProgress(params); },
                [this](const QString& params) { onLoadOk(params); });
}

void TerminalRunner::onLoadProgress(const QString& params)
{
    // The number of blocks tells how far the server is: one for keys, two once photos have begun,
    // three once fingerprints have.
    const auto counters = ParseLoadCounters(params);
    if (!counters) {
        failLoadParams();
        return;
    }
    const QList<LoadCounters>& c = *counters;
    auto writeLine = [this](int stage, const LoadCounters& v) {
        setLine(m_loadLines[stage], m_loadTexts[stage] + CountersText(v));
    };
    auto update = [this, &writeLine](int stage, const LoadCounters& v, std::optional<int> maximum) {
        // The wait clock restarts only when a count has moved. A report that repeats the same
        // numbers leaves it running, so a stalled load is not kept alive by polling alone.
        if (v.loaded != m_lastLoaded || v.failed != m_lastFailed) {
            wait()->restartClock();
            m_lastLoaded = v.loaded;
            m_lastFailed = v.failed;
        }
        setProgress(v.loaded + v.failed, maximum);
        writeLine(stage, v);
    };
    // Closes one stage with its final counters and opens the next. The new line must be added
    // first and its text read back from the log, because later counters are appended to that text
    // with its time. Load stages 1 and 2 are shown as 5 and 6.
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
        // A report with keys alone is ignored once a later stage has begun.
        if (m_loadStage != 0)
            return;
        std::optional<int> maximum;
        // Only the first keys report sets the maximum, one above the total: with 10 keys it is 11,
        // so the bar is not full until onLoadOk fills it.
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
        // Polling can miss the whole photo stage. Coming straight from keys, both changes are made
        // in turn, so the photo line still appears with its final counters before the fingerprint
        // line.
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
    // Anything but 36 characters is replaced by zeros, so value() always has a list and c[0] to
    // c[2] exist. The flag is kept apart and passed to endLoad, which can thus tell real zeros
    // from missing counters.
    const QList<LoadCounters> c = ParseLoadCounters(complete ? params : QString(36, QLatin1Char('0'))).value();
    setProgress(m_progressMax);
    auto writeLine = [this](int stage, const LoadCounters& v) {
        setLine(m_loadLines[stage], m_loadTexts[stage] + CountersText(v));
    };
    auto addStage = [this, &writeLine](int stage, const LoadCounters& v) {
        m_loadLines[stage] = addLine(m_loadTexts[stage]);
        m_loadTexts[stage] = m_log.at(m_loadLines[stage]);
        writeLine(stage, v);
    };
    // Lines for stages that no report had opened are added now, so the log ends with all three
    // whichever stage was seen last. At stage 2 the caption is already at 6.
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
    endLoad(complete);
}

// ---- per-person synchronisation -------------------------------------------------------------

QList<TerminalRunnerBase::SyncStep> TerminalRunner::syncSteps(const TerminalTaskLine& line) const
{
    // Kind "0" covers both, "1" fingerprints only and "2" faces only, the same numbering as
    // TerminalKind.
    const bool faces = line.kind == QLatin1String("0") || line.kind == QLatin1String("2");
    const bool fingers = line.kind == QLatin1String("0") || line.kind == QLatin1String("1");
    const std::optional<QString> key = line.keyNumber;
    const std::optional<QString> person = line.personId;
    // Old data is removed before new data is loaded, with the key removed last and added first.
    // Removals carry only the key number, loads also the person. The syncFace and syncFingers
    // settings enter only the two upload steps, so the removals do not depend on them. For kind
    // "2" both fingerprint steps carry false from the kind.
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
