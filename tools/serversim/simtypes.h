#pragma once
// The words the simulated server and its behaviours share: the replies, task scripts, options and
// requests of the command channel, and the interface through which a behaviour reaches the server
// that carries it. A behaviour includes this header, never the server's own.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace serversim {

// A command's numbered parameter ("param1" ...) as text.
inline QString CommandParam(const QJsonObject& o, int n) { return o.value(QStringLiteral("param%1").arg(n)).toString(); }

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

// One line of the answer to a request that is one JSON line on a plain connection.
struct LineReply {
    QByteArray line;
    int delayMs = 0;
    bool drop = false; // instead of a line: the connection is closed at that moment
};

// Commands a behaviour answers: the handler runs on the server thread for every request of one of
// them that has a known access key and no scripted reply.
struct CommandHandler {
    QStringList commands;
    std::function<Reply(const QString& command, const QJsonObject& request)> handle;
};

// What a behaviour answers, given to the server in its one registration. The server asks the
// behaviours for a command in the order they registered, a behaviour registered `ahead` before
// the others; plain JSON lines and fire-panel lines go to the last behaviour registered for them.
struct Behaviour {
    CommandHandler commands;
    // A request that is one JSON line on a plain connection (first byte "{") rather than HTTP:
    // the lines are written in order, each after its delay from the previous one.
    std::function<QList<LineReply>(const QJsonObject& request)> lines;
    // A raw fire-panel line on the command port (first bytes "unitronik|").
    std::function<QList<LineReply>(const QString& line)> panelLines;
    // Every request as it arrives, before it is answered (server thread, the server's lock held:
    // it must not call the server).
    std::function<void(const Request& request)> seen;
    bool ahead = false;
};

// What the server offers the behaviours it carries. The server passes itself as this; a behaviour
// asks the server nothing else, and the server knows its behaviours only through registerBehaviour.
class BehaviourHost {
public:
    virtual const Options& options() const = 0;
    // Starts a task as a scripted command would (callable from a handler); returns its id.
    virtual QString startTask(const QString& command, const TaskScript& script) = 0;
    // The command starts a task with this script (answer "task", params [id]).
    virtual void setTaskScript(const QString& command, const TaskScript& script) = 0;
    // The one registration of a behaviour; returns its number for unregisterBehaviour.
    virtual int registerBehaviour(Behaviour behaviour) = 0;
    // Drops the registration. Returns once no call into the behaviour is under way (unless called
    // from one of its own calls), so that the behaviour may be destroyed next.
    virtual void unregisterBehaviour(int registration) = 0;

protected:
    ~BehaviourHost() = default;
};

} // namespace serversim
