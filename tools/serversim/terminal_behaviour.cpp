#include "serversim/terminal_behaviour.h"

#include "platform/text/keynumbers.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QMutexLocker>
#include <QPainter>
#include <QSet>

#include <atomic>
#include <thread>

namespace serversim {

namespace {

QString b64(const QString& text) { return QString::fromLatin1(text.toUtf8().toBase64()); }

// A gettask reply of the terminal side: answer and params Base64, params left out when empty.
Reply taskReply(const QString& answer, const QString& params = {})
{
    if (params.isEmpty())
        return Reply::ok(b64(answer));
    return Reply::ok(b64(answer), QStringList{b64(params)});
}

QString termKey(const QString& ip, int port) { return ip + QLatin1Char(':') + QString::number(port); }

QString hex4(int n) { return QStringLiteral("%1").arg(qBound(0, n, 0xFFFF), 4, 16, QLatin1Char('0')).toUpper(); }

const QString kUnreachable = QStringLiteral("lib_error: login failed, error 7 (device not reachable)");
const QString kBadLogin = QStringLiteral("lib_error: login failed, error 1 (user name or password is wrong)");

QByteArray defaultTemplate()
{
    QByteArray t(512, '\0');
    for (int i = 0; i < t.size(); ++i)
        t[i] = char((i * 37 + 11) & 0xFF);
    return t;
}

} // namespace

// A fullsync load: read on its own thread, reported by the polls.
struct FullLoad {
    QMutex lock;
    bool read = false;    // every row read
    bool failed = false;  // the databases could not be read
    QString error;
    int keysTotal = 0, keysOk = 0;
    int facesTotal = 0, facesOk = 0;
    int fingersTotal = 0, fingersOk = 0;
    int keysDone = 0, facesDone = 0, fingersDone = 0; // rows handled so far (real work)
    TerminalStores result;
    std::atomic<bool> cancel{false};
};

struct TerminalTask {
    QString operation;
    QString terminal; // ip:port
    TerminalBehaviour::Script script = TerminalBehaviour::Script::Normal;
    QString scriptText;
    int polls = 0;
    bool ended = false;
    Reply last;
    // Short tasks: what the end does (called with the lock held); answer and params.
    std::function<std::pair<QString, QString>()> finish;
    std::shared_ptr<FullLoad> load;
    int reported = 0; // fullsync: items reported so far (per-poll pacing)
    QString lastCounters;
};

struct TerminalBehaviour::Impl {
    struct Term {
        SimTerminal t;
        TerminalStores s;
        QByteArray camera;
        QByteArray reader;
    };

    explicit Impl(ServerSim& s) : sim(s) {}

    ServerSim& sim;
    std::optional<vessar::db::ConnectionParams> mainDb, imageDb;
    mutable QMutex lock;
    QHash<QString, Term> terms;
    bool libAvailable = true;
    bool libLoaded = false;
    QHash<QString, std::pair<Script, QString>> scripts;
    int shortPolls = 1;
    int itemsPerPoll = 2;
    bool realSpeed = false;
    int fullSyncs = 0;
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<FullLoad>> loads;

    Reply handle(const QString& command, const QJsonObject& request, const std::shared_ptr<Impl>& self);
    Reply poll(TerminalTask& task);
    Reply pollFullSync(TerminalTask& task);
    void startLoad(const std::shared_ptr<FullLoad>& load, const QString& controller, int kind, int capacity);
    std::pair<QString, QString> runShort(TerminalTask& task);
    QByteArray readFace(const QString& person);
    QMap<int, QByteArray> readFingers(const QString& person);
};

namespace {

bool tableExists(vessar::db::Session& db, const char* name)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:n"),
                     {{QStringLiteral("n"), QString::fromLatin1(name)}}, 0).toInt() > 0;
}

} // namespace

