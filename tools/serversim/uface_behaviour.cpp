/*
 * Plays the server side of the "uface" command over terminals held in memory. A command enters
 * through prepare, which copies its parameters into a finish closure; that closure later calls
 * finishShort, where users and faces change. A normal fullsync also starts a database read that
 * fills a separate UfaceLoad, and finishLoad then puts its result into the terminal. The terminals
 * are guarded by the desk's lock and the running load by its own, so the read does not hold up the
 * desk.
 */
#include "serversim/uface_behaviour.h"

#include <QMutexLocker>

namespace serversim {

namespace {

// Terminals of the family are found by IP alone.
QString ufaceKey(const QString& ip) { return TerminalKey(ip, 0); }

// Indexes into load->blocks; renumbering them would move startLoad's counts to another block.
enum UfaceBlock { UfacePeopleBlock = 0, UfaceKeysBlock = 1, UfacePhotosBlock = 2 };

// Works on a copy, since replace changes its string in place: "lib_error: x" becomes "uface_error:
// x", and a text without that word passes unchanged.
QString ufaceFailure(const QString& commonAnswer)
{
    return QString(commonAnswer).replace(QStringLiteral("lib_error"), QStringLiteral("uface_error"));
}

} // namespace

using UfaceLoad = SimLoadOf<UfaceStores>;

using UfaceSimTerm = FaceSimTerm<UfaceStores>;

struct UfaceBehaviour::Impl : TerminalDesk<UfaceSimTerm> {
    explicit Impl(BehaviourHost& s)
        : TerminalDesk(s, familyCommand(),
                       {QStringLiteral("getdvsstatus"), QStringLiteral("clearall"), QStringLiteral("clearuser"),
                        QStringLiteral("adduser"), QStringLiteral("addface"), QStringLiteral("fullsync"),
                        QStringLiteral("restart")})
    {
        failureWord = QStringLiteral("uface_error");
    }

