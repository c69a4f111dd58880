#include "devices/changequeue.h"

#include "devices/controllers.h"
#include "devices/log.h"
#include "devices/warningcheckthread.h"
#include "mainwindow/controllerwarnings.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/linkmonitor.h"

#include <QSet>

#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include <soci/soci.h>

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

namespace {

// "INSERT ... SELECT" of `rows` queue entries of the type, ids :i0.. and flags :f0.., written in
// the order they are numbered.
QString blockInsert(int type_upd, int rows)
{
    QStringList parts;
    for (int i = 0; i < rows; ++i)
        parts << QStringLiteral("SELECT %1 AS n,CAST(:i%1 AS VARCHAR(64)) AS i,CAST(:f%1 AS SMALLINT) AS f FROM rdb$database").arg(i);
    return QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) SELECT %1,i,f,'now' FROM (").arg(type_upd)
        + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") ORDER BY n");
}

} // namespace

void QueueServerChangesOn(Session& session, int type_upd, const QVector<QueuedChange>& changes,
                          const std::function<void()>& everyHundred, QSet<QString>* waitingIds)
{
    // Each id at its last place.
    QVector<QueuedChange> last;
    QSet<QString> seen;
    for (qsizetype i = changes.size() - 1; i >= 0; --i)
        if (!seen.contains(changes[i].id)) {
            seen.insert(changes[i].id);
            last.prepend(changes[i]);
        }
    if (last.isEmpty())
        return;
    constexpr int kChunk = 100;
    WithLinkHook([&] {
        // The waiting entries go first (the ids are distinct, so the order of deletes and inserts
        // does not matter). A hundred ids or fewer: one delete naming them, one pass over the
        // queue. More: one read of the queue's ids of the type, then a delete per hundred of those
        // found waiting, instead of a pass over the queue per hundred.
        QStringList waiting;
        if (waitingIds) {
            for (const QueuedChange& c : last)
                if (waitingIds->remove(c.id))
                    waiting << c.id;
        } else if (last.size() <= kChunk) {
            for (const QueuedChange& c : last)
                waiting << c.id;
        } else {
            const QSet<QString> found = WaitingQueueIds(session, type_upd);
            for (const QueuedChange& c : last)
                if (found.contains(c.id))
                    waiting << c.id;
        }
        for (qsizetype from = 0; from < waiting.size(); from += kChunk) {
            Params del{{QStringLiteral("t"), type_upd}};
            QStringList names;
            for (qsizetype i = from; i < std::min(waiting.size(), from + kChunk); ++i) {
                names << QStringLiteral(":d%1").arg(i - from);
                del.set(names.last().mid(1), waiting[i]);
            }
            session.exec(QStringLiteral("DELETE FROM fb_upd WHERE type_upd=:t AND id_upd IN (") + names.join(QLatin1Char(','))
                             + QLatin1Char(')'),
                         del);
        }
        // The entries a hundred to a statement, in their order: one INSERT ... SELECT over a hundred
        // rows of parameters, prepared once for the full blocks and once for a shorter last one.
        // (A statement may name at most 256 tables; a hundred rows name a little over 200.)
        soci::session& sql = session.raw();
        std::vector<std::string> ids(kChunk);
        std::vector<int> flags(kChunk);
        std::optional<soci::statement> full, rest;
        auto prepared = [&](std::optional<soci::statement>& st, int rows) -> soci::statement& {
            if (!st) {
                st.emplace(sql);
                for (int i = 0; i < rows; ++i) {
                    st->exchange(soci::use(ids[i], "i" + std::to_string(i)));
                    st->exchange(soci::use(flags[i], "f" + std::to_string(i)));
                }
                st->alloc();
                st->prepare(blockInsert(type_upd, rows).toStdString());
                st->define_and_bind();
            }
            return *st;
        };
        try {
            struct Release {
                std::optional<soci::statement>& a;
                std::optional<soci::statement>& b;
                ~Release()
                {
                    for (auto* st : {&a, &b})
                        if (*st)
                            vessar::db::releaseStatement(**st);
                }
            } release{full, rest};
            for (qsizetype from = 0; from < last.size(); from += kChunk) {
                const int rows = int(std::min<qsizetype>(kChunk, last.size() - from));
                for (int i = 0; i < rows; ++i) {
                    ids[i] = last[from + i].id.toStdString();
                    flags[i] = last[from + i].flag;
                }
                prepared(rows == kChunk ? full : rest, rows).execute(true);
                if (waitingIds)
                    for (int i = 0; i < rows; ++i)
                        waitingIds->insert(last[from + i].id); // waiting now, for the run's later blocks
                if (everyHundred && rows == kChunk)
                    everyHundred();
            }
        } catch (const soci::soci_error& e) {
            throw vessar::db::toDbError(e);
        }
    });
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