Reply TerminalBehaviour::Impl::handle(const QString&, const QJsonObject& o, const std::shared_ptr<Impl>& self)
{
    const QString op = CommandParam(o, 1);
    const QString ip = o.value(QLatin1String("ip")).toString();
    const int port = o.value(QLatin1String("port")).toString().toInt();
    auto task = std::make_shared<TerminalTask>();
    task->operation = op;
    task->terminal = termKey(ip, port);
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

    static const QStringList known{
        QStringLiteral("initlib"), QStringLiteral("getdvsstatus"), QStringLiteral("getdvsability"),
        QStringLiteral("gettime"), QStringLiteral("settime"), QStringLiteral("restart"),
        QStringLiteral("clearface"), QStringLiteral("clearfinger"), QStringLiteral("clearcard"),
        QStringLiteral("fullsync"), QStringLiteral("addcard"), QStringLiteral("addface"),
        QStringLiteral("addfinger"), QStringLiteral("getface"), QStringLiteral("getfinger"),
        QStringLiteral("clearuser")};
    if (!known.contains(op))
        return Reply::fail(QStringLiteral("unknown operation"));

    // Database reads happen when the command arrives, outside the lock.
    QByteArray face;
    QMap<int, QByteArray> fingers;
    const QString person = CommandParam(o, 3);
    if (op == QLatin1String("addface"))
        face = readFace(person);
    if (op == QLatin1String("addfinger"))
        fingers = readFingers(person);

    if (op == QLatin1String("fullsync")) {
        int kind = 0, capacity = 0;
        bool reachable = false;
        {
            QMutexLocker l(&lock);
            const auto t = terms.constFind(task->terminal);
            if (t != terms.constEnd()) {
                kind = t->t.kind;
                capacity = t->t.maxCardNumber;
                reachable = t->t.reachable;
            }
        }
        if (reachable && task->script == Script::Normal) {
            task->load = std::make_shared<FullLoad>();
            startLoad(task->load, CommandParam(o, 2), kind, capacity);
        }
    }

    const QString login = QString::fromUtf8(QByteArray::fromBase64(o.value(QLatin1String("login")).toString().toLatin1()));
    const QString password = QString::fromUtf8(QByteArray::fromBase64(o.value(QLatin1String("password")).toString().toLatin1()));
    const QString p2 = CommandParam(o, 2);
    Impl* me = this;
    const QString key = task->terminal;
    task->finish = [me, op, key, p2, person, login, password, face, fingers]() -> std::pair<QString, QString> {
        // Runs with the lock held.
        if (op == QLatin1String("initlib")) {
            if (!me->libAvailable)
                return {QStringLiteral("lib_error: terminal library could not be loaded"), {}};
            me->libLoaded = true;
            return {QStringLiteral("ok"), {}};
        }
        auto t = me->terms.find(key);
        if (t == me->terms.end() || !t->t.reachable)
            return {kUnreachable, {}};
        Term& term = t.value();
        const bool faces = term.t.kind != 1;
        const bool fings = term.t.kind != 2;
        if (op == QLatin1String("getdvsstatus")) {
            if (login != term.t.login || password != term.t.password)
                return {kBadLogin, {}};
            return {QStringLiteral("ok"), QStringList{term.t.serial, term.t.model, term.t.firmware, term.t.hardware,
                                                      QString::number(term.t.kind)}.join(QStringLiteral("\r\n"))};
        }
        if (op == QLatin1String("getdvsability")) {
            if (!term.t.capabilityXml.isEmpty())
                return {QStringLiteral("ok"), term.t.capabilityXml};
            return {QStringLiteral("ok"),
                    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AcsAbility version=\"2.0\">\n"
                                   "<CardInfoAbility><maxCardNum>%1</maxCardNum></CardInfoAbility>\n"
                                   "<FaceAbility><supported>%2</supported></FaceAbility>\n"
                                   "<FingerPrintAbility><supported>%3</supported></FingerPrintAbility>\n"
                                   "</AcsAbility>")
                        .arg(term.t.maxCardNumber)
                        .arg(faces ? QStringLiteral("true") : QStringLiteral("false"))
                        .arg(fings ? QStringLiteral("true") : QStringLiteral("false"))};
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
        const QString owner = term.s.cards.value(p2);
        if (op == QLatin1String("clearface")) {
            if (!faces)
                return {QStringLiteral("lib_error: face library not supported by the device"), {}};
            if (p2 == QLatin1String("0"))
                term.s.faces.clear();
            else if (!owner.isEmpty())
                term.s.faces.remove(owner);
            return {QStringLiteral("ok"), {}};
        }
        if (op == QLatin1String("clearfinger")) {
            if (!fings)
                return {QStringLiteral("lib_error: fingerprints not supported by the device"), {}};
            if (p2 == QLatin1String("0"))
                term.s.fingers.clear();
            else if (!owner.isEmpty())
                term.s.fingers.remove(owner);
            return {QStringLiteral("ok"), {}};
        }
        if (op == QLatin1String("clearcard")) {
            if (p2 == QLatin1String("0"))
                term.s.cards.clear();
            else
                term.s.cards.remove(p2);
            return {QStringLiteral("ok"), {}};
        }
        if (op == QLatin1String("addcard")) {
            if (!term.s.cards.contains(p2) && term.s.cards.size() >= term.t.maxCardNumber)
                return {QStringLiteral("lib_error: card capacity of the device exceeded"), {}};
            term.s.cards.insert(p2, person);
            return {QStringLiteral("ok"), {}};
        }
        if (op == QLatin1String("addface")) {
            if (!faces)
                return {QStringLiteral("lib_error: face library not supported by the device"), {}};
            if (face.isEmpty())
                return {QStringLiteral("lib_error: no face photo for the person"), {}};
            term.s.faces.insert(person, face);
            return {QStringLiteral("ok"), {}};
        }
        if (op == QLatin1String("addfinger")) {
            if (!fings)
                return {QStringLiteral("lib_error: fingerprints not supported by the device"), {}};
            if (fingers.isEmpty())
                return {QStringLiteral("lib_error: no fingerprints for the person"), {}};
            term.s.fingers.insert(person, fingers);
            return {QStringLiteral("ok"), {}};
        }
        if (op == QLatin1String("getface")) {
            if (!faces)
                return {QStringLiteral("lib_error: face capture not supported by the device"), {}};
            return {QStringLiteral("ok"), TerminalBehaviour::PhotoText(term.camera)};
        }
        if (op == QLatin1String("getfinger")) {
            if (!fings)
                return {QStringLiteral("lib_error: fingerprint capture not supported by the device"), {}};
            return {QStringLiteral("ok"), QString::fromLatin1(term.reader.toHex().toUpper())};
        }
        if (op == QLatin1String("clearuser")) {
            for (auto it = term.s.cards.begin(); it != term.s.cards.end();)
                it = it.value() == p2 ? term.s.cards.erase(it) : std::next(it);
            term.s.faces.remove(p2);
            term.s.fingers.remove(p2);
            return {QStringLiteral("ok"), {}};
        }
        return {QStringLiteral("lib_error: unknown operation"), {}};
    };

    std::weak_ptr<Impl> weak = self;
    TaskScript script;
    script.live = [weak, task]() -> Reply {
        const auto impl = weak.lock();
        if (!impl)
            return Reply::fail(QStringLiteral("unknown task"));
        return impl->poll(*task);
    };
    return Reply::ok(QStringLiteral("task"), QStringList{sim.startTask(QStringLiteral("hikvision"), script)});
}

