// The simulated fingerprint-reader provider: network readers keyed by address and port, driven
// through the device object or the bulk-table entry points, and one USB scanner. The tests and the
// demo load it as they would a real provider; readersim_control (JSON in, JSON out) sets readers
// up, scripts refusals and enrolments, moves the simulated clock and reports each reader's stores.
// The demo names a file of control commands in VESSAR_READERSIM_CONFIG, applied on first use.
#include "biometrics/readerprovider.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#if defined(_WIN32)
// C linkage keeps the names unmangled, so a host that loads the library can look the entry points
// up by name.
#define READERSIM_EXPORT extern "C" __declspec(dllexport)
#else
#define READERSIM_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// A person in the device object's store. The card is taken from the text last given to
// vrd_set_str_card; the addUser command fills in the name and leaves the rest at these defaults.
struct SimUser {
    QString name;
    QString card;
    QString password;
    int privilege = 0;
    bool enabled = true;
};

// One queued callback. The time is absolute, in milliseconds of now(). Kind 1 is a step of an
// enrolment and kind 2 its end; what the four numbers carry differs between the device object and
// the scanner, so see the two functions that fill the queues.
struct SimEvent {
    qint64 at = 0;
    int kind = 0;
    int a = 0, b = 0, c = 0, d = 0;
};

// How later enrolments on a reader play out: the number of steps, the final result and the
// milliseconds between events. It is read when vrd_start_enroll is called, so a change does not
// touch events already queued.
struct EnrollScript {
    int features = 3;
    int result = 0;
    int interval = 700;
    QString templ; // empty: made from the user and finger
};

struct Reader {
    QString ip;
    int port = 4370;
    // Checked when a connection is made, not afterwards: a device or bulk handle that is already
    // connected goes on working after this turns false.
    bool reachable = true;
    QMap<QString, QString> options;
    QMap<QString, QString> params;                   // bulk-table device parameters
    std::map<uint32_t, SimUser> users;                // device object: by user number
    QMap<QString, QString> templates;                 // device object: "user/finger" -> text
    // bulk tables: records as field maps, keyed by the person and the finger (a record replaces the
    // one with the same key)
    QMap<QString, std::map<QString, QMap<QString, QString>>> tables;
    QMap<QString, int> failures;                      // operation -> remaining refusals (-1: always)
    bool enabled = true;
    int restarts = 0;
    int clears = 0;
    int connections = 0;
    EnrollScript enroll;
    QString pendingCard;
};

struct Scanner {
    bool present = true;
    int engineResult = 0;
    int touches = 3;
    bool outcome = true;
    int interval = 500;
    QString templ = QStringLiteral("USBTEMPLATE");
    // Template text by issued handle. Each enrolment stores its own copy, so changing the template
    // later does not alter handles given out before.
    QMap<int, QString> issued;
    // Counts from 1, so an enrolment does not hand out 0 as a template handle.
    int nextHandle = 1;
    std::deque<SimEvent> events;
};

// What the opaque pointer of the vrd_ functions points to. The reader is null until vrd_connect
// succeeds. Events and the pending card belong to the device, so two devices on one reader do not
// see each other's enrolment events.
struct Device {
    std::shared_ptr<Reader> reader;
    std::deque<SimEvent> events;
    QString card;
};

// All shared state, guarded by the one mutex. Devices and bulk handles hold shared pointers, so a
// reader dropped from the registry lives on while something is still connected to it.
struct Sim {
    std::mutex mutex;
    std::map<QString, std::shared_ptr<Reader>> readers;
    std::map<void*, std::shared_ptr<Reader>> bulkHandles;
    Scanner scanner;
    qint64 clock = 0;
    bool realTime = false;
    // Left alone by the reset command, so the configuration file is not applied a second time
    // after a reset.
    bool configured = false;
};

Sim& sim()
{
    static Sim s;
    return s;
}

QString keyOf(const QString& ip, int port) { return ip + QLatin1Char(':') + QString::number(port); }

