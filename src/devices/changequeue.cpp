#include "devices/changequeue.h"

#include "devices/controllers.h"
#include "devices/log.h"
#include "devices/warningcheckthread.h"
#include "mainwindow/controllerwarnings.h"
#include "platform/dialogs/messages.h"
#include "platform/text/cp1251.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/linkmonitor.h"

#include <QSet>

#include <QStringList>

#include <optional>


using namespace vessar::session;

using vessar::db::ConnectionParams;
using vessar::db::Params;
using vessar::db::Result;
using vessar::db::Session;
namespace ui = vessar::ui;

namespace vessar::devices {

void QueueServerChangeOn(Session& session, int type_upd, const QString& id_upd, int flag_upd, bool replace)
{
    WithLinkHook([&] {
        const bool own = !session.inTransaction();
        std::optional<vessar::db::Transaction> tx;
        if (own)
            tx.emplace(session);
        if (replace)
            session.exec(QStringLiteral("DELETE FROM fb_upd WHERE type_upd=:v1 AND id_upd=:v2"),
                         {{QStringLiteral("v1"), type_upd}, {QStringLiteral("v2"), id_upd}});
        session.exec(QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) VALUES (:v1,:v2,:v3,'now')"),
                     {{QStringLiteral("v1"), type_upd}, {QStringLiteral("v2"), id_upd}, {QStringLiteral("v3"), flag_upd}});
        if (tx)
            tx->commit();
    });
}

QSet<QString> WaitingQueueIds(Session& session, int type_upd)
{
    QSet<QString> out;
    session.queryEach(QStringLiteral("SELECT id_upd FROM fb_upd WHERE type_upd=:t"), {{QStringLiteral("t"), type_upd}},
                      [&](const vessar::db::Row& r) {
                          out.insert(r.value(0).toString());
                          return true;
                      });
    return out;
}

void DeleteWaitingEntries(Session& session, int type_upd, const QStringList& ids)
{
    constexpr qsizetype kChunk = 100;
    for (qsizetype from = 0; from < ids.size(); from += kChunk) {
        Params del{{QStringLiteral("t"), type_upd}};
        QStringList names;
        for (qsizetype i = from; i < std::min(ids.size(), from + kChunk); ++i) {
            names << QStringLiteral(":d%1").arg(i - from);
            del.set(names.last().mid(1), ids[i]);
        }
        session.exec(QStringLiteral("DELETE FROM fb_upd WHERE type_upd=:t AND id_upd IN (") + names.join(QLatin1Char(',')) + QLatin1Char(')'),
                     del);
    }
}

QString BlockRowNumbers(const QString& countParam)
{
    // The numbers 0..1023 from two runs of 32 (a recursive run may go at most 1024 deep), in order;
    // for a count below 32 each run stops at the count, which still covers 0..count-1.
    return QStringLiteral("WITH RECURSIVE d (i) AS (SELECT 0 FROM rdb$database UNION ALL SELECT i + 1 FROM d "
                          "WHERE i < 31 AND i + 1 < CAST(:%1 AS INTEGER)), "
                          "r (n) AS (SELECT a.i * 32 + b.i FROM d a CROSS JOIN d b) ")
        .arg(countParam);
}

namespace {

// A block of entries goes to the server as three fixed-width texts the statement cuts apart again:
// the ids (in the database's code page) each padded to the block's widest, their lengths in four
// digits and the flags in eleven. The texts are of the binary character set, so the server neither
// converts nor copies them row by row.
constexpr int kBlockRows = 1000;
constexpr int kIdsBytes = 32000;
constexpr int kLengthWidth = 4;
constexpr int kFlagWidth = 11; // any int: one outside the column's range fails as it would alone

// The texts are declared as long as the block needs: a small block's statement takes small
// messages and buffers (a declared 32 000 bytes costs a few milliseconds a statement).
QString blockInsert(qsizetype rows, qsizetype idsBytes)
{
    return QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) ") + BlockRowNumbers(QStringLiteral("runs")) + QStringLiteral(
               "SELECT CAST(SUBSTRING(CAST(:types AS VARCHAR(%3) CHARACTER SET OCTETS) FROM r.n * %5 + 1 FOR %5) AS SMALLINT), "
               "SUBSTRING(CAST(:ids AS VARCHAR(%1) CHARACTER SET OCTETS) FROM r.n * CAST(:w AS INTEGER) + 1 FOR "
               "CAST(SUBSTRING(CAST(:lens AS VARCHAR(%2) CHARACTER SET OCTETS) FROM r.n * %4 + 1 FOR %4) AS INTEGER)), "
               "CAST(SUBSTRING(CAST(:flags AS VARCHAR(%3) CHARACTER SET OCTETS) FROM r.n * %5 + 1 FOR %5) AS SMALLINT), 'now' "
               "FROM r WHERE r.n < CAST(:cnt AS INTEGER) ORDER BY r.n")
        .arg(std::max<qsizetype>(1, idsBytes))
        .arg(rows * kLengthWidth)
        .arg(rows * kFlagWidth)
        .arg(kLengthWidth)
        .arg(kFlagWidth);
}

