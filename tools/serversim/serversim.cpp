/*
 * Simulates a command server: a Worker on its own thread accepts TCP connections, tells HTTP
 * requests, JSON lines and panel lines apart by their first bytes, records each complete request
 * and works out the answer. The ServerSim methods run on the scripting side and steer those
 * answers by changing the state in Impl, which both sides share under one mutex. An HTTP command
 * passes through a fixed order: silence, queued and fixed replies, login, the access key check, a
 * registered behaviour, then the built-in answers. setReachable() works only between start() and
 * stop().
 */
#include "serversim/serversim.h"
#include "serversim/databaselink.h"
#include "serversim/eventlink.h"
#include "serversim/workerthread.h"

#include "platform/crypto/crypto.h"
#include "platform/db/db.h"
#include "platform/threadhandover.h"
#include "platform/text/cp1251.h"
#include "session/clientconfig.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QJsonDocument>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <condition_variable>
#include <mutex>

#include <deque>
#include <optional>

using namespace vessar::session;

namespace serversim {

// Packs a time into minutes with every month taken as 31 days (44640 minutes) and a year as 365
// (525600). Year 24, month 3, day 5, 10:20 gives 24*525600 + 3*44640 + 5*1440 + 620 = 12756140.
// Months count from 1 and only the last two digits of the year enter, so the result is a code to
// compare with values built the same way, not a count of elapsed minutes.
qint64 ServerSim::clockMinutes(const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return qint64(d.year() % 100) * 525600 + qint64(d.month()) * 44640 + qint64(d.day()) * 1440
        + qint64(t.hour()) * 60 + t.minute();
}

// ---- State shared by the scripting side and the server thread --------------------------------

namespace {

// One started task: pos is the next state to report, and ended is set by the poll that gets the
// final answer, so a task nobody polls stays unfinished.
struct TaskRun {
    QString command;
    TaskScript script;
    int pos = 0;
    bool ended = false;
};

// Commands of the session itself; every other command may concern a controller.
bool isSessionCommand(const QString& c)
{
    static const QSet<QString> words{
        QStringLiteral("login"), QStringLiteral("online"), QStringLiteral("bye"), QStringLiteral("getdb"),
        QStringLiteral("getdbpass"), QStringLiteral("firmware"), QStringLiteral("getserverversion"),
        QStringLiteral("gettime"), QStringLiteral("getserverinfo"), QStringLiteral("gettask"),
        QStringLiteral("backup_now"), QStringLiteral("startevnarch")};
    return words.contains(c);
}

// Commands the installation's server takes and answers "ok" unless a test scripts otherwise.
bool isPlainCommand(const QString& c)
{
    static const QSet<QString> words{
        QStringLiteral("startevnarch"), QStringLiteral("testsms"), QStringLiteral("updatesms"),
        QStringLiteral("pushbutton"), QStringLiteral("setstat"), QStringLiteral("unitronik"),
        QStringLiteral("setmode"), QStringLiteral("filldevice"), QStringLiteral("settdf"),
        QStringLiteral("deldvs"), QStringLiteral("beep"), QStringLiteral("beep_r"), QStringLiteral("beep_ip"),
        QStringLiteral("getcomanswer"), QStringLiteral("setsecureon"), QStringLiteral("setsecureoff"),
        QStringLiteral("setgsmparam"), QStringLiteral("updateip"), QStringLiteral("cancommand"),
        QStringLiteral("getcan"), QStringLiteral("addcan"), QStringLiteral("getgprs"), QStringLiteral("addgprs"),
        QStringLiteral("search_ip"), QStringLiteral("search_r"), QStringLiteral("searchabort"),
        QStringLiteral("syncrostat"), QStringLiteral("hikvision"), QStringLiteral("dahua"),
        QStringLiteral("uface"), QStringLiteral("tank")};
    return words.contains(c);
}

} // namespace

class Worker;

// The two locks have a fixed order: callsLock may be taken while lock is held, as when a handler
// is looked up and counted, so lock must not be taken under callsLock. The state outlives stop(),
// so keys, tasks and recorded requests are still there after a restart.
struct ServerSim::Impl {
    Options opts;