    void prepare(const std::shared_ptr<SimTask>& task, const QJsonObject& request, const QString& taskId) override;
    void finishLoad(SimTask& task, SimLoad& load) override;
    TerminalOutcome finishShort(const QString& op, const QString& key, const QString& p2, const QString& p3,
                                const QString& password, const QByteArray& face);
    void startLoad(const std::shared_ptr<UfaceLoad>& load, const QString& controller, int maxFaceBytes);
};

void UfaceBehaviour::Impl::prepare(const std::shared_ptr<SimTask>& task, const QJsonObject& o, const QString&)
{
    task->terminal = ufaceKey(o.value(QLatin1String("ip")).toString());
    const QString op = task->operation;
    const QString p2 = CommandParam(o, 2);
    const QString p3 = CommandParam(o, 3);
    // The photo is fetched before the finish closure is made, so finishShort, which holds the
    // lock, only checks and stores bytes.
    const QByteArray face = op == QLatin1String("addface")
                               ? readImageFace(QStringLiteral("UFACE_FACES"), p2, false)
                               : QByteArray();
    // A scripted failure, an unknown terminal or an unreachable one gets no load here; the finish
    // closure is set in those cases too.
    if (op == QLatin1String("fullsync") && task->script == Script::Normal) {
        QMutexLocker l(&lock);
        const auto t = terms.constFind(task->terminal);
        if (t != terms.constEnd() && t->t.reachable) {
            auto load = std::make_shared<UfaceLoad>();
            task->load = load;
            // Copied while the lock is held: after the unlock another thread may change terms, and
            // the iterator must not be used.
            const int maxFace = t->maxFaceBytes;
            l.unlock();
            startLoad(load, p2, maxFace);
        }
    }
    const QString password = TerminalRequestText(o, QStringLiteral("password"));
    Impl* me = this;
    const QString key = task->terminal;
    // The closure holds a plain pointer to this Impl, so it must not run after the Impl is gone;
    // the other captures are copies.
    task->finish = [me, op, key, p2, p3, password, face] { return me->finishShort(op, key, p2, p3, password, face); };
}

TerminalOutcome UfaceBehaviour::Impl::finishShort(const QString& op, const QString& key, const QString& p2, const QString& p3,
                                                  const QString& password, const QByteArray& face)
{
    // Runs with the lock held. The terminal has no login: the common check compares empty texts.
    UfaceSimTerm* found = nullptr;
    // A value from commonEnd ends the operation with its text reworded. Without one, found is
    // dereferenced next, so commonEnd must have set it by then.
    if (const auto common = commonEnd(key, op, QString(), password, found))
        return {ufaceFailure(common->first), common->second};
    UfaceSimTerm& term = *found;
    if (op == QLatin1String("clearall")) {
        term.s.users.clear();
        term.s.faces.clear();
        ++term.s.clears;
        return {QStringLiteral("ok"), {}};
    }
    if (op == QLatin1String("clearuser")) {
        term.s.users.remove(p2);
        // The face goes with its user, which keeps the rule addface checks: no face without a
        // user. An absent person is no error.
        term.s.faces.remove(p2);
        return {QStringLiteral("ok"), {}};
    }
    if (op == QLatin1String("adduser")) {
        // The person first, the key number second.
        if (p2.isEmpty() || p3.isEmpty())
            return {QStringLiteral("uface_error: person or key missing"), {}};
        // A person already present is not refused, and a face stored earlier stays.
        term.s.users.insert(p2, p3);
        return {QStringLiteral("ok"), {}};
    }
    if (op == QLatin1String("addface")) {
        if (!term.s.users.contains(p2))
            return {QStringLiteral("uface_error: no such user on the device"), {}};
        if (face.isEmpty())
            return {QStringLiteral("uface_error: no face photo for the person"), {}};
        // The limit itself still fits: with 204800, a photo of 204800 bytes is stored and one of
        // 204801 is refused. A limit of 0 turns the check off.
        if (term.maxFaceBytes > 0 && face.size() > term.maxFaceBytes)
            return {QStringLiteral("uface_error: face photo too large for the device"), {}};
        term.s.faces.insert(p2, face);
        return {QStringLiteral("ok"), {}};
    }
    return {QStringLiteral("uface_error: unknown operation"), {}};
}

// Replaces the terminal's stores as a whole, so users missing from the load disappear. It takes no
// lock itself; the caller has to keep other threads away from terms.
void UfaceBehaviour::Impl::finishLoad(SimTask& task, SimLoad& load)
{
    auto t = terms.find(task.terminal);
    if (t == terms.end())
        return;
    // The two counters belong to the terminal's history, not to the load, and the assignment below
    // would overwrite them.
    const int restarts = t->s.restarts;
    const int clears = t->s.clears;
    // The cast holds because prepare puts nothing but a UfaceLoad into task->load.
    t->s = static_cast<UfaceLoad&>(load).result;
    t->s.restarts = restarts;
    t->s.clears = clears;
}

void UfaceBehaviour::Impl::startLoad(const std::shared_ptr<UfaceLoad>& load, const QString& controller, int maxFaceBytes)
{
    // Local copies keep the Impl pointer out of the closure, and the shared load lives as long as
    // the closure does.
    const auto mainParams = mainDb;
    const auto imageParams = imageDb;
    runLoad(load, [load, controller, maxFaceBytes, mainParams, imageParams] {
        // The persons with a non-guest key reaching the controller, each with the first such key,
        // and every such key as the server loads them.
        QList<std::pair<QString, QString>> personKeys; // person, key number
        // Without main database parameters personKeys stays empty, the photo step is skipped as
        // well, and the load ends with an empty result.
        if (mainParams) {
            vessar::db::Session db;
            db.open(*mainParams);
            personKeys = SimControllerKeys(db, controller, std::nullopt, &load->cancel);
        }
        {
            QMutexLocker fl(&load->lock);
            for (const auto& [person, key] : personKeys) {
                // The first key of a person wins, while the key block counts them all: the pairs
                // (5, A), (5, B), (7, C) give two persons and three keys, with A stored for 5.
                if (!load->result.users.contains(person)) {
                    load->result.users.insert(person, key);
                    ++load->blocks[UfacePeopleBlock].total;
                    ++load->blocks[UfacePeopleBlock].ok;
                    ++load->blocks[UfacePeopleBlock].done;
                }
                ++load->blocks[UfaceKeysBlock].total;
                ++load->blocks[UfaceKeysBlock].ok;
                ++load->blocks[UfaceKeysBlock].done;
            }
        }
        if (imageParams && !personKeys.isEmpty()) {
            vessar::db::Session img;
            img.open(*imageParams);
            // Without the table the photo counters stay at zero and the load still completes.
            if (SimTableExists(img, QStringLiteral("UFACE_FACES")))
                img.queryEach(QStringLiteral("SELECT USERID, FACE FROM UFACE_FACES WHERE ACT=1 ORDER BY USERID"), {},
                              [&](const vessar::db::Row& r) {
                                  const QString person = QString::number(r.value(0).toLongLong());
                                  // Taken anew for each row, so a reader of the counters can get
                                  // in between rows.
                                  QMutexLocker fl(&load->lock);
                                  // Photos of persons without a loaded key are passed over before
                                  // counting, so they do not show in the total.
                                  if (!load->result.users.contains(person))
                                      return !load->cancel.load();
                                  const QByteArray face = r.value(1).toByteArray();
                                  ++load->blocks[UfacePhotosBlock].total;
                                  // An oversized photo counts as done but not ok: with a limit of
                                  // 204800, photos of 1000 and 300000 bytes give total 2, done 2,
                                  // ok 1.
                                  if (maxFaceBytes <= 0 || face.size() <= maxFaceBytes) {
                                      load->result.faces.insert(person, face);
                                      ++load->blocks[UfacePhotosBlock].ok;
                                  }
                                  ++load->blocks[UfacePhotosBlock].done;
                                  return !load->cancel.load();
                              });
        }
        QMutexLocker fl(&load->lock);
        // Set last and under the lock, so whoever sees it there also sees the final result. A
        // cancelled read sets it too.
        load->read = true;
    });
}

// ---- public side ----------------------------------------------------------------------------

UfaceBehaviour::UfaceBehaviour(BehaviourHost& sim, const std::optional<vessar::db::ConnectionParams>& mainDb,
                               const std::optional<vessar::db::ConnectionParams>& imageDb)
    : d(std::make_shared<Impl>(sim))
{
    attach(d, mainDb, imageDb);
}

void UfaceBehaviour::addTerminal(const SimTerminal& terminal, int maxFaceBytes)
{
    UfaceSimTerm t{terminal, maxFaceBytes, {}};
    // finishShort passes an empty login to the common check, so a login kept here would not match.
    t.t.login.clear();
    d->addTerm(ufaceKey(terminal.ip), t);
}

// The password is not assigned here and keeps SimTerminal's default.
void UfaceBehaviour::addDemoTerminals()
{
    SimTerminal a;
    a.ip = QStringLiteral("192.168.1.120");
    a.port = 8090;
    a.kind = 7;
    a.model = QStringLiteral("UF-8");
    a.serial = QStringLiteral("UF8-2025-0602-0001");
    a.firmware = QStringLiteral("1.48.2");
    a.hardware = QStringLiteral("RK3288");
    addTerminal(a, 200 * 1024);
    setShortTaskPolls(1);
    setFullSyncPace(3);
}

// The 0 is the port that ufaceKey puts into its keys; the terminal's real port does not belong
// here.
void UfaceBehaviour::setReachable(const QString& ip, bool on) { d->setReachable(ip, 0, on); }

UfaceStores UfaceBehaviour::stores(const QString& ip) const
{
    return d->storesOf(ufaceKey(ip));
}

void UfaceBehaviour::setStores(const QString& ip, const UfaceStores& stores)
{
    d->setStoresOf(ufaceKey(ip), stores);
}

} // namespace serversim
