#pragma once
// The Uface course of the terminal task runner (TForm87): no port in any request, a fixed
// capacity instead of a capability request, the full load emptied by one clearall and reported as
// persons, keys and photos (stages 2 to 4 of 4), the per-person course of four steps on six-field
// lines, "clearall" and "restart" as single commands, and the elapsed-time clock of both
// synchronisations.
#include "biometrics/terminalrunner.h"

namespace vessar::biometrics {

class UfaceRunner : public TerminalRunner {
    Q_OBJECT
public:
    explicit UfaceRunner(const TerminalFamily& family, QObject* parent = nullptr);

protected:
    void run() override;
    QList<SyncStep> syncSteps(const TerminalTaskLine& line) const override;
    int syncStepCount() const override { return 4; }
    QString fullStageText(int n) const override;
    QStringList loadLineTexts() const override;

private:
    void runUfaceFullSync();
    void runUfaceSync();
};

TerminalRunnerBase* MakeUfaceRunner(const TerminalFamily& family, QObject* parent);

} // namespace vessar::biometrics