    mutable QMutex lock;
    mutable QWaitCondition arrived;
    // --- guarded by lock
    QHash<QString, QString> users; // upper-cased login -> password hash
    // Access keys given out by login; a key is valid until bye or expireKeys() removes it.
    QSet<QString> keys;
    // While not empty, login is refused with this text; setting an empty text lifts the refusal.
    QString monopoly;
    bool slow = false;
    int answerDelayMs = 0;
    bool firmwareUpdating = false;
    QString serverVersion = QStringLiteral("3.2.60.1.0");
    int clockOffsetMinutes = 0;
    bool emptyDbPass = false;
    bool serverInfoSet = false;
    QString infoServerVersion, infoFbVersion;
    // Fixed answers by command, with "*" standing for any command; they stay until cleared,
    // whereas a queued answer is used up by one request.
    QHash<QString, Reply> replies;
    QHash<QString, std::deque<Reply>> queued;
    QHash<QString, TaskScript> taskScripts;
    QMap<QString, TaskRun> tasks;
    int nextTaskId = 101;
    WttMode wttMode = WttMode::Confirm;
    int wttDelayMs = 50;
    // The registered behaviours, in the order they are asked.
    struct Registered {
        int id = 0;
        Behaviour behaviour;
    };
    QList<Registered> behaviours;
    int nextBehaviourId = 1;
    // Handler calls under way on the server thread, counted from the moment the handler is read
    // (lock held) until it returned. Whoever replaces or drops a handler waits for them: the
    // behaviour behind it is destroyed next, and the call still uses it.
    std::mutex callsLock;
    std::condition_variable callsEnded;
    int callsRunning = 0;
    void callBegins()
    {
        std::lock_guard<std::mutex> g(callsLock);
        ++callsRunning;
    }
    void callEnds()
    {
        std::lock_guard<std::mutex> g(callsLock);
        if (--callsRunning == 0)
            callsEnded.notify_all();
    }
    void waitForCalls()
    {
        // Waits for the running calls of all behaviours, not just the one being dropped. Call it
        // without lock: a handler that needs lock to finish would otherwise block both sides.
        if (QThread::currentThread() == &thread)
            return; // a handler that changes handlers: its own call is still under way
        std::unique_lock<std::mutex> g(callsLock);
        callsEnded.wait(g, [this] { return callsRunning == 0; });
    }
    // Logs an arrived request and shows it to the behaviours that watch them (lock held).
    void record(const Request& req)
    {
        requests.push_back(req);
        // The watchers run under lock, which is not recursive, so a seen callback that called a
        // ServerSim method taking the lock would deadlock.
        for (const Registered& r : std::as_const(behaviours))
            if (r.behaviour.seen)
                r.behaviour.seen(req);
    }
    // The handler of the command, of the first behaviour that answers it (lock held).
    std::function<Reply(const QString&, const QJsonObject&)> handlerOf(const QString& command) const
    {
        for (const Registered& r : behaviours)
            if (r.behaviour.commands.handle && r.behaviour.commands.commands.contains(command))
                return r.behaviour.commands.handle;
        return {};
    }
    // The handler of plain JSON lines or of fire-panel lines: the last one registered (lock held).
    template <class Handler>
    Handler lastOf(Handler Behaviour::*which) const
    {
        // Searches from the back: of two ordinary registrations the later wins, while one
        // registered with ahead sits at the front and is reached last.
        for (auto r = behaviours.crbegin(); r != behaviours.crend(); ++r)
            if (r->behaviour.*which)
                return r->behaviour.*which;
        return {};
    }
    QList<Request> requests;
    // --- owned by the scripting side
    QThread thread;
    Worker* worker = nullptr;
    quint16 port = 0;
    bool running = false;
    std::unique_ptr<EventLinkServer> events;
};

// ---- The server thread ----------------------------------------------------------------------

class Worker : public QObject {
    static constexpr qsizetype kMaxRequestBytes = 64 * 1024 * 1024;

public:
    explicit Worker(ServerSim::Impl* d) : m_d(d), m_db(d->opts.dbLocation, d->opts.dbPassword) {}

    bool listen(quint16 port, QString* error)
    {
        // Made on first use, so that it belongs to the thread that calls listen(). closeListener()
        // keeps the object, so a later listen() finds its newConnection handler still connected
        // and must not connect it twice.
        if (!m_server) {
            m_server = new QTcpServer(this);
            connect(m_server, &QTcpServer::newConnection, this, [this] { acceptAll(); });
        }
        if (m_server->isListening())
            return true;
        if (!m_server->listen(QHostAddress(m_d->opts.listenHost), port)) {
            if (error)
                *error = m_server->errorString();
            return false;
        }
        // With port 0 the system picks a free port, so the real number is read back.
        m_port = m_server->serverPort();
        return true;
    }

    void closeListener()
    {
        if (m_server)
            m_server->close();
    }

    quint16 port() const { return m_port; }

