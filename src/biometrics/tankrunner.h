#pragma once
// The Tank course of the terminal task runner (window "Tank - выполнение операции", TForm91):
// a full synchronisation in two stages under the elapsed-time clock (capacity from the face
// database size, clearall, then one load of the persons with their photos reporting a single
// block of counters), the per-person course of two steps per terminal (clearuser, then adduser
// unless the line has no key number; a failed step does not pass over the next), and the
// single commands: clearall is one request here.
#include "biometrics/terminalrunnerbase.h"

namespace vessar::biometrics {

class TankRunner : public TerminalRunnerBase {
    Q_OBJECT
public:
    explicit TankRunner(const TerminalFamily& family, QObject* parent = nullptr);

protected:
    void run() override;
    QList<SyncStep> syncSteps(const TerminalTaskLine& line) const override;
    int syncStepCount() const override { return 2; }
    bool failedStepSkipsLine() const override { return false; }
    QString syncClosingLine(bool anyFailed) const override;

private:
    void runFullSync();
    void clearTerminal();
    void loadTerminal();
    void onLoadProgress(const QString& params);
    void onLoadEnd(const QString& params);
    void setLoadLine(const LoadCounters& c);

    int m_loadLine = -1;
    QString m_loadText;
    bool m_firstCounters = true;
    LoadCounters m_last;
};

TerminalRunnerBase* MakeTankRunner(const TerminalFamily& family, QObject* parent);

} // namespace vessar::biometrics