Reply TerminalBehaviour::Impl::poll(TerminalTask& task)
{
    QMutexLocker l(&lock);
    if (task.ended)
        return task.last;
    ++task.polls;
    switch (task.script) {
    case Script::Never:
        return taskReply(QStringLiteral("process"));
    case Script::Failure:
        if (task.polls <= shortPolls)
            return taskReply(QStringLiteral("process"));
        task.ended = true;
        task.last = taskReply(QStringLiteral("lib_error: ") + task.scriptText);
        return task.last;
    case Script::OkParams:
        if (task.polls <= shortPolls && task.operation != QLatin1String("fullsync"))
            return taskReply(QStringLiteral("process"));
        task.ended = true;
        task.last = taskReply(QStringLiteral("ok"), task.scriptText);
        return task.last;
    default:
        break;
    }
    if (task.operation == QLatin1String("fullsync"))
        return pollFullSync(task);
    if (task.polls <= shortPolls)
        return taskReply(QStringLiteral("process"));
    const auto [answer, params] = task.finish();
    task.ended = true;
    task.last = taskReply(answer, params);
    return task.last;
}

Reply TerminalBehaviour::Impl::pollFullSync(TerminalTask& task)
{
    // Called with the lock held.
    if (task.script == Script::MalformedCounters)
        return taskReply(QStringLiteral("process"), task.scriptText.isEmpty() ? QStringLiteral("0000000000") : task.scriptText);
    if (task.script == Script::StalledCounters) {
        if (task.lastCounters.isEmpty())
            task.lastCounters = task.scriptText.isEmpty() ? QStringLiteral("000A00010000") : task.scriptText;
        return taskReply(QStringLiteral("process"), task.lastCounters);
    }
    if (!task.load) {
        task.ended = true;
        task.last = taskReply(kUnreachable);
        return task.last;
    }
    FullLoad& f = *task.load;
    QMutexLocker fl(&f.lock);
    if (f.failed) {
        task.ended = true;
        task.last = taskReply(QStringLiteral("lib_error: ") + f.error);
        return task.last;
    }
    const int all = f.keysTotal + f.facesTotal + f.fingersTotal;
    const int actual = f.read ? all : f.keysDone + f.facesDone + f.fingersDone;
    int p = realSpeed ? actual : qMin(actual, task.reported + itemsPerPoll);
    if (!f.read && !realSpeed && p >= all)
        p = qMax(0, all - 1); // totals may still grow while reading
    task.reported = p;
    auto block = [](int total, int ok, int done) {
        const int loaded = qMin(done, ok);
        return hex4(total) + hex4(loaded) + hex4(done - loaded);
    };
    const int k = qMin(p, f.keysTotal);
    const int fa = qBound(0, p - f.keysTotal, f.facesTotal);
    const int fi = qBound(0, p - f.keysTotal - f.facesTotal, f.fingersTotal);
    const QString full = block(f.keysTotal, f.keysOk, k) + block(f.facesTotal, f.facesOk, fa) + block(f.fingersTotal, f.fingersOk, fi);
    if (f.read && p >= all) {
        auto t = terms.find(task.terminal);
        if (t != terms.end()) {
            t->s.cards = f.result.cards;
            t->s.faces = f.result.faces;
            t->s.fingers = f.result.fingers;
        }
        ++fullSyncs;
        task.ended = true;
        task.last = taskReply(QStringLiteral("ok"), full);
        return task.last;
    }
    QString counters;
    if (p < f.keysTotal || (f.facesTotal == 0 && f.fingersTotal == 0 && !f.read))
        counters = full.left(12);
    else if (p < f.keysTotal + f.facesTotal || (f.fingersTotal == 0 && !f.read))
        counters = full.left(24);
    else
        counters = full;
    return taskReply(QStringLiteral("process"), counters);
}

