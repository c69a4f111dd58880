#include "serversim/eventlink.h"

#include "serversim/databaselink.h"
#include "serversim/democonfirm.h"
#include "serversim/workerthread.h"

#include "platform/db/db.h"
#include "platform/threadhandover.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <optional>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace serversim {

namespace {

// One JSON string with its quotes and escapes.
QString jsonString(const QString& s)
{
    const QString arr = QString::fromUtf8(QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact));
    return arr.mid(1, arr.size() - 2); // without "[" and "]"
}

// A JSON object of string members in the given order, without blanks.
// One member of a frame; a numeric one is written as a bare JSON number when the frame asks so.
struct FrameMember {
    QString name;
    QString value;
    bool numeric = false;
};

QString compactObject(const QList<FrameMember>& members, bool numbersBare)
{
    QStringList parts;
    for (const FrameMember& m : members)
        parts << jsonString(m.name) + QLatin1Char(':') + (numbersBare && m.numeric && !m.value.isEmpty() ? m.value : jsonString(m.value));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString serverTime(const QDateTime& t)
{
    return (t.isValid() ? t : QDateTime::currentDateTime()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A member of a received frame as text, whether it came as a JSON string or a number.
QString memberText(const QJsonObject& o, const char* name)
{
    const QJsonValue v = o.value(QLatin1String(name));
    return v.isDouble() ? QString::number(v.toInteger()) : v.toString();
}

const char kWelcome[] = "{\"success\":1,\"answer\":\"welcome\"}";
const char kRefused[] = "{\"success\":0,\"error\":\"unknown command #1002\"}";

} // namespace

class EventLinkWorker;

struct EventLinkServer::Impl {
    EventLinkOptions opts;

    mutable QMutex lock;
    // --- guarded by lock
    QList<EventLinkFrame> received;
    QList<EventLinkClose> closes;
    QStringList resources;
    int openLinks = 0;
    int welcomedLinks = 0;
    int welcomes = 0;
    int refused = 0;
    int pushed = 0;
    // --- owned by the calling side
    QThread thread;
    EventLinkWorker* worker = nullptr;
    quint16 port = 0;
    bool running = false;
};

// ---- The server thread ----------------------------------------------------------------------

class EventLinkWorker : public QObject {
public:
    explicit EventLinkWorker(EventLinkServer::Impl* d) : m_d(d), m_db(d->opts.dbLocation, d->opts.dbPassword) {}

    bool listen(quint16 port, QString* error)
    {
        if (!m_server) {
            m_server = new QWebSocketServer(QStringLiteral("serversim"), QWebSocketServer::NonSecureMode, this);
            connect(m_server, &QWebSocketServer::newConnection, this, [this] { acceptAll(); });
        }
        if (m_server->isListening())
            return true;
        if (!m_server->listen(QHostAddress(m_d->opts.listenHost), port)) {
            if (error)
                *error = m_server->errorString();
            return false;
        }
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
        stopDemo();
        closeListener();
        const auto sockets = m_links.keys();
        for (QWebSocket* s : sockets) {
            s->disconnect(this);
            s->abort();
            s->deleteLater();
        }
        m_links.clear();
        delete m_server;
        m_server = nullptr;
        m_db.close();
    }

    void dropAll()
    {
        const auto sockets = m_links.keys();
        for (QWebSocket* s : sockets) {
            m_links[s].dropped = true;
            s->abort();
        }
    }

    void push(const QStringList& texts, bool confirmOnly)
    {
        if (confirmOnly)
            for (const QString& t : texts)
                rememberConfirm(t);
        for (auto it = m_links.begin(); it != m_links.end(); ++it) {
            if (!it->welcomed || (confirmOnly && !it->waitsConfirm))
                continue;
            for (const QString& t : texts)
                it.key()->sendTextMessage(t);
        }
        QMutexLocker l(&m_d->lock);
        m_d->pushed += int(texts.size());
    }

    // ---- demo ----

    void startDemo(int intervalMs)
    {
        if (!m_demoTimer) {
            m_demoTimer = new QTimer(this);
            connect(m_demoTimer, &QTimer::timeout, this, [this] {
                const std::optional<EventFrameFields> e = demoEvent();
                if (e) {
                    recordEvent(*e);
                    push(QStringList{EventLinkServer::eventFrame(*e)}, false);
                }
                if (++m_demoTicks % kDemoConfirmEvery == 0) {
                    const QString c = demoConfirmFrame();
                    if (!c.isEmpty())
                        push(QStringList{c}, true);
                }
            });
        }
        m_demoTimer->start(qMax(50, intervalMs));
    }

    void stopDemo()
    {
        if (m_demoTimer)
            m_demoTimer->stop();
    }

    QString demoConfirmFrame()
    {
        if (!m_demoLoaded)
            loadDemoData();
        if (m_confirmPoints.isEmpty())
            return {};
        QRandomGenerator* rnd = QRandomGenerator::global();
        const DemoConfirmPoint& p = m_confirmPoints.at(rnd->bounded(int(m_confirmPoints.size())));
        const QString key = m_keys.isEmpty() ? QStringLiteral("1000001") : m_keys.at(rnd->bounded(int(m_keys.size())));
        return EventLinkServer::confirmFrame(DemoConfirmRequest(p, key, ++m_nextConfirmId, QDateTime::currentDateTime()));
    }

    QString demoFrame()
    {
        const std::optional<EventFrameFields> e = demoEvent();
        return e ? EventLinkServer::eventFrame(*e) : QString();
    }

    // The server keeps every event it forwards in the journal table; the simulator does the same
    // with the events it makes, so the event journal finds what the monitoring showed.
    void recordEvent(const EventFrameFields& e)
    {
        bool ok = false;
        const quint64 key = e.key.toULongLong(&ok);
        m_db.run([&](vessar::db::Session& db) {
            qint64 person = 0;
            if (ok && key != 0)
                person = db.scalar(QStringLiteral("SELECT guid FROM fb_key WHERE id=:k"), {{QStringLiteral("k"), qint64(key)}}, 0)
                             .toLongLong();
            db.exec(QStringLiteral("INSERT INTO fb_evn (id, dt, dvs, evn, evnh, usr, ekey, ekeyh) "
                                   "VALUES (:id, :dt, :dvs, :evn, :evnh, :usr, :ekey, '0')"),
                    {{QStringLiteral("id"), e.id}, {QStringLiteral("dt"), e.time}, {QStringLiteral("dvs"), e.dvs},
                     {QStringLiteral("evn"), e.ev2}, {QStringLiteral("evnh"), e.ev1}, {QStringLiteral("usr"), person},
                     {QStringLiteral("ekey"), ok ? qint64(key) : qint64(0)}});
        });
    }

    std::optional<EventFrameFields> demoEvent()
    {
        if (!m_demoLoaded)
            loadDemoData();
        if (m_controllers.isEmpty())
            return std::nullopt;
        QRandomGenerator* rnd = QRandomGenerator::global();
        EventFrameFields e;
        e.time = QDateTime::currentDateTime();
        e.dvs = m_controllers.at(rnd->bounded(int(m_controllers.size())));
        // A controller with a camera bound opens a video pop-up on the workstation: the demo gives
        // it an event at most every few minutes, so the pop-ups never crowd the operator's work.
        if (m_cameraControllers.contains(e.dvs)) {
            const bool due = !m_lastCameraEvent.isValid() || m_lastCameraEvent.hasExpired(kDemoCameraEventGapMs);
            if (due) {
                m_lastCameraEvent.start();
            } else {
                QStringList others = m_controllers;
                others.removeIf([this](const QString& dvs) { return m_cameraControllers.contains(dvs); });
                if (others.isEmpty())
                    return std::nullopt;
                e.dvs = others.at(rnd->bounded(int(others.size())));
            }
        }
        e.id = ++m_nextEventId;
        const QString issued = m_keys.isEmpty() ? QStringLiteral("1000001") : m_keys.at(rnd->bounded(int(m_keys.size())));
        const int roll = rnd->bounded(100);
        if (roll < 62) { // a passage, entry or exit
            const bool entry = rnd->bounded(2) == 0;
            e.ev1 = 0;
            e.ev2 = entry ? 3 : 5;
            e.key = issued;
        } else if (roll < 72) { // access granted, the passage not yet done
            e.ev1 = 0;
            e.ev2 = rnd->bounded(2) == 0 ? 2 : 4;
            e.key = issued;
        } else if (roll < 80) { // refused: key, schedule or repeated passage
            static const int qualifiers[] = {1, 5, 7};
            e.ev1 = qualifiers[rnd->bounded(3)];
            e.ev2 = rnd->bounded(2) == 0 ? 2 : 4;
            e.key = issued;
        } else if (roll < 87) { // a key the installation does not know
            e.ev1 = 2;
            e.ev2 = rnd->bounded(2) == 0 ? 2 : 4;
            e.key = QString::number(7000000 + rnd->bounded(900000));
        } else if (roll < 93) { // exit button
            e.ev1 = 0;
            e.ev2 = 8;
        } else if (roll < 97) { // housing opened or closed
            e.ev1 = 0xD0;
            e.ev2 = rnd->bounded(2);
        } else if (roll < 99) { // door left open
            e.ev1 = 0xD0;
            e.ev2 = 0xD0;
        } else { // break-in
            e.ev1 = 0;
            e.ev2 = 1;
        }
        return e;
    }

private:
    // A confirmation request whose answer the controller waits for: its door, key and reader, until
    // the request's waiting time runs out.
    struct PendingConfirm {
        QString dvs;
        QString key;
        int reader = 1;
        QDeadlineTimer deadline;
    };

    void rememberConfirm(const QString& text)
    {
        const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
        if (o.value(QLatin1String("type")).toString() != QLatin1String("confirm"))
            return;
        const int wait = memberText(o, "wait").toInt();
        const int seconds = wait > 0 ? wait : memberText(o, "oldwait").toInt() / 10;
        const QString cid = memberText(o, "cid");
        if (seconds <= 0 || cid.isEmpty())
            return;
        forgetExpiredConfirms();
        m_pendingConfirms.insert(cid, {memberText(o, "dvs"), memberText(o, "key"), memberText(o, "reader").toInt(),
                                       QDeadlineTimer(qint64(seconds) * 1000)});
    }

    // The operator's answer reaches the controller, which lets the person through or refuses the
    // passage and reports it as any other event: "проход" at the request's reader after "allow",
    // "не подтвержден программно" after "deny". An answer to no waiting request, for another
    // door, or after the waiting time changes nothing.
    void answerConfirm(const QJsonObject& answer)
    {
        const auto it = m_pendingConfirms.find(memberText(answer, "param3"));
        if (it == m_pendingConfirms.end() || memberText(answer, "param1") != it->dvs)
            return;
        const QString verdict = memberText(answer, "param2");
        if (verdict != QLatin1String("1") && verdict != QLatin1String("2"))
            return;
        const PendingConfirm request = *it;
        m_pendingConfirms.erase(it);
        if (request.deadline.hasExpired())
            return;
        if (!m_demoLoaded)
            loadDemoData(); // the journal's last id
        const bool secondReader = request.reader == 2;
        EventFrameFields e;
        e.time = QDateTime::currentDateTime();
        e.dvs = request.dvs;
        e.key = request.key;
        e.id = ++m_nextEventId;
        if (verdict == QLatin1String("1")) {
            e.ev1 = 0;
            e.ev2 = secondReader ? 5 : 3;
        } else {
            e.ev1 = secondReader ? 0x83 : 0x03;
            e.ev2 = 9;
        }
        recordEvent(e);
        push(QStringList{EventLinkServer::eventFrame(e)}, false);
    }

    // Requests nobody answered in time are let go, so a long demo keeps only the waiting ones.
    void forgetExpiredConfirms()
    {
        for (auto it = m_pendingConfirms.begin(); it != m_pendingConfirms.end();)
            it = it->deadline.hasExpired() ? m_pendingConfirms.erase(it) : std::next(it);
    }

    struct Link {
        int id = 0;
        bool welcomed = false;
        bool waitsConfirm = false;
        bool dropped = false;
    };

    void acceptAll()
    {
        while (QWebSocket* s = m_server->nextPendingConnection()) {
            Link link;
            link.id = ++m_nextLinkId;
            m_links.insert(s, link);
            {
                QMutexLocker l(&m_d->lock);
                ++m_d->openLinks;
                m_d->resources << s->requestUrl().path();
            }
            connect(s, &QWebSocket::textMessageReceived, this, [this, s](const QString& t) { onText(s, t); });
            connect(s, &QWebSocket::disconnected, this, [this, s] { onClosed(s); });
            const QString path = s->requestUrl().path();
            if (!path.isEmpty() && path != QLatin1String("/"))
                s->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("unknown resource"));
        }
    }

    void onText(QWebSocket* s, const QString& text)
    {
        auto it = m_links.find(s);
        if (it == m_links.end())
            return;
        EventLinkFrame f;
        f.connection = it->id;
        f.text = text;
        QJsonParseError perr;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &perr);
        if (perr.error == QJsonParseError::NoError && doc.isObject())
            f.object = doc.object();
        const QString command = f.command();
        {
            QMutexLocker l(&m_d->lock);
            m_d->received.push_back(f);
        }
        if (command == QLatin1String("login")) {
            const bool ok = knownOperator(f.object.value(QLatin1String("user")).toString(),
                                          f.object.value(QLatin1String("password")).toString());
            QMutexLocker l(&m_d->lock);
            if (ok) {
                if (!it->welcomed)
                    ++m_d->welcomedLinks;
                it->welcomed = true;
                ++m_d->welcomes;
            } else {
                ++m_d->refused;
            }
            l.unlock();
            s->sendTextMessage(QString::fromLatin1(ok ? kWelcome : kRefused));
        } else if (command == QLatin1String("waitconfirm") && it->welcomed) {
            it->waitsConfirm = true;
        } else if (command == QLatin1String("confirm") && it->welcomed) {
            answerConfirm(f.object);
        }
    }

    void onClosed(QWebSocket* s)
    {
        auto it = m_links.find(s);
        if (it == m_links.end())
            return;
        EventLinkClose c;
        c.connection = it->id;
        c.droppedByServer = it->dropped;
        if (!it->dropped) {
            c.code = s->closeCode();
            c.reason = s->closeReason();
        }
        {
            QMutexLocker l(&m_d->lock);
            --m_d->openLinks;
            if (it->welcomed)
                --m_d->welcomedLinks;
            m_d->closes.push_back(c);
        }
        m_links.erase(it);
        s->deleteLater();
    }

    bool knownOperator(const QString& user, const QString& pass)
    {
        if (user.isEmpty())
            return false;
        if (m_d->opts.extraUser && m_d->opts.extraUser(user, pass))
            return true;
        bool known = false;
        m_db.run([&](vessar::db::Session& db) {
            const vessar::db::Result r = db.query(
                QStringLiteral("SELECT U_PASS FROM FB_UZP WHERE UPPER(U_LOGIN)=UPPER(:login)"), {{"login", user}});
            known = false;
            for (int i = 0; i < r.size() && !known; ++i)
                known = r.value(i, 0).toString().trimmed().compare(pass, Qt::CaseInsensitive) == 0;
        });
        return known;
    }

    void loadDemoData()
    {
        // Until the database answers there is nothing to make events of; the next tick asks again.
        QStringList controllers, keys;
        QVector<DemoConfirmPoint> confirmPoints;
        qint64 lastId = 0;
        m_demoLoaded = m_db.run([&](vessar::db::Session& db) {
            controllers.clear();
            keys.clear();
            confirmPoints = LoadDemoConfirmPoints(db);
            const vessar::db::Result dvs = db.query(QStringLiteral("SELECT id FROM fb_dvs ORDER BY id"));
            for (const auto& row : dvs.rows)
                controllers << row.value(0).toString().trimmed();
            const vessar::db::Result issued = db.query(QStringLiteral("SELECT id FROM fb_key WHERE guid>0 ORDER BY id"));
            for (const auto& row : issued.rows)
                keys << QString::number(quint64(row.value(0).toLongLong()));
            lastId = db.scalar(QStringLiteral("SELECT MAX(id) FROM fb_evn"), {}, 0).toLongLong();
        });
        // The controllers whose readers open camera pop-ups (an older database may lack a table).
        QSet<QString> cameraControllers;
        for (const char* table : {"trassir_cdv", "linia_cdv"})
            m_db.run([&](vessar::db::Session& db) {
                const vessar::db::Result bound =
                    db.query(QStringLiteral("SELECT dvs FROM %1").arg(QLatin1String(table)));
                for (const auto& row : bound.rows)
                    cameraControllers << row.value(0).toString().trimmed();
            });
        m_cameraControllers = cameraControllers;
        m_controllers = controllers;
        m_keys = keys;
        m_confirmPoints = confirmPoints;
        m_nextEventId = lastId;
    }

    EventLinkServer::Impl* m_d;
    QWebSocketServer* m_server = nullptr;
    quint16 m_port = 0;
    QHash<QWebSocket*, Link> m_links;
    int m_nextLinkId = 0;
    DatabaseLink m_db;
    QTimer* m_demoTimer = nullptr;
    bool m_demoLoaded = false;
    QStringList m_controllers;
    QSet<QString> m_cameraControllers;
    QElapsedTimer m_lastCameraEvent;
    QStringList m_keys;
    qint64 m_nextEventId = 0;
    QVector<DemoConfirmPoint> m_confirmPoints;
    qint64 m_nextConfirmId = 0;
    QHash<QString, PendingConfirm> m_pendingConfirms;
    int m_demoTicks = 0;
};

