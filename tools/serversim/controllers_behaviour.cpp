/*
 * Answers controller commands from a table of simulated controllers that tests fill directly or
 * from fb_dvs. The table is shared between the owner's thread and the server thread and guarded by
 * m_lock; values are copied out under the lock, and database work and task starts follow without
 * it. Commands go through handle(), which answers at once, passes the settings commands on to
 * m_settings, or starts a scripted task and returns its id. Full loads are ended apart from the
 * commands, by process() or the timer.
 */
#include "serversim/controllers_behaviour.h"

#include <QJsonObject>
#include <QMutexLocker>
#include <QStringList>

namespace serversim {

namespace {


// The default version block of a CAN device: 1.2 (two bytes each, low byte first), boot loader,
// firmware and hardware names as characters.
QString defaultCanVersion()
{
    // Builds one entry as tag, length and characters, all in upper-case hex. Tag 251 with BL-1.0
    // gives FB, then 06 for six characters, then 424C2D312E30.
    auto text = [](int tag, const QByteArray& chars) {
        return QStringLiteral("%1%2").arg(tag, 2, 16, QLatin1Char('0')).arg(chars.size(), 2, 16, QLatin1Char('0')).toUpper()
            + QString::fromLatin1(chars.toHex().toUpper());
    };
    return QStringLiteral("FF020100FE020200") + text(251, "BL-1.0") + text(252, "FW-2.4") + text(250, "HW-C1");
}

} // namespace

// The connection parameters are kept beside m_db, because setstat() later opens a link of its own
// on the server thread.
ControllersBehaviour::ControllersBehaviour(BehaviourHost& sim, const vessar::db::ConnectionParams& database, QObject* parent)
    : QObject(parent), m_sim(sim), m_params(database), m_db(database), m_settings(sim, database)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { process(); });
    CommandHandler h;
    h.commands = {QStringLiteral("setstat"), QStringLiteral("beep"), QStringLiteral("syncrostat"),
                  QStringLiteral("clearreenter"), QStringLiteral("getdvsversion"), QStringLiteral("cancommand")};
    // The settings commands are added to the same registration, so a single handler receives them
    // all and sorts them out in handle().
    h.commands += SetdvsBehaviour::commands();
    h.handle = [this](const QString& command, const QJsonObject& request) { return handle(command, request); };
    Behaviour b;
    b.commands = std::move(h);
    b.ahead = true;
    m_registration = m_sim.registerBehaviour(std::move(b));
}

ControllersBehaviour::~ControllersBehaviour()
{
    // Unregistered first, because the callback holds this object and a request could otherwise
    // still reach it during destruction.
    m_sim.unregisterBehaviour(m_registration);
    m_timer.stop();
}

// Adds controllers that are not in the table yet and leaves known ones as they are, so states set
// by a test survive repeated loading. The result is the number of rows read, not the number added.
// The database is read before the lock is taken, so commands are not held up by it.
int ControllersBehaviour::loadFromDatabase()
{
    QHash<QString, Controller> found;
    m_db.run([&found](vessar::db::Session& db) {
        found.clear();
        const vessar::db::Result r = db.query(QStringLiteral("SELECT id, stat FROM fb_dvs"));
        for (int i = 0; i < r.size(); ++i) {
            Controller c;
            c.id = r.value(i, 0).toString();
            const int stat = r.value(i, 1).toInt();
            // States below 3 and state 5 count as reachable; 3, 4 and anything above 5 do not.
            c.reachable = stat < 3 || stat == 5;
            found.insert(c.id, c);
        }
    });
    QMutexLocker l(&m_lock);
    for (auto it = found.begin(); it != found.end(); ++it)
        if (!m_controllers.contains(it.key()))
            m_controllers.insert(it.key(), it.value());
    return found.size();
}

// Replaces the whole entry, including counters and CAN settings made earlier for the same id.
void ControllersBehaviour::setController(const Controller& c)
{
    QMutexLocker l(&m_lock);
    m_controllers.insert(c.id, c);
}

