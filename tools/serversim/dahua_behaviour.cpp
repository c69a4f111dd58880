#include "serversim/dahua_behaviour.h"

#include "platform/text/keynumbers.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace serversim {

namespace {

QString dahuaB64(const QString& text) { return QString::fromLatin1(text.toUtf8().toBase64()); }

Reply dahuaTaskReply(const QString& answer, const QString& params = {})
{
    if (params.isEmpty())
        return Reply::ok(dahuaB64(answer));
    return Reply::ok(dahuaB64(answer), QStringList{dahuaB64(params)});
}

QString dahuaKey(const QString& ip, int port) { return ip + QLatin1Char(':') + QString::number(port); }

QString dahuaHex4(int n) { return QStringLiteral("%1").arg(qBound(0, n, 0xFFFF), 4, 16, QLatin1Char('0')).toUpper(); }

const QString kDahuaUnreachable = QStringLiteral("lib_error: login failed, error 7 (device not reachable)");
const QString kDahuaBadLogin = QStringLiteral("lib_error: login failed, error 1 (user name or password is wrong)");

bool dahuaTableExists(vessar::db::Session& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:n"),
                     {{QStringLiteral("n"), name}}, 0).toInt() > 0;
}

bool dahuaColumnExists(vessar::db::Session& db, const QString& table, const QString& column)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME=:t "
                                    "AND RDB$FIELD_NAME=:c"),
                     {{QStringLiteral("t"), table}, {QStringLiteral("c"), column}}, 0).toInt() > 0;
}

// The non-guest keys of the people with access through the controller, person by person.
QList<std::pair<QString, QString>> readControllerKeys(vessar::db::Session& db, const QString& controller,
                                                      const std::optional<qint64>& person = std::nullopt)
{
    QList<std::pair<QString, QString>> keys; // key number, person
    QString sql = QStringLiteral("SELECT DISTINCT k.ID, k.GUID FROM FB_KEY k "
                                 "JOIN FB_TDG t ON t.USERID=k.GUID AND t.FLAG1=k.DN "
                                 "JOIN FB_ODO2 o ON o.OB=t.TD "
                                 "WHERE o.KONT=:c AND COALESCE(k.FLAG3,0)=0 AND k.GUID<>0");
    vessar::db::Params params{{QStringLiteral("c"), controller}};
    if (person) {
        sql += QStringLiteral(" AND k.GUID=:p");
        params.set(QStringLiteral("p"), *person);
    }
    db.queryEach(sql + QStringLiteral(" ORDER BY k.GUID, k.ID"), params, [&](const vessar::db::Row& r) {
        keys.push_back({vessar::text::UidToText(r.value(0).toLongLong()), QString::number(r.value(1).toLongLong())});
        return true;
    });
    return keys;
}

} // namespace

// One fullsync load: read and carried out on its own thread, reported by the polls.
struct DahuaLoad {
    QMutex lock;
    bool read = false;
    bool failed = false;
    QString error;
    int peopleTotal = 0, peopleOk = 0, peopleDone = 0;
    int keysTotal = 0, keysOk = 0, keysDone = 0;
    int photosTotal = 0, photosOk = 0, photosDone = 0;
    DahuaStores result;
    std::atomic<bool> cancel{false};
};

struct DahuaTask {
    QString operation;
    QString terminal;
    DahuaBehaviour::Script script = DahuaBehaviour::Script::Normal;
    QString scriptText;
    int polls = 0;
    bool ended = false;
    Reply last;
    std::function<std::pair<QString, QString>()> finish;
    std::shared_ptr<DahuaLoad> load;
    int reported = 0;
    QString lastCounters;
};

struct DahuaBehaviour::Impl {
    struct Term {
        SimTerminal t;
        int maxFaceBytes = 0;
        DahuaStores s;
    };

    explicit Impl(ServerSim& s) : sim(s) {}