// ---- EventLinkServer ------------------------------------------------------------------------

EventLinkServer::EventLinkServer(EventLinkOptions options) : d(std::make_unique<Impl>())
{
    d->opts = std::move(options);
}

EventLinkServer::~EventLinkServer() { stop(); }

bool EventLinkServer::start(QString* error)
{
    if (d->running)
        return true;
    if (!StartWorkerThread(d->thread, d->worker, new EventLinkWorker(d.get()), QStringLiteral("serversim-events"),
                           d->opts.port, d->port, error))
        return false;
    d->running = true;
    return true;
}

void EventLinkServer::stop()
{
    if (!d->running)
        return;
    StopWorkerThread(d->thread, d->worker);
    d->running = false;
}

bool EventLinkServer::isRunning() const { return d->running; }
quint16 EventLinkServer::port() const { return d->port; }

bool EventLinkServer::setReachable(bool on)
{
    if (!d->running)
        return false;
    EventLinkWorker* w = d->worker;
    bool ok = true;
    const quint16 port = d->port;
    if (on)
        vessar::platform::RunBlockingOn(w, [w, port, &ok] { ok = w->listen(port, nullptr); });
    else
        vessar::platform::RunBlockingOn(w, [w] { w->closeListener(); });
    return ok;
}

void EventLinkServer::dropAll()
{
    if (!d->running)
        return;
    EventLinkWorker* w = d->worker;
    vessar::platform::RunBlockingOn(w, [w] { w->dropAll(); });
}

