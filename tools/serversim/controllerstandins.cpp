#include "serversim/controllerstandins.h"

#include "serversim/databaselink.h"

#include "platform/text/network.h"
#include "platform/threadhandover.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <atomic>

namespace serversim {

namespace {

// The answer to FIND and SET: 10 characters of head, 12 of id, 8 hex digits each for address, mask
// and gateway, then six zeros. A SET datagram carries the same layout behind its "SET ", so the
// offsets in onDatagram must move together with this one.
QString lineOf(const ControllerStandIns::StandIn& s)
{
    return QStringLiteral("FD01011E22") + s.id + vessar::text::IpToHex(s.ip) + vessar::text::IpToHex(s.mask)
        + vessar::text::IpToHex(s.gateway) + QStringLiteral("000000");
}


// The device side: every network stand-in's TCP listener and UDP socket, on a thread of their own.
class DeviceHost : public QObject {
public:
    // Takes no parent, because an object with a parent cannot be moved to another thread. The
    // constructor of ControllerStandIns moves it before the thread starts.
    explicit DeviceHost(ControllerStandIns::Impl* d) : m_d(d) {}
    bool open(const QString& id);
    void shutdown()
    {
        // Sockets must be deleted on the thread they live on, so the destructor runs this through
        // RunBlockingOn. Accepted connections are children of their server and go with it.
        qDeleteAll(m_tcp);
        qDeleteAll(m_udp);
        m_tcp.clear();
        m_udp.clear();
    }

private:
    bool listen(const QString& id, const QString& ip, quint16 port);
    void onLine(QTcpSocket* s, const QString& id, const QByteArray& line);
    void onDatagram(const QString& id);

    // Not owned. It stays valid because ~ControllerStandIns deletes the host before it gives up
    // its own reference to Impl.
    ControllerStandIns::Impl* m_d;
    QHash<QString, QTcpServer*> m_tcp;
    QHash<QString, QUdpSocket*> m_udp;
};

// A socket the server side opens for a task lives on the server thread and may outlast the task (a
// search nobody answers, a broadcast still listening): it goes at the latest with that thread, which
// deletes what is due on its way out.
void EndWithTheServerThread(QObject* o)
{
    // Takes the current thread, so it must be called on the thread that created the object.
    QObject::connect(QThread::currentThread(), &QThread::finished, o, &QObject::deleteLater);
}

// One run of search_ip. The socket's handlers move it from Connecting to Clearing, the polls of
// the task move it on to Done, and searchabort moves it to Aborted from any phase but Done.
struct Search {
    enum class Phase { Connecting, Clearing, Done, Aborted };
    Phase phase = Phase::Connecting;
    QString address;
    int port = 0;
    QString id;
    // Polls still to be answered with "clearing"; searchIp overwrites it with clearingPolls.
    int clearingLeft = 2;
    // A QPointer because the socket deletes itself on error or disconnect, and later polls must
    // see null then.
    QPointer<QTcpSocket> socket;
};

// Answers to one broadcast. The socket's handler and the task share it, so lines already received
// can still be polled after the socket is gone.
struct Collect {
    QStringList lines;
    QPointer<QUdpSocket> socket;
};

} // namespace

struct ControllerStandIns::Impl {
    BehaviourHost& sim;
    // Guards the maps, the refusals, the two settings and the search. It is not recursive: note()
    // and isRefused() take it themselves and must not be called while it is held.
    mutable QMutex lock;
    QHash<QString, StandIn> standIns;
    QHash<QString, quint16> udpPorts;
    QHash<QString, QStringList> received;
    // Command names to refuse; "*" refuses every command that asks isRefused().
    QSet<QString> refused;
    int addedDelayMs = 200;
    int clearingPolls = 2;
    // Stays set after the run has ended; the phase tells whether a new search may start.
    std::shared_ptr<Search> search; // the running search
    std::atomic<bool> dead{false}; // set by the scripting side, read by the server thread
    QThread thread;
    // Created and deleted by ControllerStandIns, but lives on the thread above while that runs.
    DeviceHost* host = nullptr;
    std::unique_ptr<DatabaseLink> serverDb; // the server thread only

