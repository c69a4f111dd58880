/*
 * Carries out the "tank" command on terminals held in memory. When a command arrives, prepare()
 * does the database reads and leaves a closure in the task that later calls finishShort(), which
 * checks the request and changes the terminal's users and faces. A fullsync to a reachable
 * terminal also starts a load: one thread reads the databases and passes photos through a bounded
 * queue to a second one, which fills a result apart from the terminal. finishLoad() then puts that
 * result in place of the terminal's stores. The desk's lock guards the terminals, and each load
 * has a lock of its own for its counters and result.
 */
#include "serversim/tank_behaviour.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSet>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace serversim {

namespace {

using TankSimTerm = FaceSimTerm<TankStores>;

// A capability text set on the terminal is returned unchanged. Otherwise only the database size is
// filled in, so a maxCardNumber of 1500 is reported as 1500; the photo size of 204800 is fixed
// text and doesn't follow maxFaceBytes.
QString tankCapabilityXml(const SimTerminal& t)
{
    if (!t.capabilityXml.isEmpty())
        return t.capabilityXml;
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FDLibCap version=\"2.0\">\n"
                          "<MaxFaceDatabaseNumber type=\"uint32\">%1</MaxFaceDatabaseNumber>\n"
                          "<FaceDataMaxSize type=\"uint32\">204800</FaceDataMaxSize>\n</FDLibCap>")
        .arg(t.maxCardNumber);
}

// Persons with their photos on their way from the load to the terminal, a few at a time.
class PhotoFeed {
public:
    using Sent = std::pair<QString, QByteArray>; // person, photo (empty: none)

    // Waits while the terminal is behind; nothing is taken after close().
    void put(Sent sent)
    {
        std::unique_lock<std::mutex> l(m_lock);
        // Blocks the database reader while 16 entries wait, so memory stays bounded however many
        // photos there are. The test of m_closed lets a blocked caller leave when the feed closes;
        // its entry is then dropped.
        m_room.wait(l, [this] { return m_queue.size() < kDepth || m_closed; });
        if (m_closed)
            return;
        m_queue.push_back(std::move(sent));
        m_arrived.notify_one();
    }
    // The next person; none once the feed is closed and empty.
    std::optional<Sent> take()
    {
        std::unique_lock<std::mutex> l(m_lock);
        // Closing doesn't discard entries: the consumer still receives what is queued, and only a
        // closed feed with an empty queue yields nullopt.
        m_arrived.wait(l, [this] { return !m_queue.empty() || m_closed; });
        if (m_queue.empty())
            return std::nullopt;
        Sent sent = std::move(m_queue.front());
        m_queue.pop_front();
        m_room.notify_one();
        return sent;
    }
    void close()
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_closed = true;
        // Both conditions are signalled, because a waiter on either side has to see m_closed; one
        // left asleep would block the join in startLoad().
        m_room.notify_all();
        m_arrived.notify_all();
    }

private:
    static constexpr std::size_t kDepth = 16;
    std::mutex m_lock;
    std::condition_variable m_room, m_arrived;
    std::deque<Sent> m_queue;
    bool m_closed = false;
};

} // namespace

struct TankBehaviour::Impl : TerminalDesk<TankSimTerm> {
    // An operation named here that commonEnd() doesn't settle needs a branch in finishShort(), or
    // it ends as "unknown operation". getdvsability, clearall, clearuser and adduser have one.
    explicit Impl(BehaviourHost& s)
        : TerminalDesk(s, familyCommand(),
                       {QStringLiteral("getdvsstatus"), QStringLiteral("getdvsability"), QStringLiteral("gettime"),
                        QStringLiteral("restart"), QStringLiteral("clearall"), QStringLiteral("clearuser"),
                        QStringLiteral("adduser"), QStringLiteral("fullsync")})
    {
        failureWord = QStringLiteral("tank_error");
    }

    void prepare(const std::shared_ptr<SimTask>& task, const QJsonObject& request, const QString& taskId) override;
    void finishLoad(SimTask& task, SimLoad& load) override;
    int loadCountersWidth(const SimLoad&, int) const override { return 12; }
    int finalCountersWidth() const override { return 12; }
    TerminalOutcome finishShort(const QString& op, const QString& key, const QString& person, const QString& keyNumber,
                                const QString& login, const QString& password, const QByteArray& face);
    void startLoad(const std::shared_ptr<SimLoadOf<TankStores>>& load, const QString& controller, int capacity,
                   int maxFaceBytes);
};

