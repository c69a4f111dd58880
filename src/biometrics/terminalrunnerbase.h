#pragma once
// What every terminal family's task runner shares; a family writes only its course.
//
//   class UfaceRunner : public TerminalRunnerBase {
//   public:
//       using TerminalRunnerBase::TerminalRunnerBase;
//   protected:
//       void run() override;    // dispatch on input().runMode; end with end()/fail()
//       QList<SyncStep> syncSteps(const TerminalTaskLine& line) const override; // "sync" only
//       int syncStepCount() const override;
//   };
//   TerminalRunnerBase* MakeUfaceRunner(const TerminalFamily& f, QObject* p) { return new UfaceRunner(f, p); }
//   ... and in the family's descriptor row: f.makeRunner = &MakeUfaceRunner; f.runnerClock = true|false;
//
// start(input) resets the run (texts, log, progress, elapsed clock) and calls run(). Inside a course:
//   runTask(op, param2, param3, ip, port, clockProgress, next)  one server command + its task wait;
//       next gets a StageOutcome (Ok with the decoded params, CommandError, NotTask, Failure,
//       TimedOut); clockProgress moves the bar by 100 per wait turn.
//   runSingleCommand()   "этап 1 из 1", "] Выполняется команда", param1 = runMode, result 1 on "ok"
//   runStepSync()        the per-person course over input().taskLines: each line runs the steps
//       syncSteps(line) gives, headers + outcome tails, ": пропуск этапа" after a failed step of
//       the line, ": не требуется" for an unwanted step, stage "этап k из syncStepCount()·N", the
//       closing "Синхронизация (не) выполнена"; the window stays open.
//   setStage / addLine (text begins with "] ", the time stamp "[H:mm:ss" is put in front) /
//   setLine / setProgress / end(result, closeWindow) / fail(error) (result 7, window closes).
//   startElapsedClock() shows "00:00" and asks the window's Timer2 to tick; end() stops it.
// The runner window (ui/terminalrunnerwindow.h) is one class for every family: caption and
// objectName from the family, the clock label Label1 + Timer2 when family.runnerClock is set.
#include "biometrics/terminalfamily.h"
#include "session/taskrunner.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <initializer_list>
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

class TerminalRunnerBase : public QObject {
    Q_OBJECT
public:
    enum Result { Ok = 1, No = 7 };

    TerminalRunnerBase(const TerminalFamily& family, QObject* parent = nullptr);
    ~TerminalRunnerBase() override;

    void setTiming(const session::TaskTiming& timing);
    void setServer(const QString& host, quint16 port);
    // The clock of the log lines (default: the local time).
    void setClock(std::function<QTime()> clock) { m_clock = std::move(clock); }

    void start(const TerminalRunInput& input);
    bool isRunning() const { return m_running; }
    const TerminalFamily& family() const { return m_family; }
    const TerminalRunInput& input() const { return m_in; }

    QString taskError() const { return m_taskError; }
    QString taskResult() const { return m_taskResult; }
    QString stageLine() const { return m_stage; }
    const QStringList& log() const { return m_log; }
    int progress() const { return m_progress; }
    int progressMaximum() const { return m_progressMax; }

    // The elapsed-time clock of the families that show one: "mm:ss", empty before a run uses it.
    QString elapsedText() const { return m_elapsedText; }
    bool elapsedRunning() const { return m_elapsedRunning; }
    // One second more (the window's Timer2; tests call it directly).
    void tickElapsedClock();

signals:
    void stageChanged(const QString& text);
    // The whole log after every change (lines are rewritten while counters move).
    void logChanged(const QStringList& lines);
    void progressChanged(int value, int maximum);
    // The run ended. closeWindow: the window closes with result; otherwise it stays open with
    // its button enabled (result 1 when the operator closes it).
    void finished(int result, bool closeWindow);
    void elapsedChanged(const QString& text);
    // The clock timer must run (true) or stop (false).
    void elapsedRunningChanged(bool running);

protected:
    // The family's course for input().runMode.
    virtual void run() = 0;

    struct StageOutcome {
        enum class Kind { Ok, CommandError, NotTask, Failure, TimedOut };
        Kind kind = Kind::Ok;
        QString text; // Ok: decoded params; CommandError: error + answer; NotTask: the answer; Failure: decoded answer
    };
    using Next = std::function<void(const StageOutcome&)>;