    void shutdown()
    {
        closeListener();
        // Works on a copy of the keys: abort() emits disconnected, whose handler removes the
        // socket from m_buffers during the loop.
        const auto sockets = m_buffers.keys();
        for (QTcpSocket* s : sockets) {
            s->abort();
            s->deleteLater();
        }
        m_buffers.clear();
        delete m_server;
        m_server = nullptr;
        m_db.close();
    }

private:
    // Ends a counted handler call (see Impl::callsRunning) when it goes.
    struct HandlerCall {
        // Stays null until begin(), so a call that found no handler is not counted down. Copying
        // is forbidden because two copies would end one call twice.
        ServerSim::Impl* d = nullptr;
        HandlerCall() = default;
        HandlerCall(const HandlerCall&) = delete;
        HandlerCall& operator=(const HandlerCall&) = delete;
        ~HandlerCall()
        {
            if (d)
                d->callEnds();
        }
        void begin(ServerSim::Impl* impl)
        {
            impl->callBegins();
            d = impl;
        }
    };

    struct Pending {
        QByteArray data;
        bool continueSent = false;
        bool handled = false;
    };

    void acceptAll()
    {
        while (QTcpSocket* s = m_server->nextPendingConnection()) {
            m_buffers.insert(s, Pending{});
            connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                m_buffers.remove(s);
                s->deleteLater();
            });
        }
    }

    void onReadyRead(QTcpSocket* s)
    {
        auto it = m_buffers.find(s);
        if (it == m_buffers.end())
            return;
        Pending& p = it.value();
        if (p.handled) {
            s->readAll(); // one request per connection
            return;
        }
        // TCP delivers a request in arbitrary pieces, so each call appends to the buffer and
        // examines it again from the start; while the request is incomplete the method just
        // returns and waits for the next piece.
        p.data += s->readAll();
        if (p.data.startsWith('{')) {
            lineRequest(s, p);
            return;
        }
        // The fire panel's plain text lines share the port with HTTP.
        static const QByteArray kPanelPrefix = QByteArrayLiteral("unitronik|");
        // Too short to decide: "uni" could still become the panel prefix, so it waits, while
        // "POST" already cannot and goes on to HTTP.
        if (p.data.size() < kPanelPrefix.size() && kPanelPrefix.startsWith(p.data))
            return;
        if (p.data.startsWith(kPanelPrefix)) {
            unitronikRequest(s, p);
            return;
        }
        const qsizetype headerEnd = p.data.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = p.data.left(headerEnd).split('\n');
        qsizetype contentLength = 0;
        bool expectContinue = false;
        // Starts at 1 to skip the request line; method and path are not looked at. A missing or
        // non-numeric Content-Length counts as 0, which leads to an empty body and the answer "bad
        // request".
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                contentLength = value.toLongLong();
            else if (name == "expect" && value.toLower() == "100-continue")
                expectContinue = true;
        }
        if (contentLength < 0 || contentLength > kMaxRequestBytes) {
            // abort() fires the disconnected handler, which removes this entry from m_buffers, so
            // p must not be used after it.
            s->abort();
            return;
        }
        // Skips the four bytes that end the headers: with headerEnd at 120 and a length of 30, the
        // body starts at 124 and is complete at 154 bytes.
        const qsizetype bodyStart = headerEnd + 4;
        if (p.data.size() - bodyStart < contentLength) {
            // A client that sent Expect holds its body back until told to go on; the flag keeps
            // the interim answer to one per connection.
            if (expectContinue && !p.continueSent) {
                s->write("HTTP/1.1 100 Continue\r\n\r\n");
                p.continueSent = true;
            }
            return;
        }
        p.handled = true;
        const QByteArray body = p.data.mid(bodyStart, contentLength);
        const Reply reply = handle(body);
        int delayMs = 0;
        {
            QMutexLocker l(&m_d->lock);
            delayMs = m_d->answerDelayMs;
        }
        if (delayMs <= 0) {
            respond(s, reply);
            return;
        }
        // A slow server: the request is taken at once (and recorded), the answer leaves later.
        QPointer<QTcpSocket> guard(s);
        QTimer::singleShot(delayMs, s, [this, guard, reply] {
            if (guard)
                respond(guard, reply);
        });
    }

    // One JSON line on a plain connection, answered by lines.
    void lineRequest(QTcpSocket* s, Pending& p)
    {
        std::optional<Request> line = firstLine(p);
        if (!line)
            return;
        Request& req = *line;
        const QJsonDocument doc = QJsonDocument::fromJson(req.body);
        if (doc.isObject())
            req.object = doc.object();
        // Declared before the handler so that it is destroyed after it: the call counts as running
        // until the handler's copy is gone.
        HandlerCall call;
        const auto handler = recordLine(req, &Behaviour::lines, call);
        // A line without a handler, or one that is no JSON object or an empty one, stays recorded
        // but gets no answer, and the connection is left open.
        if (!handler || req.object.isEmpty())
            return;
        writeLines(s, handler(req.object));
    }

    // One fire-panel line, answered by the panel's handler.
    void unitronikRequest(QTcpSocket* s, Pending& p)
    {
        const std::optional<Request> req = firstLine(p);
        if (!req)
            return;
        HandlerCall call;
        if (const auto handler = recordLine(*req, &Behaviour::panelLines, call))
            writeLines(s, handler(QString::fromUtf8(req->body)));
    }

    // The request line of a plain connection once it is complete; the connection is then handled.
    static std::optional<Request> firstLine(Pending& p)
    {
        const qsizetype nl = p.data.indexOf('\n');
        if (nl < 0)
            return std::nullopt;
        p.handled = true;
        Request req;
        req.body = p.data.left(nl).trimmed();
        return req;
    }

    // Records a line request and returns the handler that answers it (read under the lock), its
    // call counted in call.
    template <class Handler>
    Handler recordLine(const Request& req, Handler Behaviour::*which, HandlerCall& call)
    {
        // Lookup and counting share one hold of the lock. Otherwise unregisterBehaviour() could
        // remove the handler between them, see no running call and let its owner be destroyed
        // while the copy is still about to run.
        QMutexLocker l(&m_d->lock);
        m_d->record(req);
        m_d->arrived.wakeAll();
        Handler handler = m_d->lastOf(which);
        if (handler)
            call.begin(m_d);
        return handler;
    }

    void writeLines(QTcpSocket* s, const QList<LineReply>& replies)
    {
        int at = 0;
        QPointer<QTcpSocket> guard(s);
        for (const LineReply& r : replies) {
            // Delays add up, each counted from the line before: 100, 200 and 50 send at 100, 300
            // and 350 ms.
            at += r.delayMs;
            QTimer::singleShot(at, s, [guard, line = r.line, drop = r.drop] {
                if (!guard)
                    return;
                // A drop entry closes the connection, and its own text is not sent.
                if (drop)
                    guard->disconnectFromHost();
                else
                    guard->write(line + "\r\n");
            });
        }
    }

    void respond(QTcpSocket* s, const Reply& r)
    {
        if (r.kind == Reply::Kind::Silent)
            return; // the connection stays open until the client gives up
        // A Broken reply announces 100 bytes more than it sends, such as 120 for a body of 20, so
        // the client sees the connection end in mid-body.
        const qsizetype announced = r.kind == Reply::Kind::Broken ? r.body.size() + 100 : r.body.size();
        const QByteArray reason = r.status == 200 ? QByteArrayLiteral("OK") : QByteArrayLiteral("Failure");
        QByteArray out = QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(r.status) + ' ' + reason
            + QByteArrayLiteral("\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: ")
            + QByteArray::number(announced) + QByteArrayLiteral("\r\nConnection: close\r\n\r\n") + r.body;
        s->write(out);
        s->disconnectFromHost();
    }

    // ---- command handling (server thread) ----

    Reply handle(const QByteArray& body)
    {
        Request req;
        req.body = body;
        QJsonParseError perr;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &perr);
        if (perr.error == QJsonParseError::NoError && doc.isObject())
            req.object = doc.object();
        const QString command = req.command();
        {
            // Recorded before any decision, so refused and unanswered requests also show up in
            // requests() and wake waitForRequests().
            QMutexLocker l(&m_d->lock);
            m_d->record(req);
            m_d->arrived.wakeAll();
        }
        if (req.object.isEmpty())
            return Reply::fail(QStringLiteral("bad request"));

        bool handled = false;
        {
            // Only a yes or no for now; the handler itself is looked up again below, as it may be
            // dropped or replaced in between.
            QMutexLocker l(&m_d->lock);
            handled = bool(m_d->handlerOf(command));
        }
        // Comes before the scripted answers and the key check, so a silent or scripted reply does
        // not stop the confirmation. Commands taken by a behaviour are left to it.
        if (!isSessionCommand(command) && !handled)
            scheduleWttConfirm(req.object);

        {
            QMutexLocker l(&m_d->lock);
            if (m_d->slow)
                return Reply::silent();
            // The command's own queue is tried before the "*" queue, and both before the fixed
            // replies. With one queued and one fixed reply for online, the first request gets the
            // queued one and later requests the fixed one. Scripted answers come before the key
            // check, so they need no login.
            for (const QString& key : {command, QStringLiteral("*")}) {
                auto q = m_d->queued.find(key);
                if (q != m_d->queued.end() && !q->empty()) {
                    Reply r = q->front();
                    q->pop_front();
                    return r;
                }
            }
            for (const QString& key : {command, QStringLiteral("*")}) {
                auto r = m_d->replies.find(key);
                if (r != m_d->replies.end())
                    return r.value();
            }
        }

        // Must come before the key check, since a client that logs in has no key yet.
        if (command == QLatin1String("login"))
            return login(req.object);

        const QString key = req.object.value(QLatin1String("accesskey")).toString();
        {
            QMutexLocker l(&m_d->lock);
            if (key.isEmpty() || !m_d->keys.contains(key))
                return Reply::fail(QStringLiteral("unknown accesskey"));
        }
        if (handled) {
            HandlerCall call; // ends after the copy of the handler below is gone
            std::function<Reply(const QString&, const QJsonObject&)> handle;
            {
                // Looked up and counted in one hold of the lock, then run without it, so the
                // handler can itself use ServerSim methods that take the lock. If the behaviour
                // has gone meanwhile, the built-in answer below applies.
                QMutexLocker l(&m_d->lock);
                handle = m_d->handlerOf(command);
                if (handle)
                    call.begin(m_d);
            }
            if (handle)
                return handle(command, req.object);
        }
        return command_(command, key, req.object);
    }

    Reply login(const QJsonObject& o)
    {
        const QString user = o.value(QLatin1String("user")).toString();
        const QString pass = o.value(QLatin1String("password")).toString();
        const QString client = o.value(QLatin1String("client")).toString();
        {
            QMutexLocker l(&m_d->lock);
            if (!m_d->monopoly.isEmpty())
                return Reply::fail(m_d->monopoly);
        }
        if (client.compare(clientIdent(), Qt::CaseInsensitive) != 0)
            return Reply::fail(QStringLiteral("unknown client"));
        bool known = false;
        {
            QMutexLocker l(&m_d->lock);
            const auto u = m_d->users.constFind(user.toUpper());
            known = u != m_d->users.constEnd() && u.value().compare(pass, Qt::CaseInsensitive) == 0;
        }
        if (!known && m_db.configured()) {
            // The operators live in the database; while it is down the server cannot tell.
            const bool reached = m_db.run([&](vessar::db::Session& db) {
                known = false;
                const vessar::db::Result r = db.query(QStringLiteral("SELECT U_LOGIN, U_PASS FROM FB_UZP"));
                for (int i = 0; i < r.size() && !known; ++i)
                    known = r.value(i, 0).toString().compare(user, Qt::CaseInsensitive) == 0
                        && r.value(i, 1).toString().trimmed().compare(pass, Qt::CaseInsensitive) == 0;
            });
            if (!reached)
                return Reply::fail(QStringLiteral("lib_error"));
        }
        if (!known || user.isEmpty())
            return Reply::fail(QStringLiteral("unknown command #1002"));
        // 16 random bytes make a key of 32 hex digits, which the client must send back as
        // accesskey.
        const QString key = vessar::crypto::toUpperHex(vessar::crypto::randomBytes(16));
        QMutexLocker l(&m_d->lock);
        m_d->keys.insert(key);
        return Reply::ok(key);
    }

    Reply command_(const QString& command, const QString& key, const QJsonObject& o)
    {
        // Held to the end of the method, apart from the database query of getserverinfo, so
        // taskState() can rely on it.
        QMutexLocker l(&m_d->lock);
        if (command == QLatin1String("online"))
            return Reply::ok(QStringLiteral("ok"));
        if (command == QLatin1String("bye")) {
            m_d->keys.remove(key);
            return Reply::ok(QStringLiteral("ok"));
        }
        if (command == QLatin1String("getdb")) {
            const QString loc = m_d->opts.dbLocation;
            // Cuts the host part at the first colon: "srv:C:\base.fdb" gives "C:\base.fdb", and a
            // location without a colon is returned whole.
            const qsizetype colon = loc.indexOf(QLatin1Char(':'));
            return Reply::ok(colon < 0 ? loc : loc.mid(colon + 1));
        }
        if (command == QLatin1String("getdbpass")) {
            if (m_d->emptyDbPass)
                return Reply::ok(QString());
            // The installation's server works in cp1251: the key and the password are taken as
            // those bytes, as the client decodes them.
            return Reply::ok(vessar::crypto::encryptToBase64(vessar::text::toCp1251(dbPassKey()),
                                                             vessar::text::toCp1251(m_d->opts.dbPassword)));
        }
        if (command == QLatin1String("firmware"))
            return Reply::ok(m_d->firmwareUpdating ? QStringLiteral("yes") : QStringLiteral("no"));
        if (command == QLatin1String("getserverversion"))
            return Reply::ok(m_d->serverVersion);
        if (command == QLatin1String("gettime")) {
            const QDateTime now = QDateTime::currentDateTime().addSecs(qint64(m_d->clockOffsetMinutes) * 60);
            return Reply::ok(QString::number(ServerSim::clockMinutes(now)));
        }
        if (command == QLatin1String("getserverinfo")) {
            QJsonObject info;
            info.insert(QStringLiteral("server_version"), m_d->serverInfoSet ? m_d->infoServerVersion : m_d->serverVersion);
            QString fb = m_d->infoFbVersion;
            if (!m_d->serverInfoSet) {
                // The query can take long, and the scripting side would wait on the lock
                // meanwhile.
                l.unlock();
                fb = engineVersion();
                l.relock();
            }
            info.insert(QStringLiteral("fb_version"), fb);
            return Reply::ok(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
        }
        if (command == QLatin1String("gettask"))
            return taskState(o.value(QLatin1String("param1")).toString());
        if (command == QLatin1String("backup_now")) {
            // A backup counts as running until a gettask has fetched its final answer, so one that
            // is not polled makes the next be refused.
            for (const TaskRun& t : std::as_const(m_d->tasks))
                if (t.command == command && !t.ended)
                    return Reply::fail(QStringLiteral("backup in progress"));
        }
        // Scripts are looked up after the commands above and before the plain list: a script set
        // for beep turns it into a task, one set for online has no effect.
        const auto script = m_d->taskScripts.constFind(command);
        if (script != m_d->taskScripts.constEnd()) {
            const QString id = QString::number(m_d->nextTaskId++);
            m_d->tasks.insert(id, TaskRun{command, script.value()});
            return Reply::ok(QStringLiteral("task"), QStringList{id});
        }
        if (isPlainCommand(command))
            return Reply::ok(QStringLiteral("ok"));
        return Reply::fail(QStringLiteral("unknown command"));
    }

    // Called with the lock held.
    Reply taskState(const QString& id)
    {
        auto it = m_d->tasks.find(id);
        if (it == m_d->tasks.end())
            return Reply::fail(QStringLiteral("unknown task"));
        TaskRun& t = it.value();
        // Runs with the lock held, so it must not call ServerSim methods that take it. Such a task
        // never reaches ended.
        if (t.script.live)
            return t.script.live();
        // Each poll moves one state on: with two states in a script that is not endless, polls one
        // and two return them, and the third and later ones return the end text.
        if (!t.ended && t.pos < t.script.states.size())
            return Reply::ok(t.script.states.at(t.pos++));
        // An endless script repeats its last state; one without states falls through to the end.
        if (t.script.endless && !t.script.states.isEmpty())
            return Reply::ok(t.script.states.last());
        t.ended = true;
        return t.script.result.isEmpty() ? Reply::ok(t.script.end)
                                         : Reply::ok(t.script.end, QStringList{t.script.result});
    }

    // ---- pending controller commands ----

    void scheduleWttConfirm(const QJsonObject& o)
    {
        int delay = 0;
        {
            QMutexLocker l(&m_d->lock);
            if (m_d->wttMode != WttMode::Confirm || m_d->opts.dbLocation.isEmpty())
                return;
            delay = m_d->wttDelayMs;
        }
        QStringList devices;
        // Any text parameter of 1 to 12 characters is taken as a possible device: "00012"
        // qualifies, a 30-character text does not. Numbers and other non-text values turn into
        // empty strings and are skipped.
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!it.key().startsWith(QLatin1String("param")))
                continue;
            const QString v = it.value().toString();
            if (!v.isEmpty() && v.size() <= 12)
                devices << v;
        }
        if (devices.isEmpty())
            return;
        QTimer::singleShot(delay, this, [this, devices] { confirmPending(devices); });
    }

    void confirmPending(const QStringList& devices)
    {
        {
            // Checked again because the mode may have changed during the delay.
            QMutexLocker l(&m_d->lock);
            if (m_d->wttMode != WttMode::Confirm)
                return;
        }
        m_db.run([&devices](vessar::db::Session& db) {
            // Touches only rows still at ST=0, so a repeated confirmation, or a value that matches
            // no device, changes nothing.
            for (const QString& dev : devices)
                db.exec(QStringLiteral("UPDATE FB_WTT SET ST=1 WHERE ST=0 AND DEV=:dev"), {{QStringLiteral("dev"), dev}});
        });
    }

    // ---- helpers ----

    QString engineVersion()
    {
        QString version;
        m_db.run([&version](vessar::db::Session& db) {
            version = db.scalar(QStringLiteral("SELECT rdb$get_context('SYSTEM','ENGINE_VERSION') FROM rdb$database"))
                          .toString();
        });
        return version;
    }

    QString clientIdent() const
    {
        return m_d->opts.clientIdent; // fixed by start()
    }
    QString dbPassKey() const { return m_d->opts.dbPassKey; }

    ServerSim::Impl* m_d;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    QHash<QTcpSocket*, Pending> m_buffers;
    DatabaseLink m_db;
};