void TankBehaviour::Impl::prepare(const std::shared_ptr<SimTask>& task, const QJsonObject& o, const QString&)
{
    const QString op = task->operation;
    // Parameter 2 is the person for adduser and clearuser, but for fullsync it is the controller,
    // and is handed to startLoad() as such.
    const QString person = CommandParam(o, 2);
    // Database reads happen when the command arrives, outside the lock.
    QByteArray face;
    if (op == QLatin1String("adduser")) {
        // Without a photo the person is added alone, as the server does when it finds none.
        QString error;
        face = readImageFace(QStringLiteral("TANK_FACES"), person, true, &error);
        if (!error.isEmpty())
            qWarning("tank simulator: face of %s not read: %s", qPrintable(person), qPrintable(error));
    }
    // Any script other than Normal gets no load, and neither does an unknown or unreachable
    // terminal; such a task has only its finish closure.
    if (op == QLatin1String("fullsync") && task->script == Script::Normal) {
        int capacity = 0, maxFace = 0;
        bool reachable = false;
        {
            // The limits are copied out under the lock, because the iterator can't be relied on
            // once other threads may change terms. startLoad() is then called with the lock
            // released.
            QMutexLocker l(&lock);
            const auto t = terms.constFind(task->terminal);
            if (t != terms.constEnd()) {
                capacity = t->t.maxCardNumber;
                maxFace = t->maxFaceBytes;
                reachable = t->t.reachable;
            }
        }
        if (reachable) {
            auto load = std::make_shared<SimLoadOf<TankStores>>();
            task->load = load;
            startLoad(load, person, capacity, maxFace);
        }
    }
    const QString login = TerminalRequestText(o, QStringLiteral("user"));
    const QString password = TerminalRequestText(o, QStringLiteral("password"));
    const QString keyNumber = CommandParam(o, 3);
    // The closure holds a plain pointer, so this object must outlive the task. The other values
    // are captured by copy, which fixes the photo and the login as they were when the command
    // arrived.
    Impl* me = this;
    const QString key = task->terminal;
    task->finish = [me, op, key, person, keyNumber, login, password, face] {
        auto [answer, params] = me->finishShort(op, key, person, keyNumber, login, password, face);
        return TerminalOutcome{me->inFamilyWord(answer), params};
    };
}

TerminalOutcome TankBehaviour::Impl::finishShort(const QString& op, const QString& key, const QString& person,
                                                 const QString& keyNumber, const QString& login, const QString& password,
                                                 const QByteArray& face)
{
    // Runs with the lock held.
    TankSimTerm* found = nullptr;
    // When commonEnd() returns an outcome the request is settled. Otherwise it must have set
    // found, which is dereferenced right after.
    if (const auto common = commonEnd(key, op, login, password, found))
        return *common;
    TankSimTerm& term = *found;
    if (op == QLatin1String("getdvsability"))
        return {QStringLiteral("ok"), tankCapabilityXml(term.t)};
    if (op == QLatin1String("clearall")) {
        term.s.users.clear();
        term.s.faces.clear();
        // Counts whole clearings only; clearuser leaves it alone.
        ++term.s.clears;
        return {QStringLiteral("ok"), {}};
    }
    if (op == QLatin1String("clearuser")) {
        term.s.users.remove(person);
        term.s.faces.remove(person);
        return {QStringLiteral("ok"), {}};
    }
    if (op == QLatin1String("adduser")) {
        // The three refusals come before any change, so a failed adduser leaves the terminal as it
        // was.
        if (keyNumber.isEmpty())
            return {QStringLiteral("tank_error: no key number for the person"), {}};
        // A person already held may be written again even when the terminal is full: with 1500 of
        // 1500 users a known person passes and a new one is refused.
        if (!term.s.users.contains(person) && term.s.users.size() >= term.t.maxCardNumber)
            return {QStringLiteral("tank_error: face database of the device is full"), {}};
        // A limit of 0 admits any size. With 204800, a photo of exactly 204800 bytes passes and
        // one of 204801 is refused.
        if (term.maxFaceBytes > 0 && face.size() > term.maxFaceBytes)
            return {QStringLiteral("tank_error: face photo too large for the device"), {}};
        term.s.users.insert(person, keyNumber);
        if (!face.isEmpty())
            term.s.faces.insert(person, face);
        return {QStringLiteral("ok"), {}};
    }
    return {QStringLiteral("tank_error: unknown operation"), {}};
}

// Replaces both maps whole, so people absent from the load disappear from the terminal. The cast
// relies on prepare() attaching no other type of load, and a terminal no longer in terms is
// skipped.
void TankBehaviour::Impl::finishLoad(SimTask& task, SimLoad& load)
{
    const auto& result = static_cast<SimLoadOf<TankStores>&>(load).result;
    auto t = terms.find(task.terminal);
    if (t != terms.end()) {
        t->s.users = result.users;
        t->s.faces = result.faces;
    }
}

