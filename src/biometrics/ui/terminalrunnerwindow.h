#pragma once
// The terminal task runner window of every family (caption and objectName from the family:
// "Hikvision - выполнение операции" TForm78, "Dahua - выполнение операции" TForm84, ...): the stage
// line, the log of the run, a progress bar, "Закрыть", and for the families with one the
// elapsed-time clock Label1 driven by Timer2 (1000 ms). The course is the family's
// (family.makeRunner, terminalrunnerbase.h). The caller fills the input and shows it modally; the
// run starts 50 ms after the show and follows its server tasks without blocking the window. Modes
// that end by themselves close it with 1 or 7; the synchronisations leave it open with the log
// until the operator closes it.
#include "biometrics/terminalrunnerbase.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vessar::biometrics {

class TerminalRunnerWindow : public QDialog {
    Q_OBJECT
public:
    explicit TerminalRunnerWindow(const TerminalFamily& family, QWidget* parent = nullptr);
    ~TerminalRunnerWindow() override;

    // The family's window, created on first use and kept.
    static TerminalRunnerWindow* instance(const TerminalFamily& family, QWidget* parent = nullptr);

    TerminalRunInput input;

    QString taskError() const { return m_runner->taskError(); }
    QString taskResult() const { return m_runner->taskResult(); }
    TerminalRunnerBase& runner() { return *m_runner; }

    QLabel* stageLine = nullptr;          // Panel2
    QPlainTextEdit* logView = nullptr;    // Memo1
    QProgressBar* progressBar = nullptr;
    QPushButton* closeButton = nullptr;   // "Закрыть"
    QTimer* startTimer = nullptr;         // Timer1: 50 ms, one tick
    QLabel* clockLabel = nullptr;         // Label1 (families with a clock only)
    QTimer* clockTimer = nullptr;         // Timer2: 1000 ms (families with a clock only)

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void onStart();
    void onFinished(int result, bool closeWindow);

    TerminalRunnerBase* m_runner;
    bool m_cursorSet = false;
};

} // namespace vessar::biometrics