void TerminalBehaviour::Impl::startLoad(const std::shared_ptr<FullLoad>& load, const QString& controller, int kind,
                                        int capacity)
{
    const auto mainParams = mainDb;
    const auto imageParams = imageDb;
    loads.push_back(load);
    threads.emplace_back([load, controller, kind, capacity, mainParams, imageParams] {
        try {
            QList<std::pair<QString, QString>> keys; // key number, person
            QSet<QString> people;
            if (mainParams) {
                vessar::db::Session db;
                db.open(*mainParams);
                db.queryEach(QStringLiteral("SELECT DISTINCT k.ID, k.GUID FROM FB_KEY k "
                                            "JOIN FB_TDG t ON t.USERID=k.GUID AND t.FLAG1=k.DN "
                                            "JOIN FB_ODO2 o ON o.OB=t.TD "
                                            "WHERE o.KONT=:c AND COALESCE(k.FLAG3,0)=0 AND k.GUID<>0 "
                                            "ORDER BY k.GUID, k.ID"),
                             {{QStringLiteral("c"), controller}}, [&](const vessar::db::Row& r) {
                                 keys.push_back({vessar::text::UidToText(r.value(0).toLongLong()),
                                                 QString::number(r.value(1).toLongLong())});
                                 return true;
                             });
            }
            {
                QMutexLocker l(&load->lock);
                load->keysTotal = static_cast<int>(keys.size());
                for (const auto& [key, person] : keys) {
                    if (load->cancel)
                        return;
                    if (load->result.cards.size() < capacity || load->result.cards.contains(key)) {
                        load->result.cards.insert(key, person);
                        people.insert(person);
                        ++load->keysOk;
                    }
                    ++load->keysDone;
                }
            }
            if (imageParams && !people.isEmpty()) {
                vessar::db::Session img;
                img.open(*imageParams);
                const bool hasFaces = kind != 1 && tableExists(img, "HIKVISION_FACES");
                const bool hasFingers = kind != 2 && tableExists(img, "HIKVISION_FINGERS");
                // Totals first, so that the counters know them while the rows stream in.
                if (hasFaces) {
                    QMutexLocker l(&load->lock);
                    load->facesTotal = img.scalar(QStringLiteral("SELECT COUNT(*) FROM HIKVISION_FACES WHERE ACT=1"), {}, 0).toInt();
                }
                if (hasFingers) {
                    QMutexLocker l(&load->lock);
                    load->fingersTotal = img.scalar(QStringLiteral("SELECT COUNT(*) FROM HIKVISION_FINGERS WHERE ACT=1"), {}, 0).toInt();
                }
                if (hasFaces)
                    img.queryEach(QStringLiteral("SELECT USERID, FACE FROM HIKVISION_FACES WHERE ACT=1"), {},
                                  [&](const vessar::db::Row& r) {
                                      const QString person = QString::number(r.value(0).toLongLong());
                                      QMutexLocker l(&load->lock);
                                      if (people.contains(person)) {
                                          load->result.faces.insert(person, r.value(1).toByteArray());
                                          ++load->facesOk;
                                      }
                                      ++load->facesDone;
                                      return !load->cancel;
                                  });
                if (hasFingers)
                    img.queryEach(QStringLiteral("SELECT USERID, FINGERNUM, FINGER FROM HIKVISION_FINGERS WHERE ACT=1"), {},
                                  [&](const vessar::db::Row& r) {
                                      const QString person = QString::number(r.value(0).toLongLong());
                                      QMutexLocker l(&load->lock);
                                      if (people.contains(person)) {
                                          load->result.fingers[person].insert(r.value(1).toInt(), r.value(2).toByteArray());
                                          ++load->fingersOk;
                                      }
                                      ++load->fingersDone;
                                      return !load->cancel;
                                  });
            }
            QMutexLocker l(&load->lock);
            // Rows of people without access are read but not loaded: they count as neither.
            load->facesTotal = load->facesOk;
            load->fingersTotal = load->fingersOk;
            load->facesDone = load->facesOk;
            load->fingersDone = load->fingersOk;
            load->read = true;
        } catch (const std::exception& e) {
            QMutexLocker l(&load->lock);
            load->failed = true;
            load->error = QString::fromUtf8(e.what());
        }
    });
}