    explicit Impl(BehaviourHost& s) : sim(s) {}

    bool isRefused(const QString& command) const
    {
        QMutexLocker l(&lock);
        return refused.contains(command) || refused.contains(QStringLiteral("*"));
    }
    void note(const QString& id, const QString& what)
    {
        QMutexLocker l(&lock);
        received[id] << what;
    }
    DatabaseLink& db()
    {
        // Opened at first use rather than in the constructor, so that the link is created on the
        // server thread that uses it.
        if (!serverDb)
            serverDb = std::make_unique<DatabaseLink>(sim.options().dbLocation, sim.options().dbPassword);
        return *serverDb;
    }
    bool inDatabase(const QString& id)
    {
        // Stays false if the query yields nothing, so the controller then counts as not yet added.
        bool found = false;
        db().run([&](vessar::db::Session& s) {
            found = s.scalar(QStringLiteral("select count(*) from fb_dvs where id=:id"), {{"id", id}}, 0).toInt() > 0;
        });
        return found;
    }
    // The row the server makes for a controller it has found and reset.
    bool makeRow(const QString& id, const QString& ipHex, int port, int nmode)
    {
        return db().run([&](vessar::db::Session& s) {
            // Removing the old row first lets the same controller be found or added again without
            // a second row for its id. The callers pass nmode 0 for a virtual controller, 1 for
            // one found by address, 2 for addgprs and 3 for addcan.
            s.exec(QStringLiteral("delete from fb_dvs where id=:id"), {{"id", id}});
            s.exec(QStringLiteral("insert into fb_dvs (id,name,stat,ctr,vtype,vor,vgk,vbk,vti,vto,vtc,vbt,vsd,wint,ip,port,nmode,tpn,rel,"
                                  "last_upd_id,last_evn_id,group_id,remote,rfid) values (:id,:name,0,0,1,1,1,0,50,10,10,0,1,0,:ip,:port,"
                                  ":nmode,0,0,0,0,0,0,'')"),
                   {{"id", id}, {"name", QStringLiteral("dev_") + id}, {"ip", ipHex}, {"port", port}, {"nmode", nmode}});
        });
    }
    // A waited command: the pending row is confirmed unless the command is refused.
    void confirmPending(const QString& id)
    {
        db().run([&](vessar::db::Session& s) {
            // Only rows still at st=0 change. The refusal is checked by the callers, not here.
            s.exec(QStringLiteral("update fb_wtt set st=1 where dev=:d and st=0"), {{"d", id}});
        });
    }

    Reply handle(const QString& command, const QJsonObject& o);
    Reply searchIp(const QJsonObject& o);
    Reply broadcast(const QString& command, const QJsonObject& o);
    QList<LineReply> addgprs(const QJsonObject& o);
    QString listOf(Kind kind);
};

// ---- the devices ----------------------------------------------------------------------------

bool DeviceHost::listen(const QString& id, const QString& ip, quint16 port)
{
    // One server per id, kept for later calls: after a SET the same object listens at the new
    // address, and its connection handler is not connected a second time.
    QTcpServer* server = m_tcp.value(id);
    if (!server) {
        server = new QTcpServer(this);
        m_tcp.insert(id, server);
        connect(server, &QTcpServer::newConnection, this, [this, server, id] {
            // One signal may stand for several waiting connections, so all are taken.
            while (QTcpSocket* s = server->nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, this, [this, s, id] {
                    // A line that has arrived only in part stays in the socket's buffer until the
                    // rest comes.
                    while (s->canReadLine())
                        onLine(s, id, s->readLine().trimmed());
                });
            }
        });
    }
    // listen() fails on a server that is already listening, so it is closed first. Closing ends
    // only the listening; connections already accepted go on.
    server->close();
    return server->listen(QHostAddress(ip), port);
}