// The changes of any types: each type and id at its last place; the waiting entries of the
// run's ids go first, then the new entries in order. `waitingIds` (of `waitingType`) as for
// QueueServerChangesOn.
struct Entry {
    int type_upd = 0;
    QString id_upd;
    int flag_upd = 0;
};

void queueChanges(Session& session, const QVector<Entry>& changes, const std::function<void()>& everyHundred,
                  int waitingType, QSet<QString>* waitingIds)
{
    QVector<Entry> last;
    QSet<std::pair<int, QString>> seen;
    for (qsizetype i = changes.size() - 1; i >= 0; --i)
        if (!seen.contains({changes[i].type_upd, changes[i].id_upd})) {
            seen.insert({changes[i].type_upd, changes[i].id_upd});
            last.prepend(changes[i]);
        }
    if (last.isEmpty())
        return;
    constexpr int kChunk = 100;
    WithLinkHook([&] {
        // The waiting entries go first (the ids are distinct, so the order of deletes and inserts
        // does not matter), type by type. A hundred ids or fewer: one delete naming them, one pass
        // over the queue. More: one read of the queue's ids of the type, then a delete per
        // hundred of those found waiting, instead of a pass over the queue per hundred.
        QVector<int> types;
        for (const Entry& c : last)
            if (!types.contains(c.type_upd))
                types << c.type_upd;
        for (int type : types) {
            QStringList ids;
            for (const Entry& c : last)
                if (c.type_upd == type)
                    ids << c.id_upd;
            QStringList waiting;
            if (waitingIds && type == waitingType) {
                for (const QString& id : ids)
                    if (waitingIds->remove(id))
                        waiting << id;
            } else if (ids.size() <= kChunk) {
                waiting = ids;
            } else {
                const QSet<QString> found = WaitingQueueIds(session, type);
                for (const QString& id : ids)
                    if (found.contains(id))
                        waiting << id;
            }
            DeleteWaitingEntries(session, type, waiting);
        }
        // The entries in their order, up to a thousand to a statement (fewer when the ids are long).
        qsizetype from = 0;
        while (from < last.size()) {
            QVector<QByteArray> block;
            qsizetype width = 0;
            while (from + block.size() < last.size() && block.size() < kBlockRows) {
                QByteArray id = vessar::text::toCp1251(last[from + block.size()].id_upd);
                const qsizetype w = std::max(width, id.size());
                if (!block.isEmpty() && w * (block.size() + 1) > kIdsBytes)
                    break;
                width = w;
                block.append(std::move(id));
            }
            QByteArray ids, lens, flags, types;
            for (qsizetype i = 0; i < block.size(); ++i) {
                ids += block[i].leftJustified(width, ' ');
                lens += QByteArray::number(block[i].size()).rightJustified(kLengthWidth, '0');
                flags += QByteArray::number(last[from + i].flag_upd).rightJustified(kFlagWidth, ' ');
                types += QByteArray::number(last[from + i].type_upd).rightJustified(kFlagWidth, ' ');
            }
            const qsizetype rows = block.size();
            session.exec(blockInsert(rows, ids.size()), {{QStringLiteral("types"), types},
                                  {QStringLiteral("ids"), ids},
                                  {QStringLiteral("w"), qint64(width)},
                                  {QStringLiteral("lens"), lens},
                                  {QStringLiteral("flags"), flags},
                                  {QStringLiteral("cnt"), qint64(rows)},
                                  {QStringLiteral("runs"), qint64(rows)}});
            if (waitingIds)
                for (qsizetype i = from; i < from + rows; ++i)
                    if (last[i].type_upd == waitingType)
                        waitingIds->insert(last[i].id_upd); // waiting now, for the run's later blocks
            if (everyHundred)
                for (qsizetype h = from / 100; h < (from + rows) / 100; ++h)
                    everyHundred();
            from += rows;
        }
    });
}

} // namespace

