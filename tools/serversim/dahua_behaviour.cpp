#include "serversim/dahua_behaviour.h"

#include <QMutexLocker>

#include <soci/soci.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace serversim {

namespace {

bool dahuaColumnExists(vessar::db::Session& db, const QString& table, const QString& column)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME=:t "
                                    "AND RDB$FIELD_NAME=:c"),
                     {{QStringLiteral("t"), table}, {QStringLiteral("c"), column}}, 0).toInt() > 0;
}

// Counter blocks of a Dahua load.
enum DahuaBlock { DahuaPeopleBlock = 0, DahuaKeysBlock = 1, DahuaPhotosBlock = 2 };

} // namespace

using DahuaLoad = SimLoadOf<DahuaStores>;

// One simulated terminal and what it holds.
using DahuaSimTerm = FaceSimTerm<DahuaStores>;

struct DahuaBehaviour::Impl : TerminalDesk<DahuaSimTerm> {
    explicit Impl(BehaviourHost& s)
        : TerminalDesk(s, familyCommand(),
                       {QStringLiteral("initlib"), QStringLiteral("getdvsstatus"), QStringLiteral("gettime"),
                        QStringLiteral("settime"), QStringLiteral("restart"), QStringLiteral("clearall"),
                        QStringLiteral("clearuser"), QStringLiteral("adduser"), QStringLiteral("addcard"),
                        QStringLiteral("addface"), QStringLiteral("fullsync")})
    {
        failingLoadCounters = QStringLiteral("000000000000");
    }

    QSet<QString> failingPeople;
    std::thread reader;
    std::mutex readerLock;
    std::condition_variable readerWake;
    bool readerStop = false;

    void prepare(const std::shared_ptr<SimTask>& task, const QJsonObject& request, const QString& taskId) override;
    void finishLoad(SimTask& task, SimLoad& load) override;
    TerminalOutcome finishShort(const QString& op, const QString& key, const QString& p2, const QString& p3,
                                const QString& login, const QString& password, const QByteArray& face);
    void startLoad(const std::shared_ptr<DahuaLoad>& load, const QString& taskId, const QString& controller,
                   int maxFaceBytes, const QSet<QString>& failing);
};