bool DeviceHost::open(const QString& id)
{
    ControllerStandIns::StandIn s;
    {
        // Copied under the lock and used outside it, as the scripting side may read or change the
        // map at any time.
        QMutexLocker l(&m_d->lock);
        s = m_d->standIns.value(id);
    }
    if (!listen(id, s.ip, s.tcpPort))
        return false;
    auto* udp = new QUdpSocket(this);
    if (!udp->bind(QHostAddress::LocalHost, 0)) {
        delete udp;
        return false;
    }
    m_udp.insert(id, udp);
    connect(udp, &QUdpSocket::readyRead, this, [this, id] { onDatagram(id); });
    QMutexLocker l(&m_d->lock);
    m_d->standIns[id].tcpPort = m_tcp.value(id)->serverPort();
    m_d->udpPorts.insert(id, udp->localPort());
    return true;
}

// Every line is recorded, also one that gets no answer. "ID?" and "RESET" are what searchIp sends,
// "BEEP" what beep_ip sends.
void DeviceHost::onLine(QTcpSocket* s, const QString& id, const QByteArray& line)
{
    m_d->note(id, QString::fromLatin1(line));
    if (line == "ID?")
        s->write("ID " + id.toLatin1() + "\n");
    else if (line == "RESET" || line == "BEEP")
        s->write("OK\n");
}

void DeviceHost::onDatagram(const QString& id)
{
    QUdpSocket* udp = m_udp.value(id);
    // Reads until nothing is pending, since one readyRead may cover several datagrams.
    while (udp && udp->hasPendingDatagrams()) {
        QByteArray data(int(udp->pendingDatagramSize()), '\0');
        QHostAddress from;
        quint16 fromPort = 0;
        udp->readDatagram(data.data(), data.size(), &from, &fromPort);
        const QString text = QString::fromLatin1(data);
        m_d->note(id, text);
        ControllerStandIns::StandIn s;
        {
            QMutexLocker l(&m_d->lock);
            s = m_d->standIns.value(id);
        }
        if (text == QLatin1String("FIND")) {
            // The offsets count the four characters of "SET " and ten of head: id at 14, address
            // at 26, mask at 34, gateway at 42, ending at 50, which is the 4 + 46 demanded here.
            // Without the length check a short datagram would give cut fields.
            udp->writeDatagram(lineOf(s).toLatin1(), from, fromPort);
        } else if (text.startsWith(QLatin1String("SET ")) && text.size() >= 4 + 46 && text.mid(14, 12) == id) {
            s.ip = vessar::text::HexToIp(text.mid(26, 8));
            s.mask = vessar::text::HexToIp(text.mid(34, 8));
            s.gateway = vessar::text::HexToIp(text.mid(42, 8));
            {
                QMutexLocker l(&m_d->lock);
                m_d->standIns[id].ip = s.ip;
                m_d->standIns[id].mask = s.mask;
                m_d->standIns[id].gateway = s.gateway;
            }
            listen(id, s.ip, s.tcpPort);
            udp->writeDatagram(lineOf(s).toLatin1(), from, fromPort);
        }
    }
}

// ---- the server side --------------------------------------------------------------------------