QByteArray TerminalBehaviour::Impl::readFace(const QString& person)
{
    if (!imageDb)
        return {};
    try {
        vessar::db::Session img;
        img.open(*imageDb);
        if (!tableExists(img, "HIKVISION_FACES"))
            return {};
        return img.scalar(QStringLiteral("SELECT FACE FROM HIKVISION_FACES WHERE USERID=:u"),
                          {{QStringLiteral("u"), person.toLongLong()}}).toByteArray();
    } catch (const std::exception&) {
        return {}; // the task then fails as the server's would: no photo to load
    }
}

QMap<int, QByteArray> TerminalBehaviour::Impl::readFingers(const QString& person)
{
    QMap<int, QByteArray> out;
    if (!imageDb)
        return out;
    try {
        vessar::db::Session img;
        img.open(*imageDb);
        if (!tableExists(img, "HIKVISION_FINGERS"))
            return out;
        const vessar::db::Result r = img.query(QStringLiteral("SELECT FINGERNUM, FINGER FROM HIKVISION_FINGERS WHERE USERID=:u"),
                                               {{QStringLiteral("u"), person.toLongLong()}});
        for (int i = 0; i < r.size(); ++i)
            out.insert(r.value(i, 0).toInt(), r.value(i, 1).toByteArray());
    } catch (const std::exception&) {
        out.clear(); // the task then fails: no templates to load
    }
    return out;
}

// ---- public side ----------------------------------------------------------------------------

TerminalBehaviour::TerminalBehaviour(ServerSim& sim, const std::optional<vessar::db::ConnectionParams>& mainDb,
                                     const std::optional<vessar::db::ConnectionParams>& imageDb)
    : d(std::make_shared<Impl>(sim))
{
    d->mainDb = mainDb;
    d->imageDb = imageDb;
    std::weak_ptr<Impl> weak = d;
    sim.addCommandHandler({{familyCommand()}, [weak](const QString& command, const QJsonObject& request) {
                               const auto impl = weak.lock();
                               if (!impl)
                                   return Reply::fail(QStringLiteral("unknown command"));
                               return impl->handle(command, request, impl);
                           }});
}

TerminalBehaviour::~TerminalBehaviour()
{
    d->sim.removeCommandHandler(familyCommand());
    for (const auto& load : d->loads)
        load->cancel = true;
    for (std::thread& t : d->threads)
        if (t.joinable())
            t.join();
}

void TerminalBehaviour::addTerminal(const SimTerminal& terminal)
{
    QMutexLocker l(&d->lock);
    Impl::Term t;
    t.t = terminal;
    t.camera = DemoJpeg();
    t.reader = defaultTemplate();
    d->terms.insert(termKey(terminal.ip, terminal.port), t);
}