    ServerSim& sim;
    std::optional<vessar::db::ConnectionParams> mainDb, imageDb;
    mutable QMutex lock;
    QHash<QString, Term> terms;
    bool libLoaded = false;
    QHash<QString, std::pair<Script, QString>> scripts;
    QSet<QString> failingPeople;
    int shortPolls = 1;
    int itemsPerPoll = 2;
    bool realSpeed = false;
    int fullSyncs = 0;
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<DahuaLoad>> loads;
    std::thread reader;
    std::mutex readerLock;
    std::condition_variable readerWake;
    bool readerStop = false;

    Reply handle(const QJsonObject& request, const std::shared_ptr<Impl>& self);
    Reply poll(DahuaTask& task);
    Reply pollFullSync(DahuaTask& task);
    void startLoad(const std::shared_ptr<DahuaLoad>& load, const QString& taskId, const QString& controller,
                   int maxFaceBytes, const QSet<QString>& failing);
    QByteArray readFace(const QString& person, bool forAccessOnly);
};

Reply DahuaBehaviour::Impl::handle(const QJsonObject& o, const std::shared_ptr<Impl>& self)
{
    const QString op = CommandParam(o, 1);
    const QString ip = o.value(QLatin1String("ip")).toString();
    const int port = o.value(QLatin1String("port")).toString().toInt();
    auto task = std::make_shared<DahuaTask>();
    task->operation = op;
    task->terminal = dahuaKey(ip, port);
    {
        QMutexLocker l(&lock);
        for (const QString& key : {op, QStringLiteral("*")}) {
            const auto s = scripts.constFind(key);
            if (s != scripts.constEnd()) {
                task->script = s->first;
                task->scriptText = s->second;
                break;
            }
        }
    }
    if (task->script == Script::CommandError)
        return Reply::fail(task->scriptText);
    if (task->script == Script::NotTask)
        return Reply::ok(task->scriptText);

    static const QStringList known{QStringLiteral("initlib"),  QStringLiteral("getdvsstatus"), QStringLiteral("gettime"),
                                   QStringLiteral("settime"),  QStringLiteral("restart"),      QStringLiteral("clearall"),
                                   QStringLiteral("clearuser"), QStringLiteral("adduser"),     QStringLiteral("addcard"),
                                   QStringLiteral("addface"),  QStringLiteral("fullsync")};
    if (!known.contains(op))
        return Reply::fail(QStringLiteral("unknown operation"));

    const QString p2 = CommandParam(o, 2);
    const QString p3 = CommandParam(o, 3);
    QByteArray face;
    if (op == QLatin1String("addface"))
        face = readFace(p2, false);

    const QString taskId = sim.startTask(familyCommand(), [&] {
        std::weak_ptr<Impl> weak = self;
        TaskScript script;
        script.live = [weak, task]() -> Reply {
            const auto impl = weak.lock();
            if (!impl)
                return Reply::fail(QStringLiteral("unknown task"));
            return impl->poll(*task);
        };
        return script;
    }());

    if (op == QLatin1String("fullsync") && task->script == Script::Normal) {
        QMutexLocker l(&lock);
        const auto t = terms.constFind(task->terminal);
        if (t != terms.constEnd() && t->t.reachable) {
            task->load = std::make_shared<DahuaLoad>();
            const int maxFace = t->maxFaceBytes;
            const QSet<QString> failing = failingPeople;
            l.unlock();
            startLoad(task->load, taskId, p2, maxFace, failing);
        }
    }

    const QString login = QString::fromUtf8(QByteArray::fromBase64(o.value(QLatin1String("login")).toString().toLatin1()));
    const QString password = QString::fromUtf8(QByteArray::fromBase64(o.value(QLatin1String("password")).toString().toLatin1()));
    Impl* me = this;
    const QString key = task->terminal;
    task->finish = [me, op, key, p2, p3, login, password, face]() -> std::pair<QString, QString> {
        // Runs with the lock held.
        if (op == QLatin1String("initlib")) {
            me->libLoaded = true;
            return {QStringLiteral("ok"), {}};
        }
        auto t = me->terms.find(key);
        if (t == me->terms.end() || !t->t.reachable)
            return {kDahuaUnreachable, {}};
        Term& term = t.value();
        if (op == QLatin1String("getdvsstatus")) {
            if (login != term.t.login || password != term.t.password)
                return {kDahuaBadLogin, {}};
            return {QStringLiteral("ok"), QStringList{term.t.serial, term.t.model, term.t.firmware, term.t.hardware,
                                                      QString::number(term.t.kind)}.join(QStringLiteral("\r\n"))};
        }
        if (op == QLatin1String("gettime"))
            return {QStringLiteral("ok"), QDateTime::currentDateTime()
                                              .addSecs(term.t.clockOffsetSeconds)
                                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
        if (op == QLatin1String("settime")) {
            term.t.clockOffsetSeconds = 0;
            return {QStringLiteral("ok"), {}};
        }
        if (op == QLatin1String("restart")) {
            ++term.s.restarts;
            return {QStringLiteral("ok"), {}};
        }
        if (op == QLatin1String("clearall")) {
            term.s.users.clear();
            term.s.cards.clear();
            term.s.faces.clear();
            ++term.s.clears;
            return {QStringLiteral("ok"), {}};
        }
        if (op == QLatin1String("clearuser")) {
            term.s.users.remove(p2);
            for (auto it = term.s.cards.begin(); it != term.s.cards.end();)
                it = it.value() == p2 ? term.s.cards.erase(it) : std::next(it);
            term.s.faces.remove(p2);
            return {QStringLiteral("ok"), {}};
        }
        if (op == QLatin1String("adduser")) {
            if (me->failingPeople.contains(p2))
                return {QStringLiteral("lib_error: user record refused by the device"), {}};
            term.s.users.insert(p2);
            return {QStringLiteral("ok"), {}};
        }
        if (op == QLatin1String("addcard")) {
            // The person first, the key number second.
            if (!term.s.users.contains(p2))
                return {QStringLiteral("lib_error: no such user on the device"), {}};
            term.s.cards.insert(p3, p2);
            return {QStringLiteral("ok"), {}};
        }
        if (op == QLatin1String("addface")) {
            if (face.isEmpty())
                return {QStringLiteral("lib_error: no face photo for the person"), {}};
            if (term.maxFaceBytes > 0 && face.size() > term.maxFaceBytes)
                return {QStringLiteral("lib_error: face photo too large for the device"), {}};
            term.s.faces.insert(p2, face);
            return {QStringLiteral("ok"), {}};
        }
        return {QStringLiteral("lib_error: unknown operation"), {}};
    };
    return Reply::ok(QStringLiteral("task"), QStringList{taskId});
}

Reply DahuaBehaviour::Impl::poll(DahuaTask& task)
{
    QMutexLocker l(&lock);
    if (task.ended)
        return task.last;
    ++task.polls;
    switch (task.script) {
    case Script::Never:
        return dahuaTaskReply(QStringLiteral("process"));
    case Script::Failure:
        if (task.polls <= shortPolls)
            return task.operation == QLatin1String("fullsync")
                       ? dahuaTaskReply(QStringLiteral("process"), QStringLiteral("000000000000"))
                       : dahuaTaskReply(QStringLiteral("process"));
        task.ended = true;
        task.last = dahuaTaskReply(QStringLiteral("lib_error: ") + task.scriptText);
        return task.last;
    case Script::OkParams:
        if (task.polls <= shortPolls && task.operation != QLatin1String("fullsync"))
            return dahuaTaskReply(QStringLiteral("process"));
        task.ended = true;
        task.last = dahuaTaskReply(QStringLiteral("ok"), task.scriptText);
        return task.last;
    default:
        break;
    }
    if (task.operation == QLatin1String("fullsync"))
        return pollFullSync(task);
    if (task.polls <= shortPolls)
        return dahuaTaskReply(QStringLiteral("process"));
    const auto [answer, params] = task.finish();
    task.ended = true;
    task.last = dahuaTaskReply(answer, params);
    return task.last;
}

Reply DahuaBehaviour::Impl::pollFullSync(DahuaTask& task)
{
    // Called with the lock held.
    if (task.script == Script::MalformedCounters)
        return dahuaTaskReply(QStringLiteral("process"), task.scriptText.isEmpty() ? QStringLiteral("0000000000") : task.scriptText);
    if (task.script == Script::StalledCounters) {
        if (task.lastCounters.isEmpty())
            task.lastCounters = task.scriptText.isEmpty() ? QStringLiteral("000A00010000") : task.scriptText;
        return dahuaTaskReply(QStringLiteral("process"), task.lastCounters);
    }
    if (!task.load) {
        task.ended = true;
        task.last = dahuaTaskReply(kDahuaUnreachable);
        return task.last;
    }
    DahuaLoad& f = *task.load;
    QMutexLocker fl(&f.lock);
    if (f.failed) {
        task.ended = true;
        task.last = dahuaTaskReply(QStringLiteral("lib_error: ") + f.error);
        return task.last;
    }
    const int all = f.peopleTotal + f.keysTotal + f.photosTotal;
    const int actual = f.read ? all : f.peopleDone + f.keysDone + f.photosDone;
    int p = realSpeed ? actual : qMin(actual, task.reported + itemsPerPoll);
    if (!f.read && !realSpeed && p >= all)
        p = qMax(0, all - 1);
    task.reported = p;
    auto block = [](int total, int ok, int done) {
        const int loaded = qMin(done, ok);
        return dahuaHex4(total) + dahuaHex4(loaded) + dahuaHex4(done - loaded);
    };
    const int pe = qMin(p, f.peopleTotal);
    const int ke = qBound(0, p - f.peopleTotal, f.keysTotal);
    const int ph = qBound(0, p - f.peopleTotal - f.keysTotal, f.photosTotal);
    const QString full = block(f.peopleTotal, f.peopleOk, pe) + block(f.keysTotal, f.keysOk, ke)
                         + block(f.photosTotal, f.photosOk, ph);
    if (f.read && p >= all) {
        auto t = terms.find(task.terminal);
        if (t != terms.end()) {
            const int restarts = t->s.restarts;
            const int clears = t->s.clears;
            t->s = f.result;
            t->s.restarts = restarts;
            t->s.clears = clears;
        }
        ++fullSyncs;
        task.ended = true;
        task.last = dahuaTaskReply(QStringLiteral("ok"), full);
        return task.last;
    }
    QString counters;
    if (p < f.peopleTotal || !f.read)
        counters = full.left(12);
    else if (p < f.peopleTotal + f.keysTotal)
        counters = full.left(24);
    else
        counters = full;
    return dahuaTaskReply(QStringLiteral("process"), counters);
}

void DahuaBehaviour::Impl::startLoad(const std::shared_ptr<DahuaLoad>& load, const QString& taskId,
                                     const QString& controller, int maxFaceBytes, const QSet<QString>& failing)
{
    const auto mainParams = mainDb;
    const auto imageParams = imageDb;
    QMutexLocker l(&lock);
    loads.push_back(load);
    threads.emplace_back([load, taskId, controller, maxFaceBytes, failing, mainParams, imageParams] {
        try {
            struct Item {
                int operation;
                QString person;
                bool ok;
            };
            QList<Item> items; // what the server writes to dahua_logs
            QList<std::pair<QString, QString>> keys;
            QStringList people;
            if (mainParams) {
                vessar::db::Session db;
                db.open(*mainParams);
                keys = readControllerKeys(db, controller);
            }
            for (const auto& k : keys)
                if (people.isEmpty() || people.last() != k.second)
                    people.push_back(k.second);
            {
                QMutexLocker fl(&load->lock);
                load->peopleTotal = int(people.size());
                load->keysTotal = int(keys.size());
                for (const QString& person : people) {
                    const bool ok = !failing.contains(person);
                    if (ok) {
                        load->result.users.insert(person);
                        ++load->peopleOk;
                    }
                    ++load->peopleDone;
                    items.push_back({1000, person, ok});
                }
                for (const auto& [key, person] : keys) {
                    const bool ok = load->result.users.contains(person);
                    if (ok) {
                        load->result.cards.insert(key, person);
                        ++load->keysOk;
                    }
                    ++load->keysDone;
                    items.push_back({1001, person, ok});
                }
            }
            if (imageParams && !people.isEmpty()) {
                vessar::db::Session img;
                img.open(*imageParams);
                if (dahuaTableExists(img, QStringLiteral("DAHUA_FACES"))) {
                    const QSet<QString> wanted(people.begin(), people.end());
                    img.queryEach(QStringLiteral("SELECT USERID, FACE FROM DAHUA_FACES WHERE ACT=1 ORDER BY USERID"), {},
                                  [&](const vessar::db::Row& r) {
                                      const QString person = QString::number(r.value(0).toLongLong());
                                      if (!wanted.contains(person))
                                          return !load->cancel.load();
                                      const QByteArray face = r.value(1).toByteArray();
                                      QMutexLocker fl(&load->lock);
                                      const bool ok = load->result.users.contains(person)
                                                      && (maxFaceBytes <= 0 || face.size() <= maxFaceBytes);
                                      ++load->photosTotal;
                                      if (ok) {
                                          load->result.faces.insert(person, face);
                                          ++load->photosOk;
                                      }
                                      ++load->photosDone;
                                      items.push_back({1002, person, ok});
                                      return !load->cancel.load();
                                  });
                }
            }
            if (mainParams && !load->cancel) {
                vessar::db::Session db;
                db.open(*mainParams);
                if (dahuaTableExists(db, QStringLiteral("DAHUA_LOGS"))) {
                    vessar::db::Transaction tr(db);
                    for (const Item& it : items)
                        db.exec(QStringLiteral("INSERT INTO DAHUA_LOGS (TASK_ID, OPERATION, UID, RESULT) VALUES (:t,:o,:u,:r)"),
                                {{QStringLiteral("t"), taskId},
                                 {QStringLiteral("o"), it.operation},
                                 {QStringLiteral("u"), it.person.toLongLong()},
                                 {QStringLiteral("r"), it.ok ? 1 : 0}});
                    tr.commit();
                }
            }
            QMutexLocker fl(&load->lock);
            load->read = true;
        } catch (const std::exception& e) {
            QMutexLocker fl(&load->lock);
            load->failed = true;
            load->error = QString::fromUtf8(e.what());
        }
    });
}

QByteArray DahuaBehaviour::Impl::readFace(const QString& person, bool forAccessOnly)
{
    if (!imageDb)
        return {};
    try {
        vessar::db::Session img;
        img.open(*imageDb);
        if (!dahuaTableExists(img, QStringLiteral("DAHUA_FACES")))
            return {};
        return img.scalar(forAccessOnly ? QStringLiteral("SELECT FACE FROM DAHUA_FACES WHERE USERID=:u AND ACT=1")
                                        : QStringLiteral("SELECT FACE FROM DAHUA_FACES WHERE USERID=:u"),
                          {{QStringLiteral("u"), person.toLongLong()}})
            .toByteArray();
    } catch (const std::exception&) {
        return {}; // the task then fails as the server's would: no photo to load
    }
}

// ---- public side ----------------------------------------------------------------------------

DahuaBehaviour::DahuaBehaviour(ServerSim& sim, const std::optional<vessar::db::ConnectionParams>& mainDb,
                               const std::optional<vessar::db::ConnectionParams>& imageDb)
    : d(std::make_shared<Impl>(sim))
{
    d->mainDb = mainDb;
    d->imageDb = imageDb;
    std::weak_ptr<Impl> weak = d;
    sim.addCommandHandler({{familyCommand()}, [weak](const QString&, const QJsonObject& request) {
                               const auto impl = weak.lock();
                               if (!impl)
                                   return Reply::fail(QStringLiteral("unknown command"));
                               return impl->handle(request, impl);
                           }});
}

DahuaBehaviour::~DahuaBehaviour()
{
    d->sim.removeCommandHandler(familyCommand());
    {
        std::lock_guard<std::mutex> g(d->readerLock);
        d->readerStop = true;
    }
    d->readerWake.notify_all();
    if (d->reader.joinable())
        d->reader.join();
    std::vector<std::thread> threads;
    {
        QMutexLocker l(&d->lock);
        for (const auto& load : d->loads)
            load->cancel = true;
        threads.swap(d->threads);
    }
    for (std::thread& t : threads)
        if (t.joinable())
            t.join();
}

void DahuaBehaviour::addTerminal(const SimTerminal& terminal, int maxFaceBytes)
{
    QMutexLocker l(&d->lock);
    Impl::Term t;
    t.t = terminal;
    t.maxFaceBytes = maxFaceBytes;
    d->terms.insert(dahuaKey(terminal.ip, terminal.port), t);
}

void DahuaBehaviour::addDemoTerminals()
{
    SimTerminal a;
    a.ip = QStringLiteral("192.168.1.110");
    a.port = 37777;
    a.kind = 2;
    a.model = QStringLiteral("FR-520");
    a.serial = QStringLiteral("FR520-2024-0301-1001");
    a.firmware = QStringLiteral("V2.1.4 build 230911");
    addTerminal(a);
    SimTerminal b = a;
    b.ip = QStringLiteral("192.168.1.111");
    b.serial = QStringLiteral("FR520-2024-0301-1002");
    b.clockOffsetSeconds = -40;
    addTerminal(b, 100 * 1024);
    setShortTaskPolls(1);
    setFullSyncPace(3);
}

void DahuaBehaviour::setReachable(const QString& ip, int port, bool on)
{
    QMutexLocker l(&d->lock);
    auto t = d->terms.find(dahuaKey(ip, port));
    if (t != d->terms.end())
        t->t.reachable = on;
}

DahuaStores DahuaBehaviour::stores(const QString& ip, int port) const
{
    QMutexLocker l(&d->lock);
    return d->terms.value(dahuaKey(ip, port)).s;
}

void DahuaBehaviour::setStores(const QString& ip, int port, const DahuaStores& stores)
{
    QMutexLocker l(&d->lock);
    auto t = d->terms.find(dahuaKey(ip, port));
    if (t != d->terms.end())
        t->s = stores;
}

void DahuaBehaviour::setFailingPerson(qint64 personId)
{
    QMutexLocker l(&d->lock);
    d->failingPeople.insert(QString::number(personId));
}

void DahuaBehaviour::setScript(const QString& operation, Script script, const QString& text)
{
    QMutexLocker l(&d->lock);
    if (script == Script::Normal)
        d->scripts.remove(operation);
    else
        d->scripts.insert(operation, {script, text});
}

void DahuaBehaviour::clearScripts()
{
    QMutexLocker l(&d->lock);
    d->scripts.clear();
}

void DahuaBehaviour::setShortTaskPolls(int polls)
{
    QMutexLocker l(&d->lock);
    d->shortPolls = qMax(0, polls);
}

void DahuaBehaviour::setFullSyncPace(int itemsPerPoll, bool realSpeed)
{
    QMutexLocker l(&d->lock);
    d->itemsPerPoll = qMax(1, itemsPerPoll);
    d->realSpeed = realSpeed;
}

int DahuaBehaviour::fullSyncsDone() const
{
    QMutexLocker l(&d->lock);
    return d->fullSyncs;
}

int DahuaBehaviour::applyQueue()
{
    if (!d->mainDb)
        return 0;
    vessar::db::Session db;
    db.open(*d->mainDb);
    if (!dahuaTableExists(db, QStringLiteral("DAHUA_AUTOSYNC"))
        || !dahuaColumnExists(db, QStringLiteral("DAHUA_BIO_DVS"), QStringLiteral("LAST_UPD_ID")))
        return 0;
    int applied = 0;
    const vessar::db::Result terminals =
        db.query(QStringLiteral("SELECT IP, PORT, DVS, COALESCE(LAST_UPD_ID,0) FROM DAHUA_BIO_DVS"));
    for (int i = 0; i < terminals.size(); ++i) {
        const QString key = dahuaKey(terminals.value(i, 0).toString(), terminals.value(i, 1).toInt());
        {
            QMutexLocker l(&d->lock);
            const auto t = d->terms.constFind(key);
            if (t == d->terms.constEnd() || !t->t.reachable)
                continue;
        }
        const QString controller = terminals.value(i, 2).toString();
        const qint64 last = terminals.value(i, 3).toLongLong();
        const vessar::db::Result changes =
            db.query(QStringLiteral("SELECT ID, UID, UTYPE FROM DAHUA_AUTOSYNC WHERE ID>:l ORDER BY ID"),
                     {{QStringLiteral("l"), last}});
        if (changes.isEmpty())
            continue;
        qint64 newest = last;
        for (int c = 0; c < changes.size(); ++c) {
            newest = changes.value(c, 0).toLongLong();
            const qint64 uid = changes.value(c, 1).toLongLong();
            const QString person = QString::number(uid);
            QList<std::pair<QString, QString>> keys;
            QByteArray face;
            if (changes.value(c, 2).toInt() == 1) {
                keys = readControllerKeys(db, controller, uid);
                face = d->readFace(person, true);
            }
            QMutexLocker l(&d->lock);
            auto t = d->terms.find(key);
            if (t == d->terms.end())
                break;
            DahuaStores& s = t->s;
            s.users.remove(person);
            for (auto it = s.cards.begin(); it != s.cards.end();)
                it = it.value() == person ? s.cards.erase(it) : std::next(it);
            s.faces.remove(person);
            if (!keys.isEmpty() && !d->failingPeople.contains(person)) {
                s.users.insert(person);
                for (const auto& k : keys)
                    s.cards.insert(k.first, person);
                if (!face.isEmpty() && (t->maxFaceBytes <= 0 || face.size() <= t->maxFaceBytes))
                    s.faces.insert(person, face);
            }
            ++applied;
        }
        db.exec(QStringLiteral("UPDATE DAHUA_BIO_DVS SET LAST_UPD_ID=:n WHERE IP=:ip AND PORT=:p"),
                {{QStringLiteral("n"), newest},
                 {QStringLiteral("ip"), terminals.value(i, 0).toString()},
                 {QStringLiteral("p"), terminals.value(i, 1).toInt()}});
    }
    return applied;
}

void DahuaBehaviour::startQueueReader(int intervalMs)
{
    if (d->reader.joinable())
        return;
    Impl* impl = d.get();
    DahuaBehaviour* self = this;
    d->reader = std::thread([impl, self, intervalMs] {
        std::unique_lock<std::mutex> g(impl->readerLock);
        while (!impl->readerWake.wait_for(g, std::chrono::milliseconds(intervalMs), [impl] { return impl->readerStop; })) {
            g.unlock();
            try {
                self->applyQueue();
            } catch (const std::exception&) {
                // A database that is away for a moment is read again at the next turn.
            }
            g.lock();
        }
    });
}

} // namespace serversim