// Milliseconds on the clock in use. Queued events keep the due time computed when they were made,
// so switching between simulated and real time leaves them measured against the other clock.
qint64 now(Sim& s)
{
    if (s.realTime)
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return s.clock;
}

// A scripted refusal of the operation: true when this call is to fail.
bool refuses(Reader& r, const QString& op)
{
    // With a count of 2 the first two calls fail (2 to 1, 1 to 0) and the third goes through. A
    // negative count is not decremented and so fails for good. Since asking uses up a refusal,
    // callers test their other conditions first.
    auto it = r.failures.find(op);
    if (it == r.failures.end() || it.value() == 0)
        return false;
    if (it.value() > 0)
        --it.value();
    return true;
}

// Copies as UTF-8 and always terminates what it writes. Text that does not fit is cut: "ABCDEF"
// into 4 bytes gives "ABC" and the terminator. A null buffer or a size of zero or less writes
// nothing.
void copyOut(const QString& text, char* out, int size)
{
    if (!out || size <= 0)
        return;
    const QByteArray b = text.toUtf8();
    const int n = std::min<int>(b.size(), size - 1);
    std::memcpy(out, b.constData(), n);
    out[n] = 0;
}

// Declared early because the configuration step below runs the same commands as readersim_control.
QJsonObject handleControl(Sim& s, const QJsonObject& cmd);

void applyConfigOnce(Sim& s)
{
    if (s.configured)
        return;
    // Set before anything is read, so an unset variable or a file that cannot be opened also
    // counts as applied and is not tried again.
    s.configured = true;
    const QByteArray path = qgetenv("VESSAR_READERSIM_CONFIG");
    if (path.isEmpty())
        return;
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Text that is not a JSON array yields an empty array here, so no command runs.
    const QJsonArray cmds = QJsonDocument::fromJson(f.readAll()).array();
    for (const auto& c : cmds)
        handleControl(s, c.toObject());
}

// Entry to the shared state. The lock is handed back through the caller's variable and must
// outlive every use of the returned reference. The mutex is not recursive, so code already holding
// it must not come through here again.
Sim& lockedSim(std::unique_lock<std::mutex>& lock)
{
    Sim& s = sim();
    lock = std::unique_lock<std::mutex>(s.mutex);
    applyConfigOnce(s);
    return s;
}

QJsonObject readerState(const Reader& r)
{
    QJsonObject o;
    o[QStringLiteral("ip")] = r.ip;
    o[QStringLiteral("port")] = r.port;
    o[QStringLiteral("enabled")] = r.enabled;
    o[QStringLiteral("restarts")] = r.restarts;
    o[QStringLiteral("clears")] = r.clears;
    o[QStringLiteral("connections")] = r.connections;
    // Range-for over a QMap yields values without keys, hence the explicit iterators here; the
    // std::map members below can be unpacked as pairs.
    QJsonObject opts;
    for (auto it = r.options.begin(); it != r.options.end(); ++it)
        opts[it.key()] = it.value();
    o[QStringLiteral("options")] = opts;
    QJsonObject params;
    for (auto it = r.params.begin(); it != r.params.end(); ++it)
        params[it.key()] = it.value();
    o[QStringLiteral("params")] = params;
    QJsonArray users;
    for (const auto& [number, u] : r.users)
        users.append(QJsonObject{{QStringLiteral("user"), QString::number(number)}, {QStringLiteral("name"), u.name},
                                 {QStringLiteral("card"), u.card}, {QStringLiteral("enabled"), u.enabled}});
    o[QStringLiteral("users")] = users;
    QJsonObject templates;
    for (auto it = r.templates.begin(); it != r.templates.end(); ++it)
        templates[it.key()] = it.value();
    o[QStringLiteral("templates")] = templates;
    QJsonObject tables;
    for (auto it = r.tables.begin(); it != r.tables.end(); ++it) {
        QJsonArray rows;
        for (const auto& [key, rec] : it.value()) {
            QJsonObject row;
            for (auto f = rec.begin(); f != rec.end(); ++f)
                row[f.key()] = f.value();
            rows.append(row);
        }
        tables[it.key()] = rows;
    }
    o[QStringLiteral("tables")] = tables;
    return o;
}

