/*
 * Carries the simulated terminals' commands from request to final answer. A request becomes a
 * SimTask whose script is fixed on acceptance; the simulator gets a callback for it, and later
 * polls run through that callback until an end is stored in the task and repeated from then on. A
 * full load works on its own thread and shares just its SimLoad with the polls, which turn its
 * blocks into hexadecimal counters. The desk's lock guards scripts, pacing and task progress, the
 * load's lock guards the counters, and a poll takes them in that order.
 */
#include "serversim/terminaltasks.h"

#include "platform/text/keynumbers.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMutexLocker>

namespace serversim {

// The text has to begin with exactly "lib_error": inFamilyWord looks for that prefix and cuts its
// nine characters to put the family's own word there.
const QString kTerminalUnreachable = QStringLiteral("lib_error: login failed, error 7 (device not reachable)");
const QString kTerminalBadLogin = QStringLiteral("lib_error: login failed, error 1 (user name or password is wrong)");

namespace {

QString base64Text(const QString& text) { return QString::fromLatin1(text.toUtf8().toBase64()); }

// Four uppercase digits whatever n is, so blocks keep their fixed width: 10 gives "000A", 70000 is
// held at "FFFF" and a negative number gives "0000".
QString counterHex4(int n) { return QStringLiteral("%1").arg(qBound(0, n, 0xFFFF), 4, 16, QLatin1Char('0')).toUpper(); }

} // namespace

QString TerminalKey(const QString& ip, int port) { return ip + QLatin1Char(':') + QString::number(port); }

// "ok" goes out as "b2s=". Empty params leave the reply without a parameter list, not with an
// empty entry.
Reply TerminalTaskReply(const QString& answer, const QString& params)
{
    if (params.isEmpty())
        return Reply::ok(base64Text(answer));
    return Reply::ok(base64Text(answer), QStringList{base64Text(params)});
}

// A missing field, or one that is not a string, comes out as empty text.
QString TerminalRequestText(const QJsonObject& request, const QString& field)
{
    return QString::fromUtf8(QByteArray::fromBase64(request.value(field).toString().toLatin1()));
}

// Looks in Firebird's system table, where unquoted names are stored in upper case, so the name
// must be given that way.
bool SimTableExists(vessar::db::Session& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:n"),
                     {{QStringLiteral("n"), name}}, 0).toInt() > 0;
}

QList<std::pair<QString, QString>> SimControllerKeys(vessar::db::Session& db, const QString& controller,
                                                     const std::optional<qint64>& person, const std::atomic<bool>* cancel)
{
    QList<std::pair<QString, QString>> keys; // person, key number
    // DISTINCT is needed because one key can reach the controller through several joined rows. A
    // null FLAG3 counts as 0, and keys without a person (GUID 0) are left out.
    QString sql = QStringLiteral("SELECT DISTINCT k.GUID, k.ID FROM FB_KEY k "
                                 "JOIN FB_TDG t ON t.USERID=k.GUID AND t.FLAG1=k.DN "
                                 "JOIN FB_ODO2 o ON o.OB=t.TD "
                                 "WHERE o.KONT=:c AND COALESCE(k.FLAG3,0)=0 AND k.GUID<>0");
    vessar::db::Params params{{QStringLiteral("c"), controller}};
    if (person) {
        sql += QStringLiteral(" AND k.GUID=:p");
        params.set(QStringLiteral("p"), *person);
    }
    // The row is stored before cancel is looked at, so a cancelled read returns a partial list
    // that looks like a normal one; the caller has to check cancel itself.
    db.queryEach(sql + QStringLiteral(" ORDER BY k.GUID, k.ID"), params, [&](const vessar::db::Row& r) {
        keys.push_back({QString::number(r.value(0).toLongLong()), vessar::text::UidToText(r.value(1).toLongLong())});
        return !(cancel && cancel->load());
    });
    return keys;
}