QList<EventLinkFrame> EventLinkServer::received() const
{
    QMutexLocker l(&d->lock);
    return d->received;
}

QList<QJsonObject> EventLinkServer::receivedOf(const QString& command) const
{
    QMutexLocker l(&d->lock);
    QList<QJsonObject> out;
    for (const EventLinkFrame& f : d->received)
        if (f.command() == command)
            out << f.object;
    return out;
}

void EventLinkServer::clearReceived()
{
    QMutexLocker l(&d->lock);
    d->received.clear();
}

int EventLinkServer::openLinks() const
{
    QMutexLocker l(&d->lock);
    return d->openLinks;
}

int EventLinkServer::welcomedLinks() const
{
    QMutexLocker l(&d->lock);
    return d->welcomedLinks;
}

int EventLinkServer::welcomesSent() const
{
    QMutexLocker l(&d->lock);
    return d->welcomes;
}

int EventLinkServer::refusedLogins() const
{
    QMutexLocker l(&d->lock);
    return d->refused;
}

QList<EventLinkClose> EventLinkServer::closes() const
{
    QMutexLocker l(&d->lock);
    return d->closes;
}

QStringList EventLinkServer::requestedResources() const
{
    QMutexLocker l(&d->lock);
    return d->resources;
}

void EventLinkServer::push(const QString& frameText) { push(QStringList{frameText}); }