// Finds the reader by the same "ip:port" key that addReader stores under, with the same default
// port, so a command may leave the port out for a reader added without one.
std::shared_ptr<Reader> findReader(Sim& s, const QJsonObject& cmd)
{
    const auto it = s.readers.find(keyOf(cmd.value(QStringLiteral("ip")).toString(), cmd.value(QStringLiteral("port")).toInt(4370)));
    return it == s.readers.end() ? nullptr : it->second;
}

// Runs one command; the caller holds the mutex. Commands on the whole simulation come first, then
// the reader is looked up for the rest. An unknown op that names no existing reader is therefore
// answered "no such reader" rather than "unknown op".
QJsonObject handleControl(Sim& s, const QJsonObject& cmd)
{
    const QString op = cmd.value(QStringLiteral("op")).toString();
    if (op == QLatin1String("reset")) {
        s.readers.clear();
        // Bulk handles become unknown at once and calls on them return -1, whereas a connected
        // device object keeps its old reader through its own pointer.
        s.bulkHandles.clear();
        s.scanner = Scanner{};
        s.clock = 0;
        s.realTime = false;
        return {{QStringLiteral("ok"), true}};
    }
    if (op == QLatin1String("realtime")) {
        s.realTime = cmd.value(QStringLiteral("on")).toBool(true);
        return {{QStringLiteral("ok"), true}};
    }
    if (op == QLatin1String("advance")) {
        // Moves simulated time only; it has no effect on due events while real time is on. Nothing
        // is delivered here: events that have come due wait for the next poll.
        s.clock += cmd.value(QStringLiteral("ms")).toInt();
        return {{QStringLiteral("ok"), true}};
    }
    if (op == QLatin1String("addReader")) {
        auto r = std::make_shared<Reader>();
        r->ip = cmd.value(QStringLiteral("ip")).toString();
        r->port = cmd.value(QStringLiteral("port")).toInt(4370);
        // Inserted before the command's own options, so that a command can override the default.
        r->options.insert(QStringLiteral("~PIN2Width"), QStringLiteral("9"));
        const QJsonObject opts = cmd.value(QStringLiteral("options")).toObject();
        for (auto it = opts.begin(); it != opts.end(); ++it)
            r->options.insert(it.key(), it.value().toVariant().toString());
        // Adding at an address already in use replaces the registry entry with a fresh reader;
        // existing connections stay on the old one.
        s.readers[keyOf(r->ip, r->port)] = r;
        return {{QStringLiteral("ok"), true}};
    }
    if (op == QLatin1String("scanner")) {
        Scanner& sc = s.scanner;
        // The current value serves as the default for each field, so a command changes just the
        // fields it names.
        sc.present = cmd.value(QStringLiteral("present")).toBool(sc.present);
        sc.engineResult = cmd.value(QStringLiteral("engine")).toInt(sc.engineResult);
        sc.touches = cmd.value(QStringLiteral("touches")).toInt(sc.touches);
        sc.outcome = cmd.value(QStringLiteral("outcome")).toBool(sc.outcome);
        sc.interval = cmd.value(QStringLiteral("interval")).toInt(sc.interval);
        sc.templ = cmd.value(QStringLiteral("template")).toString(sc.templ);
        return {{QStringLiteral("ok"), true}};
    }
    const std::shared_ptr<Reader> r = findReader(s, cmd);
    if (!r)
        return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("no such reader")}};
    if (op == QLatin1String("state")) {
        QJsonObject o = readerState(*r);
        o[QStringLiteral("ok")] = true;
        return o;
    }
    if (op == QLatin1String("fail")) {
        // The name must equal the text passed to refuses(), including any suffix: "SetOption:" and
        // the option name, or "SetDeviceData:" and the table name. "Connect" is shared, so
        // vrd_connect and the bulk Connect draw on the same count. Without a count the refusal is
        // permanent; 0 lifts it.
        r->failures[cmd.value(QStringLiteral("what")).toString()] = cmd.value(QStringLiteral("count")).toInt(-1);
        return {{QStringLiteral("ok"), true}};
    }
    if (op == QLatin1String("reachable")) {
        r->reachable = cmd.value(QStringLiteral("on")).toBool(true);
        return {{QStringLiteral("ok"), true}};
    }
    if (op == QLatin1String("setOption")) {
        r->options.insert(cmd.value(QStringLiteral("name")).toString(), cmd.value(QStringLiteral("value")).toString());
        return {{QStringLiteral("ok"), true}};
    }
    if (op == QLatin1String("enroll")) {
        r->enroll.features = cmd.value(QStringLiteral("features")).toInt(r->enroll.features);
        r->enroll.result = cmd.value(QStringLiteral("result")).toInt(r->enroll.result);
        r->enroll.interval = cmd.value(QStringLiteral("interval")).toInt(r->enroll.interval);
        r->enroll.templ = cmd.value(QStringLiteral("template")).toString(r->enroll.templ);
        return {{QStringLiteral("ok"), true}};
    }
    if (op == QLatin1String("addUser")) {
        SimUser u;
        u.name = cmd.value(QStringLiteral("name")).toString();
        // The user may be a JSON number or text; text that is not a number becomes user 0. An
        // existing user with that number is replaced whole.
        r->users[cmd.value(QStringLiteral("user")).toVariant().toUInt()] = u;
        return {{QStringLiteral("ok"), true}};
    }
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("unknown op")}};
}