// ---- ServerSim ------------------------------------------------------------------------------

ServerSim::ServerSim(Options options) : d(std::make_unique<Impl>())
{
    d->opts = std::move(options);
    d->taskScripts.insert(QStringLiteral("backup_now"),
                          TaskScript::success({QStringLiteral("process"), QStringLiteral("CBASE.FDB in progress"),
                                               QStringLiteral("CBASE.FDB complete"), QStringLiteral("GBASE.FDB in progress")}));
    for (const char* c : {"setdvs", "clearreenter", "getdvsversion", "broadcastfind", "broadcastchange"})
        d->taskScripts.insert(QString::fromLatin1(c), TaskScript::success({QStringLiteral("process")}));
    EventLinkOptions ev;
    ev.listenHost = d->opts.listenHost;
    ev.port = d->opts.eventPort;
    ev.dbLocation = d->opts.dbLocation;
    ev.dbPassword = d->opts.dbPassword;
    Impl* impl = d.get();
    // Lets users from addUser() log in to the event link too. A plain pointer to Impl is enough,
    // because events is its last member and so is destroyed first.
    ev.extraUser = [impl](const QString& user, const QString& pass) {
        QMutexLocker l(&impl->lock);
        const auto u = impl->users.constFind(user.toUpper());
        return u != impl->users.constEnd() && u.value().compare(pass, Qt::CaseInsensitive) == 0;
    };
    d->events = std::make_unique<EventLinkServer>(std::move(ev));
}