// Returns a copy; an unknown id gives a default controller and adds nothing to the table.
ControllersBehaviour::Controller ControllersBehaviour::controller(const QString& id) const
{
    QMutexLocker l(&m_lock);
    return m_controllers.value(id);
}

void ControllersBehaviour::setReachable(const QString& id, bool on)
{
    QMutexLocker l(&m_lock);
    // The index operator creates a missing entry, so a controller can be set up before it is
    // loaded from the database. Its id must then be filled in, because other methods read the id
    // from the entry and not from the key.
    m_controllers[id].id = id;
    m_controllers[id].reachable = on;
}

// The values stay until they are set again. All zeros, no full load and an empty error text take
// the controller out of the syncrostat answer.
void ControllersBehaviour::setSyncCounters(const QString& id, int events, int changes, bool fullLoad,
                                           const QString& errorCode, const QString& errorText)
{
    QMutexLocker l(&m_lock);
    Controller& c = m_controllers[id];
    c.id = id;
    c.eventsWaiting = events;
    c.changesWaiting = changes;
    c.fullLoadPending = fullLoad;
    c.errorCode = errorCode;
    c.errorText = errorText;
}

// The block is hex text, two digits per byte. It is what a 0101 frame reads back, and a later
// write frame replaces it.
void ControllersBehaviour::setCanConfig(const QString& id, const QString& block)
{
    QMutexLocker l(&m_lock);
    m_controllers[id].id = id;
    m_controllers[id].canConfig = block;
}

void ControllersBehaviour::setCanAnswer(const QString& id, CanAnswer answer)
{
    QMutexLocker l(&m_lock);
    m_controllers[id].id = id;
    m_controllers[id].can = answer;
}

// Kept apart from m_controllers, so giving a version for an id does not make that controller
// known.
void ControllersBehaviour::setCanVersion(const QString& id, const QString& tlv)
{
    QMutexLocker l(&m_lock);
    m_canVersions.insert(id, tlv);
}

// Changes only the database row. The reachable flag in the table keeps its value, and loading
// again does not alter it for a known controller.
bool ControllersBehaviour::driveState(const QString& id, int stat, int ctr)
{
    return m_db.run([&](vessar::db::Session& db) {
        db.exec(QStringLiteral("UPDATE fb_dvs SET stat=:s, ctr=:c WHERE id=:id"),
                {{QStringLiteral("s"), stat}, {QStringLiteral("c"), ctr}, {QStringLiteral("id"), id}});
    });
}

// Ends requested full loads only for controllers that can be reached; the others keep rel 2 and
// are looked at again on the next call. Returns how many were ended.
int ControllersBehaviour::process()
{
    loadFromDatabase(); // controllers added since are the server's too
    QStringList reachable;
    {
        QMutexLocker l(&m_lock);
        for (const Controller& c : std::as_const(m_controllers))
            if (c.reachable)
                reachable << c.id;
    }
    int ended = 0;
    m_db.run([&](vessar::db::Session& db) {
        // Reset inside the lambda, so running it again would not count the same rows twice.
        ended = 0;
        const vessar::db::Result r = db.query(QStringLiteral("SELECT id FROM fb_dvs WHERE rel=2"));
        for (int i = 0; i < r.size(); ++i) {
            const QString id = r.value(i, 0).toString();
            if (!reachable.contains(id))
                continue;
            db.exec(QStringLiteral("UPDATE fb_dvs SET rel=0 WHERE id=:id"), {{QStringLiteral("id"), id}});
            ++ended;
        }
    });
    return ended;
}

void ControllersBehaviour::startWatching(int intervalMs) { m_timer.start(intervalMs); }

// ---- the server thread ------------------------------------------------------------------------

Reply ControllersBehaviour::handle(const QString& command, const QJsonObject& request)
{
    // Runs on the server thread, so the branches below may touch the table only under m_lock.
    if (command == QLatin1String("setstat"))
        return setstat(request);
    if (command == QLatin1String("syncrostat"))
        return syncrostat();
    if (command == QLatin1String("cancommand"))
        return cancommand(request);
    if (SetdvsBehaviour::commands().contains(command))
        return m_settings.handle(command, request);
    if (command == QLatin1String("clearreenter") || command == QLatin1String("getdvsversion"))
        return task(command, request);
    return Reply::ok(QStringLiteral("ok")); // beep: the server sounds it and says nothing more
}