Reply ControllerStandIns::Impl::searchIp(const QJsonObject& o)
{
    const QString address = CommandParam(o, 1);
    const int port = CommandParam(o, 2).toInt();
    // The broadcast address means a virtual controller: no socket and no task, just a row and the
    // new id. The id is "000BFC" plus the low 24 bits of the clock in milliseconds as six hex
    // digits, so 0xABC gives "000BFC000ABC".
    if (address == QLatin1String("255.255.255.255")) {
        const QString id = QStringLiteral("000BFC") + QStringLiteral("%1").arg(QDateTime::currentMSecsSinceEpoch() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
        if (!makeRow(id, QStringLiteral("FFFFFFFF"), port, 0))
            return Reply::fail(QStringLiteral("database error"));
        return Reply::ok(QStringLiteral("virtual"), QStringList{id});
    }
    auto run = std::make_shared<Search>();
    {
        QMutexLocker l(&lock);
        // One search at a time. A run that is Done or Aborted gives way to a new one, but one
        // still connecting blocks others until searchabort.
        if (search && (search->phase == Search::Phase::Connecting || search->phase == Search::Phase::Clearing))
            return Reply::ok(QStringLiteral("search in progress"));
        search = run;
        run->address = address;
        run->port = port;
        run->clearingLeft = clearingPolls;
    }
    // Nothing at the address: the server keeps trying, and the task never ends.
    auto* s = new QTcpSocket;
    run->socket = s;
    // The dialogue is "ID?", answered by "ID " and the id, then "RESET", answered by "OK". The id
    // is therefore stored before the phase can reach Clearing, where makeRow needs it.
    QObject::connect(s, &QTcpSocket::connected, s, [s] { s->write("ID?\n"); });
    QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, run] {
        while (s->canReadLine()) {
            const QByteArray line = s->readLine().trimmed();
            if (line.startsWith("ID ")) {
                QMutexLocker l(&lock);
                run->id = QString::fromLatin1(line.mid(3));
                s->write("RESET\n");
            } else if (line == "OK") {
                QMutexLocker l(&lock);
                // Only a connecting run moves on, so a late "OK" cannot revive an aborted one.
                if (run->phase == Search::Phase::Connecting)
                    run->phase = Search::Phase::Clearing;
            }
        }
    });
    QObject::connect(s, &QTcpSocket::errorOccurred, s, [s] { s->deleteLater(); });
    QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    EndWithTheServerThread(s);
    s->connectToHost(address, quint16(port));

    TaskScript script;
    // Weak, so the task does not keep the run alive; the search member and the socket's handler do
    // that.
    std::weak_ptr<Search> weak = run;
    script.live = [this, weak]() -> Reply {
        std::shared_ptr<Search> r = weak.lock();
        if (!r)
            return Reply::ok(QStringLiteral("process"));
        QMutexLocker l(&lock);
        switch (r->phase) {
        case Search::Phase::Connecting:
            return Reply::ok(QStringLiteral("process"));
        case Search::Phase::Clearing:
            // With clearingLeft at 2 the first two polls answer "clearing" (2 to 1, 1 to 0), and
            // the third makes the row and answers "done". With 0 the first poll in this phase is
            // already the last.
            if (r->clearingLeft-- > 0)
                return Reply::ok(QStringLiteral("clearing"));
            // The row is written without the lock, so that the device thread and the scripting
            // side need not wait for the database.
            l.unlock();
            makeRow(r->id, vessar::text::IpToHex(r->address), r->port, 1);
            l.relock();
            r->phase = Search::Phase::Done;
            // The disconnect also deletes the socket, through the handler connected in searchIp.
            if (r->socket)
                r->socket->disconnectFromHost();
            return Reply::ok(QStringLiteral("done"));
        case Search::Phase::Done:
            return Reply::ok(QStringLiteral("done"));
        case Search::Phase::Aborted:
            return Reply::ok(QStringLiteral("aborted"));
        }
        return Reply::ok(QStringLiteral("process"));
    };
    return Reply::ok(QStringLiteral("task"), QStringList{sim.startTask(QStringLiteral("search_ip"), script)});
}

Reply ControllerStandIns::Impl::broadcast(const QString& command, const QJsonObject& o)
{
    auto collect = std::make_shared<Collect>();
    auto* udp = new QUdpSocket;
    collect->socket = udp;
    EndWithTheServerThread(udp);
    udp->bind(QHostAddress::LocalHost, 0);
    QObject::connect(udp, &QUdpSocket::readyRead, udp, [this, udp, collect] {
        while (udp->hasPendingDatagrams()) {
            QByteArray data(int(udp->pendingDatagramSize()), '\0');
            udp->readDatagram(data.data(), data.size());
            QMutexLocker l(&lock);
            collect->lines << QString::fromLatin1(data);
        }
    });
    QList<quint16> ports;
    {
        QMutexLocker l(&lock);
        ports = udpPorts.values();
    }
    const QByteArray datagram = command == QLatin1String("broadcastfind") ? QByteArray("FIND")
                                                                          : "SET " + CommandParam(o, 1).toLatin1();
    for (quint16 p : std::as_const(ports))
        udp->writeDatagram(datagram, QHostAddress::LocalHost, p);
    // The socket listens for the answers as long as the search lasts.
    QTimer::singleShot(60000, udp, &QObject::deleteLater);
    TaskScript script;
    const bool change = command == QLatin1String("broadcastchange");
    script.live = [this, collect, change]() -> Reply {
        QMutexLocker l(&lock);
        // A change waits for an answer and then gives just the first line. A find is "ok" from the
        // first poll, with whatever has arrived so far, so the list can grow from poll to poll.
        if (change && collect->lines.isEmpty())
            return Reply::ok(QStringLiteral("process"));
        return Reply::ok(QStringLiteral("ok"), change ? collect->lines.mid(0, 1) : collect->lines);
    };
    return Reply::ok(QStringLiteral("task"), QStringList{sim.startTask(command, script)});
}