// Splits name=value fields. The first equals sign divides a field, so "Name=A=B" gives the value
// "A=B". Fields without a name or an equals sign are skipped, names are trimmed but values are
// not, and the last of two equal names wins.
QMap<QString, QString> parseRecord(const QString& text, QChar sep)
{
    QMap<QString, QString> rec;
    for (const QString& pair : text.split(sep)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0)
            rec.insert(pair.left(eq).trimmed(), pair.mid(eq + 1));
    }
    return rec;
}

// An unchecked cast: the pointer must have come from vrd_create and not yet been destroyed.
Device* dev(void* d) { return static_cast<Device*>(d); }

} // namespace

// ---- control ---------------------------------------------------------------------------------

READERSIM_EXPORT const char* readersim_control(const char* json)
{
    // Owns the returned text, one per thread. The pointer holds until the same thread calls again,
    // so callers must copy what they want to keep.
    static thread_local std::string reply;
    std::unique_lock<std::mutex> lock;
    Sim& s = lockedSim(lock);
    // Null or malformed input becomes an empty command, which is answered with an error reply
    // unless it happens to match a reader, and then as an unknown op.
    const QJsonObject cmd = QJsonDocument::fromJson(QByteArray(json ? json : "")).object();
    reply = QJsonDocument(handleControl(s, cmd)).toJson(QJsonDocument::Compact).toStdString();
    return reply.c_str();
}

// ---- device object ---------------------------------------------------------------------------

READERSIM_EXPORT void* vrd_create() { return new Device; }
READERSIM_EXPORT void vrd_destroy(void* d) { delete dev(d); }

READERSIM_EXPORT int vrd_connect(void* d, const char* ip, int port)
{
    std::unique_lock<std::mutex> lock;
    Sim& s = lockedSim(lock);
    const auto it = s.readers.find(keyOf(QString::fromUtf8(ip), port));
    // The refusal is tested last, so an unknown or unreachable reader does not use one up. On
    // failure the device keeps the reader and events it had before.
    if (it == s.readers.end() || !it->second->reachable || refuses(*it->second, QStringLiteral("Connect")))
        return 0;
    dev(d)->reader = it->second;
    dev(d)->events.clear();
    ++it->second->connections;
    return 1;
}

READERSIM_EXPORT void vrd_disconnect(void* d)
{
    std::unique_lock<std::mutex> lock;
    lockedSim(lock);
    dev(d)->reader.reset();
    dev(d)->events.clear();
}

