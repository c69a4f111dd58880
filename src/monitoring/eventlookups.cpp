/*
 * Looks up controllers and key holders for incoming events with two prepared statements that are
 * reused while the connection lasts. BatchController and BatchHolder first call JoinReadBatch,
 * which opens a read transaction when none is running and schedules one commit for the next return
 * to the event loop. Rows read meanwhile are remembered in the shared batch, so repeated events
 * cost no further query. Misses go to the EventLookups singleton, which prepares its statements
 * again whenever the session or its connection id has changed.
 */
#include "monitoring/eventlookups.h"

#include "monitoring/eventreception.h"
#include "monitoring/log.h"
#include "platform/db/db.h"
#include "session/dbconnections.h"
#include "session/linkmonitor.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

#include <soci/soci.h>

#include <string>

using namespace vessar::session;

namespace vessar::monitoring {

namespace {

// The connection the session holds now (0 when closed): a rebuilt connection is told apart even
// when the new session object sits at the address of the old one.
quint64 connectionOf(vessar::db::Session& db) { return db.connectionId(); }

// On null the string variable may still hold an earlier row's value, so the indicator decides.
QString text(const std::string& s, soci::indicator ind)
{
    return ind == soci::i_null ? QString() : QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Up to 15 significant digits with a decimal comma, so 12.5 becomes "12,5"; null stays empty
// instead of showing 0.
QString balanceText(double v, soci::indicator ind)
{
    if (ind == soci::i_null)
        return {};
    return QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// The statements are bound to these members by reference: parameters are written here before
// execute, results appear here after it. The object must therefore stay at one address while a
// statement exists.
struct EventLookups::Impl {
    vessar::db::Session* db = nullptr;
    quint64 attachment = 0;

    // Controller look-up.
    std::string dvs;
    std::string name;
    int vor = 0;
    soci::indicator nameInd = soci::i_ok, vorInd = soci::i_ok;
    soci::statement* controllerSt = nullptr;

    // Holder look-up.
    long long keyId = 0;
    std::string fname, lname, tabnum, sname, dop1, dop2, dop3, dop4, distDes, dolj, podr, fio;
    long long id = 0;
    double balance = 0;
    int pht = 0;
    soci::indicator ind[15] = {};
    soci::statement* holderSt = nullptr;

    int closeHandler = 0;

    // Frees both statements through the client library, releasing their handles first so that
    // a broken connection cannot make their destructors throw. Also run by the connection itself
    // just before it closes, so the statements never outlive it.
    void drop()
    {
        for (soci::statement** st : {&controllerSt, &holderSt}) {
            if (*st) {
                vessar::db::releaseStatement(**st);
                delete *st;
                *st = nullptr;
            }
        }
        // Unregistering keeps the old session from later calling back into this object, which may
        // by then serve another session or be gone.
        if (db && closeHandler)
            db->removeCloseHandler(closeHandler);
        closeHandler = 0;
        db = nullptr;
        attachment = 0;
    }

    void prepare(vessar::db::Session& session)
    {
        const quint64 a = connectionOf(session);
        // Reuse needs the same session, the same non-zero connection id and both statements; a
        // statement from an earlier connection would be invalid on the new one.
        if (db == &session && attachment == a && a != 0 && controllerSt && holderSt)
            return;
        drop();
        soci::session& sql = session.raw();
        try {
            controllerSt = new soci::statement(
                (sql.prepare << kControllerLookupSql, soci::into(name, nameInd), soci::into(vor, vorInd),
                 soci::use(dvs, "id")));
            holderSt = new soci::statement(
                (sql.prepare << kHolderLookupSql, soci::into(fname, ind[0]), soci::into(lname, ind[1]),
                 soci::into(tabnum, ind[2]), soci::into(sname, ind[3]), soci::into(dop1, ind[4]),
                 soci::into(dop2, ind[5]), soci::into(dop3, ind[6]), soci::into(dop4, ind[7]), soci::into(id, ind[8]),
                 soci::into(balance, ind[9]), soci::into(distDes, ind[10]), soci::into(dolj, ind[11]),
                 soci::into(podr, ind[12]), soci::into(fio, ind[13]), soci::into(pht, ind[14]),
                 soci::use(keyId, "keyid")));
        } catch (const soci::soci_error& e) {
            // If the second prepare fails, the first statement already exists and is freed here.
            // The session is not recorded yet, so the next call starts from scratch.
            if (controllerSt) {
                vessar::db::releaseStatement(*controllerSt);
                delete controllerSt;
                controllerSt = nullptr;
            }
            throw vessar::db::toDbError(e);
        }
        db = &session;
        attachment = a;
        // Registered last, once both statements exist, so that closing the connection releases
        // them in time.
        closeHandler = session.addCloseHandler([this] { drop(); });
    }
};

EventLookups::EventLookups() : d(std::make_unique<Impl>()) {}

EventLookups::~EventLookups() { d->drop(); }

EventLookups& EventLookups::instance()
{
    static EventLookups l;
    return l;
}

void EventLookups::forget() { d->drop(); }

std::optional<ControllerRow> EventLookups::controller(vessar::db::Session& db, const QString& dvs)
{
    return WithLinkHook([&]() -> std::optional<ControllerRow> {
        d->prepare(db);
        d->dvs = dvs.toStdString();
        try {
            // execute(true) also fetches the first row into the bound members; false means no such
            // controller.
            if (!d->controllerSt->execute(true))
                return std::nullopt;
        } catch (const soci::soci_error& e) {
            throw vessar::db::toDbError(e);
        }
        ControllerRow c;
        c.name = text(d->name, d->nameInd);
        // A null vor is read as 0.
        c.vor = d->vorInd == soci::i_null ? 0 : d->vor;
        return c;
    });
}

TUserCard EventLookups::holder(vessar::db::Session& db, qint64 keyId)
{
    return WithLinkHook([&]() -> TUserCard {
        d->prepare(db);
        d->keyId = keyId;
        TUserCard c;
        try {
            // An unknown key gives an empty card, whereas controller() returns nothing for an
            // unknown id.
            if (!d->holderSt->execute(true))
                return c;
        } catch (const soci::soci_error& e) {
            throw vessar::db::toDbError(e);
        }
        const soci::indicator* ind = d->ind;
        c.fname = text(d->fname, ind[0]);
        c.lname = text(d->lname, ind[1]);
        c.tabnum = text(d->tabnum, ind[2]);
        c.sname = text(d->sname, ind[3]);
        c.dop1 = text(d->dop1, ind[4]);
        c.dop2 = text(d->dop2, ind[5]);
        c.dop3 = text(d->dop3, ind[6]);
        c.dop4 = text(d->dop4, ind[7]);
        c.id = ind[8] == soci::i_null ? QString() : QString::number(d->id);
        c.balance = balanceText(d->balance, ind[9]);
        c.dist_des = text(d->distDes, ind[10]);
        c.dolj = text(d->dolj, ind[11]);
        c.podr = text(d->podr, ind[12]);
        c.fio = text(d->fio, ind[13]);
        c.pht = ind[14] != soci::i_null && d->pht == 1;
        return c;
    });
}

// ---- the read transaction of a pass ---------------------------------------------------------

namespace {

// The transaction opened for the current pass and the rows read in it. The connection id is kept
// beside the pointer because a rebuilt session can reuse the same address.
struct Batch {
    vessar::db::Session* db = nullptr;
    quint64 attachment = 0;
    bool scheduled = false;
    // What this transaction's snapshot gave so far.
    QHash<QString, std::optional<ControllerRow>> controllers;
    QHash<qint64, TUserCard> holders;

    void forgetRows()
    {
        controllers.clear();
        holders.clear();
    }
};

Batch& batch()
{
    static Batch b;
    return b;
}

void commitBatch()
{
    Batch& b = batch();
    // The state is reset before the commit, so a failed commit leaves no stale rows and the next
    // look-up can schedule a new one.
    b.scheduled = false;
    // This pointer may be outdated by now, so it is compared with the current event connection
    // before anything is called on it.
    vessar::db::Session* db = b.db;
    b.db = nullptr;
    b.forgetRows();
    // Only the event-side connection the batch began on, and only while it is still that one.
    if (!db || db != EventDatabase() || connectionOf(*db) != b.attachment || !db->inTransaction())
        return;
    try {
        WithLinkHook([&] { db->commit(); });
    } catch (const vessar::db::DbError& e) {
        // The next look-up meets the broken connection and rebuilds it.
        qCWarning(lcMonitoring) << "read transaction of the event pass not committed:" << e.message();
    }
}

} // namespace

void JoinReadBatch(vessar::db::Session& db)
{
    Batch& b = batch();
    // A running transaction is joined, not restarted; if another caller opened it, that caller
    // also has to end it.
    if (db.inTransaction()) {
        // Rows remembered from another transaction are not this one's.
        if (b.db != &db || b.attachment != connectionOf(db))
            b.forgetRows();
        return;
    }
    // Begins before the batch is touched, so an exception here leaves the old state unchanged.
    db.begin();
    b.forgetRows();
    b.db = &db;
    b.attachment = connectionOf(db);
    // A commit may still be pending from a transaction that ended early; it will serve the new
    // one, so no second timer is started.
    if (!b.scheduled) {
        b.scheduled = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [] { commitBatch(); });
    }
}

std::optional<ControllerRow> BatchController(vessar::db::Session& db, const QString& dvs)
{
    JoinReadBatch(db);
    Batch& b = batch();
    // False when the running transaction was not opened by the batch; the row is then read
    // directly and not remembered.
    const bool ours = b.db == &db;
    if (ours) {
        const auto it = b.controllers.constFind(dvs);
        if (it != b.controllers.constEnd())
            return it.value();
    }
    std::optional<ControllerRow> row = EventLookups::instance().controller(db, dvs);
    // The absence of a controller is remembered too, so an unknown id is queried once per batch.
    if (ours)
        b.controllers.insert(dvs, row);
    return row;
}

TUserCard BatchHolder(vessar::db::Session& db, qint64 keyId)
{
    JoinReadBatch(db);
    Batch& b = batch();
    const bool ours = b.db == &db;
    if (ours) {
        const auto it = b.holders.constFind(keyId);
        if (it != b.holders.constEnd())
            return it.value();
    }
    TUserCard card = EventLookups::instance().holder(db, keyId);
    // Empty cards are stored as well, which spares repeated queries for an unregistered key.
    if (ours)
        b.holders.insert(keyId, card);
    return card;
}

} // namespace vessar::monitoring
