#pragma once
// Simulator of the installation's server for the tests and the demo: a real network peer on
// 127.0.0.1 that speaks the command channel (HTTP POST, one JSON object each way), reads the
// operators from the database it serves, runs scripted tasks and confirms pending controller
// commands in fb_wtt. It runs on a thread of its own, so blocking clients on any other thread
// can talk to it. Every scripting call is thread-safe.
#include "serversim/simtypes.h"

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

class EventLinkServer;

class ServerSim : public BehaviourHost {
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
    const Options& options() const override;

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
    // Every HTTP answer leaves this long after its request was handled (0: at once), as a server
    // under load answers; the request itself is recorded on arrival.
    void setAnswerDelayMs(int ms);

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
    void setTaskScript(const QString& command, const TaskScript& script) override;
    QStringList taskIds() const;

    // ---- pending controller commands
    void setWttMode(WttMode mode, int delayMs = 50);

    // ---- behaviours of the simulator (controllers, terminals, ... behind the server)
    // A registered behaviour answers its commands on the server thread for every request that has
    // a known access key and no scripted reply; for those commands the simulator leaves the
    // pending rows of fb_wtt to the behaviour.
    int registerBehaviour(Behaviour behaviour) override;
    void unregisterBehaviour(int registration) override;
    // Starts a task as a scripted command would (callable from a handler); returns its id.
    QString startTask(const QString& command, const TaskScript& script) override;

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
