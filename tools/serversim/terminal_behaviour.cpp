/*
 * Simulates terminals that hold cards, faces and fingerprints, and carries out their commands on
 * stores in memory. prepare() fetches the photo or fingerprints a command needs when it arrives
 * and leaves a closure in the task; that calls finishShort(), which answers and changes the stores
 * under the desk's lock. For a fullsync with the Normal script to a reachable terminal it also
 * starts a load, which reads keys first and then the faces and fingerprints of the people whose
 * keys were taken. The load fills its own result under its own lock, and finishLoad() swaps that
 * into the terminal. The public methods register terminals and let a caller inspect or preset
 * their state.
 */
#include "serversim/terminal_behaviour.h"

#include "platform/text/keynumbers.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QMutexLocker>
#include <QPainter>
#include <QSet>

namespace serversim {

namespace {

// A fixed pattern rather than random bytes, so that every run gives the same template. The mask
// keeps the low byte: index 0 gives 11, index 1 gives 48, and index 7 gives 270, which wraps to
// 14.
QByteArray defaultTemplate()
{
    QByteArray t(512, '\0');
    for (int i = 0; i < t.size(); ++i)
        t[i] = char((i * 37 + 11) & 0xFF);
    return t;
}

// Counter blocks of a Hikvision load.
enum HikvisionBlock { HikKeysBlock = 0, HikFacesBlock = 1, HikFingersBlock = 2 };

} // namespace

// One simulated terminal and what it holds.
struct HikvisionSimTerm {
    SimTerminal t;
    TerminalStores s;
    // The JPEG that getface answers with; it is separate from the stored faces, so clearing or
    // loading those doesn't change it.
    QByteArray camera;
    // The raw template that getfinger answers as hex, likewise apart from the stored fingerprints.
    QByteArray reader;
};

struct TerminalBehaviour::Impl : TerminalDesk<HikvisionSimTerm> {
    // finishShort() has no branch for initlib, getdvsstatus, gettime, settime, restart and
    // fullsync, so commonEnd() has to settle those; one it lets through ends as "unknown
    // operation".
    explicit Impl(BehaviourHost& s)
        : TerminalDesk(s, familyCommand(),
                       {QStringLiteral("initlib"), QStringLiteral("getdvsstatus"), QStringLiteral("getdvsability"),
                        QStringLiteral("gettime"), QStringLiteral("settime"), QStringLiteral("restart"),
                        QStringLiteral("clearface"), QStringLiteral("clearfinger"), QStringLiteral("clearcard"),
                        QStringLiteral("fullsync"), QStringLiteral("addcard"), QStringLiteral("addface"),
                        QStringLiteral("addfinger"), QStringLiteral("getface"), QStringLiteral("getfinger"),
                        QStringLiteral("clearuser")})
    {
    }

