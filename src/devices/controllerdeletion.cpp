/*
 * Deletes a controller, and for a two-point one its partner, from the database and then tells the
 * server. DeleteController runs the whole sequence: it works out the kind and the partner id, asks
 * the operator, deletes each point in a transaction of its own through DeletePointRows, and only
 * after the commits sends "deldvs" for the points that went. DeletionKindOf and DeletionStatements
 * decide which tables are touched. A database failure stops the loop, while a refusal by the
 * server is only reported, since the rows are already gone by then.
 */
#include "devices/controllerdeletion.h"

#include "devices/changequeue.h"
#include "devices/controllers.h"
#include "devices/log.h"
#include "devices/planservice.h"
#include "platform/dialogs/messages.h"
#include "platform/text/network.h"
#include "session/dbconnections.h"
#include "session/journal.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"
#include "platform/db/operatorerror.h"

namespace ui = vessar::ui;

namespace vessar::devices {

namespace {

const QString kDeleteCaption = QStringLiteral("Удаление контроллера");
const QString kDoneCaption = QStringLiteral("Удалить контроллер");

// What "deldvs" came to, as a text for the operator; empty when the server took it.
QString sendDeldvs(const QString& id)
{
    // An empty result means success, so each other path has to return some text. After Sent the
    // server's own error is passed on, and the default case falls back to a fixed sentence when no
    // error text was set.
    vessar::session::jsonansw answ;
    const auto sent = vessar::session::ExecServerCommand(QStringLiteral("deldvs|") + id, false, QString(), answ, 0);
    switch (sent) {
    case vessar::session::ExecResult::Sent:
        return answ.error;
    case vessar::session::ExecResult::Offline:
        return QStringLiteral("связь с сервером отсутствует");
    case vessar::session::ExecResult::Busy:
        return QStringLiteral("сервер занят другой командой");
    default:
        return answ.error.isEmpty() ? QStringLiteral("команда не отправлена") : answ.error;
    }
}

} // namespace

// The CAN test comes first and outweighs tpn: a CAN id is treated as CAN even when its row carries
// a passage point number.
DeletionKind DeletionKindOf(const QString& id, int tpn)
{
    if (IsCanController(id))
        return DeletionKind::Can;
    return tpn > 0 ? DeletionKind::TwoPoint : DeletionKind::Single;
}

// The two points have neighbouring ids. With tpn 1 the partner is one above, with another positive
// tpn one below: "000ABC112300" with tpn 2 gives "000ABC1122FF". Zero, a negative tpn or an
// invalid id has no partner.
QString PartnerPointId(const QString& id, int tpn)
{
    if (tpn <= 0 || !IsValidControllerId(id))
        return {};
    if (tpn == 1)
        return SecondPointId(id);
    const quint64 v = id.toULongLong(nullptr, 16);
    // Subtracting one from zero would wrap round to the largest unsigned value and give an id that
    // belongs to no partner.
    if (v == 0)
        return {};
    // Padded to twelve digits and set in upper case, so the text can be compared with stored ids.
    return QStringLiteral("%1").arg(v - 1, 12, 16, QLatin1Char('0')).toUpper();
}

QString SubDevicePlanKeyPrefix(const QString& id)
{
    // For this model the keys begin with the last six digits only: "000B3C112233" gives "112233".
    // Other ids are used whole.
    return id.startsWith(QLatin1String("000B3C")) ? id.mid(6) : id;
}

// The same parameter name serves all statements, but DeletePointRows binds the sub-device pattern
// instead of the id wherever the text contains LIKE, so a statement added here with LIKE gets the
// pattern too. A CAN device loses only its scheme rows and its own row; fb_ntf is cleared only for
// two-point controllers.
QStringList DeletionStatements(DeletionKind kind)
{
    const QString scheme = QStringLiteral("DELETE FROM fb_odo2 WHERE kont=:uid");
    const QString row = QStringLiteral("DELETE FROM fb_dvs WHERE id=:uid");
    if (kind == DeletionKind::Can)
        return {scheme, row};
    QStringList s{scheme,
                  QStringLiteral("DELETE FROM fb_gzn2 WHERE kont=:uid"),
                  QStringLiteral("DELETE FROM fb_fal WHERE mdvs=:uid"),
                  QStringLiteral("DELETE FROM fb_fal WHERE cdvs=:uid"),
                  QStringLiteral("DELETE FROM fb_pld WHERE id=:uid"),
                  QStringLiteral("DELETE FROM fb_pld WHERE id LIKE CAST(:uid AS VARCHAR(40)) ESCAPE '\\'"),
                  QStringLiteral("DELETE FROM linia_cdv WHERE dvs=:uid"),
                  QStringLiteral("DELETE FROM smartec_dvs WHERE dvs=:uid"),
                  QStringLiteral("DELETE FROM fb_hst WHERE dvs=:uid")};
    if (kind == DeletionKind::TwoPoint)
        s << QStringLiteral("DELETE FROM fb_ntf WHERE dvs=:uid");
    // The controller's own row goes last, after the rows that refer to it.
    s << row;
    return s;
}

// Expects the caller to hold an open transaction: it neither commits nor rolls back, and the lock
// taken by the first update lasts only as long as that transaction.
PointDeletion DeletePointRows(vessar::db::Session& session, const QString& id, DeletionKind kind)
{
    // The point's row first: locked from here on; a point another workstation deleted is left
    // alone, with nothing journalled.
    if (session.exec(QStringLiteral("UPDATE fb_dvs SET name=name WHERE id=:uid"), {{"uid", id}}) == 0)
        return {.gone = true};
    // A CAN device keeps its plan rows, but its icons leave the plans all the same.
    // The sub-device rows are matched by their key and an escaped "_", so that no other
    // controller's rows can fall under the pattern.
    const QString subPattern = SubDevicePlanKeyPrefix(id) + QStringLiteral("\\_%");
    // Counted before the deletes, which would remove the very rows looked for. For "112233" the
    // pattern finds "112233_1" but not "1122334", since the escaped underscore must match
    // literally.
    bool plans = session.scalar(QStringLiteral("SELECT COUNT(*) FROM fb_pld WHERE id=:uid OR id LIKE CAST(:sub AS VARCHAR(40)) ESCAPE '\\'"),
                                {{"uid", id}, {"sub", subPattern}}, 0).toInt() > 0;
    for (const QString& sql : DeletionStatements(kind))
        session.exec(sql, {{"uid", sql.contains(QLatin1String("LIKE")) ? subPattern : id}});
    // Written through the same session before the caller commits, so the entry is made only for a
    // point whose row was found.
    vessar::session::WriteJournalRow(session, QStringLiteral("Удален контроллер \"") + vessar::text::FormatMac(id)
                                                  + QStringLiteral("\""), 0);
    return {.plans = plans};
}

// Returns true once at least one point is gone from the database, even if its partner failed or
// the server refused the command. An offline server, a refusal by the operator or a failure on the
// chosen point gives false.
bool DeleteController(const QString& macText, const QString& tpnText, const DeletionContext& ctx)
{
    if (vessar::session::state().serverOffline()) {
        ui::message(QStringLiteral("Связь с сервером отсутствует."), QStringLiteral("Ошибка"), ui::Icon::Critical);
        return false;
    }
    const QString id = vessar::text::RemoveColons(macText.trimmed());
    if (id.isEmpty())
        return false;
    bool tpnOk = false;
    // A text that is no number counts as 0, which makes the controller a single one unless its id
    // says CAN.
    int tpn = tpnText.trimmed().toInt(&tpnOk);
    if (!tpnOk)
        tpn = 0;
    vessar::db::Session& db = ctx.database ? ctx.database() : vessar::session::pFIBDatabase1();
    const DeletionKind kind = DeletionKindOf(id, tpn);
    const QString mac = vessar::text::FormatMac(id);
    const QString partner = kind == DeletionKind::TwoPoint ? PartnerPointId(id, tpn) : QString();

    QStringList notifiers;
    QString question;
    try {
        // The controllers to be notified must be collected now, because the fb_fal rows that name
        // them are deleted along with the point. CAN devices skip this, as their deletion leaves
        // fb_fal alone.
        if (kind != DeletionKind::Can) {
            const vessar::db::Result r = db.query(QStringLiteral("SELECT DISTINCT mdvs FROM fb_fal WHERE cdvs=:v1"), {{"v1", id}});
            for (int i = 0; i < r.size(); ++i)
                if (!r.value(i, 0).toString().trimmed().isEmpty())
                    notifiers << r.value(i, 0).toString().trimmed();
        }
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcDevices) << "fire-alarm links not read:" << e.message();
        ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось удалить контроллер")), QStringLiteral("Ошибка"), ui::Icon::Critical);
        return false;
    }
    switch (kind) {
    case DeletionKind::Can:
        question = QStringLiteral("Вы действительно хотите удалить CAN контроллер \"") + mac + QStringLiteral("\"?");
        break;
    case DeletionKind::Single:
        question = QStringLiteral("Вы действительно хотите удалить контроллер \"") + mac + QStringLiteral("\"?");
        break;
    case DeletionKind::TwoPoint:
        question = QStringLiteral("Данный контроллер работает в режиме двух точек прохода.\r\nБудут удалены следующие точки прохода:\r\n")
            + mac + QStringLiteral("\r\n") + vessar::text::FormatMac(partner) + QStringLiteral("\r\nПродолжить удаление?");
        break;
    }
    // No is the preselected button, and another answer than Yes leaves before anything has been
    // written.
    if (ui::message(question, kDeleteCaption, ui::Icon::Question, {ui::Button::Yes, ui::Button::No}, ui::Button::No)
        != ui::Button::Yes)
        return false;

