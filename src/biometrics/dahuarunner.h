#pragma once
// The Dahua course of the terminal task runner (TForm84 "Dahua - выполнение операции"): the
// per-person synchronisation in four steps per task line (the person removed, added, given his
// key, and his photo where the card uses it for access) with the elapsed-time clock, and the
// single commands "clearall", "gettime", "settime", "restart". Every step goes to every Dahua
// terminal: the terminal kind is not consulted.
#include "biometrics/terminalrunnerbase.h"

namespace vessar::biometrics {

class DahuaRunner : public TerminalRunnerBase {
    Q_OBJECT
public:
    using TerminalRunnerBase::TerminalRunnerBase;

protected:
    void run() override;
    QList<SyncStep> syncSteps(const TerminalTaskLine& line) const override;
    int syncStepCount() const override { return 4; }
};

TerminalRunnerBase* MakeDahuaRunner(const TerminalFamily& family, QObject* parent);

} // namespace vessar::biometrics