    void prepare(const std::shared_ptr<SimTask>& task, const QJsonObject& request, const QString& taskId) override;
    void finishLoad(SimTask& task, SimLoad& load) override;
    void startLoad(const std::shared_ptr<SimLoadOf<TerminalStores>>& load, const QString& controller, int kind,
                   int capacity);
    TerminalOutcome finishShort(const QString& op, const QString& key, const QString& p2, const QString& person,
                                const QString& login, const QString& password, const QByteArray& face,
                                const QMap<int, QByteArray>& fingers);
    QMap<int, QByteArray> readFingers(const QString& person);
};

void TerminalBehaviour::Impl::prepare(const std::shared_ptr<SimTask>& task, const QJsonObject& o, const QString&)
{
    const QString op = task->operation;
    // Database reads happen when the command arrives, outside the lock.
    QByteArray face;
    QMap<int, QByteArray> fingers;
    const QString person = CommandParam(o, 3);
    // Only the operation that stores a photo pays for the read. No error is handled here: an empty
    // photo becomes the failure answer in finishShort().
    if (op == QLatin1String("addface"))
        face = readImageFace(QStringLiteral("HIKVISION_FACES"), person, false);
    if (op == QLatin1String("addfinger"))
        fingers = readFingers(person);

    if (op == QLatin1String("fullsync")) {
        int kind = 0, capacity = 0;
        bool reachable = false;
        {
            // Copies what the load needs while the lock is held. For an unknown terminal reachable
            // stays false, so no load is started.
            QMutexLocker l(&lock);
            const auto t = terms.constFind(task->terminal);
            if (t != terms.constEnd()) {
                kind = t->t.kind;
                capacity = t->t.maxCardNumber;
                reachable = t->t.reachable;
            }
        }
        if (reachable && task->script == Script::Normal) {
            auto load = std::make_shared<SimLoadOf<TerminalStores>>();
            task->load = load;
            startLoad(load, CommandParam(o, 2), kind, capacity);
        }
    }

    const QString login = TerminalRequestText(o, QStringLiteral("login"));
    const QString password = TerminalRequestText(o, QStringLiteral("password"));
    // The meaning of parameter 2 depends on the operation: a card number for the card commands,
    // the person for clearuser, the controller for fullsync. finishShort() therefore gets it under
    // a neutral name.
    const QString p2 = CommandParam(o, 2);
    // A plain pointer: this object must outlive the task that holds the closure. The photo,
    // fingerprints and texts are copied into it, so later database changes don't affect a waiting
    // task.
    Impl* me = this;
    const QString key = task->terminal;
    task->finish = [me, op, key, p2, person, login, password, face, fingers] {
        return me->finishShort(op, key, p2, person, login, password, face, fingers);
    };
}

TerminalOutcome TerminalBehaviour::Impl::finishShort(const QString& op, const QString& key, const QString& p2,
                                                     const QString& person, const QString& login,
                                                     const QString& password, const QByteArray& face,
                                                     const QMap<int, QByteArray>& fingers)
{
    // Runs with the lock held.
    Term* found = nullptr;
    // Either the request is settled here or found points to the terminal, which the code below
    // dereferences without another test.
    if (const auto common = commonEnd(key, op, login, password, found))
        return *common;
    Term& term = *found;
    // Kind 1 has no faces and kind 2 no fingerprints; any other value has both. startLoad()
    // applies the same rule to the tables it reads, so the two must change together.
    const bool faces = term.t.kind != 1;
    const bool fings = term.t.kind != 2;
    if (op == QLatin1String("getdvsability")) {
        // A text set on the terminal replaces the generated one entirely, including the card limit
        // and the supported flags.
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
    // Faces and fingerprints are stored by person, while clearface and clearfinger name a card, so
    // the card is first resolved to its holder. An unknown card gives an empty owner. This makes
    // the order of commands matter: once clearcard has removed a card, clearface for it finds no
    // owner, removes nothing and still answers ok.
    const QString owner = term.s.cards.value(p2);
    if (op == QLatin1String("clearface")) {
        if (!faces)
            return {QStringLiteral("lib_error: face library not supported by the device"), {}};
        // "0" stands for the whole store. The cards themselves stay, so their holders can get a
        // new face afterwards.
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
        // Removes only the card entries; the holder's face and fingerprints stay until they are
        // cleared by their own commands or by clearuser.
        if (p2 == QLatin1String("0"))
            term.s.cards.clear();
        else
            term.s.cards.remove(p2);
        return {QStringLiteral("ok"), {}};
    }
    if (op == QLatin1String("addcard")) {
        // The limit applies to new numbers only: with 500 of 500 cards held, a known card can
        // still be given to another person, while a new one is refused.
        if (!term.s.cards.contains(p2) && term.s.cards.size() >= term.t.maxCardNumber)
            return {QStringLiteral("lib_error: card capacity of the device exceeded"), {}};
        term.s.cards.insert(p2, person);
        return {QStringLiteral("ok"), {}};
    }
    if (op == QLatin1String("addface")) {
        if (!faces)
            return {QStringLiteral("lib_error: face library not supported by the device"), {}};
        // Reached when the read in prepare() brought nothing; an existing face is then kept.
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
        // Replaces the person's whole set, so a finger that is absent from the database rows
        // disappears from the terminal as well.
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
        // Hex digits alone, without the length that PhotoText() puts in front: a template of 512
        // bytes gives 1024 characters.
        return {QStringLiteral("ok"), QString::fromLatin1(term.reader.toHex().toUpper())};
    }
    if (op == QLatin1String("clearuser")) {
        // Here parameter 2 is the person, so the map is searched by value and all of that person's
        // cards go. erase() returns the next entry, which is why the loop head doesn't advance;
        // stepping from an erased iterator would be invalid.
        for (auto it = term.s.cards.begin(); it != term.s.cards.end();)
            it = it.value() == p2 ? term.s.cards.erase(it) : std::next(it);
        term.s.faces.remove(p2);
        term.s.fingers.remove(p2);
        return {QStringLiteral("ok"), {}};
    }
    return {QStringLiteral("lib_error: unknown operation"), {}};
}

// The three maps are replaced whole, so whatever the load didn't bring is gone from the terminal,
// while its camera picture and reader template stay. The cast holds because prepare() attaches no
// other type of load.
void TerminalBehaviour::Impl::finishLoad(SimTask& task, SimLoad& load)
{
    const auto& result = static_cast<SimLoadOf<TerminalStores>&>(load).result;
    auto t = terms.find(task.terminal);
    if (t != terms.end()) {
        t->s.cards = result.cards;
        t->s.faces = result.faces;
        t->s.fingers = result.fingers;
    }
}

// Keys come first because they decide whose faces and fingerprints are taken. The job captures
// copies and the shared load but not this object, so it needs neither the desk nor its lock while
// the databases are read.
void TerminalBehaviour::Impl::startLoad(const std::shared_ptr<SimLoadOf<TerminalStores>>& load, const QString& controller,
                                        int kind, int capacity)
{
    const auto mainParams = mainDb;
    const auto imageParams = imageDb;
    runLoad(load, [load, controller, kind, capacity, mainParams, imageParams] {
        LoadBlock& keysBlock = load->blocks[HikKeysBlock];
        LoadBlock& facesBlock = load->blocks[HikFacesBlock];
        LoadBlock& fingersBlock = load->blocks[HikFingersBlock];
        // Collected before the load's lock is taken, so the counters stay readable during the
        // query. The query's ordering by person, then key, also decides which keys find room when
        // the capacity is short.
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
            keysBlock.total = static_cast<int>(keys.size());
            for (const auto& [key, person] : keys) {
                // A cancelled load returns with read still false, so its partial result isn't
                // marked as complete.
                if (load->cancel)
                    return;
                // Keys beyond the capacity are handled but not loaded: 620 keys on a terminal for
                // 500 end at ok 500, done 620. Their holders enter people only through another key
                // that fits, and otherwise get no face or fingerprints either. A number already
                // loaded takes no new room and passes.
                if (load->result.cards.size() < capacity || load->result.cards.contains(key)) {
                    load->result.cards.insert(key, person);
                    people.insert(person);
                    ++keysBlock.ok;
                }
                ++keysBlock.done;
            }
        }
        // With no one loaded the image database isn't even opened, and both blocks stay at zero.
        if (imageParams && !people.isEmpty()) {
            vessar::db::Session img;
            img.open(*imageParams);
            // The kind is tested first, so a table the terminal has no use for isn't looked up.
            const bool hasFaces = kind != 1 && SimTableExists(img, QStringLiteral("HIKVISION_FACES"));
            const bool hasFingers = kind != 2 && SimTableExists(img, QStringLiteral("HIKVISION_FINGERS"));
            // Totals first, so that the counters know them while the rows stream in.
            if (hasFaces) {
                QMutexLocker l(&load->lock);
                // Counts all active rows, including those of people who weren't loaded; the end of
                // the job corrects this.
                facesBlock.total = img.scalar(QStringLiteral("SELECT COUNT(*) FROM HIKVISION_FACES WHERE ACT=1"), {}, 0).toInt();
            }
            if (hasFingers) {
                QMutexLocker l(&load->lock);
                fingersBlock.total = img.scalar(QStringLiteral("SELECT COUNT(*) FROM HIKVISION_FINGERS WHERE ACT=1"), {}, 0).toInt();
            }
            if (hasFaces)
                img.queryEach(QStringLiteral("SELECT USERID, FACE FROM HIKVISION_FACES WHERE ACT=1"), {},
                              [&](const vessar::db::Row& r) {
                                  const QString person = QString::number(r.value(0).toLongLong());
                                  // Locked anew for each row, so whoever reads the counters can
                                  // get in between rows.
                                  QMutexLocker l(&load->lock);
                                  if (people.contains(person)) {
                                      load->result.faces.insert(person, r.value(1).toByteArray());
                                      ++facesBlock.ok;
                                  }
                                  ++facesBlock.done;
                                  return !load->cancel;
                              });
            if (hasFingers)
                img.queryEach(QStringLiteral("SELECT USERID, FINGERNUM, FINGER FROM HIKVISION_FINGERS WHERE ACT=1"), {},
                              [&](const vessar::db::Row& r) {
                                  const QString person = QString::number(r.value(0).toLongLong());
                                  QMutexLocker l(&load->lock);
                                  if (people.contains(person)) {
                                      // The index operator creates the person's map at the first
                                      // finger, and later rows add to it under their finger
                                      // number. A repeated number replaces the earlier template.
                                      load->result.fingers[person].insert(r.value(1).toInt(), r.value(2).toByteArray());
                                      ++fingersBlock.ok;
                                  }
                                  ++fingersBlock.done;
                                  return !load->cancel;
                              });
        }
        // With 10 active face rows, 7 of them for loaded people, total is 10 while the rows stream
        // in, and total, ok and done all end at 7. The correction and the read flag share one lock
        // scope, so nobody sees a finished load with the provisional totals.
        QMutexLocker l(&load->lock);
        // Rows of people without access are read but not loaded: they count as neither.
        facesBlock.total = facesBlock.ok;
        fingersBlock.total = fingersBlock.ok;
        facesBlock.done = facesBlock.ok;
        fingersBlock.done = fingersBlock.ok;
        load->read = true;
    });
}

// Runs while the command is being prepared, so a database error is caught here and becomes an
// empty map instead of escaping to the caller. finishShort() turns that into "no fingerprints for
// the person", the same answer as for a missing database, a missing table or a person without
// rows.
QMap<int, QByteArray> TerminalBehaviour::Impl::readFingers(const QString& person)
{
    QMap<int, QByteArray> out;
    if (!imageDb)
        return out;
    try {
        vessar::db::Session img;
        img.open(*imageDb);
        if (!SimTableExists(img, QStringLiteral("HIKVISION_FINGERS")))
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

TerminalBehaviour::TerminalBehaviour(BehaviourHost& sim, const std::optional<vessar::db::ConnectionParams>& mainDb,
                                     const std::optional<vessar::db::ConnectionParams>& imageDb)
    : d(std::make_shared<Impl>(sim))
{
    attach(d, mainDb, imageDb);
}

void TerminalBehaviour::addTerminal(const SimTerminal& terminal)
{
    HikvisionSimTerm t;
    t.t = terminal;
    // Gives the terminal a picture and a template from the start, so getface and getfinger have
    // something to answer before setCameraJpeg() or setReaderTemplate() is called.
    t.camera = DemoJpeg();
    t.reader = defaultTemplate();
    d->addTerm(TerminalKey(terminal.ip, terminal.port), t);
}

void TerminalBehaviour::addDemoTerminals()
{
    // Fields not set here keep the defaults of SimTerminal. The second terminal differs on purpose
    // of variety: its kind 2 refuses fingerprint commands, and it takes only 500 cards.
    SimTerminal a;
    a.ip = QStringLiteral("192.168.1.100");
    a.serial = QStringLiteral("FT710-2023-0415-5678");
    addTerminal(a);
    SimTerminal b;
    b.ip = QStringLiteral("192.168.1.101");
    b.kind = 2;
    b.model = QStringLiteral("FT-340F");
    b.serial = QStringLiteral("FT340F-2022-0910-4321");
    b.firmware = QStringLiteral("V3.3.8 build 221105");
    b.maxCardNumber = 500;
    b.clockOffsetSeconds = 95;
    addTerminal(b);
    setShortTaskPolls(1);
    setFullSyncPace(3);
}

void TerminalBehaviour::setReachable(const QString& ip, int port, bool on) { d->setReachable(ip, port, on); }

// Returns a copy made under the lock, so the caller can keep it while tasks go on changing the
// terminal. An unknown address gives nullopt.
std::optional<SimTerminal> TerminalBehaviour::terminal(const QString& ip, int port) const
{
    QMutexLocker l(&d->lock);
    const auto t = d->terms.constFind(TerminalKey(ip, port));
    if (t == d->terms.constEnd())
        return std::nullopt;
    return t->t;
}

TerminalStores TerminalBehaviour::stores(const QString& ip, int port) const
{
    return d->storesOf(TerminalKey(ip, port));
}

void TerminalBehaviour::setStores(const QString& ip, int port, const TerminalStores& stores)
{
    d->setStoresOf(TerminalKey(ip, port), stores);
}

// Affects the getface answers that are finished from now on. An unknown terminal is ignored
// without notice, as in setReaderTemplate().
void TerminalBehaviour::setCameraJpeg(const QString& ip, int port, const QByteArray& jpeg)
{
    QMutexLocker l(&d->lock);
    auto t = d->terms.find(TerminalKey(ip, port));
    if (t != d->terms.end())
        t->camera = jpeg;
}

void TerminalBehaviour::setReaderTemplate(const QString& ip, int port, const QByteArray& templ)
{
    QMutexLocker l(&d->lock);
    auto t = d->terms.find(TerminalKey(ip, port));
    if (t != d->terms.end())
        t->reader = templ;
}

// Switching the library off also unloads it. Switching it on again doesn't load it, so
// libraryLoaded() stays false until something else sets the flag.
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

// Draws a simple portrait whose shapes are fractions of the width and height, so the layout holds
// at any size. Later shapes cover earlier ones, hence the order background, shoulders, face, eyes.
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
    // The ellipse runs from 0.62 to 1.22 of the height, so the lower edge of the picture cuts it
    // off and only the upper curve shows.
    p.drawEllipse(QRectF(width * 0.15, height * 0.62, width * 0.7, height * 0.6)); // shoulders
    p.setBrush(QColor(228, 190, 160));
    p.drawEllipse(QRectF(width * 0.3, height * 0.2, width * 0.4, height * 0.42)); // face
    p.setBrush(QColor(50, 40, 30));
    p.drawEllipse(QRectF(width * 0.39, height * 0.35, width * 0.05, height * 0.03));
    p.drawEllipse(QRectF(width * 0.56, height * 0.35, width * 0.05, height * 0.03));
    // Painting has to be finished before the image is encoded, and the painter must not outlive
    // its use of the image.
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 85);
    return out;
}

// Puts the byte count in front as eight hex digits, padded with zeros, then the bytes in
// upper-case hex. The three bytes FF D8 FF give 00000003FFD8FF, and an empty picture gives
// 00000000.
QString TerminalBehaviour::PhotoText(const QByteArray& jpeg)
{
    return QStringLiteral("%1").arg(jpeg.size(), 8, 16, QLatin1Char('0')).toUpper() + QString::fromLatin1(jpeg.toHex().toUpper());
}

} // namespace serversim
