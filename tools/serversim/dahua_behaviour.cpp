#include "serversim/dahua_behaviour.h"

#include "platform/text/keynumbers.h"

#include <QMutexLocker>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace serversim {

namespace {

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

// Counter blocks of a Dahua load.
enum DahuaBlock { DahuaPeopleBlock = 0, DahuaKeysBlock = 1, DahuaPhotosBlock = 2 };

} // namespace

using DahuaLoad = SimLoadOf<DahuaStores>;

// One simulated terminal and what it holds.
struct DahuaSimTerm {
    SimTerminal t;
    int maxFaceBytes = 0;
    DahuaStores s;
};

struct DahuaBehaviour::Impl : TerminalDesk<DahuaSimTerm> {
    using Term = DahuaSimTerm;

    explicit Impl(ServerSim& s)
        : TerminalDesk(s, familyCommand(),
                       {QStringLiteral("initlib"), QStringLiteral("getdvsstatus"), QStringLiteral("gettime"),
                        QStringLiteral("settime"), QStringLiteral("restart"), QStringLiteral("clearall"),
                        QStringLiteral("clearuser"), QStringLiteral("adduser"), QStringLiteral("addcard"),
                        QStringLiteral("addface"), QStringLiteral("fullsync")})
    {
        failingLoadCounters = QStringLiteral("000000000000");
    }

    std::optional<vessar::db::ConnectionParams> mainDb, imageDb;
    bool libLoaded = false;
    QSet<QString> failingPeople;
    std::thread reader;
    std::mutex readerLock;
    std::condition_variable readerWake;
    bool readerStop = false;

    void prepare(const std::shared_ptr<SimTask>& task, const QJsonObject& request, const QString& taskId) override;
    void finishLoad(SimTask& task, SimLoad& load) override;
    int loadCountersWidth(const SimLoad& load, int reported) const override;
    TerminalOutcome finishShort(const QString& op, const QString& key, const QString& p2, const QString& p3,
                                const QString& login, const QString& password, const QByteArray& face);
    void startLoad(const std::shared_ptr<DahuaLoad>& load, const QString& taskId, const QString& controller,
                   int maxFaceBytes, const QSet<QString>& failing);
    QByteArray readFace(const QString& person, bool forAccessOnly);
};

void DahuaBehaviour::Impl::prepare(const std::shared_ptr<SimTask>& task, const QJsonObject& o, const QString& taskId)
{
    const QString op = task->operation;
    const QString p2 = CommandParam(o, 2);
    const QString p3 = CommandParam(o, 3);
    QByteArray face;
    if (op == QLatin1String("addface"))
        face = readFace(p2, false);

    if (op == QLatin1String("fullsync") && task->script == Script::Normal) {
        QMutexLocker l(&lock);
        const auto t = terms.constFind(task->terminal);
        if (t != terms.constEnd() && t->t.reachable) {
            auto load = std::make_shared<DahuaLoad>();
            task->load = load;
            const int maxFace = t->maxFaceBytes;
            const QSet<QString> failing = failingPeople;
            l.unlock();
            startLoad(load, taskId, p2, maxFace, failing);
        }
    }

    const QString login = TerminalRequestText(o, QStringLiteral("login"));
    const QString password = TerminalRequestText(o, QStringLiteral("password"));
    Impl* me = this;
    const QString key = task->terminal;
    task->finish = [me, op, key, p2, p3, login, password, face] {
        return me->finishShort(op, key, p2, p3, login, password, face);
    };
}

TerminalOutcome DahuaBehaviour::Impl::finishShort(const QString& op, const QString& key, const QString& p2,
                                                  const QString& p3, const QString& login, const QString& password,
                                                  const QByteArray& face)
{
    // Runs with the lock held.
    if (op == QLatin1String("initlib")) {
        libLoaded = true;
        return {QStringLiteral("ok"), {}};
    }
    Term* found = nullptr;
    if (const auto common = commonEnd(key, op, login, password, found))
        return *common;
    Term& term = *found;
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
        if (failingPeople.contains(p2))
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
}

void DahuaBehaviour::Impl::finishLoad(SimTask& task, SimLoad& load)
{
    auto t = terms.find(task.terminal);
    if (t == terms.end())
        return;
    const int restarts = t->s.restarts;
    const int clears = t->s.clears;
    t->s = static_cast<DahuaLoad&>(load).result;
    t->s.restarts = restarts;
    t->s.clears = clears;
}

int DahuaBehaviour::Impl::loadCountersWidth(const SimLoad& f, int p) const
{
    // The photo total grows while the photos are read: only people are reported until then.
    if (p < f.blocks[DahuaPeopleBlock].total || !f.read)
        return 12;
    if (p < f.blocks[DahuaPeopleBlock].total + f.blocks[DahuaKeysBlock].total)
        return 24;
    return 36;
}