// Works in three steps: pick one key for each person, publish the total, then stream the photos.
// The job captures copies and the shared load but not this object, so it doesn't touch the desk
// while it runs.
void TankBehaviour::Impl::startLoad(const std::shared_ptr<SimLoadOf<TankStores>>& load, const QString& controller,
                                    int capacity, int maxFaceBytes)
{
    const auto mainParams = mainDb;
    const auto imageParams = imageDb;
    runLoad(load, [load, controller, capacity, maxFaceBytes, mainParams, imageParams] {
        LoadBlock& people = load->blocks[0];
        // The first pair met for a person wins, so the least key depends on the order
        // SimControllerKeys() delivers: person 7 with 100 and then 250 keeps 100.
        QMap<QString, QString> firstKeys; // person -> his first key number
        // Without a main database firstKeys stays empty, and the load ends with no users at all.
        if (mainParams) {
            vessar::db::Session db;
            db.open(*mainParams);
            // The first key of each person: the least key number, as the server takes it.
            for (const auto& [person, keyNumber] : SimControllerKeys(db, controller, std::nullopt, &load->cancel))
                if (!firstKeys.contains(person))
                    firstKeys.insert(person, keyNumber);
        }
        {
            QMutexLocker l(&load->lock);
            people.total = static_cast<int>(firstKeys.size());
        }
        // Each person is loaded as his photo streams in, so the counters move with the work; the
        // people without a photo follow at the end. The terminal takes the photos on its own side
        // while the reading goes on, and keeps copies of its own: the bytes crossed the network.
        auto loadPerson = [&](const QString& person, const QByteArray& sent) {
            const bool fits = maxFaceBytes <= 0 || sent.size() <= maxFaceBytes;
            // This constructor copies the bytes instead of sharing them, and does so before the
            // lock is taken. An oversized photo yields an empty array, but fits is false then and
            // the person is left out altogether.
            const QByteArray face = fits ? QByteArray(sent.constData(), sent.size()) : QByteArray();
            QMutexLocker l(&load->lock);
            if (fits && load->result.users.size() < capacity) {
                load->result.users.insert(person, firstKeys.value(person));
                if (!face.isEmpty())
                    load->result.faces.insert(person, face);
                // ok counts the loaded and done the handled, so the difference is the failures:
                // three people and a capacity of 2 end at ok 2, done 3.
                ++people.ok;
            }
            ++people.done;
        };
        {
            // The order of declarations matters: the guard is destroyed first and joins the thread
            // while the feed still exists. Destroying a joinable thread would terminate the
            // program.
            PhotoFeed feed;
            std::thread terminal([&] {
                while (const auto sent = feed.take())
                    loadPerson(sent->first, sent->second);
            });
            // Also when the reading fails: the terminal finishes what it was given.
            const auto handedOver = qScopeGuard([&] {
                // Must come before the join, since the terminal thread would otherwise wait in
                // take() for good.
                feed.close();
                terminal.join();
            });
            // Holds the people not yet handed over. remove() returns false for someone without
            // access and for a second photo row of the same person, so nobody is loaded or counted
            // twice.
            QSet<QString> pending(firstKeys.keyBegin(), firstKeys.keyEnd());
            if (imageParams && !firstKeys.isEmpty()) {
                vessar::db::Session img;
                img.open(*imageParams);
                if (SimTableExists(img, QStringLiteral("TANK_FACES")))
                    img.queryEach(QStringLiteral("SELECT USERID, FACE FROM TANK_FACES WHERE ACT=1"), {},
                                  [&](const vessar::db::Row& r) {
                                      QString person = QString::number(r.value(0).toLongLong());
                                      if (pending.remove(person))
                                          feed.put({std::move(person), r.value(1).toByteArray()});
                                      return !load->cancel;
                                  });
            }
            // An empty photo fits any limit, so these people take up capacity and are stored
            // without a face.
            for (auto it = firstKeys.cbegin(); it != firstKeys.cend() && !load->cancel; ++it)
                if (pending.contains(it.key()))
                    feed.put({it.key(), {}});
        }
        QMutexLocker l(&load->lock);
        // Set after the block above has joined the terminal thread, so whoever sees read finds the
        // result and the counters complete.
        load->read = true;
    });
}

// ---- public side ----------------------------------------------------------------------------

TankBehaviour::TankBehaviour(BehaviourHost& sim, const std::optional<vessar::db::ConnectionParams>& mainDb,
                             const std::optional<vessar::db::ConnectionParams>& imageDb)
    : d(std::make_shared<Impl>(sim))
{
    attach(d, mainDb, imageDb);
}

void TankBehaviour::addTerminal(const SimTerminal& terminal, int maxFaceBytes)
{
    d->addTerm(TerminalKey(terminal.ip, terminal.port), {terminal, maxFaceBytes, {}});
}

void TankBehaviour::addDemoTerminal()
{
    SimTerminal t;
    t.ip = QStringLiteral("192.168.1.130");
    t.port = 80;
    t.login.clear();
    t.password = QStringLiteral("12345");
    t.kind = 2;
    t.serial = QStringLiteral("TK-F2-2021-0001");
    t.model = QStringLiteral("TK-F2");
    t.firmware = QStringLiteral("2.4.1");
    t.maxCardNumber = 1500;
    // The same photo limit as the default capability text announces, so the demo's answer and its
    // behaviour agree.
    addTerminal(t, 204800);
    setFullSyncPace(2);
}

void TankBehaviour::setReachable(const QString& ip, int port, bool on) { d->setReachable(ip, port, on); }

TankStores TankBehaviour::stores(const QString& ip, int port) const
{
    return d->storesOf(TerminalKey(ip, port));
}

void TankBehaviour::setStores(const QString& ip, int port, const TankStores& stores)
{
    d->setStoresOf(TerminalKey(ip, port), stores);
}

} // namespace serversim