void EventLinkServer::push(const QStringList& frameTexts)
{
    if (!d->running)
        return;
    EventLinkWorker* w = d->worker;
    vessar::platform::RunBlockingOn(w, [w, frameTexts] { w->push(frameTexts, false); });
}

void EventLinkServer::pushConfirm(const QString& frameText)
{
    if (!d->running)
        return;
    EventLinkWorker* w = d->worker;
    vessar::platform::RunBlockingOn(w, [w, frameText] { w->push(QStringList{frameText}, true); });
}

int EventLinkServer::pushedCount() const
{
    QMutexLocker l(&d->lock);
    return d->pushed;
}

QString EventLinkServer::eventFrame(const EventFrameFields& e)
{
    QList<FrameMember> m{
        {QStringLiteral("type"), QStringLiteral("event")},
        {QStringLiteral("time"), serverTime(e.time)},
        {QStringLiteral("dvs"), e.dvs},
        {QStringLiteral("ev1"), QString::number(e.ev1), true},
        {QStringLiteral("ev2"), QString::number(e.ev2), true},
    };
    if (!e.key.isEmpty())
        m.push_back({QStringLiteral("key"), e.key, true});
    m.push_back({QStringLiteral("id"), QString::number(e.id), true});
    return compactObject(m, e.numbersBare);
}