QString ControllerStandIns::Impl::listOf(Kind kind)
{
    QList<StandIn> all;
    {
        QMutexLocker l(&lock);
        all = standIns.values();
    }
    // The hash has no fixed order; sorting by id makes the answer repeatable.
    std::sort(all.begin(), all.end(), [](const StandIn& a, const StandIn& b) { return a.id < b.id; });
    QStringList lines;
    for (const StandIn& s : std::as_const(all))
        if (s.kind == kind && !inDatabase(s.id))
            lines << s.id + QLatin1Char('|') + s.listField2 + QLatin1Char('|') + s.listField3;
    return lines.isEmpty() ? QStringLiteral("0") : lines.join(QStringLiteral("\r\n"));
}

// Answers in up to two lines: "ok" at once and "added" after addedDelayMs. Any other command gets
// an empty list.
QList<LineReply> ControllerStandIns::Impl::addgprs(const QJsonObject& o)
{
    auto line = [](const QJsonObject& j) { return QJsonDocument(j).toJson(QJsonDocument::Compact); };
    const QString id = CommandParam(o, 1);
    StandIn s;
    bool known = false;
    {
        QMutexLocker l(&lock);
        known = standIns.contains(id) && standIns.value(id).kind == Kind::Gsm;
        s = standIns.value(id);
    }
    if (dead || o.value(QLatin1String("command")).toString() != QLatin1String("addgprs"))
        return {};
    if (isRefused(QStringLiteral("addgprs")) || !known)
        return {{line({{"answer", "error"}, {"error", known ? "refused" : "unknown controller"}}), 0}};
    QList<LineReply> out{{line({{"answer", "ok"}}), 0}};
    if (s.addedNever)
        return out;
    // The row is written now, not when the delay is over, so it exists before the client reads
    // "added".
    makeRow(id, QString(), 0, 2);
    int delay = 0;
    {
        QMutexLocker l(&lock);
        delay = addedDelayMs;
    }
    out.append({line({{"answer", "added"}}), delay});
    return out;
}