ServerSim::~ServerSim() { stop(); }

bool ServerSim::start(QString* error)
{
    if (d->running)
        return true;
    // The worker reads its own copy of the client's identity: a program in the same process (the
    // tests) may load its client configuration while the worker answers.
    if (d->opts.clientIdent.isEmpty())
        d->opts.clientIdent = clientConfig().clientIdent;
    if (d->opts.dbPassKey.isEmpty())
        d->opts.dbPassKey = clientConfig().dbPassKey;
    if (!StartWorkerThread(d->thread, d->worker, new Worker(d.get()), QStringLiteral("serversim"), d->opts.cmdPort,
                           d->port, error))
        return false;
    // Set before the event link starts, because stop() does nothing unless running is set and must
    // undo the worker if that start fails.
    d->running = true;
    QString err;
    if (!d->events->start(&err)) {
        if (error)
            *error = err;
        stop();
        return false;
    }
    return true;
}

void ServerSim::stop()
{
    if (!d->running)
        return;
    // Takes the parts down in reverse of the start order. No lock is held here, since the threads
    // being ended may need it to finish.
    d->events->stop();
    StopWorkerThread(d->thread, d->worker);
    d->running = false;
}

bool ServerSim::isRunning() const { return d->running; }
EventLinkServer& ServerSim::events() { return *d->events; }
quint16 ServerSim::eventPort() const { return d->events->port(); }
quint16 ServerSim::cmdPort() const { return d->port; }
const Options& ServerSim::options() const { return d->opts; }

