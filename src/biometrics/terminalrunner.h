#pragma once
// The course of one run of the terminal task runner: a full synchronisation of a terminal, the
// per-person synchronisation over a list of task lines, emptying a terminal, or one single
// command (restart, capabilities, clock). Each stage is a server task followed by a
// TerminalTaskWait; the runner keeps the stage line, the time-stamped log and the progress, and
// says at the end whether the window closes by itself (result 1 or 7) or stays open for the
// operator to read the log. No window here: the runner window mirrors the signals.
#include "biometrics/terminalrunnerbase.h"

namespace vessar::biometrics {

class TerminalRunner : public TerminalRunnerBase {
    Q_OBJECT
public:
    explicit TerminalRunner(const TerminalFamily& family, QObject* parent = nullptr);

protected:
    void run() override;
    QList<SyncStep> syncSteps(const TerminalTaskLine& line) const override;
    int syncStepCount() const override { return 6; }

private:
    void runFullSync();
    void fullSyncClears(int stage);
    void fullSyncLoad();
    void onLoadProgress(const QString& params);
    void onLoadOk(const QString& params);
    void runClearAll(int stage);
    QString fullStageText(int n) const { return QStringLiteral("этап %1 из 6").arg(n); }

    // Full-sync load stage.
    int m_loadStage = 0;     // 0 keys, 1 faces, 2 fingerprints
    int m_lastLoaded = -1;
    int m_lastFailed = 0;
    bool m_firstKeys = true;
    int m_loadLines[3] = {-1, -1, -1};
    QString m_loadTexts[3];
};

// The Hikvision course for the family descriptor.
TerminalRunnerBase* MakeHikvisionRunner(const TerminalFamily& family, QObject* parent);

} // namespace vessar::biometrics