// The reply is ok in each case, so a caller learns whether the command took effect only from the
// database: for an unreachable controller, stat simply stays as it was.
Reply ControllersBehaviour::setstat(const QJsonObject& request)
{
    const QString id = CommandParam(request, 1);
    bool ok = false;
    // The mode arrives as hex text, so 0A means 10. Text that is not hex leaves ok false and the
    // database untouched.
    const int mode = CommandParam(request, 2).toInt(&ok, 16);
    bool reachable = false;
    {
        QMutexLocker l(&m_lock);
        // The contains() check rules out unknown ids, for which value() gives a default controller
        // whose flag means nothing.
        reachable = m_controllers.value(id).reachable && m_controllers.contains(id);
    }
    if (!reachable || !ok)
        return Reply::ok(QStringLiteral("ok")); // taken, but the controller never confirms
    // Opened at the first command that needs it and separate from m_db, which the owner's calls
    // and the timer use.
    if (!m_serverDb)
        m_serverDb = std::make_unique<DatabaseLink>(m_params);
    m_serverDb->run([&](vessar::db::Session& db) {
        db.exec(QStringLiteral("UPDATE fb_dvs SET stat=:s WHERE id=:id"), {{QStringLiteral("s"), mode}, {QStringLiteral("id"), id}});
        // The controller's rows in FB_WTT go from 0 to 1 in the same run as the new state; rows
        // with another ST are left alone.
        db.exec(QStringLiteral("UPDATE FB_WTT SET ST=1 WHERE ST=0 AND DEV=:dev"), {{QStringLiteral("dev"), id}});
    });
    return Reply::ok(QStringLiteral("ok"));
}

// Gives one record per controller with something to report, fields parted by commas and records by
// semicolons. Three events waiting, a full load and no error for 00003A1B2C01 read
// 00003A1B2C01,3,0,1,, with the two error fields empty. If there is nothing to report, the answer
// is a plain ok.
Reply ControllersBehaviour::syncrostat()
{
    QStringList records;
    QMutexLocker l(&m_lock);
    QStringList ids = m_controllers.keys();
    // Sorted so that the records come in the same order whatever order the table yields its keys
    // in.
    ids.sort();
    for (const QString& id : ids) {
        const Controller& c = m_controllers[id];
        // An error code without a text does not bring a controller into the answer.
        if (c.eventsWaiting == 0 && c.changesWaiting == 0 && !c.fullLoadPending && c.errorText.isEmpty())
            continue;
        records << QStringList{id, QString::number(c.eventsWaiting), QString::number(c.changesWaiting),
                               c.fullLoadPending ? QStringLiteral("1") : QStringLiteral("0"), c.errorCode, c.errorText}
                       .join(QLatin1Char(','));
    }
    return Reply::ok(records.isEmpty() ? QStringLiteral("ok") : records.join(QLatin1Char(';')));
}

// Answers with the id of a started task, whatever its outcome will be. The controller is copied
// under the lock, which is released before the simulator is called.
Reply ControllersBehaviour::task(const QString& command, const QJsonObject& request)
{
    const QString id = CommandParam(request, 1);
    Controller c;
    bool known = false;
    QString canVersion;
    {
        QMutexLocker l(&m_lock);
        known = m_controllers.contains(id);
        c = m_controllers.value(id);
        canVersion = m_canVersions.value(id, defaultCanVersion());
    }
    // An unknown or unreachable controller is not refused here: the task starts, shows its process
    // stage and then fails with 0A.
    if (!known || !c.reachable)
        return Reply::ok(QStringLiteral("task"), QStringList{m_sim.startTask(command, TaskScript::failure({QStringLiteral("process")}, QStringLiteral("0A")))});
    QString result;
    // CA in the third and fourth characters marks a CAN device, as in 00CA12345678, and selects
    // the version block; others give their firmware text. For clearreenter the result stays empty.
    if (command == QLatin1String("getdvsversion"))
        result = id.mid(2, 2) == QLatin1String("CA") ? canVersion : c.firmware;
    return Reply::ok(QStringLiteral("task"),
                     QStringList{m_sim.startTask(command, TaskScript::success({QStringLiteral("process")}, result))});
}