void ServerSim::addUser(const QString& login, const QString& passHash)
{
    QMutexLocker l(&d->lock);
    // Upper-cased here and in the lookups, which makes these logins case-insensitive.
    d->users.insert(login.toUpper(), passHash);
}

void ServerSim::expireKeys()
{
    QMutexLocker l(&d->lock);
    // The next command sent with an old key gets "unknown accesskey", so the client has to log in
    // again.
    d->keys.clear();
}

QStringList ServerSim::activeKeys() const
{
    QMutexLocker l(&d->lock);
    return QStringList(d->keys.begin(), d->keys.end());
}

void ServerSim::setMonopoly(const QString& error)
{
    QMutexLocker l(&d->lock);
    d->monopoly = error;
}

bool ServerSim::setReachable(bool on)
{
    if (!d->running)
        return false;
    Worker* w = d->worker;
    bool ok = true;
    const quint16 port = d->port;
    // QTcpServer may only be used on its own thread, so the work is handed over and waited for;
    // that also keeps the reference to ok valid. Connections already open are not closed.
    if (on)
        vessar::platform::RunBlockingOn(w, [w, port, &ok] { ok = w->listen(port, nullptr); });
    else
        vessar::platform::RunBlockingOn(w, [w] { w->closeListener(); });
    return ok;
}