void QueueServerChangesOn(Session& session, int type_upd, const QVector<QueuedChange>& changes,
                          const std::function<void()>& everyHundred, QSet<QString>* waitingIds)
{
    QVector<Entry> all;
    all.reserve(changes.size());
    for (const QueuedChange& c : changes)
        all.append({type_upd, c.id, c.flag});
    queueChanges(session, all, everyHundred, type_upd, waitingIds);
}

void QueueServerChangesOn(Session& session, const QVector<upd>& changes)
{
    QVector<Entry> all;
    all.reserve(changes.size());
    for (const upd& c : changes)
        all.append({c.type_upd, c.id_upd, c.flag_upd});
    queueChanges(session, all, {}, 0, nullptr);
}

void QueueServerChange(int type_upd, const QString& id_upd, int flag_upd, bool replace)
{
    QueueServerChangeOn(pFIBDatabase1(), type_upd, id_upd, flag_upd, replace);
    RefreshPendingLoadAfterQueue();
}

void RefreshPendingLoadAfterQueue()
{
    // While the bar is shown the next background check refreshes the state.
    if (!PendingLoadBar::instance().barVisible())
        waitupdate();
}

// ---- Pending-load state ---------------------------------------------------------------------

PendingLoadState PendingLoadTest(Session& session)
{
    PendingLoadState s;
    const Result rel = DbQuery(session, QStringLiteral(
        "SELECT rel FROM fb_dvs WHERE ((stat<3) or (stat=5)) AND rel>0 AND SUBSTRING(id FROM 5 FOR 2)<>'FC' ORDER BY rel"));
    if (!rel.isEmpty()) {
        s.pending = true;
        s.fullLoadNeeded = rel.value(0, 0).toInt() == 1;
        return s;
    }
    const qint64 stale = DbScalar(session, QStringLiteral(
        "SELECT count(a.id) FROM FB_DVS a WHERE a.stat<3 AND a.rel=0 AND a.LAST_UPD_ID<(SELECT max(b.id) FROM FB_UPD b) "
        "AND SUBSTRING(a.id FROM 5 FOR 2)<>'FC' AND a.id IN (SELECT c.kont FROM fb_odo2 c group by c.kont)"), {}, 0).toLongLong();
    s.pending = stale > 0;
    return s;
}

PendingLoadState waitupdate()
{
    const PendingLoadState s = PendingLoadTest(pFIBDatabase1());
    SetPendingLoadFlags(s.pending, s.fullLoadNeeded);
    PendingLoadBar& bar = PendingLoadBar::instance();
    if (s.pending) {
        bar.setBarVisible(true);
        bar.setButtonVisible(s.fullLoadNeeded);
    } else {
        bar.setBarVisible(false);
    }
    return s;
}

// ---- The background check -------------------------------------------------------------------

bool RunWarningCheck(const ConnectionParams& params)
{
    try {
        std::unique_ptr<Session> session = OpenWorkerSession(params);
        // The warning picture appears exactly when the list it opens has a line.
        const bool hasWarnings = !WithLinkHook([&] { return vessar::mainwindow::WarningsListText(*session); }).isEmpty();
        const PendingLoadState s = PendingLoadTest(*session);
        SetWarningCheckResult(s.pending, s.fullLoadNeeded, hasWarnings);
        return true;
    } catch (const std::exception& e) {
        // Runs on the check's own thread, where nothing may escape; the flags keep their values and
        // the next tick tries again.
        qCWarning(lcDevices) << "controller check failed:" << e.what();
        return false;
    } catch (...) {
        // Likewise: the thread must end normally whatever the client library throws.
        qCWarning(lcDevices) << "controller check failed with an unknown error";
        return false;
    }
}

bool StartWarningCheck(const ConnectionParams& params)
{
    if (!TryStartWarningCheck())
        return false;
    auto* t = new WarningCheckThread(params);
    t->start(QThread::NormalPriority);
    return true;
}