// Finds the CAN device, works out the answer to the frame, then wraps it in a task whose course
// depends on the device's CanAnswer setting. Unlike task(), it refuses unknown and unreachable
// devices directly, without starting a task.
Reply ControllersBehaviour::cancommand(const QJsonObject& request)
{
    const QString tail = CommandParam(request, 1);
    const QString frame = CommandParam(request, 2).toUpper();
    Controller c;
    bool known = false;
    {
        QMutexLocker l(&m_lock);
        // The request carries only the last eight characters of the id: 12345678 finds
        // 00CA12345678.
        for (const Controller& x : std::as_const(m_controllers))
            if (x.id.mid(2, 2) == QLatin1String("CA") && x.id.mid(4, 8) == tail) {
                c = x;
                known = true;
            }
    }
    if (!known)
        return Reply::fail(QStringLiteral("device not found"));
    if (!c.reachable)
        return Reply::fail(QStringLiteral("device offline"));
    QString answer;
    // The frame was put in upper case above, so these comparisons ignore the sender's case. A 0101
    // read returns 03, the block's length in bytes and the block: 44 hex digits are 22 bytes, so
    // the answer starts with 0316. The full write form must be tested before the general 0201
    // prefix, which would otherwise catch it.
    if (frame.startsWith(QLatin1String("0A0107")))
        answer = QStringLiteral("04020000");
    else if (frame == QLatin1String("FE01"))
        answer = frame;
    else if (frame == QLatin1String("0101"))
        answer = QStringLiteral("03%1").arg(c.canConfig.size() / 2, 2, 16, QLatin1Char('0')).toUpper() + c.canConfig;
    else if (frame.startsWith(QLatin1String("02010316")) && frame.size() == 8 + 44) {
        // Length 16 in hex is 22 bytes, hence the 44 digits asked for after the eight of the
        // header. The block goes into the table itself, because c is a copy. It is stored at once,
        // even if the task scripted below ends in an error or never ends.
        QMutexLocker l(&m_lock);
        m_controllers[c.id].canConfig = frame.mid(8);
        answer = QStringLiteral("04020000");
    } else if (frame.startsWith(QLatin1String("0201")))
        answer = QStringLiteral("04020100");
    else
        answer = QStringLiteral("04020100");
    TaskScript script;
    // Normal, Slow and Running reach the same answer and differ only in their stages: two empty
    // ones, twelve empty ones, or three named process. InProgress never ends. Error does end, but
    // with an empty answer and the word error in place of ok.
    switch (c.can) {
    case CanAnswer::Normal: script = TaskScript::success({QString(), QString()}, answer, QStringLiteral("ok")); break;
    case CanAnswer::Slow:
        script = TaskScript::success(QStringList(12, QString()), answer, QStringLiteral("ok"));
        break;
    case CanAnswer::InProgress: script = TaskScript::never(QString()); break;
    case CanAnswer::Running:
        script = TaskScript::success({QStringLiteral("process"), QStringLiteral("process"), QStringLiteral("process")}, answer,
                                     QStringLiteral("ok"));
        break;
    case CanAnswer::Error: script = TaskScript::success({QString()}, QString(), QStringLiteral("error")); break;
    case CanAnswer::Refused:
        script = TaskScript::never(QString());
        // The command itself is still answered with a task id; the refusal comes from the running
        // task's live reply.
        script.live = [] { return Reply::fail(QStringLiteral("CAN bus timeout")); };
        break;
    }
    return Reply::ok(QStringLiteral("task"), QStringList{m_sim.startTask(QStringLiteral("cancommand"), script)});
}

} // namespace serversim