// Opens a device call: takes the lock for the rest of the function, declares s and r, and returns
// the given value when no reader is connected. It declares variables, so it stands once at the top
// of a function body and takes no semicolon.
#define READER_OR(fail)                                                                                                \
    std::unique_lock<std::mutex> lock;                                                                                 \
    Sim& s = lockedSim(lock);                                                                                          \
    (void)s;                                                                                                           \
    Reader* r = dev(d)->reader.get();                                                                                  \
    if (!r)                                                                                                            \
        return fail;

READERSIM_EXPORT int vrd_enable(void* d, int, int on)
{
    READER_OR(0)
    r->enabled = on != 0;
    return 1;
}

READERSIM_EXPORT int vrd_get_option(void* d, int, const char* name, char* value, int size)
{
    READER_OR(0)
    const QString n = QString::fromUtf8(name);
    // Asking for an option the reader lacks does not spend a scripted refusal. The buffer is left
    // untouched on failure.
    if (!r->options.contains(n) || refuses(*r, QStringLiteral("GetOption:") + n))
        return 0;
    copyOut(r->options.value(n), value, size);
    return 1;
}

READERSIM_EXPORT int vrd_set_option(void* d, int, const char* name, const char* value)
{
    READER_OR(0)
    const QString n = QString::fromUtf8(name);
    if (refuses(*r, QStringLiteral("SetOption:") + n))
        return 0;
    r->options.insert(n, QString::fromUtf8(value));
    return 1;
}

READERSIM_EXPORT int vrd_restart(void* d, int)
{
    // Only counts the restart; the connection, the stores and pending events stay as they are.
    READER_OR(0)
    ++r->restarts;
    return 1;
}

READERSIM_EXPORT int vrd_get_ip(void* d, int, char* ip, int size)
{
    READER_OR(0)
    copyOut(r->ip, ip, size);
    return 1;
}

// Moves the reader to a new registry key. Open connections are unaffected, as they point to the
// reader itself, while new ones must use the new address with the same port.
READERSIM_EXPORT int vrd_set_ip(void* d, int, const char* ip)
{
    READER_OR(0)
    if (refuses(*r, QStringLiteral("SetIp")))
        return 0;
    // The reader answers on its new address from now on.
    const auto self = s.readers.find(keyOf(r->ip, r->port));
    std::shared_ptr<Reader> keep = self != s.readers.end() ? self->second : dev(d)->reader;
    if (self != s.readers.end())
        s.readers.erase(self);
    r->ip = QString::fromUtf8(ip);
    s.readers[keyOf(r->ip, r->port)] = keep;
    return 1;
}

READERSIM_EXPORT int vrd_clear_data(void* d, int, int kind)
{
    READER_OR(0)
    if (refuses(*r, QStringLiteral("ClearData")))
        return 0;
    // Other kinds succeed and are counted but remove nothing. The bulk tables are kept in either
    // case.
    if (kind == 5) {
        r->users.clear();
        r->templates.clear();
    }
    ++r->clears;
    return 1;
}

// Parks the card text on the device for vrd_set_user_info, which has no card argument. It must be
// called first, and the text stays for later users until it is replaced.
READERSIM_EXPORT int vrd_set_str_card(void* d, const char* card)
{
    READER_OR(0)
    dev(d)->card = QString::fromUtf8(card);
    return 1;
}

READERSIM_EXPORT int vrd_set_user_info(void* d, int, uint32_t user, const char* name, const char* password, int privilege,
                                       int enabled)
{
    READER_OR(0)
    if (refuses(*r, QStringLiteral("SetUserInfo")))
        return 0;
    SimUser u;
    u.name = QString::fromUtf8(name);
    u.password = QString::fromUtf8(password);
    u.privilege = privilege;
    u.enabled = enabled != 0;
    u.card = dev(d)->card;
    r->users[user] = u;
    return 1;
}