void TerminalBehaviour::addDemoTerminals()
{
    SimTerminal a;
    a.ip = QStringLiteral("192.168.1.100");
    a.serial = QStringLiteral("DS-K1T671M20230415V030230ENF12345678");
    addTerminal(a);
    SimTerminal b;
    b.ip = QStringLiteral("192.168.1.101");
    b.kind = 2;
    b.model = QStringLiteral("DS-K1T341AM");
    b.serial = QStringLiteral("DS-K1T341AM20220910V031100ENG87654321");
    b.firmware = QStringLiteral("V3.3.8 build 221105");
    b.maxCardNumber = 500;
    b.clockOffsetSeconds = 95;
    addTerminal(b);
    setShortTaskPolls(1);
    setFullSyncPace(3);
}

void TerminalBehaviour::setReachable(const QString& ip, int port, bool on)
{
    QMutexLocker l(&d->lock);
    auto t = d->terms.find(termKey(ip, port));
    if (t != d->terms.end())
        t->t.reachable = on;
}

std::optional<SimTerminal> TerminalBehaviour::terminal(const QString& ip, int port) const
{
    QMutexLocker l(&d->lock);
    const auto t = d->terms.constFind(termKey(ip, port));
    if (t == d->terms.constEnd())
        return std::nullopt;
    return t->t;
}

TerminalStores TerminalBehaviour::stores(const QString& ip, int port) const
{
    QMutexLocker l(&d->lock);
    return d->terms.value(termKey(ip, port)).s;
}

void TerminalBehaviour::setStores(const QString& ip, int port, const TerminalStores& stores)
{
    QMutexLocker l(&d->lock);
    auto t = d->terms.find(termKey(ip, port));
    if (t != d->terms.end())
        t->s = stores;
}

void TerminalBehaviour::setCameraJpeg(const QString& ip, int port, const QByteArray& jpeg)
{
    QMutexLocker l(&d->lock);
    auto t = d->terms.find(termKey(ip, port));
    if (t != d->terms.end())
        t->camera = jpeg;
}

void TerminalBehaviour::setReaderTemplate(const QString& ip, int port, const QByteArray& templ)
{
    QMutexLocker l(&d->lock);
    auto t = d->terms.find(termKey(ip, port));
    if (t != d->terms.end())
        t->reader = templ;
}

void TerminalBehaviour::setLibraryAvailable(bool on)
{
    QMutexLocker l(&d->lock);
    d->libAvailable = on;
    if (!on)
        d->libLoaded = false;
}

bool TerminalBehaviour::libraryLoaded() const
{
    QMutexLocker l(&d->lock);
    return d->libLoaded;
}

void TerminalBehaviour::setScript(const QString& operation, Script script, const QString& text)
{
    QMutexLocker l(&d->lock);
    if (script == Script::Normal)
        d->scripts.remove(operation);
    else
        d->scripts.insert(operation, {script, text});
}

void TerminalBehaviour::clearScripts()
{
    QMutexLocker l(&d->lock);
    d->scripts.clear();
}

void TerminalBehaviour::setShortTaskPolls(int polls)
{
    QMutexLocker l(&d->lock);
    d->shortPolls = qMax(0, polls);
}

void TerminalBehaviour::setFullSyncPace(int itemsPerPoll, bool realSpeed)
{
    QMutexLocker l(&d->lock);
    d->itemsPerPoll = qMax(1, itemsPerPoll);
    d->realSpeed = realSpeed;
}

int TerminalBehaviour::fullSyncsDone() const
{
    QMutexLocker l(&d->lock);
    return d->fullSyncs;
}

QByteArray TerminalBehaviour::DemoJpeg(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, QColor(120, 150, 190));
    g.setColorAt(1, QColor(40, 60, 90));
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 80));
    p.drawEllipse(QRectF(width * 0.15, height * 0.62, width * 0.7, height * 0.6)); // shoulders
    p.setBrush(QColor(228, 190, 160));
    p.drawEllipse(QRectF(width * 0.3, height * 0.2, width * 0.4, height * 0.42)); // face
    p.setBrush(QColor(50, 40, 30));
    p.drawEllipse(QRectF(width * 0.39, height * 0.35, width * 0.05, height * 0.03));
    p.drawEllipse(QRectF(width * 0.56, height * 0.35, width * 0.05, height * 0.03));
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 85);
    return out;
}

QString TerminalBehaviour::PhotoText(const QByteArray& jpeg)
{
    return QStringLiteral("%1").arg(jpeg.size(), 8, 16, QLatin1Char('0')).toUpper() + QString::fromLatin1(jpeg.toHex().toUpper());
}

} // namespace serversim