void DahuaBehaviour::Impl::startLoad(const std::shared_ptr<DahuaLoad>& load, const QString& taskId,
                                     const QString& controller, int maxFaceBytes, const QSet<QString>& failing)
{
    const auto mainParams = mainDb;
    const auto imageParams = imageDb;
    runLoad(load, [load, taskId, controller, maxFaceBytes, failing, mainParams, imageParams] {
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
            load->blocks[DahuaPeopleBlock].total = int(people.size());
            load->blocks[DahuaKeysBlock].total = int(keys.size());
            for (const QString& person : people) {
                const bool ok = !failing.contains(person);
                if (ok) {
                    load->result.users.insert(person);
                    ++load->blocks[DahuaPeopleBlock].ok;
                }
                ++load->blocks[DahuaPeopleBlock].done;
                items.push_back({1000, person, ok});
            }
            for (const auto& [key, person] : keys) {
                const bool ok = load->result.users.contains(person);
                if (ok) {
                    load->result.cards.insert(key, person);
                    ++load->blocks[DahuaKeysBlock].ok;
                }
                ++load->blocks[DahuaKeysBlock].done;
                items.push_back({1001, person, ok});
            }
        }
        if (imageParams && !people.isEmpty()) {
            vessar::db::Session img;
            img.open(*imageParams);
            if (SimTableExists(img, QStringLiteral("DAHUA_FACES"))) {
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
                                  ++load->blocks[DahuaPhotosBlock].total;
                                  if (ok) {
                                      load->result.faces.insert(person, face);
                                      ++load->blocks[DahuaPhotosBlock].ok;
                                  }
                                  ++load->blocks[DahuaPhotosBlock].done;
                                  items.push_back({1002, person, ok});
                                  return !load->cancel.load();
                              });
            }
        }
        if (mainParams && !load->cancel) {
            vessar::db::Session db;
            db.open(*mainParams);
            if (SimTableExists(db, QStringLiteral("DAHUA_LOGS"))) {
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
    });
}

QByteArray DahuaBehaviour::Impl::readFace(const QString& person, bool forAccessOnly)
{
    if (!imageDb)
        return {};
    try {
        vessar::db::Session img;
        img.open(*imageDb);
        if (!SimTableExists(img, QStringLiteral("DAHUA_FACES")))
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
    d->install();
}

DahuaBehaviour::~DahuaBehaviour()
{
    d->uninstall();
    {
        std::lock_guard<std::mutex> g(d->readerLock);
        d->readerStop = true;
    }
    d->readerWake.notify_all();
    if (d->reader.joinable())
        d->reader.join();
    d->stopLoads();
}

void DahuaBehaviour::addTerminal(const SimTerminal& terminal, int maxFaceBytes)
{
    QMutexLocker l(&d->lock);
    DahuaSimTerm t;
    t.t = terminal;
    t.maxFaceBytes = maxFaceBytes;
    d->terms.insert(TerminalKey(terminal.ip, terminal.port), t);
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

void DahuaBehaviour::setReachable(const QString& ip, int port, bool on) { d->setReachable(ip, port, on); }

DahuaStores DahuaBehaviour::stores(const QString& ip, int port) const
{
    QMutexLocker l(&d->lock);
    return d->terms.value(TerminalKey(ip, port)).s;
}

void DahuaBehaviour::setStores(const QString& ip, int port, const DahuaStores& stores)
{
    QMutexLocker l(&d->lock);
    auto t = d->terms.find(TerminalKey(ip, port));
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
    d->setScript(operation, script, text);
}

void DahuaBehaviour::clearScripts() { d->clearScripts(); }

void DahuaBehaviour::setShortTaskPolls(int polls) { d->setShortTaskPolls(polls); }

void DahuaBehaviour::setFullSyncPace(int itemsPerPoll, bool realSpeed) { d->setFullSyncPace(itemsPerPoll, realSpeed); }

int DahuaBehaviour::fullSyncsDone() const { return d->fullSyncsDone(); }

int DahuaBehaviour::applyQueue()
{
    if (!d->mainDb)
        return 0;
    vessar::db::Session db;
    db.open(*d->mainDb);
    if (!SimTableExists(db, QStringLiteral("DAHUA_AUTOSYNC"))
        || !dahuaColumnExists(db, QStringLiteral("DAHUA_BIO_DVS"), QStringLiteral("LAST_UPD_ID")))
        return 0;
    int applied = 0;
    const vessar::db::Result terminals =
        db.query(QStringLiteral("SELECT IP, PORT, DVS, COALESCE(LAST_UPD_ID,0) FROM DAHUA_BIO_DVS"));
    for (int i = 0; i < terminals.size(); ++i) {
        const QString key = TerminalKey(terminals.value(i, 0).toString(), terminals.value(i, 1).toInt());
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