READERSIM_EXPORT int vrd_delete_enroll_data(void* d, int, uint32_t user, int, int backup)
{
    READER_OR(0)
    const QString prefix = QString::number(user) + QLatin1Char('/');
    // 12 removes the user and all their templates; other values name a single finger and leave the
    // user in place.
    if (backup == 12) {
        r->users.erase(user);
        for (auto it = r->templates.begin(); it != r->templates.end();)
            it = it.key().startsWith(prefix) ? r->templates.erase(it) : std::next(it);
    } else {
        r->templates.remove(prefix + QString::number(backup));
    }
    return 1;
}

READERSIM_EXPORT int vrd_delete_finger(void* d, int, uint32_t user, int finger)
{
    READER_OR(0)
    r->templates.remove(QString::number(user) + QLatin1Char('/') + QString::number(finger));
    return 1;
}

READERSIM_EXPORT int vrd_refresh(void* d, int)
{
    READER_OR(0)
    return 1;
}

// Drops the undelivered events. A template that vrd_start_enroll has already stored remains.
READERSIM_EXPORT int vrd_cancel(void* d)
{
    READER_OR(0)
    dev(d)->events.clear();
    return 1;
}

// Queues the whole enrolment at once, to be released by vrd_poll_event as time passes. With the
// default script, started at 0, steps 81, 82 and 83 fall due at 700, 1400 and 2100 ms, and the
// end, carrying result, user and finger, at 2800 ms.
READERSIM_EXPORT int vrd_start_enroll(void* d, uint32_t user, int finger)
{
    READER_OR(0)
    if (refuses(*r, QStringLiteral("StartEnroll")))
        return 0;
    dev(d)->events.clear();
    const qint64 t = now(s);
    const EnrollScript& e = r->enroll;
    for (int i = 1; i <= e.features; ++i)
        dev(d)->events.push_back({t + qint64(i) * e.interval, 1, 80 + i, 0, 0, 0});
    dev(d)->events.push_back({t + qint64(e.features + 1) * e.interval, 2, e.result, int(user), finger, 0});
    // The template is stored now, not when the final event is polled, so it can be read before
    // time moves. User 12 and finger 6 give "TPL-12-6" unless the script sets a text.
    if (e.result == 0)
        r->templates.insert(QString::number(user) + QLatin1Char('/') + QString::number(finger),
                            e.templ.isEmpty() ? QStringLiteral("TPL-%1-%2").arg(user).arg(finger) : e.templ);
    return 1;
}

READERSIM_EXPORT int vrd_start_identify(void* d)
{
    READER_OR(0)
    return 1;
}

READERSIM_EXPORT int vrd_get_template(void* d, int, const char* user, int finger, int* flag, char* templ, int size, int* length)
{
    READER_OR(0)
    const QString key = QString::fromUtf8(user) + QLatin1Char('/') + QString::number(finger);
    if (!r->templates.contains(key) || refuses(*r, QStringLiteral("GetTemplate")))
        return 0;
    const QString t = r->templates.value(key);
    copyOut(t, templ, size);
    if (flag)
        *flag = 1;
    if (length)
        *length = t.size();
    return 1;
}

READERSIM_EXPORT int vrd_set_template(void* d, int, const char* user, int finger, int, const char* templ)
{
    READER_OR(0)
    if (refuses(*r, QStringLiteral("SetTemplate")))
        return 0;
    r->templates.insert(QString::fromUtf8(user) + QLatin1Char('/') + QString::number(finger), QString::fromUtf8(templ));
    return 1;
}

// Takes at most one event per call, so callers repeat until 0 comes back. Only the front is
// examined, which relies on the queue being in time order. The five outputs must not be null and
// are written only when 1 is returned.
READERSIM_EXPORT int vrd_poll_event(void* d, int* kind, int* a, int* b, int* c, int* e)
{
    std::unique_lock<std::mutex> lock;
    Sim& s = lockedSim(lock);
    auto& q = dev(d)->events;
    if (q.empty() || q.front().at > now(s))
        return 0;
    const SimEvent ev = q.front();
    q.pop_front();
    *kind = ev.kind;
    *a = ev.a;
    *b = ev.b;
    *c = ev.c;
    *e = ev.d;
    return 1;
}

// ---- bulk-table library ----------------------------------------------------------------------