// Works directly on the caller's terminal and restart counter, so the caller must hold the desk's
// lock. Credentials matter to getdvsstatus alone; the other operations here ignore them.
std::optional<TerminalOutcome> CommonTerminalOperation(const QString& op, SimTerminal& t, int& restarts,
                                                       const QString& login, const QString& password)
{
    if (op == QLatin1String("getdvsstatus")) {
        if (login != t.login || password != t.password)
            return TerminalOutcome{kTerminalBadLogin, {}};
        return TerminalOutcome{QStringLiteral("ok"), QStringList{t.serial, t.model, t.firmware, t.hardware,
                                                                 QString::number(t.kind)}.join(QStringLiteral("\r\n"))};
    }
    // The terminal has no clock of its own, just an offset from ours: with -90 at 12:00:00 it
    // answers 11:58:30. settime therefore only has to zero the offset.
    if (op == QLatin1String("gettime"))
        return TerminalOutcome{QStringLiteral("ok"), QDateTime::currentDateTime()
                                                         .addSecs(t.clockOffsetSeconds)
                                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
    if (op == QLatin1String("settime")) {
        t.clockOffsetSeconds = 0;
        return TerminalOutcome{QStringLiteral("ok"), {}};
    }
    if (op == QLatin1String("restart")) {
        ++restarts;
        return TerminalOutcome{QStringLiteral("ok"), {}};
    }
    return std::nullopt;
}

// Opens a session of its own and takes no lock, so a load thread can call it. *error is written
// only when an exception is caught; a missing database, table or photo returns empty and leaves it
// as it was.
QByteArray TerminalTaskDesk::readImageFace(const QString& table, const QString& person, bool accessOnly,
                                           QString* error) const
{
    if (!imageDb)
        return {};
    try {
        vessar::db::Session img;
        img.open(*imageDb);
        if (!SimTableExists(img, table))
            return {};
        // A table name cannot be a bound parameter, so it is joined into the text after the check
        // above has found a relation of that name; the person id is bound.
        QString sql = QStringLiteral("SELECT FACE FROM ") + table + QStringLiteral(" WHERE USERID=:u");
        if (accessOnly)
            sql += QStringLiteral(" AND ACT=1");
        return img.scalar(sql, {{QStringLiteral("u"), person.toLongLong()}}).toByteArray();
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return {};
    }
}

TerminalTaskDesk::TerminalTaskDesk(BehaviourHost& s, QString commandWord, QStringList operationTable)
    : sim(s), command(std::move(commandWord)), operations(std::move(operationTable))
{
}

// A std::thread destroyed while still joinable ends the program, so the loads are joined here even
// if nobody stopped them before.
TerminalTaskDesk::~TerminalTaskDesk() { stopLoads(); }

void TerminalTaskDesk::install()
{
    // The simulator gets a weak pointer, so its registration does not keep the desk alive. The
    // desk must already be owned by a shared_ptr, otherwise the pointer is empty and the command
    // answers "unknown command".
    std::weak_ptr<TerminalTaskDesk> weak = weak_from_this();
    Behaviour b;
    b.commands = {{command}, [weak](const QString&, const QJsonObject& request) {
                      const auto desk = weak.lock();
                      if (!desk)
                          return Reply::fail(QStringLiteral("unknown command"));
                      return desk->handle(request);
                  }};
    registration = sim.registerBehaviour(std::move(b));
}

void TerminalTaskDesk::uninstall() { sim.unregisterBehaviour(registration); }

void TerminalTaskDesk::stopLoads()
{
    std::vector<std::thread> running;
    {
        QMutexLocker l(&lock);
        for (const auto& load : loads)
            load->cancel = true;
        // Taking the threads out under the lock makes a second call harmless, as it finds none to
        // join. The joins then run without the lock, so nothing that needs it waits for a load to
        // wind down.
        running.swap(threads);
    }
    for (std::thread& t : running)
        if (t.joinable())
            t.join();
}

void TerminalTaskDesk::setScript(const QString& operation, TerminalScript script, const QString& text)
{
    QMutexLocker l(&lock);
    // Normal removes the entry instead of storing it, so a script set for "*" applies to this
    // operation again.
    if (script == TerminalScript::Normal)
        scripts.remove(operation);
    else
        scripts.insert(operation, {script, text});
}

void TerminalTaskDesk::clearScripts()
{
    QMutexLocker l(&lock);
    scripts.clear();
}

void TerminalTaskDesk::setShortTaskPolls(int polls)
{
    QMutexLocker l(&lock);
    // With 0 a short task ends at its first poll.
    shortPolls = qMax(0, polls);
}

void TerminalTaskDesk::setFullSyncPace(int items, bool real)
{
    QMutexLocker l(&lock);
    // At least one item per poll, or a paced load would never advance.
    itemsPerPoll = qMax(1, items);
    realSpeed = real;
}

int TerminalTaskDesk::fullSyncsDone() const
{
    QMutexLocker l(&lock);
    return fullSyncs;
}

qint64 TerminalTaskDesk::lastLoadWorkMs() const
{
    QMutexLocker l(&lock);
    return lastLoadWork;
}

// Takes the desk's lock, which is not recursive, so it must not be called with that lock held. The
// thread keeps its own reference to the load.
void TerminalTaskDesk::runLoad(const std::shared_ptr<SimLoad>& load, std::function<void()> work)
{
    QMutexLocker l(&lock);
    loads.push_back(load);
    threads.emplace_back([load, work = std::move(work)] {
        QElapsedTimer clock;
        clock.start();
        try {
            work();
        } catch (const std::exception& e) {
            QMutexLocker fl(&load->lock);
            load->failed = true;
            load->error = QString::fromUtf8(e.what());
        }
        // Set after the work has returned, failed or not. pollLoad waits for this value before it
        // ends a load, so a finished load always has its time.
        QMutexLocker fl(&load->lock);
        load->workMs = clock.elapsed();
    });
}

Reply TerminalTaskDesk::handle(const QJsonObject& o)
{
    auto task = std::make_shared<SimTask>();
    task->operation = CommandParam(o, 1);
    task->terminal = TerminalKey(o.value(QLatin1String("ip")).toString(), o.value(QLatin1String("port")).toString().toInt());
    {
        QMutexLocker l(&lock);
        // The operation's own script wins over "*". It is copied into the task, so later setScript
        // calls do not change tasks already accepted.
        for (const QString& key : {task->operation, QStringLiteral("*")}) {
            const auto s = scripts.constFind(key);
            if (s != scripts.constEnd()) {
                task->script = s->first;
                task->scriptText = s->second;
                break;
            }
        }
    }
    // These two scripts come before the operation check and start no task, so they also work for
    // operations the family does not know.
    if (task->script == TerminalScript::CommandError)
        return Reply::fail(task->scriptText);
    if (task->script == TerminalScript::NotTask)
        return Reply::ok(task->scriptText);
    if (!operations.contains(task->operation))
        return Reply::fail(QStringLiteral("unknown operation"));

    std::weak_ptr<TerminalTaskDesk> weak = weak_from_this();
    TaskScript script;
    script.live = [weak, task]() -> Reply {
        const auto desk = weak.lock();
        if (!desk)
            return Reply::fail(QStringLiteral("unknown task"));
        return desk->poll(*task);
    };
    const QString id = sim.startTask(command, script);
    // The id reaches the client only with this reply, so no poll can meet a task still being prepared.
    prepare(task, o, id);
    return Reply::ok(QStringLiteral("task"), QStringList{id});
}

Reply TerminalTaskDesk::poll(SimTask& task)
{
    QMutexLocker l(&lock);
    // A finished task repeats its stored answer, so finish and finishLoad run once however often
    // the client polls.
    if (task.ended)
        return task.last;
    ++task.polls;
    const bool load = task.operation == QLatin1String("fullsync");
    switch (task.script) {
    case TerminalScript::Never:
        return TerminalTaskReply(QStringLiteral("process"));
    case TerminalScript::Failure:
        if (task.polls <= shortPolls)
            return TerminalTaskReply(QStringLiteral("process"), load ? failingLoadCounters : QString());
        task.ended = true;
        task.last = TerminalTaskReply(failureWord + QStringLiteral(": ") + task.scriptText);
        return task.last;
    case TerminalScript::OkParams:
        // A fullsync with this script ends at its first poll; short tasks still go through their
        // "process" polls.
        if (task.polls <= shortPolls && !load)
            return TerminalTaskReply(QStringLiteral("process"));
        task.ended = true;
        task.last = TerminalTaskReply(QStringLiteral("ok"), task.scriptText);
        return task.last;
    // Normal goes on below, and so do the two counter scripts, which change nothing for a short
    // operation.
    default:
        break;
    }
    if (load)
        return pollLoad(task);
    if (task.polls <= shortPolls)
        return TerminalTaskReply(QStringLiteral("process"));
    // prepare must have set finish, as calling an empty std::function throws. It runs under the
    // desk's lock and must not take it again.
    const auto [answer, params] = task.finish();
    task.ended = true;
    task.last = TerminalTaskReply(answer, params);
    return task.last;
}

int TerminalTaskDesk::loadCountersWidth(const SimLoad& f, int p) const
{
    // A block is shown once its total is known or the items before it are all reported.
    const LoadBlock* b = f.blocks;
    // Reaching the end of a block is not enough while later totals are still 0 and reading goes
    // on. Once read is set, empty blocks are shown too.
    if (p < b[0].total || (b[1].total == 0 && b[2].total == 0 && !f.read))
        return 12;
    if (p < b[0].total + b[1].total || (b[2].total == 0 && !f.read))
        return 24;
    return 36;
}

Reply TerminalTaskDesk::pollLoad(SimTask& task)
{
    // Called with the lock held.
    if (task.script == TerminalScript::MalformedCounters)
        return TerminalTaskReply(QStringLiteral("process"),
                                 task.scriptText.isEmpty() ? QStringLiteral("0000000000") : task.scriptText);
    // The counter scripts are answered before the load is looked at, so they need no load behind
    // them.
    if (task.script == TerminalScript::StalledCounters) {
        if (task.lastCounters.isEmpty())
            task.lastCounters = task.scriptText.isEmpty() ? QStringLiteral("000A00010000") : task.scriptText;
        return TerminalTaskReply(QStringLiteral("process"), task.lastCounters);
    }
    // A fullsync for which the family made no load ends as an unreachable terminal.
    if (!task.load) {
        task.ended = true;
        task.last = TerminalTaskReply(inFamilyWord(kTerminalUnreachable));
        return task.last;
    }
    SimLoad& f = *task.load;
    QMutexLocker fl(&f.lock);
    if (f.failed) {
        task.ended = true;
        task.last = TerminalTaskReply(failureWord + QStringLiteral(": ") + f.error);
        return task.last;
    }
    const LoadBlock* b = f.blocks;
    const int all = b[0].total + b[1].total + b[2].total;
    const int actual = f.read ? all : b[0].done + b[1].done + b[2].done;
    // Paced polls move by itemsPerPoll but never past the real work: with 7 items done and a pace
    // of 2, polls report 2, 4, 6 and 7.
    int p = realSpeed ? actual : qMin(actual, task.reported + itemsPerPoll);
    if (!f.read && !realSpeed && p >= all)
        p = qMax(0, all - 1); // totals may still grow while reading
    task.reported = p;
    auto block = [](const LoadBlock& k, int done) {
        // Successes are reported first and failures last: total 5, ok 3, done 4 gives
        // "000500030001".
        const int loaded = qMin(done, k.ok);
        return counterHex4(k.total) + counterHex4(loaded) + counterHex4(done - loaded);
    };
    // Spreads p over the blocks in order. Totals 3, 2, 2 with p = 4 fill the first block, put 1 in
    // the second and 0 in the third; the third is then cut off by the width of 24.
    const QString full = block(b[0], qMin(p, b[0].total)) + block(b[1], qBound(0, p - b[0].total, b[1].total))
                         + block(b[2], qBound(0, p - b[0].total - b[1].total, b[2].total));
    // Ended once the work has returned too (its time is then known).
    if (f.read && f.workMs >= 0 && p >= all) {
        // Called with both locks held, so the stores change in the same step that ends the task.
        finishLoad(task, f);
        ++fullSyncs;
        lastLoadWork = f.workMs;
        task.ended = true;
        task.last = TerminalTaskReply(QStringLiteral("ok"), full.left(finalCountersWidth()));
        return task.last;
    }
    return TerminalTaskReply(QStringLiteral("process"), full.left(loadCountersWidth(f, p)));
}

TerminalFamilyBehaviour::~TerminalFamilyBehaviour()
{
    if (!desk)
        return;
    // Uninstalling comes first so that no new request can start a load after the others are
    // stopped. desk is null if attach was never called.
    desk->uninstall();
    desk->stopLoads();
}

void TerminalFamilyBehaviour::attach(std::shared_ptr<TerminalTaskDesk> familyDesk,
                                     const std::optional<vessar::db::ConnectionParams>& mainDb,
                                     const std::optional<vessar::db::ConnectionParams>& imageDb)
{
    desk = std::move(familyDesk);
    // The databases are read without a lock later, so they must be set before install lets
    // requests in.
    desk->mainDb = mainDb;
    desk->imageDb = imageDb;
    desk->install();
}

void TerminalFamilyBehaviour::setScript(const QString& operation, Script script, const QString& text)
{
    desk->setScript(operation, script, text);
}

void TerminalFamilyBehaviour::clearScripts() { desk->clearScripts(); }

void TerminalFamilyBehaviour::setShortTaskPolls(int polls) { desk->setShortTaskPolls(polls); }

void TerminalFamilyBehaviour::setFullSyncPace(int itemsPerPoll, bool realSpeed)
{
    desk->setFullSyncPace(itemsPerPoll, realSpeed);
}

int TerminalFamilyBehaviour::fullSyncsDone() const { return desk->fullSyncsDone(); }
qint64 TerminalFamilyBehaviour::lastLoadWorkMs() const { return desk->lastLoadWorkMs(); }

} // namespace serversim
