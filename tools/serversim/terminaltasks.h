#pragma once
// What every terminal family of the simulator shares ("hikvision", "dahua", ...): the family's
// command answers "task" for each operation and carries it out behind gettask, whose answers are
// Base64 ("ok", "process" with the load's counters, or "lib_error: " + the reason); terminals are
// keyed by IP and port and carry credentials; tests script each operation; the full load
// ("fullsync") runs on a thread of its own and reports three blocks of counters.
//
// How a family plugs in:
// - Operations table: derive the family's state from TerminalDesk<Term> (its terminals keyed by
//   IP and port, on TerminalTaskDesk), made with std::make_shared (the simulator keeps tasks that
//   may be polled after the behaviour is gone), giving the command word and every "param1" the
//   family knows (others fail "unknown operation"); call install() once and, in the destructor,
//   uninstall() then stopLoads(). A public Script alias of TerminalScript keeps tests uniform.
// - prepare() receives each accepted task (script and id already settled): set task.finish to
//   what a short operation does at its end (called with the lock held; returns answer and params;
//   TerminalDesk::commonEnd answers for unknown terminals and serves getdvsstatus with the
//   credentials, gettime, settime and restart). For "fullsync" with no script, make a
//   SimLoadOf<Stores> and start it with runLoad().
// - Loads on a thread: the work reads the databases itself (a vessar::db::Session of its own),
//   fills blocks[0..2] (total / ok / done) under the load's lock, watches cancel, and sets read at
//   the end; an exception marks the load failed and its text becomes the task's lib_error.
//   finishLoad() puts the result on the terminal when the last counter is reported.
// - Failure rows: an item that fails counts in its block's total and done but not in ok, which the
//   counters report as failed; where the server also records each failed item (a log table), the
//   load thread writes those rows before setting read.
// - Pacing and scripts (setScript, setShortTaskPolls, setFullSyncPace) need no family code; a
//   family whose counter blocks appear differently overrides loadCountersWidth(), one whose
//   failing load reports counters before its end sets failingLoadCounters.
#include "serversim/serversim.h"