READERSIM_EXPORT void* Connect(const char* parameters)
{
    std::unique_lock<std::mutex> lock;
    Sim& s = lockedSim(lock);
    const QMap<QString, QString> p = parseRecord(QString::fromUtf8(parameters), QLatin1Char(','));
    // The port has no default here, unlike in the control commands: a missing one reads as 0.
    const auto it = s.readers.find(keyOf(p.value(QStringLiteral("ipaddress")), p.value(QStringLiteral("port")).toInt()));
    if (it == s.readers.end() || !it->second->reachable || refuses(*it->second, QStringLiteral("Connect")))
        return nullptr;
    ++it->second->connections;
    // The allocated byte carries no data; its address serves as a unique handle, and Disconnect
    // frees it.
    void* h = new char;
    s.bulkHandles[h] = it->second;
    return h;
}

READERSIM_EXPORT int SetDeviceData(void* handle, const char* table, const char* data, const char*)
{
    std::unique_lock<std::mutex> lock;
    Sim& s = lockedSim(lock);
    const auto it = s.bulkHandles.find(handle);
    if (it == s.bulkHandles.end())
        return -1;
    Reader& r = *it->second;
    const QString t = QString::fromUtf8(table);
    // -2 marks a scripted refusal and -1 an unknown handle.
    if (refuses(r, QStringLiteral("SetDeviceData:") + t))
        return -2;
    const QMap<QString, QString> rec = parseRecord(QString::fromUtf8(data), QLatin1Char('\t'));
    // Pin and FingerID joined by a tab identify the row. A record without FingerID, such as a
    // person's, gets an empty second half, so there is one such row per Pin and a new one replaces
    // it entirely.
    r.tables[t][rec.value(QStringLiteral("Pin")) + QLatin1Char('\t') + rec.value(QStringLiteral("FingerID"))] = rec;
    return 0;
}

READERSIM_EXPORT int DeleteDeviceData(void* handle, const char* table, const char* filter, const char*)
{
    std::unique_lock<std::mutex> lock;
    Sim& s = lockedSim(lock);
    const auto it = s.bulkHandles.find(handle);
    if (it == s.bulkHandles.end())
        return -1;
    // Indexing creates the table if it does not exist, so it then shows up as an empty list in the
    // state report.
    auto& rows = it->second->tables[QString::fromUtf8(table)];
    const QMap<QString, QString> f = parseRecord(QString::fromUtf8(filter), QLatin1Char('\t'));
    // A filter with no usable name=value field, not just an empty string, clears the whole table.
    if (f.isEmpty()) {
        rows.clear();
        return 0;
    }
    for (auto row = rows.begin(); row != rows.end();) {
        bool match = true;
        for (auto k = f.begin(); k != f.end() && match; ++k)
            match = row->second.value(k.key()) == k.value();
        row = match ? rows.erase(row) : std::next(row);
    }
    return 0;
}

READERSIM_EXPORT int SetDeviceParam(void* handle, const char* parameters)
{
    std::unique_lock<std::mutex> lock;
    Sim& s = lockedSim(lock);
    const auto it = s.bulkHandles.find(handle);
    if (it == s.bulkHandles.end())
        return -1;
    // Named parameters are added or overwritten and the others kept. They are separate from the
    // options that the device object reads and writes.
    const QMap<QString, QString> p = parseRecord(QString::fromUtf8(parameters), QLatin1Char(','));
    for (auto k = p.begin(); k != p.end(); ++k)
        it->second->params.insert(k.key(), k.value());
    return 0;
}

READERSIM_EXPORT int GetDeviceParam(void* handle, char* buffer, int size, const char* items)
{
    std::unique_lock<std::mutex> lock;
    Sim& s = lockedSim(lock);
    const auto it = s.bulkHandles.find(handle);
    if (it == s.bulkHandles.end())
        return -1;
    QStringList out;
    for (const QString& item : QString::fromUtf8(items).split(QLatin1Char(',')))
        out << item + QLatin1Char('=') + it->second->params.value(item);
    copyOut(out.join(QLatin1Char(',')), buffer, size);
    return 0;
}

