#pragma once
// The course of one run of the terminal task runner: a full synchronisation of a terminal, the
// per-person synchronisation over a list of task lines, emptying a terminal, or one single
// command (restart, capabilities, clock). Each stage is a server task followed by a
// TerminalTaskWait; the runner keeps the stage line, the time-stamped log and the progress, and
// says at the end whether the window closes by itself (result 1 or 7) or stays open for the
// operator to read the log. No window here: the runner window mirrors the signals.
#include "biometrics/terminalfamily.h"
#include "session/taskrunner.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <optional>

namespace vessar::biometrics {

class TerminalTaskWait;

// What the caller fills before the run.
struct TerminalRunInput {
    QString termIp;
    QString termPort;
    int termFlag1 = 0;     // recognition kind of the terminal
    QString ctrlId;        // fullsync: the controller the terminal serves (12 hexadecimal digits)
    int loadCount = 0;     // fullsync: persons to load; below 1 skips the capacity check
    int timeoutMs = 5000;  // limit of one stage
    QString runMode;       // "fullsync", "sync", "clearall", "restart", "getdvsability", "gettime", "settime"
    QStringList taskLines; // sync: one TAB-separated line per terminal
    // sync: the person card's "Использовать фотографию для доступа", and "Использовать отпечатки
    // для доступа" with at least one finger slot holding a template.
    bool syncFace = false;
    bool syncFingers = false;
};

// One task line of the per-person synchronisation.
struct TerminalTaskLine {
    QString ip;
    QString keyNumber;
    QString controllerName;
    QString personId;
    QString kind;
    QString terminalName;
    QString port;
    QString text() const;
};
// A line split at its TABs: exactly seven fields (a trailing empty field not counted), else none.
std::optional<TerminalTaskLine> ParseTaskLine(const QString& line);

class TerminalRunner : public QObject {
    Q_OBJECT
public:
    enum Result { Ok = 1, No = 7 };

    explicit TerminalRunner(const TerminalFamily& family, QObject* parent = nullptr);
    ~TerminalRunner() override;

    void setTiming(const session::TaskTiming& timing);
    void setServer(const QString& host, quint16 port);
    // The clock of the log lines (default: the local time).
    void setClock(std::function<QTime()> clock) { m_clock = std::move(clock); }

    void start(const TerminalRunInput& input);
    bool isRunning() const { return m_running; }

    QString taskError() const { return m_taskError; }
    QString taskResult() const { return m_taskResult; }
    QString stageLine() const { return m_stage; }
    const QStringList& log() const { return m_log; }
    int progress() const { return m_progress; }
    int progressMaximum() const { return m_progressMax; }

signals:
    void stageChanged(const QString& text);
    // The whole log after every change (lines are rewritten while counters move).
    void logChanged(const QStringList& lines);
    void progressChanged(int value, int maximum);
    // The run ended. closeWindow: the window closes with result; otherwise it stays open with
    // its button enabled (result 1 when the operator closes it).
    void finished(int result, bool closeWindow);

private:
    struct StageOutcome;
    using Next = std::function<void(const StageOutcome&)>;

    // Sends one terminal command and waits for its task; next gets the outcome.
    void runTask(const QString& operation, const std::optional<QString>& param2, const std::optional<QString>& param3,
                 const QString& ip, const QString& port, bool clockProgress, Next next);

    void runFullSync();
    void fullSyncClears(int stage);
    void fullSyncLoad();
    void onLoadProgress(const QString& params);
    void onLoadOk(const QString& params);
    void runClearAll(int stage);
    void runSync();
    void syncLine();
    void syncStep(int step);
    void runSingle();

    void setStage(const QString& text);
    QString stamp() const;
    int addLine(const QString& text); // text begins with "] "
    void setLine(int index, const QString& text);
    void setProgress(int value, std::optional<int> maximum = std::nullopt);
    void end(int result, bool closeWindow);
    void fail(const QString& error);
    QString fullStageText(int n) const { return QStringLiteral("этап %1 из 6").arg(n); }

    const TerminalFamily& m_family;
    TerminalTaskWait* m_wait = nullptr;
    std::function<QTime()> m_clock;
    TerminalRunInput m_in;
    bool m_running = false;
    QString m_taskError;
    QString m_taskResult;
    QString m_stage;
    QStringList m_log;
    int m_progress = 0;
    int m_progressMax = 0;
    bool m_clockProgress = false;

    // Full-sync load stage.
    int m_loadStage = 0;     // 0 keys, 1 faces, 2 fingerprints
    int m_lastLoaded = -1;
    int m_lastFailed = 0;
    bool m_firstKeys = true;
    int m_loadLines[3] = {-1, -1, -1};
    QString m_loadTexts[3];

    // Per-person sync.
    QList<TerminalTaskLine> m_lines;
    int m_lineIndex = -1;
    int m_handled = 0;
    int m_totalLines = 0;
    bool m_lineFailed = false;
    bool m_anyFailed = false;
    int m_headerLine = -1;
};

} // namespace vessar::biometrics