void DahuaBehaviour::Impl::prepare(const std::shared_ptr<SimTask>& task, const QJsonObject& o, const QString& taskId)
{
    const QString op = task->operation;
    const QString p2 = CommandParam(o, 2);
    const QString p3 = CommandParam(o, 3);
    QByteArray face;
    if (op == QLatin1String("addface"))
        face = readImageFace(QStringLiteral("DAHUA_FACES"), p2, false);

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

void DahuaBehaviour::Impl::startLoad(const std::shared_ptr<DahuaLoad>& load, const QString& taskId,
                                     const QString& controller, int maxFaceBytes, const QSet<QString>& failing)
{
    const auto mainParams = mainDb;
    const auto imageParams = imageDb;
    runLoad(load, [load, taskId, controller, maxFaceBytes, failing, mainParams, imageParams] {
        LoadBlock& peopleBlock = load->blocks[DahuaPeopleBlock];
        LoadBlock& keysBlock = load->blocks[DahuaKeysBlock];
        LoadBlock& photosBlock = load->blocks[DahuaPhotosBlock];
        QList<std::pair<QString, QString>> keys; // person, key number
        QStringList people;
        std::optional<vessar::db::Session> db;
        if (mainParams) {
            db.emplace();
            db->open(*mainParams);
            keys = SimControllerKeys(*db, controller);
        }
        for (const auto& k : keys)
            if (people.isEmpty() || people.last() != k.first)
                people.push_back(k.first);
        const QSet<QString> wanted(people.begin(), people.end());
        std::optional<vessar::db::Session> img;
        bool hasFaces = false;
        int photos = 0;
        if (imageParams && !people.isEmpty()) {
            img.emplace();
            img->open(*imageParams);
            hasFaces = SimTableExists(*img, QStringLiteral("DAHUA_FACES"));
            // The photo total first, so that the counters know it while the photos stream in.
            if (hasFaces)
                img->queryEach(QStringLiteral("SELECT USERID FROM DAHUA_FACES WHERE ACT=1"), {}, [&](const vessar::db::Row& r) {
                    photos += wanted.contains(QString::number(r.value(0).toLongLong())) ? 1 : 0;
                    return !load->cancel.load();
                });
        }
        {
            QMutexLocker fl(&load->lock);
            peopleBlock.total = int(people.size());
            keysBlock.total = int(keys.size());
            photosBlock.total = photos;
        }
        // The server writes one dahua_logs row per item as it handles it, in one transaction, with
        // the insert prepared once (tens of thousands of rows per load).
        const bool logs = db && SimTableExists(*db, QStringLiteral("DAHUA_LOGS"));
        std::optional<vessar::db::Transaction> tr;
        std::string logTask = taskId.toStdString();
        int logOperation = 0;
        long long logUid = 0;
        int logResult = 0;
        vessar::db::ReleasingStatementPtr insertLog;
        if (logs) {
            tr.emplace(*db);
            try {
                insertLog.reset(new soci::statement(
                    (db->raw().prepare << "INSERT INTO DAHUA_LOGS (TASK_ID, OPERATION, UID, RESULT) VALUES (:t,:o,:u,:r)",
                     soci::use(logTask, "t"), soci::use(logOperation, "o"), soci::use(logUid, "u"),
                     soci::use(logResult, "r"))));
            } catch (const soci::soci_error& e) {
                throw vessar::db::toDbError(e);
            }
        }
        auto handled = [&](LoadBlock& block, int operation, const QString& person, bool ok) {
            {
                QMutexLocker fl(&load->lock);
                block.ok += ok ? 1 : 0;
                ++block.done;
            }
            if (insertLog) {
                logOperation = operation;
                logUid = person.toLongLong();
                logResult = ok ? 1 : 0;
                try {
                    insertLog->execute(true);
                } catch (const soci::soci_error& e) {
                    throw vessar::db::toDbError(e);
                }
            }
            return !load->cancel.load();
        };
        for (const QString& person : people) {
            const bool ok = !failing.contains(person);
            if (ok) {
                QMutexLocker fl(&load->lock);
                load->result.users.insert(person);
            }
            if (!handled(peopleBlock, 1000, person, ok))
                return;
        }
        for (const auto& [person, key] : keys) {
            bool ok = false;
            {
                QMutexLocker fl(&load->lock);
                ok = load->result.users.contains(person);
                if (ok)
                    load->result.cards.insert(key, person);
            }
            if (!handled(keysBlock, 1001, person, ok))
                return;
        }
        if (hasFaces)
            img->queryEach(QStringLiteral("SELECT USERID, FACE FROM DAHUA_FACES WHERE ACT=1 ORDER BY USERID"), {},
                           [&](const vessar::db::Row& r) {
                               const QString person = QString::number(r.value(0).toLongLong());
                               if (!wanted.contains(person))
                                   return !load->cancel.load();
                               const QByteArray face = r.value(1).toByteArray();
                               bool ok = false;
                               {
                                   QMutexLocker fl(&load->lock);
                                   ok = load->result.users.contains(person)
                                        && (maxFaceBytes <= 0 || face.size() <= maxFaceBytes);
                                   if (ok)
                                       load->result.faces.insert(person, face);
                               }
                               return handled(photosBlock, 1002, person, ok);
                           });
        if (load->cancel)
            return;
        if (tr)
            tr->commit();
        QMutexLocker fl(&load->lock);
        load->read = true;
    });
}

// ---- public side ----------------------------------------------------------------------------

DahuaBehaviour::DahuaBehaviour(BehaviourHost& sim, const std::optional<vessar::db::ConnectionParams>& mainDb,
                               const std::optional<vessar::db::ConnectionParams>& imageDb)
    : d(std::make_shared<Impl>(sim))
{
    attach(d, mainDb, imageDb);
}

DahuaBehaviour::~DahuaBehaviour()
{
    // The queue reader first; the command and the loads go with the family's side.
    {
        std::lock_guard<std::mutex> g(d->readerLock);
        d->readerStop = true;
    }
    d->readerWake.notify_all();
    if (d->reader.joinable())
        d->reader.join();
}

void DahuaBehaviour::addTerminal(const SimTerminal& terminal, int maxFaceBytes)
{
    d->addTerm(TerminalKey(terminal.ip, terminal.port), {terminal, maxFaceBytes, {}});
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
    return d->storesOf(TerminalKey(ip, port));
}

void DahuaBehaviour::setStores(const QString& ip, int port, const DahuaStores& stores)
{
    d->setStoresOf(TerminalKey(ip, port), stores);
}

void DahuaBehaviour::setFailingPerson(qint64 personId)
{
    QMutexLocker l(&d->lock);
    d->failingPeople.insert(QString::number(personId));
}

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
                keys = SimControllerKeys(db, controller, uid);
                face = d->readImageFace(QStringLiteral("DAHUA_FACES"), person, true);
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
                    s.cards.insert(k.second, person);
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