#include "platform/db/db.h"

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace serversim {

struct SimTerminal {
    QString ip;
    int port = 80;
    QString login = QStringLiteral("admin");
    QString password = QStringLiteral("12345");
    int kind = 0; // 0 face and fingerprint, 1 fingerprint only, 2 face only
    QString serial = QStringLiteral("FT710-2020-0101-0001");
    QString model = QStringLiteral("FT-710");
    QString firmware = QStringLiteral("V3.2.30 build 210512");
    QString hardware = QStringLiteral("1.0");
    int maxCardNumber = 3000;
    // The capability XML getdvsability answers; empty: made from maxCardNumber.
    QString capabilityXml;
    qint64 clockOffsetSeconds = 0; // the terminal's clock this far from ours
    bool reachable = true;
};

// What a test makes an operation do ("param1" values; "*" every operation).
enum class TerminalScript {
    Normal,
    Failure,            // the task ends with "lib_error: " + text
    Never,              // the task answers "process" for ever
    NotTask,            // the command is answered with text instead of "task"
    CommandError,       // the command is answered with the error text
    StalledCounters,    // fullsync: "process" with the same counters for ever (text, or 000A00010000)
    MalformedCounters,  // fullsync: "process" with counters of another length (text, or 10 digits)
    OkParams,           // the task ends "ok" with text as its result (the work is not done)
};

extern const QString kTerminalUnreachable;
extern const QString kTerminalBadLogin;

QString TerminalKey(const QString& ip, int port);
// A gettask reply of a terminal task: answer and params Base64, params left out when empty.
Reply TerminalTaskReply(const QString& answer, const QString& params = {});
// A Base64 field of the request (login, password) as text.
QString TerminalRequestText(const QJsonObject& request, const QString& field);
bool SimTableExists(vessar::db::Session& db, const QString& name);

using TerminalOutcome = std::pair<QString, QString>; // answer, params

// getdvsstatus (credentials, five identity lines), gettime, settime and restart on a reachable
// terminal; nullopt for any other operation.
std::optional<TerminalOutcome> CommonTerminalOperation(const QString& operation, SimTerminal& terminal, int& restarts,
                                                       const QString& login, const QString& password);

// One block of a load's counters.
struct LoadBlock {
    int total = 0, ok = 0, done = 0;
};

// A fullsync load: read on its own thread, reported by the polls.
struct SimLoad {
    virtual ~SimLoad() = default;
    QMutex lock;
    bool read = false;   // every item handled
    bool failed = false; // the databases could not be read
    QString error;
    LoadBlock blocks[3];
    std::atomic<bool> cancel{false};
};

template <class Stores>
struct SimLoadOf : SimLoad {
    Stores result;
};

struct SimTask {
    QString operation;
    QString terminal; // ip:port
    TerminalScript script = TerminalScript::Normal;
    QString scriptText;
    int polls = 0;
    bool ended = false;
    Reply last;
    // Short tasks: what the end does (called with the lock held).
    std::function<TerminalOutcome()> finish;
    std::shared_ptr<SimLoad> load;
    int reported = 0; // fullsync: items reported so far (per-poll pacing)
    QString lastCounters;
};

class TerminalTaskDesk : public std::enable_shared_from_this<TerminalTaskDesk> {
public:
    TerminalTaskDesk(ServerSim& sim, QString command, QStringList operations);
    virtual ~TerminalTaskDesk();
    TerminalTaskDesk(const TerminalTaskDesk&) = delete;
    TerminalTaskDesk& operator=(const TerminalTaskDesk&) = delete;

    void install();
    void uninstall();
    // Cancels every load and waits for its thread.
    void stopLoads();

    void setScript(const QString& operation, TerminalScript script, const QString& text);
    void clearScripts();
    // Polls of "process" before a short task ends (default 1: ends at the second poll).
    void setShortTaskPolls(int polls);
    // fullsync: items per poll (tests; default 2) or the real work.
    void setFullSyncPace(int itemsPerPoll, bool realSpeed);
    int fullSyncsDone() const;

    ServerSim& sim;
    const QString command;
    // The server's failure word of the family's task answers.
    QString failureWord = QStringLiteral("lib_error");
    mutable QMutex lock;

protected:
    // An accepted task of the command, before its id is answered.
    virtual void prepare(const std::shared_ptr<SimTask>& task, const QJsonObject& request, const QString& taskId) = 0;
    // The load's result onto the terminal (lock and the load's lock held).
    virtual void finishLoad(SimTask& task, SimLoad& load) = 0;
    // How many counter digits (12, 24, 36) a "process" reports when p items are reported.
    virtual int loadCountersWidth(const SimLoad& load, int reported) const;
    // Runs work on a thread of its own; an exception fails the load with its text.
    void runLoad(const std::shared_ptr<SimLoad>& load, std::function<void()> work);

    // What a failing fullsync reports before it ends (empty: "process" alone).
    QString failingLoadCounters;
    // Digits of the counters in the final "ok" of a load (Tank: its one block, 12).
    virtual int finalCountersWidth() const { return 36; }
    // A shared failure text ("lib_error: ...") in the family's word.
    QString inFamilyWord(const QString& text) const
    {
        return text.startsWith(QLatin1String("lib_error")) ? failureWord + text.mid(9) : text;
    }

private:
    Reply handle(const QJsonObject& request);
    Reply poll(SimTask& task);
    Reply pollLoad(SimTask& task);

    const QStringList operations;
    QHash<QString, std::pair<TerminalScript, QString>> scripts;
    int shortPolls = 1;
    int itemsPerPoll = 2;
    bool realSpeed = false;
    int fullSyncs = 0;
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<SimLoad>> loads;
};

// A family's terminals keyed by IP and port (under the lock). Term holds `SimTerminal t` and its
// stores `s` with an `int restarts`.
template <class Term>
class TerminalDesk : public TerminalTaskDesk {
public:
    using TerminalTaskDesk::TerminalTaskDesk;

    QHash<QString, Term> terms;

    void setReachable(const QString& ip, int port, bool on)
    {
        QMutexLocker l(&lock);
        auto t = terms.find(TerminalKey(ip, port));
        if (t != terms.end())
            t->t.reachable = on;
    }

protected:
    // The end of a short operation as every family answers it (lock held): an unknown or
    // unreachable terminal fails as the server's login would, and the operations of
    // CommonTerminalOperation are answered here. nullopt: the family answers it on `term`.
    std::optional<TerminalOutcome> commonEnd(const QString& key, const QString& op, const QString& login,
                                             const QString& password, Term*& term)
    {
        auto t = terms.find(key);
        if (t == terms.end() || !t->t.reachable)
            return TerminalOutcome{kTerminalUnreachable, {}};
        term = &t.value();
        return CommonTerminalOperation(op, term->t, term->s.restarts, login, password);
    }
};

} // namespace serversim