    // Sends one terminal command and waits for its task; next gets the outcome.
    void runTask(const QString& operation, const std::optional<QString>& param2, const std::optional<QString>& param3,
                 const QString& ip, const QString& port, bool clockProgress, Next next);
    // The single-command modes: one stage, param1 = the run mode, result 1 on "ok".
    void runSingleCommand();
    // The end of a course's dispatch: an empty address fails ("Пустой IP-адрес"), one of modes
    // runs as a single command, any other mode fails ("Неизвестная команда").
    void runSingleCommandOf(std::initializer_list<const char*> modes);

    // A stage that must succeed: any outcome but Ok ends the run (result 7) with its error
    // followed by " (<stage>)"; true only for Ok.
    bool stageSucceeded(const StageOutcome& o);
    // The full synchronisation's capacity check ("определяем емкость терминала"): the capacity
    // read from the getdvsability answer must hold input().loadCount, else the run fails; next
    // follows a passed check. answerKeptOnRefusal: taskResult holds the answer when it fails.
    void runCapacityCheck(std::optional<int> (*capacityOf)(const QString& answer), bool answerKeptOnRefusal,
                          std::function<void()> next);
    // The full synchronisation's load: one "fullsync" task for input().ctrlId without clock
    // progress. onProgress gets the interim counters, onOk the final ones; a time-out is written
    // to the log ("] ОШИБКА синхронизации: ...") and the window stays open.
    void runLoadTask(std::function<void(const QString&)> onProgress, std::function<void(const QString&)> onOk);
    // Counters that cannot be read: the run fails with "incorrect answer params (<stage>)".
    void failLoadParams();
    // The load's closing line ("] Синхронизация завершена", result "ok4", when the final counters
    // were complete; the error line otherwise); the window stays open.
    void endLoad(bool complete);

    // One step of the per-person course.
    struct SyncStep {
        QString header;     // "] Удаляем пользователя из терминала "
        QString operation;  // param1
        bool wanted = true; // false: ": не требуется", nothing sent
        bool supported = true; // false: the header gets " не поддерживается", nothing sent
        std::optional<QString> param2;
        std::optional<QString> param3;
        bool sendsNothing = false; // " OK" at once: an earlier step already did the work
        bool skipped = false; // ": пропуск этапа", nothing sent (a Tank line without a key number)
    };
    virtual QList<SyncStep> syncSteps(const TerminalTaskLine& line) const;
    virtual int syncStepCount() const { return 0; }
    // Whether a failed step passes over the rest of its line (Tank: every step still runs).
    virtual bool failedStepSkipsLine() const { return true; }
    // The closing line of the per-person course ("] Синхронизация выполнена" / "... не выполнена").
    virtual QString syncClosingLine(bool anyFailed) const;
    void runStepSync();

    void setStage(const QString& text);
    QString stamp() const;
    int addLine(const QString& text); // text begins with "] "
    void setLine(int index, const QString& text);
    void setProgress(int value, std::optional<int> maximum = std::nullopt);
    void end(int result, bool closeWindow);
    void fail(const QString& error);
    void startElapsedClock();

    static QString unexpectedAnswer(const QString& answer);
    static QString timeOutText();

    TerminalTaskWait* wait() const { return m_wait; }

    const TerminalFamily& m_family;
    TerminalRunInput m_in;
    QString m_taskError;
    QString m_taskResult;
    QString m_stage;
    QStringList m_log;
    int m_progress = 0;
    int m_progressMax = 0;

private:
    void syncLine();
    void syncStep(int step);

    TerminalTaskWait* m_wait = nullptr;
    std::function<QTime()> m_clock;
    bool m_running = false;
    bool m_clockProgress = false;
    int m_elapsedSeconds = 0;
    QString m_elapsedText;
    bool m_elapsedRunning = false;

    // Per-person sync.
    QList<TerminalTaskLine> m_lines;
    QList<SyncStep> m_steps;
    int m_lineIndex = -1;
    int m_handled = 0;
    int m_totalLines = 0;
    bool m_lineFailed = false;
    bool m_anyFailed = false;
    int m_headerLine = -1;
};

// The family's runner (family.makeRunner); a family without a course gets one that ends every
// mode with "Неизвестная команда".
TerminalRunnerBase* MakeTerminalRunner(const TerminalFamily& family, QObject* parent = nullptr);

} // namespace vessar::biometrics
