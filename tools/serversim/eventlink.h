#pragma once
// The simulator's event link: the WebSocket side of the installation's server (port 7712,
// resource "/"). A client logs in with {"command":"login","user":...,"password":...}; the
// operator is checked against fb_uzp (and the operators added to the simulator); the server
// answers {"success":1,"answer":"welcome"} and from then on pushes event frames
// ({"type":"event",...}) to the client, and confirmation requests ({"type":"confirm",...}) to
// the clients that sent {"command":"waitconfirm"}. An operator's answer to a request
// ({"command":"confirm",...} within the request's waiting time) is carried out as the controller
// would: the passage after "allow", the refusal after "deny", each reported as an event frame of
// the request's door and key (and kept in fb_evn when the simulator serves a database). A bad
// login is answered with an error and gets nothing pushed. Every frame a client sends is recorded.
//
// The server runs on a thread of its own; every call below is thread-safe. Clients that live on
// the calling thread (a QWebSocket of the user-interface thread) need that thread's event loop to
// run, so tests wait with QTest::qWaitFor on the non-blocking queries, never by blocking.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace serversim {

struct EventLinkOptions {
    QString listenHost = QStringLiteral("127.0.0.1");
    quint16 port = 0;       // 0: any free port (see EventLinkServer::port())
    QString dbLocation;     // "host:folder" of CBASE.FDB: operators of fb_uzp, demo events
    QString dbPassword;
    // Further operators (login, password hash); called on the server thread.
    std::function<bool(const QString& user, const QString& passHash)> extraUser;
};

// A frame a client sent, in arrival order. connection numbers the client links from 1.
struct EventLinkFrame {
    int connection = 0;
    QString text;
    QJsonObject object; // empty when the text is not a JSON object
    QString command() const { return object.value(QLatin1String("command")).toString(); }
};

// A client link that ended: the close code and reason the client sent (0 / empty when the link
// was broken without a close frame, or dropped by the server).
struct EventLinkClose {
    int connection = 0;
    int code = 0;
    QString reason;
    bool droppedByServer = false;
};

// One event as the server reports it.
struct EventFrameFields {
    QDateTime time;
    QString dvs;        // 12 hexadecimal digits
    int ev1 = 0;        // qualifier (fb_evn.evnh)
    int ev2 = 0;        // code (fb_evn.evn)
    QString key;        // unsigned decimal key number; empty: no "key" member
    qint64 id = 0;      // fb_evn.id
    bool numbersBare = false; // ev1, ev2, key and id as JSON numbers (exact digits), not strings
};

// One confirmation request.
struct ConfirmFrameFields {
    QDateTime time;
    QString dvs;
    int wait = 10;      // seconds
    int oldwait = 0;    // tenths of a second
    QString key;        // decimal key number
    int direction = 1;  // 1 entry, 0 exit
    int reader = 1;
    QString cid;        // confirmation id
    bool numbersBare = false; // oldwait, wait, key, direction and reader as JSON numbers
};

// The demo gives a controller with a camera bound one event at most this often (ms).
inline constexpr int kDemoCameraEventGapMs = 3 * 60 * 1000;

class EventLinkServer {
public:
    explicit EventLinkServer(EventLinkOptions options = {});
    ~EventLinkServer();
    EventLinkServer(const EventLinkServer&) = delete;
    EventLinkServer& operator=(const EventLinkServer&) = delete;

    // Starts the thread and listens. False (with the reason) when the port cannot be taken.
    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const;
    quint16 port() const;

    // Off: the listening socket is closed (new links are refused; open links stay); on: listening
    // again on the same port.
    bool setReachable(bool on);
    // Every open link is broken without a close frame, as by a network failure.
    void dropAll();

    // ---- what the clients did
    QList<EventLinkFrame> received() const;
    QList<QJsonObject> receivedOf(const QString& command) const;
    void clearReceived();
    int openLinks() const;          // links open now
    int welcomedLinks() const;      // open links whose login was accepted
    int welcomesSent() const;       // logins accepted since the start
    int refusedLogins() const;
    QList<EventLinkClose> closes() const;
    // The resource each link asked for, in connection order.
    QStringList requestedResources() const;

    // ---- pushing (to every open link whose login was accepted)
    void push(const QString& frameText);
    void push(const QStringList& frameTexts);
    // Confirmation requests go only to the links that sent waitconfirm.
    void pushConfirm(const QString& frameText);
    // Frames pushed so far (every text once, whatever the number of links).
    int pushedCount() const;

    // {"type":"event","time":"YYYY-MM-DD hh:mm:ss","dvs":...,"ev1":"<decimal>","ev2":...,
    //  "key":...,"id":...}; every value a JSON string (or, when asked, the numeric ones as JSON
    //  numbers with their exact digits), written compactly.
    static QString eventFrame(const EventFrameFields& e);
    // {"type":"confirm","time":...,"dvs":...,"oldwait":...,"wait":...,"key":...,"direction":...,
    //  "reader":...,"cid":...}
    static QString confirmFrame(const ConfirmFrameFields& c);

    // ---- the demo: a stream of plausible events made from the database's controllers and keys
    // (passages of issued keys most of the time, now and then a refusal, an unknown key, a
    // button, a housing or a break-in). Needs dbLocation.
    // A controller with a camera bound (trassir_cdv, linia_cdv) gets one event at most every
    // kDemoCameraEventGapMs, so the workstation's camera pop-ups come only now and then.
    void startDemoStream(int intervalMs = 1500);
    void stopDemoStream();
    // One demo event (for tests); nothing when the database has no controller.
    QString nextDemoFrame();
    // One demo confirmation request (for tests; the stream sends one every kDemoConfirmEvery
    // events to the links that wait for confirmations); nothing when no controller asks for one.
    QString nextDemoConfirmFrame();

private:
    friend class EventLinkWorker;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace serversim