void ServerSim::setSlow(bool on)
{
    QMutexLocker l(&d->lock);
    d->slow = on;
}

void ServerSim::setAnswerDelayMs(int ms)
{
    QMutexLocker l(&d->lock);
    d->answerDelayMs = ms;
}

void ServerSim::setFirmwareUpdating(bool on)
{
    QMutexLocker l(&d->lock);
    d->firmwareUpdating = on;
}

void ServerSim::setServerVersion(const QString& version)
{
    QMutexLocker l(&d->lock);
    d->serverVersion = version;
}

void ServerSim::setClockOffsetMinutes(int minutes)
{
    QMutexLocker l(&d->lock);
    d->clockOffsetMinutes = minutes;
}

void ServerSim::setEmptyDbPass(bool on)
{
    QMutexLocker l(&d->lock);
    d->emptyDbPass = on;
}

void ServerSim::setServerInfo(const QString& serverVersion, const QString& fbVersion)
{
    QMutexLocker l(&d->lock);
    // From here on both values are fixed, empty ones included, and getserverinfo no longer asks
    // the database.
    d->serverInfoSet = true;
    d->infoServerVersion = serverVersion;
    d->infoFbVersion = fbVersion;
}

void ServerSim::setReply(const QString& command, const Reply& reply)
{
    QMutexLocker l(&d->lock);
    d->replies.insert(command, reply);
}