bool StartWarningCheck() { return StartWarningCheck(MainConnectionParams()); }

void RegisterWarningCheck()
{
    SetWarningCheckStarter([] { StartWarningCheck(); });
}

// ---- Full loads -----------------------------------------------------------------------------

bool CheckFullLoadRight()
{
    const int type = vessar::session::state().operatorType();
    if (type == 3 || type == 4 || (type == 2 && vessar::session::state().operatorSet().startsWith(QLatin1Char('1')))) {
        ui::message(QStringLiteral("Недостаточно прав для полной загрузки данных в контроллеры"),
                    QStringLiteral("Ограничение"), ui::Icon::Warning);
        return false;
    }
    return true;
}

bool RequestFullLoad()
{
    if (vessar::session::state().serverOffline()) {
        ui::message(QStringLiteral("Связь с сервером отсутствует."), QStringLiteral("Ошибка"), ui::Icon::Critical);
        return false;
    }
    if (!CheckFullLoadRight())
        return false;
    const ui::Button answer = ui::message(
        QStringLiteral("Внимание! Полная загрузка данных может занять значительное время.\nНачать полную загрузку данных?"),
        QStringLiteral("Загрузка данных"), ui::Icon::Information, {ui::Button::Yes, ui::Button::No}, ui::Button::No);
    if (answer != ui::Button::Yes)
        return false;
    DbExec(pFIBDatabase1(), QStringLiteral("UPDATE fb_dvs SET rel=2 WHERE rel=1"));
    SetWarnFullLoadNeeded(false);
    PendingLoadBar::instance().setButtonVisible(false);
    return true;
}

bool fullupdatedvs(const QString& id, bool ask)
{
    Session& db = pFIBDatabase1();
    const Result row = DbQuery(db, QStringLiteral("SELECT rel,kcap,tpn FROM fb_dvs WHERE id=:id"), {{QStringLiteral("id"), id}});
    const int rel = row.isEmpty() ? 3 : row.value(0, 0).toInt();
    const qint64 keys = ControllerKeyCount(db, id);

    if (rel == 2) {
        ui::message(QStringLiteral("В данный контроллер полная загрузка уже выполняется. Дождитесь завершения операции."),
                    QStringLiteral("Ошибка"), ui::Icon::Critical);
        return false;
    }
    if (row.isEmpty()) {
        ui::message(QStringLiteral("Загрузка невозможна. Попробуйте повторить попытку позже."), QStringLiteral("Ошибка"),
                    ui::Icon::Critical);
        return false;
    }
    const int capacity = ControllerKeyCapacity(id, row.value(0, 1).toInt(), row.value(0, 2).toInt(), true);
    if (capacity < keys) {
        ui::message(QStringLiteral("Загрузка невозможна. В контроллере не хватит места для добавления всех ключей."),
                    QStringLiteral("Ошибка"), ui::Icon::Critical);
        return false;
    }
    const qint64 limited = DbScalar(db, QStringLiteral(
        "select count(a.id) from fb_key a left join fb_tdg b ON (a.guid=b.userid) where b.td in "
        "(SELECT c.ob FROM fb_odo2 c WHERE c.kont=:dvs) AND a.flag3=0 AND a.flag1 is not null AND a.flag1<>255 "
        "AND b.flag1=a.dn"), {{QStringLiteral("dvs"), id}}, 0).toLongLong();
    if (limited > 0)
        ui::message(QStringLiteral("Внимание! В загружаемых ключах содержаться ключи с установленным лимитом проходов.\n"
                                   "Будут установлены начальные лимиты проходов."),
                    QStringLiteral("Загрузка данных"), ui::Icon::Information);
    if (ask) {
        const ui::Button answer = ui::message(
            QStringLiteral("Внимание! Полная загрузка данных может занять значительное время.\n"
                           "Во избежание сбоев в работе, проход через контроллер в это время рекомендуется запретить.\n"
                           "Начать загрузку данных?"),
            QStringLiteral("Загрузка данных"), ui::Icon::Question, {ui::Button::Yes, ui::Button::No}, ui::Button::No);
        if (answer != ui::Button::Yes)
            return false;
    }
    DbExec(db, QStringLiteral("UPDATE fb_dvs SET rel=2 WHERE id=:id"), {{QStringLiteral("id"), id}});
    waitupdate();
    return true;
}

} // namespace vessar::devices