    // The chosen point stands first, and the steps below count on it: the notifiers are queued
    // with it, and if it fails or is already gone, the partner is not touched.
    QStringList points{id};
    if (!partner.isEmpty())
        points << partner;
    bool plansChanged = false;
    QStringList deleted;
    QString failure;
    for (const QString& point : std::as_const(points)) {
        try {
            // One transaction for each point, so a failure on the partner does not bring back the
            // chosen point once that is committed.
            vessar::db::Transaction tx(db);
            // The controllers whose fire alarm notified the deleted point must learn it.
            if (point == id)
                for (const QString& m : std::as_const(notifiers))
                    QueueServerChangeOn(db, UpdController, m, UpdAddedOrChanged, true);
            const PointDeletion done = DeletePointRows(db, point, kind);
            if (done.gone) {
                // Rolled back, its queue entries with it; the server is not told either. The chosen
                // point gone means the whole controller went on another workstation.
                if (point == id) {
                    qCInfo(lcDevices) << "controller" << point << "already deleted elsewhere";
                    if (ctx.refresh)
                        ctx.refresh();
                    ui::message(QStringLiteral("Контроллер \"") + mac + QStringLiteral("\" уже удален на другом рабочем месте."),
                                QStringLiteral("Ошибка"), ui::Icon::Critical);
                    return false;
                }
                // Only the partner can get here. It is skipped and the deletion of the chosen
                // point stands.
                continue;
            }
            plansChanged = done.plans || plansChanged;
            tx.commit();
            // Added only after the commit, so the list holds just those points that are really
            // gone and may be reported to the server.
            deleted << point;
        } catch (const vessar::db::DbError& e) {
            qCWarning(lcDevices) << "controller" << point << "not deleted:" << e.message();
            // The message names the point that failed; for a partner it is shown even though the
            // chosen point has been deleted.
            failure = vessar::db::OperatorDbErrorText(e, QStringLiteral("Контроллер \"") + vessar::text::FormatMac(point)
                                                   + QStringLiteral("\" не удален, его записи в базе данных не изменены"));
            break;
        }
    }