// Runs one command and picks the reply. Refusal does not look the same everywhere: some commands
// fail, addcan answers ok with a text, and setmode and setgsmparam answer "ok" but leave the
// pending row unconfirmed.
Reply ControllerStandIns::Impl::handle(const QString& command, const QJsonObject& o)
{
    if (dead)
        return Reply::fail(QStringLiteral("unknown command"));
    // The controller's id for most commands, but the address for beep_ip and the first argument of
    // setmode, whose device comes second.
    const QString id = CommandParam(o, 1);
    const bool refusedNow = isRefused(command);
    if (command == QLatin1String("search_ip"))
        return refusedNow ? Reply::fail(QStringLiteral("refused")) : searchIp(o);
    if (command == QLatin1String("searchabort")) {
        QMutexLocker l(&lock);
        // A finished search stays Done, so its task keeps answering "done". Refusals are not
        // consulted here.
        if (search && search->phase != Search::Phase::Done) {
            search->phase = Search::Phase::Aborted;
            if (search->socket)
                search->socket->abort();
        }
        return Reply::ok(QStringLiteral("ok"));
    }
    if (command == QLatin1String("beep_ip")) {
        auto* s = new QTcpSocket;
        QObject::connect(s, &QTcpSocket::connected, s, [s] {
            s->write("BEEP\n");
            // Qt sends what is still waiting to be written before it closes, so the line is not
            // lost.
            s->disconnectFromHost();
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::errorOccurred, s, &QObject::deleteLater);
        EndWithTheServerThread(s);
        s->connectToHost(id, quint16(CommandParam(o, 2).toInt()));
        return refusedNow ? Reply::fail(QStringLiteral("refused")) : Reply::ok(QStringLiteral("ok"));
    }
    if (command == QLatin1String("broadcastfind") || command == QLatin1String("broadcastchange"))
        return refusedNow ? Reply::fail(QStringLiteral("refused")) : broadcast(command, o);
    if (command == QLatin1String("getgprs") || command == QLatin1String("getcan"))
        return refusedNow ? Reply::fail(QStringLiteral("refused"))
                          : Reply::ok(listOf(command == QLatin1String("getgprs") ? Kind::Gsm : Kind::Can));
    if (command == QLatin1String("addcan")) {
        bool known = false;
        {
            QMutexLocker l(&lock);
            known = standIns.value(id).kind == Kind::Can && standIns.contains(id);
        }
        // An unknown id is reported as such even while addcan is refused.
        if (refusedNow || !known)
            return Reply::ok(known ? QStringLiteral("refused") : QStringLiteral("unknown controller"));
        return makeRow(id, QString(), 0, 3) ? Reply::ok(QStringLiteral("added")) : Reply::fail(QStringLiteral("database error"));
    }
    if (command == QLatin1String("setmode")) {
        const QString dev = CommandParam(o, 2);
        bool two = false;
        {
            QMutexLocker l(&lock);
            two = standIns.value(dev).twoPoints;
        }
        note(dev, QStringLiteral("setmode ") + id);
        if (!refusedNow && two)
            confirmPending(dev);
        return Reply::ok(QStringLiteral("ok"));
    }
    if (command == QLatin1String("setgsmparam")) {
        note(id, QStringLiteral("setgsmparam %1|%2").arg(CommandParam(o, 2), CommandParam(o, 3)));
        if (!refusedNow)
            confirmPending(id);
        return Reply::ok(QStringLiteral("ok"));
    }
    if (command == QLatin1String("getcomanswer")) {
        note(id, QStringLiteral("getcomanswer ") + CommandParam(o, 2));
        const QString head = QStringLiteral("1B04") + id + QStringLiteral("000000");
        // A refusal shows only in the two characters after the head, "00" in place of "F0".
        return Reply::ok(head + (refusedNow ? QStringLiteral("00") : QStringLiteral("F0")) + QStringLiteral("000"));
    }
    // Noted before the refusal is checked, so received() shows refused commands too.
    note(id, command);
    if (refusedNow)
        return Reply::fail(QStringLiteral("refused"));
    return Reply::ok(QStringLiteral("ok")); // filldevice, deldvs, setsecureon, setsecureoff
}

// ---- the scripting side -----------------------------------------------------------------------

ControllerStandIns::ControllerStandIns(BehaviourHost& sim) : d(std::make_shared<Impl>(sim))
{
    d->thread.setObjectName(QStringLiteral("controller stand-ins"));
    d->host = new DeviceHost(d.get());
    d->host->moveToThread(&d->thread);
    vessar::platform::MarkThreadEnd(d->thread);
    d->thread.start();
    // The registered handlers hold only a weak reference, so they do not keep Impl alive; once it
    // is gone they answer "unknown command" or an empty list. A handler that is running holds it
    // until it returns.
    std::weak_ptr<Impl> weak = d;
    Behaviour b;
    b.commands = {QStringList{QStringLiteral("search_ip"), QStringLiteral("searchabort"), QStringLiteral("beep_ip"),
                              QStringLiteral("broadcastfind"), QStringLiteral("broadcastchange"), QStringLiteral("getgprs"),
                              QStringLiteral("getcan"), QStringLiteral("addcan"), QStringLiteral("setmode"),
                              QStringLiteral("filldevice"), QStringLiteral("deldvs"), QStringLiteral("setsecureon"),
                              QStringLiteral("setsecureoff"), QStringLiteral("getcomanswer"), QStringLiteral("setgsmparam")},
                  [weak](const QString& command, const QJsonObject& o) {
                      if (auto impl = weak.lock())
                          return impl->handle(command, o);
                      return Reply::fail(QStringLiteral("unknown command"));
                  }};
    b.lines = [weak](const QJsonObject& o) -> QList<LineReply> {
        if (auto impl = weak.lock())
            return impl->addgprs(o);
        return {};
    };
    sim.registerBehaviour(std::move(b));
}

// The order matters: first new commands are turned away, then the sockets are deleted on their own
// thread while it still handles events, then the thread ends, and only then is the host deleted
// from here.
ControllerStandIns::~ControllerStandIns()
{
    d->dead = true;
    DeviceHost* host = d->host;
    vessar::platform::RunBlockingOn(host, [host] { host->shutdown(); });
    d->thread.quit();
    d->thread.wait();
    vessar::platform::TakeOver(&d->thread);
    delete host;
    d->host = nullptr;
}

bool ControllerStandIns::add(const StandIn& standIn)
{
    {
        QMutexLocker l(&d->lock);
        d->standIns.insert(standIn.id, standIn);
    }
    if (standIn.kind != Kind::Network)
        return true;
    bool ok = false;
    DeviceHost* host = d->host;
    const QString id = standIn.id;
    // The call returns only when open() is through, which is why ok may be captured by reference.
    vessar::platform::RunBlockingOn(host, [host, id, &ok] { ok = host->open(id); });
    return ok;
}

quint16 ControllerStandIns::tcpPort(const QString& id) const
{
    QMutexLocker l(&d->lock);
    return d->standIns.value(id).tcpPort;
}

quint16 ControllerStandIns::udpPort(const QString& id) const
{
    QMutexLocker l(&d->lock);
    return d->udpPorts.value(id);
}

// Follows a SET datagram, so it can differ from the address given to add().
QString ControllerStandIns::address(const QString& id) const
{
    QMutexLocker l(&d->lock);
    return d->standIns.value(id).ip;
}

// Device lines, datagrams and noted commands together, in the order they came.
QStringList ControllerStandIns::received(const QString& id) const
{
    QMutexLocker l(&d->lock);
    return d->received.value(id);
}

void ControllerStandIns::addDemoStandIns()
{
    StandIn a;
    a.id = QStringLiteral("00113A0100A0");
    a.tcpPort = 7801;
    add(a);
    StandIn b;
    b.id = QStringLiteral("000B3C0100B0");
    b.tcpPort = 7802;
    add(b);
    StandIn gsm;
    gsm.id = QStringLiteral("00113B0100C0");
    gsm.kind = Kind::Gsm;
    // The two list fields are what getgprs and getcan print behind the id.
    gsm.listField2 = QStringLiteral("10.20.30.40");
    gsm.listField3 = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    add(gsm);
    StandIn can;
    can.id = QStringLiteral("00CA3B0100D0");
    can.kind = Kind::Can;
    can.listField2 = QStringLiteral("1");
    can.listField3 = QStringLiteral("2");
    add(can);
}

void ControllerStandIns::refuse(const QString& command)
{
    QMutexLocker l(&d->lock);
    d->refused.insert(command);
}

void ControllerStandIns::clearRefusals()
{
    QMutexLocker l(&d->lock);
    d->refused.clear();
}

// Read when addgprs is handled, so it does not change an "added" already on its way.
void ControllerStandIns::setAddedDelayMs(int ms)
{
    QMutexLocker l(&d->lock);
    d->addedDelayMs = ms;
}

// Copied when a search starts; a running search keeps its own count.
void ControllerStandIns::setClearingPolls(int polls)
{
    QMutexLocker l(&d->lock);
    d->clearingPolls = polls;
}

} // namespace serversim