#ifndef READERSIM_WITHOUT_CONTROLDEVICE
// Checks the handle and ignores the operation. Defining READERSIM_WITHOUT_CONTROLDEVICE leaves the
// symbol out of the library altogether.
READERSIM_EXPORT int ControlDevice(void* handle, int, int, int, int, int, const char*)
{
    std::unique_lock<std::mutex> lock;
    Sim& s = lockedSim(lock);
    return s.bulkHandles.count(handle) ? 0 : -1;
}
#endif

READERSIM_EXPORT void Disconnect(void* handle)
{
    std::unique_lock<std::mutex> lock;
    Sim& s = lockedSim(lock);
    // The byte is freed only if the handle was still registered, so a repeated or unknown handle
    // is ignored.
    if (s.bulkHandles.erase(handle))
        delete static_cast<char*>(handle);
}

// ---- USB scanner -----------------------------------------------------------------------------

READERSIM_EXPORT void* vfs_create() { return new int(0); }
READERSIM_EXPORT void vfs_destroy(void* scanner) { delete static_cast<int*>(scanner); }

READERSIM_EXPORT int vfs_set_engine_version(void*, const char* version)
{
    return std::strcmp(version, "10") == 0 ? 1 : 0;
}

// Returns the scripted engine result unchanged; it does not affect the other scanner calls.
READERSIM_EXPORT int vfs_init_engine(void*)
{
    std::unique_lock<std::mutex> lock;
    return lockedSim(lock).scanner.engineResult;
}

READERSIM_EXPORT int vfs_active(void*)
{
    std::unique_lock<std::mutex> lock;
    return lockedSim(lock).scanner.present ? 1 : 0;
}

// Replaces pending events with a new enrolment. With 3 touches 500 ms apart, started at 0, touches
// fall due at 500, 1000 and 1500 ms and the end at 2000 ms, carrying 1 or 0 for the outcome and
// then the template handle.
READERSIM_EXPORT int vfs_begin_enroll(void*)
{
    std::unique_lock<std::mutex> lock;
    Sim& s = lockedSim(lock);
    Scanner& sc = s.scanner;
    sc.events.clear();
    const qint64 t = now(s);
    for (int i = 1; i <= sc.touches; ++i)
        sc.events.push_back({t + qint64(i) * sc.interval, 1, 0, 0, 0, 0});
    const int handle = sc.nextHandle++;
    // Registered at once and whatever the outcome, so the handle can be encoded from this moment
    // on.
    sc.issued.insert(handle, sc.templ);
    sc.events.push_back({t + qint64(sc.touches + 1) * sc.interval, 2, sc.outcome ? 1 : 0, handle, 0, 0});
    return 1;
}

// Removes the queued events, including the one that would report the handle; the issued template
// itself stays.
READERSIM_EXPORT int vfs_cancel_enroll(void*)
{
    std::unique_lock<std::mutex> lock;
    lockedSim(lock).scanner.events.clear();
    return 1;
}

// Handles are not used up by encoding and last until a reset. An unknown one returns 0 and leaves
// the buffer as it was.
READERSIM_EXPORT int vfs_encode_template(void*, int templ, char* text, int size)
{
    std::unique_lock<std::mutex> lock;
    Sim& s = lockedSim(lock);
    if (!s.scanner.issued.contains(templ))
        return 0;
    copyOut(s.scanner.issued.value(templ), text, size);
    return 1;
}

// Works as vrd_poll_event does, with two numbers instead of four, on the shared scanner queue: an
// event taken through one scanner pointer is gone for the others.
READERSIM_EXPORT int vfs_poll_event(void*, int* kind, int* a, int* b)
{
    std::unique_lock<std::mutex> lock;
    Sim& s = lockedSim(lock);
    auto& q = s.scanner.events;
    if (q.empty() || q.front().at > now(s))
        return 0;
    const SimEvent ev = q.front();
    q.pop_front();
    *kind = ev.kind;
    *a = ev.a;
    *b = ev.b;
    return 1;
}