    QStringList refused;
    if (!deleted.isEmpty()) {
        // The first entry is the chosen point, since the loop gets to the partner only after
        // committing it.
        const QString first = sendDeldvs(deleted.first());
        if (!first.isEmpty())
            refused << vessar::text::FormatMac(deleted.first()) + QStringLiteral(": ") + first;
    }
    if (ctx.refresh)
        ctx.refresh();
    // Done once after both points and only if one of them had icons on a plan.
    if (plansChanged)
        RebuildPlans(ctx.window);
    if (deleted.size() > 1) {
        const QString second = sendDeldvs(deleted.at(1));
        if (!second.isEmpty())
            refused << vessar::text::FormatMac(deleted.at(1)) + QStringLiteral(": ") + second;
    }
    try {
        // A failure here is only logged: the deletion is already settled, and the operator must
        // still see its result below.
        waitupdate();
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcDevices) << "pending-load state not refreshed:" << e.message();
    }
    // A database failure is shown in place of a server refusal. The result is still true when the
    // chosen point went and only the partner stayed.
    if (!failure.isEmpty()) {
        ui::message(failure, QStringLiteral("Ошибка"), ui::Icon::Critical);
        return !deleted.isEmpty();
    }
    if (!refused.isEmpty()) {
        ui::message(QStringLiteral("Контроллер удален из базы данных, но сервер не принял команду удаления:\r\n")
                        + refused.join(QStringLiteral("\r\n")),
                    kDoneCaption, ui::Icon::Warning);
        return true;
    }
    ui::message(QStringLiteral("Контроллер удален!"), kDoneCaption, ui::Icon::Information);
    return true;
}

} // namespace vessar::devices