void ServerSim::queueReply(const QString& command, const Reply& reply)
{
    QMutexLocker l(&d->lock);
    d->queued[command].push_back(reply);
}

void ServerSim::clearReplies()
{
    QMutexLocker l(&d->lock);
    d->replies.clear();
    d->queued.clear();
}

void ServerSim::setTaskScript(const QString& command, const TaskScript& script)
{
    QMutexLocker l(&d->lock);
    d->taskScripts.insert(command, script);
}

QStringList ServerSim::taskIds() const
{
    QMutexLocker l(&d->lock);
    // Sorted as text, so "1000" comes before "101".
    return d->tasks.keys();
}

void ServerSim::setWttMode(WttMode mode, int delayMs)
{
    QMutexLocker l(&d->lock);
    // Confirmations already scheduled keep their old delay, but do nothing if the mode is no
    // longer Confirm when they fall due.
    d->wttMode = mode;
    d->wttDelayMs = delayMs;
}

int ServerSim::registerBehaviour(Behaviour behaviour)
{
    QMutexLocker l(&d->lock);
    // Ids start at 1, so 0 matches no registration.
    const int id = d->nextBehaviourId++;
    const bool ahead = behaviour.ahead;
    Impl::Registered r{id, std::move(behaviour)};
    if (ahead)
        d->behaviours.prepend(std::move(r));
    else
        d->behaviours.push_back(std::move(r));
    return id;
}

void ServerSim::unregisterBehaviour(int registration)
{
    {
        QMutexLocker l(&d->lock);
        // Removal comes first so that no new call can start, and only then the wait for running
        // ones. The lock is released in between because a running handler may need it.
        d->behaviours.removeIf([&](const Impl::Registered& r) { return r.id == registration; });
    }
    d->waitForCalls();
}

QString ServerSim::startTask(const QString& command, const TaskScript& script)
{
    QMutexLocker l(&d->lock);
    const QString id = QString::number(d->nextTaskId++);
    // Goes into the same list as tasks started by commands, so an unfinished task started here as
    // backup_now makes that command be refused.
    d->tasks.insert(id, TaskRun{command, script});
    return id;
}

QList<Request> ServerSim::requests() const
{
    QMutexLocker l(&d->lock);
    // A list of its own rather than a shared copy: the server thread grows its list in place once
    // the caller's copy lets go of it, and Qt tells that from a count it reads without ordering,
    // so the caller's last reads of the shared elements would race with the server moving them.
    return QList<Request>(d->requests.cbegin(), d->requests.cend());
}

QList<QJsonObject> ServerSim::requestsOf(const QString& command) const
{
    QMutexLocker l(&d->lock);
    QList<QJsonObject> out;
    for (const Request& r : d->requests)
        if (r.command() == command)
            out.push_back(r.object);
    return out;
}

QJsonObject ServerSim::lastRequest() const
{
    QMutexLocker l(&d->lock);
    return d->requests.isEmpty() ? QJsonObject() : d->requests.constLast().object;
}

void ServerSim::clearRequests()
{
    QMutexLocker l(&d->lock);
    d->requests.clear();
}

bool ServerSim::waitForRequests(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker l(&d->lock);
    // Counts everything recorded since the last clearRequests(), not since this call. The loop is
    // needed because each arrival wakes the waiter, and the one deadline spans all rounds, so the
    // rounds together keep to timeoutMs.
    while (d->requests.size() < count) {
        // After a timeout the count is checked once more, as a request may have been recorded just
        // before the lock was regained.
        if (!d->arrived.wait(&d->lock, deadline))
            return d->requests.size() >= count;
    }
    return true;
}

} // namespace serversim
