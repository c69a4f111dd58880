#pragma once
// Simulator of the installation's server for the tests and the demo: a real network peer on
// 127.0.0.1 that speaks the command channel (HTTP POST, one JSON object each way), reads the
// operators from the database it serves, runs scripted tasks and confirms pending controller
// commands in fb_wtt. It runs on a thread of its own, so blocking clients on any other thread
// can talk to it. Every scripting call is thread-safe.
#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace serversim {

// A command's numbered parameter ("param1" ...) as text.
inline QString CommandParam(const QJsonObject& o, int n) { return o.value(QStringLiteral("param%1").arg(n)).toString(); }

class EventLinkServer;

// A reply the simulator gives instead of its own.
struct Reply {
    enum class Kind {
        Body,    // the body below, with a proper HTTP response
        Silent,  // the request is read and never answered (the client runs into its time-out)
        Broken,  // headers and a part of the body, then the connection is dropped
    };
    Kind kind = Kind::Body;
    QByteArray body;
    int status = 200; // the HTTP status line's code

    // The same reply under another HTTP status (a failing server that still writes a body).
    Reply withStatus(int code) const;

    // {"success":1,"answer":answer,"params":[...]}
    static Reply ok(const QString& answer, const QJsonArray& params = {});
    static Reply ok(const QString& answer, const QStringList& params);
    // {"success":0,"error":error}
    static Reply fail(const QString& error);
    // Exactly these bytes (not JSON, an array, "success":2, cp1251 text ...).
    static Reply raw(const QByteArray& body);
    static Reply silent();
    static Reply broken();
};

// How a started task goes: each gettask answers the next state; after the last one it answers
// `end` with `result` as its params ("done"/"complete"/"ok" + result, or "error" + a two-digit
// hexadecimal code). An endless task repeats its last state for ever.
struct TaskScript {
    QStringList states{QStringLiteral("process")};
    QString end = QStringLiteral("done");
    QString result;
    bool endless = false;
    // When set, every gettask of the task is answered by it (a task a behaviour drives itself).
    // It runs on the server thread with the simulator's lock held: it may not call the simulator.
    std::function<Reply()> live;

    static TaskScript success(const QStringList& states, const QString& result = {}, const QString& end = QStringLiteral("done"));
    static TaskScript failure(const QStringList& states, const QString& code);
    static TaskScript never(const QString& state = QStringLiteral("process"));
};

// What the simulator does with a pending controller command (a row of fb_wtt with st = 0 whose
// controller id is a parameter of a command it received).
enum class WttMode {
    Confirm, // sets st = 1 after the configured delay
    Never,   // leaves it
};

struct Options {
    QString listenHost = QStringLiteral("127.0.0.1");
    quint16 cmdPort = 0;    // 0: any free port (see cmdPort())
    quint16 eventPort = 0;  // the event link's port (WebSocket, see eventlink.h); 0: any free port
    QString dbLocation;     // "host:folder" of CBASE.FDB; empty: no database (operators from addUser only)
    QString dbPassword;     // SYSDBA password of that database, handed out by getdbpass
    QString clientIdent;    // the client identifier accepted at login; empty: the client configuration's
    QString dbPassKey;      // key string of getdbpass; empty: the client configuration's
};

// One request as it arrived.
struct Request {
    QByteArray body;
    QJsonObject object; // empty when the body was not a JSON object
    QString command() const { return object.value(QLatin1String("command")).toString(); }
};

class ServerSim {
public:
    explicit ServerSim(Options options = {});
    ~ServerSim();
    ServerSim(const ServerSim&) = delete;
    ServerSim& operator=(const ServerSim&) = delete;

    // Starts the thread and listens on the command port. False (with the reason) when it cannot.
    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const;
    quint16 cmdPort() const;
    const Options& options() const;

    // ---- operators and sessions
    // An operator besides those of fb_uzp (password: the MD5 text, any letter case).
    void addUser(const QString& login, const QString& passHash);
    // Every access key handed out so far becomes unknown ("unknown accesskey") until the next login.
    void expireKeys();
    QStringList activeKeys() const;
    // "monopoly" or "monopoly2": every login is refused with that error; empty: logins pass.
    void setMonopoly(const QString& error);

    // ---- reachability
    // Off: the listening socket is closed, so connections are refused; on: listening again on the
    // same port. False when the port cannot be taken again.
    bool setReachable(bool on);
    // Requests are read and never answered while set.
    void setSlow(bool on);

    // ---- answers of the session commands
    void setFirmwareUpdating(bool on);                 // firmware: "yes" / "no"
    void setServerVersion(const QString& version);     // getserverversion (default "3.2.60.1.0")
    void setClockOffsetMinutes(int minutes);           // gettime: the server clock this far from ours
    void setEmptyDbPass(bool on);                      // getdbpass answers an empty text
    void setServerInfo(const QString& serverVersion, const QString& fbVersion); // getserverinfo

    // ---- scripted replies (before the simulator's own handling; "*" matches every command)
    void setReply(const QString& command, const Reply& reply);   // every request of the command
    void queueReply(const QString& command, const Reply& reply); // the next request only, in order
    void clearReplies();

    // ---- tasks
    // The command starts a task with this script (answer "task", params [id]).
    void setTaskScript(const QString& command, const TaskScript& script);
    QStringList taskIds() const;

    // ---- pending controller commands
    void setWttMode(WttMode mode, int delayMs = 50);

    // ---- commands answered by a behaviour of the simulator (controllers behind the server)
    // The handler runs on the server thread for every request of one of its commands that has a
    // known access key and no scripted reply; for those commands the simulator leaves the pending
    // rows of fb_wtt to the handler. An empty handler gives the commands back.
    struct CommandHandler {
        QStringList commands;
        std::function<Reply(const QString& command, const QJsonObject& request)> handle;
    };
    void setCommandHandler(CommandHandler handler);
    // Further behaviours beside the one above, each for its own commands (asked after it).
    void addCommandHandler(CommandHandler handler);
    // Drops the added handler that serves the command.
    void removeCommandHandler(const QString& command);
    // A request that is one JSON line on a plain connection (first byte "{") rather than HTTP:
    // the handler's lines are written in order, each after its delay from the previous one; the
    // connection stays open until the client closes it.
    struct LineReply {
        QByteArray line;
        int delayMs = 0;
        bool drop = false; // instead of a line: the connection is closed at that moment
    };
    void setLineHandler(std::function<QList<LineReply>(const QJsonObject& request)> handler);
    // A raw fire-panel line on the command port (first bytes "unitronik|"): answered the same way
    // by this handler (see unitronik_behaviour.h); without one the line is read and not answered.
    void setUnitronikHandler(std::function<QList<LineReply>(const QString& line)> handler);
    // Starts a task as a scripted command would (callable from a handler); returns its id.
    QString startTask(const QString& command, const TaskScript& script);

    // ---- what arrived, in order
    QList<Request> requests() const;
    QList<QJsonObject> requestsOf(const QString& command) const;
    QJsonObject lastRequest() const;
    void clearRequests();
    // Blocks until at least `count` requests arrived in all, or the time is up.
    bool waitForRequests(int count, int timeoutMs) const;

    // The clock in minutes as gettime counts it: two-digit year * 525600 + month * 44640 +
    // day * 1440 + hour * 60 + minute.
    static qint64 clockMinutes(const QDateTime& when);

    // ---- the event link (WebSocket on eventPort), started and stopped with the simulator
    EventLinkServer& events();
    quint16 eventPort() const;

private:
    friend class Worker;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace serversim
