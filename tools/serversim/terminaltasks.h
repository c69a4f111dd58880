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
//   family knows (others fail "unknown operation"). The family's public class derives from
//   TerminalFamilyBehaviour and hands it the desk with attach(), which sets the databases and
//   installs the command; scripts, pacing and the Script alias come from there, and the command is
//   uninstalled and the loads stopped when the behaviour goes.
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
#include "serversim/simtypes.h"

#include "platform/db/db.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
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

// The people with a non-guest key reaching the controller (or that one person), as pairs of
// person id and key number ordered by person and key; stops early once *cancel is set.
QList<std::pair<QString, QString>> SimControllerKeys(vessar::db::Session& db, const QString& controller,
                                                     const std::optional<qint64>& person = std::nullopt,
                                                     const std::atomic<bool>* cancel = nullptr);

// What a terminal holding persons, each with one key number and his photo, holds (Uface, Tank).
struct FaceUserStores {
    QMap<QString, QString> users;    // person id -> key number
    QMap<QString, QByteArray> faces; // person id -> JPEG
    int restarts = 0;
    int clears = 0;
};

// A simulated terminal of a family whose photos above maxFaceBytes fail (0: any size).
template <class Stores>
struct FaceSimTerm {
    SimTerminal t;
    int maxFaceBytes = 0;
    Stores s;
};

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
    qint64 workMs = -1;  // how long the work took, start to every item handled (-1 while it runs)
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
    TerminalTaskDesk(BehaviourHost& sim, QString command, QStringList operations);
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
    // How long the work of the last finished fullsync load took on the server's side, from its
    // start to its last item handled (-1 before any); the rest of a client's wait is its polling.
    qint64 lastLoadWorkMs() const;

    BehaviourHost& sim;
    int registration = 0; // with the server, from install()
    const QString command;
    // The databases the loads and the photo reads open (none: nothing to load).
    std::optional<vessar::db::ConnectionParams> mainDb, imageDb;
    // The server's terminal library (initlib, of the families that have it; under the lock).
    bool libAvailable = true;
    bool libLoaded = false;

    // The person's photo in the table of the image database (only one marked for access when
    // accessOnly); empty without the database, the table or the photo, or when the read fails
    // (then with its text in *error).
    QByteArray readImageFace(const QString& table, const QString& person, bool accessOnly,
                             QString* error = nullptr) const;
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
    qint64 lastLoadWork = -1;
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<SimLoad>> loads;
};

// A family's terminals keyed by IP and port (under the lock). Term holds `SimTerminal t` and its
// stores `s` with an `int restarts`.
template <class FamilyTerm>
class TerminalDesk : public TerminalTaskDesk {
public:
    using TerminalTaskDesk::TerminalTaskDesk;
    using Term = FamilyTerm;
    using Stores = decltype(FamilyTerm::s);

    QHash<QString, Term> terms;

    void addTerm(const QString& key, const Term& term)
    {
        QMutexLocker l(&lock);
        terms.insert(key, term);
    }
    // What the terminal holds (empty for an unknown terminal).
    Stores storesOf(const QString& key) const
    {
        QMutexLocker l(&lock);
        return terms.value(key).s;
    }
    void setStoresOf(const QString& key, const Stores& stores)
    {
        QMutexLocker l(&lock);
        auto t = terms.find(key);
        if (t != terms.end())
            t->s = stores;
    }

    void setReachable(const QString& ip, int port, bool on)
    {
        QMutexLocker l(&lock);
        auto t = terms.find(TerminalKey(ip, port));
        if (t != terms.end())
            t->t.reachable = on;
    }

protected:
    // The end of a short operation as every family answers it (lock held): initlib loads the
    // library (needing no terminal), an unknown or unreachable terminal fails as the server's login
    // would, and the operations of CommonTerminalOperation are answered here. nullopt: the family
    // answers it on `term`.
    std::optional<TerminalOutcome> commonEnd(const QString& key, const QString& op, const QString& login,
                                             const QString& password, Term*& term)
    {
        if (op == QLatin1String("initlib")) {
            if (!libAvailable)
                return TerminalOutcome{QStringLiteral("lib_error: terminal library could not be loaded"), {}};
            libLoaded = true;
            return TerminalOutcome{QStringLiteral("ok"), {}};
        }
        auto t = terms.find(key);
        if (t == terms.end() || !t->t.reachable)
            return TerminalOutcome{kTerminalUnreachable, {}};
        term = &t.value();
        return CommonTerminalOperation(op, term->t, term->s.restarts, login, password);
    }
};

// The public side every family shares: scripts, pacing and the count of loads, forwarded to the
// family's desk, which attach() gives the databases and installs; the command is uninstalled and
// the loads stopped when the behaviour goes.
class TerminalFamilyBehaviour {
public:
    using Script = TerminalScript;

    TerminalFamilyBehaviour(const TerminalFamilyBehaviour&) = delete;
    TerminalFamilyBehaviour& operator=(const TerminalFamilyBehaviour&) = delete;

    void setScript(const QString& operation, Script script, const QString& text = {});
    void clearScripts();
    // Polls of "process" before a short task ends (default 1: ends at the second poll).
    void setShortTaskPolls(int polls);
    // fullsync: items reported per poll (tests; default 2), or the real work when realSpeed.
    void setFullSyncPace(int itemsPerPoll, bool realSpeed = false);
    // Finished fullsync loads so far.
    int fullSyncsDone() const;
    // The server's own work in the last finished fullsync load, in ms (-1 before any).
    qint64 lastLoadWorkMs() const;

protected:
    TerminalFamilyBehaviour() = default;
    ~TerminalFamilyBehaviour();
    void attach(std::shared_ptr<TerminalTaskDesk> desk, const std::optional<vessar::db::ConnectionParams>& mainDb,
                const std::optional<vessar::db::ConnectionParams>& imageDb);

private:
    // Shared with the tasks the simulator keeps, which may be polled after the behaviour is gone.
    std::shared_ptr<TerminalTaskDesk> desk;
};

} // namespace serversim