QString EventLinkServer::confirmFrame(const ConfirmFrameFields& c)
{
    return compactObject(
        {
            {QStringLiteral("type"), QStringLiteral("confirm")},
            {QStringLiteral("time"), serverTime(c.time)},
            {QStringLiteral("dvs"), c.dvs},
            {QStringLiteral("oldwait"), QString::number(c.oldwait), true},
            {QStringLiteral("wait"), QString::number(c.wait), true},
            {QStringLiteral("key"), c.key, true},
            {QStringLiteral("direction"), QString::number(c.direction), true},
            {QStringLiteral("reader"), QString::number(c.reader), true},
            {QStringLiteral("cid"), c.cid},
        },
        c.numbersBare);
}

void EventLinkServer::startDemoStream(int intervalMs)
{
    if (!d->running)
        return;
    EventLinkWorker* w = d->worker;
    vessar::platform::RunBlockingOn(w, [w, intervalMs] { w->startDemo(intervalMs); });
}

void EventLinkServer::stopDemoStream()
{
    if (!d->running)
        return;
    EventLinkWorker* w = d->worker;
    vessar::platform::RunBlockingOn(w, [w] { w->stopDemo(); });
}

QString EventLinkServer::nextDemoFrame()
{
    if (!d->running)
        return {};
    EventLinkWorker* w = d->worker;
    QString out;
    vessar::platform::RunBlockingOn(w, [w, &out] { out = w->demoFrame(); });
    return out;
}

QString EventLinkServer::nextDemoConfirmFrame()
{
    if (!d->running)
        return {};
    EventLinkWorker* w = d->worker;
    QString out;
    vessar::platform::RunBlockingOn(w, [w, &out] { out = w->demoConfirmFrame(); });
    return out;
}

} // namespace serversim
