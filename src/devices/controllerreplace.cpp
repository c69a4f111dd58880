/*
 * Replaces one controller by another: sends the source's settings to the target, moves database
 * references from the old id to the new one, requests a full load of the target and deletes the
 * source's row. ReplaceController makes the checks, asks the operator and calls copysetup and then
 * changedvsindb, stopping when either fails. Both report by text, OK or a message beginning with
 * ERROR, a mark that is searched for and stripped before logging. The setdvs parameters come from
 * an exchangeable encoder, and copysetup then overwrites those that it sets itself.
 */
#include "devices/controllerreplace.h"

#include "devices/changequeue.h"
#include "devices/controllerdeletion.h"
#include "devices/controllersettingscodec.h"
#include "devices/log.h"
#include "devices/planservice.h"
#include "platform/dialogs/messages.h"
#include "platform/text/network.h"
#include "session/dbconnections.h"
#include "session/journal.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"
#include "session/workerwait.h"

#include <QTime>

namespace ui = vessar::ui;

namespace vessar::devices {

namespace {

const QString kCaption = QStringLiteral("Замена контроллера");

QString hex2(int v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }
QString hex4(int v) { return QStringLiteral("%1").arg(v & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper(); }

} // namespace

// ReplaceController accepts a pair only when these numbers are equal; one point of a two-point
// controller counts half. A 3A id with tpn 0 gives 500, a 3BF0 id with tpn 2 gives 5000, and an id
// matching neither gives 2000 or 1000. The comparison is case-sensitive, so the id must hold
// upper-case digits.
int ReplacementCapacityClass(const QString& id, int tpn)
{
    int c = 2000;
    if (id.mid(4, 4) == QLatin1String("3BF0"))
        c = 10000;
    else if (id.mid(4, 2) == QLatin1String("3A"))
        c = 500;
    return tpn > 0 ? c / 2 : c;
}

QStringList DefaultCopySetupParams(const DvsRow& stored, const QString& targetId, const CopySetupCodes& codes)
{
    DvsRow row = stored;
    // The id is changed before the parameters are built, so that they are made for the target and
    // not for the source.
    row.id = targetId;
    QStringList params = SetdvsParams(row, SetdvsOptions{});
    // The option block (16 bytes) and the extended one (22 bytes) carry the copy's own fire code and
    // key filter digits instead of those the page save derives from the model.
    QString options = params.value(2);
    // 76 hexadecimal digits are the 38 bytes of both blocks, so offset 24 is byte 12 and offset 72
    // is byte 36, counted from 0. A text of another length goes on unpatched, since these offsets
    // would hit other fields in it.
    if (options.size() == 76 && codes.fireCode.size() == 2 && codes.keyFilterDigits.size() == 2) {
        options.replace(24, 2, codes.keyFilterDigits);
        options.replace(28, 2, codes.fireCode);
        // A reader that waits for no confirmation keeps "00" there, as on the page save.
        if (stored.cfr_T1 != 0)
            options.replace(50, 2, QLatin1Char('0') + codes.keyFilterDigits.at(0));
        // With the digits "12", reader 1 gets 01 at offset 50 and reader 2 gets 02 at offset 58.
        if (stored.cfr_T2 != 0)
            options.replace(58, 2, QLatin1Char('0') + codes.keyFilterDigits.at(1));
        options.replace(72, 2, codes.fireCode);
        params[2] = options;
    }
    return params;
}

// Returned by reference so that another encoder can be assigned; if an empty one is set, copysetup
// reports an error instead of calling it.
CopySetupEncoder& copySetupEncoder()
{
    static CopySetupEncoder encoder = DefaultCopySetupParams;
    return encoder;
}

// The order matters: copysetup leaves out tpn, nmode and port by their positions 29, 31 and 32,
// counted from 0. A column inserted before them shifts those numbers, so add new ones at the end
// or change the numbers too.
QStringList CopySetupColumns()
{
    return QStringLiteral("vtype,vor,vgk,vbk,vti,vto,vtc,vbt,wint,vsd,flag1,flag2,flag3,flag4,flag5,remote,cfr_b,cfr_t,cfr_t1,cfr_t2,"
                          "cfr_a1,cfr_a2,vot,flag6,flag7,flag8,gsms,falarm,flag9,tpn,rfid,nmode,port,hst_o,hst_c,hst_u,thr,tdf,"
                          "cfr_port,temp_sens,mmacoff,asec,cfr_b2,cfr_td,cfr_td2,cfr_port2")
        .split(QLatin1Char(','));
}

CopySetupCodes CopySetupCodesOf(const DvsRow& stored)
{
    CopySetupCodes c;
    // A second point gets fire code 00 whatever falarm holds; this test must stay ahead of the
    // falarm ones.
    if (stored.tpn == 2)
        c.fireCode = QStringLiteral("00");
    else if (stored.falarm == 1)
        c.fireCode = QStringLiteral("51");
    else if (stored.falarm == 2)
        c.fireCode = QStringLiteral("52");
    else
        c.fireCode = QStringLiteral("00");
    // flag7 keeps the digit of reader 1 high and that of reader 2 low; an empty one waits for all keys.
    c.keyFilterDigits = stored.flag7 == 0 ? QStringLiteral("11") : hex2(stored.flag7);
    return c;
}

// Makes 36 hexadecimal digits, 18 bytes: the thr byte, three zero bytes, two ports of two bytes,
// the mmacoff byte and nine zero bytes. A port column is negative when its request is unticked, so
// only the number is taken: 7714 and -7714 both give 1E22.
QString CopySetupPassThroughBlock(const DvsRow& stored)
{
    return (stored.thr == 1 ? QStringLiteral("DA") : QStringLiteral("00")) + QStringLiteral("000000") + hex4(qAbs(stored.cfr_port))
        + hex4(qAbs(stored.cfr_port2)) + (stored.mmacoff != 0 ? QStringLiteral("01") : QStringLiteral("00"))
        + QString(18, QLatin1Char('0'));
}

// An empty result means the block does not apply: it is made only for vtype 1, 2 and 7 with tpn 0.
// An asec text of fewer than 6 digits, or of 7, gives the all-zero block.
QString CopySetupGuardBlock(const DvsRow& stored)
{
    if (!(stored.vtype == 1 || stored.vtype == 2 || stored.vtype == 7) || stored.tpn != 0)
        return {};
    const QString a = stored.asec.trimmed().toUpper();
    if (a.size() != 6 && a.size() < 8)
        return QStringLiteral("00000000");
    auto byte = [&a](int i) { return a.mid(i * 2, 2).toInt(nullptr, 16); };
    // A value beyond its range falls back to 0, not to the limit. "010305" gives 01000000: 3 is
    // over 2, 5 is over 3, and without a fourth byte the minutes stay 00.
    const int in3 = byte(0) > 2 ? 0 : byte(0);
    const int in4 = byte(1) > 2 ? 0 : byte(1);
    const int out = byte(2) > 3 ? 0 : byte(2);
    QString minutes = QStringLiteral("00");
    // FF is tested first and kept, because the cap at 60 would turn it into 3C. "0102035A" ends in
    // 5A, which is 90, and so gives 0102033C.
    if (a.size() >= 8)
        minutes = a.mid(6, 2) == QLatin1String("FF") ? QStringLiteral("FF") : hex2(qMin(60, byte(3)));
    return hex2(in3) + hex2(in4) + hex2(out) + minutes;
}

// The setdvs task runs before the database update, so a task that fails leaves the target's row as
// it was. A DbError from either statement is caught here and returned as an ERROR text.
QString copysetup(vessar::db::Session& session, const QString& source, const QString& target, const ReplaceTaskRunner& runTask)
{
    const QStringList columns = CopySetupColumns();
    vessar::db::Result r;
    try {
        r = session.query(QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM fb_dvs WHERE id=:mac"),
                          {{"mac", source}});
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcDevices) << "source settings not read:" << e.message();
        return QStringLiteral("ERRORНе удалось считать настройки исходного контроллера");
    }
    if (r.isEmpty())
        return QStringLiteral("ERRORНе удалось считать настройки исходного контроллера");
    const DvsRow stored = DvsRowFromResult(r, 0);
    if (stored.vtype == 9)
        return QStringLiteral("ERRORТип точки прохода \"Плата контроля\" не поддерживается");
    if (stored.vtype == 13)
        return QStringLiteral("ERRORТип точки прохода \"Термодатчик\" не поддерживается");
    const CopySetupEncoder& encoder = copySetupEncoder();
    if (!encoder)
        return QStringLiteral("ERRORНе удалось составить настройки контроллера");
    QStringList params = encoder(stored, target, CopySetupCodesOf(stored));
    if (params.size() < 7)
        return QStringLiteral("ERRORНе удалось составить настройки контроллера");
    // Of the encoder's list only indexes 1 and 2 survive, sent as param2 and param3. The other
    // five are set here, so an exchanged encoder has no say in them.
    params[0] = target;
    params[3].clear();
    params[4] = stored.rfid;
    params[5] = CopySetupPassThroughBlock(stored);
    params[6] = CopySetupGuardBlock(stored);
    vessar::session::JsonMembers m{{QStringLiteral("command"), QStringLiteral("setdvs")}};
    for (int i = 0; i < 7; ++i)
        m.append({QStringLiteral("param%1").arg(i + 1), params.at(i)});
    m.append({QStringLiteral("accesskey"), vessar::session::state().serverAccessKey()});
    const vessar::session::TaskOutcome out = runTask(vessar::session::MakeJsonObjectText(m), 20);
    if (!out.ok())
        return QStringLiteral("ERRORНе удалось записать настройки в целевой контроллер");

    // The stored values go over as they are; tpn, nmode and port stay the target's own.
    QStringList sets;
    vessar::db::Params p;
    for (int i = 0; i < columns.size(); ++i) {
        if (i == 29 || i == 31 || i == 32)
            continue;
        sets << columns.at(i) + QStringLiteral("=:v") + QString::number(i);
        p.set(QStringLiteral("v") + QString::number(i), r.value(0, i));
    }
    p.set(QStringLiteral("mac"), target);
    try {
        session.exec(QStringLiteral("UPDATE fb_dvs SET ") + sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE id=:mac"), p);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcDevices) << "target settings not stored:" << e.message();
        return QStringLiteral("ERRORНе удалось записать настройки в БД (") + e.message() + QStringLiteral(")");
    }
    return QStringLiteral("OK");
}

// fb_fal appears twice because a controller can stand on either side of a fire alarm link. The
// fb_pld step matches the whole id, and changedvsindb moves the sub-device keys itself. fb_dvs is
// not among the steps: ReplaceController deletes the source's row there at the end.
QVector<RenameStep> RenameSteps()
{
    auto s = [](const char* table, const char* sql) { return RenameStep{QString::fromLatin1(table), QString::fromLatin1(sql)}; };
    return {s("fb_fal", "UPDATE fb_fal SET cdvs=:newmac WHERE cdvs=:oldmac"),
            s("fb_fal", "UPDATE fb_fal SET mdvs=:newmac WHERE mdvs=:oldmac"),
            s("fb_odo2", "UPDATE fb_odo2 SET kont=:newmac WHERE kont=:oldmac"),
            s("fb_gzn2", "UPDATE fb_gzn2 SET kont=:newmac WHERE kont=:oldmac"),
            s("fb_pld", "UPDATE fb_pld SET id=:newmac WHERE id=:oldmac"),
            s("linia_cdv", "UPDATE linia_cdv SET dvs=:newmac WHERE dvs=:oldmac"),
            s("smartec_dvs", "UPDATE smartec_dvs SET dvs=:newmac WHERE dvs=:oldmac"),
            s("fb_hst", "UPDATE fb_hst SET dvs=:newmac WHERE dvs=:oldmac"),
            s("fb_ntf", "UPDATE fb_ntf SET dvs=:newmac WHERE dvs=:oldmac"),
            s("fb_evn", "UPDATE fb_evn SET dvs=:newmac WHERE dvs=:oldmac")};
}

// The moves share one transaction that is committed last, and table follows the step under way so
// that the error text can name it. plansChanged may be null; it becomes true only after the
// commit.
QString changedvsindb(vessar::db::Session& session, const QString& oldId, const QString& newId, bool* plansChanged)
{
    if (plansChanged)
        *plansChanged = false;
    QString table;
    bool plans = false;
    try {
        vessar::db::Transaction tx(session);
        const vessar::db::Params ids{{"newmac", newId}, {"oldmac", oldId}};
        for (const RenameStep& step : RenameSteps()) {
            table = step.table;
            const long long n = session.exec(step.sql, ids);
            if (step.table == QLatin1String("fb_pld") && n > 0)
                plans = true;
        }
        // Sub-device icons are stored under the controller's key, "_" and their number; they move
        // with the controller, or the plans would show them on a controller that is gone.
        table = QStringLiteral("fb_pld");
        const QString oldKey = SubDevicePlanKeyPrefix(oldId);
        const QString newKey = SubDevicePlanKeyPrefix(newId);
        // A bare underscore in LIKE matches any one character, so it is escaped to stand for
        // itself; otherwise longer keys that merely begin with oldKey would match too. The cast
        // gives the parameter 40 characters whatever the width of id.
        const vessar::db::Result subs = session.query(
            QStringLiteral("SELECT id FROM fb_pld WHERE id LIKE CAST(:pattern AS VARCHAR(40)) ESCAPE '\\'"), {{"pattern", oldKey + QStringLiteral("\\_%")}});
        for (int i = 0; i < subs.size(); ++i) {
            const QString key = subs.value(i, 0).toString().trimmed();
            // With the prefixes 123456 and 654321, the key 123456_3 keeps its tail _3 and becomes
            // 654321_3.
            session.exec(QStringLiteral("UPDATE fb_pld SET id=:newkey WHERE id=:oldkey"),
                         {{"newkey", newKey + key.mid(oldKey.size())}, {"oldkey", key}});
        }
        if (!subs.isEmpty())
            plans = true;
        // The table is created by the server's later versions; the system tables hold its name in
        // capitals, so the test must look for that form.
        table = QStringLiteral("fb_ipd2");
        // Updating a table that does not exist would throw and end the whole move, hence the test
        // first.
        if (session.scalar(QStringLiteral("select 1 from RDB$RELATIONS r WHERE r.RDB$RELATION_NAME='FB_IPD2'"), {}, 0).toInt() == 1)
            session.exec(QStringLiteral("UPDATE fb_ipd2 SET dvs=:newmac WHERE dvs=:oldmac"), ids);
        table = QStringLiteral("fb_upd");
        // Asks for the new id because the first rename step has already changed cdvs in this
        // transaction. DISTINCT keeps a controller with several links from being queued more than
        // once.
        const vessar::db::Result r = session.query(QStringLiteral("SELECT DISTINCT mdvs FROM fb_fal WHERE cdvs=:newmac"), {{"newmac", newId}});
        for (int i = 0; i < r.size(); ++i)
            if (!r.value(i, 0).toString().trimmed().isEmpty())
                QueueServerChangeOn(session, UpdController, r.value(i, 0).toString().trimmed(), UpdAddedOrChanged, true);
        tx.commit();
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcDevices) << "controller references not moved, table" << table << ":" << e.message();
        return QStringLiteral("ERRORНе удалось обновить информацию в таблице ") + table + QStringLiteral(" (") + e.message()
            + QStringLiteral(")");
    }
    if (plansChanged)
        *plansChanged = plans;
    return QStringLiteral("OK");
}

// Skips the leading character and takes 17, the length of twelve digits with five colons between
// them. The list texts must keep that layout, or source and target ids come out wrong.
QString ReplaceItemId(const QString& text) { return vessar::text::RemoveColons(text.mid(1, 17)); }

bool ReplaceController(const QVector<ReplaceListItem>& items, int sourceIndex, int targetIndex, const ReplaceContext& ctx)
{
    if (sourceIndex < 0 || sourceIndex >= items.size()) {
        ui::message(QStringLiteral("Необходимо выбрать исходный контроллер."), kCaption, ui::Icon::Information);
        return false;
    }
    if (targetIndex < 0 || targetIndex >= items.size()) {
        ui::message(QStringLiteral("Необходимо выбрать целевой контроллер."), kCaption, ui::Icon::Information);
        return false;
    }
    if (sourceIndex == targetIndex) {
        ui::message(QStringLiteral("Целевой и исходный контроллеры не должны совпадать."), kCaption, ui::Icon::Critical);
        return false;
    }
    const ReplaceListItem& src = items.at(sourceIndex);
    const ReplaceListItem& dst = items.at(targetIndex);
    const QString source = ReplaceItemId(src.text);
    const QString target = ReplaceItemId(dst.text);
    // PartnerPointId works in both directions, so testing the source is enough: point 1 with an id
    // ending in 56 has its partner at 57, and point 2 ending in 57 has it at 56.
    if ((src.tpn == 1 || src.tpn == 2) && PartnerPointId(source, src.tpn) == target) {
        ui::message(QStringLiteral("Целевой и исходный контроллеры не должны быть точками доступа одного физического контроллера."),
                    kCaption, ui::Icon::Critical);
        return false;
    }
    const int srcClass = ReplacementCapacityClass(source, src.tpn);
    const int dstClass = ReplacementCapacityClass(target, dst.tpn);
    if (srcClass != dstClass) {
        ui::message(QStringLiteral("Несовместимые типы контроллеров."), kCaption, ui::Icon::Critical);
        return false;
    }
    if (ui::message(QStringLiteral("По окончанию замены исходный контроллер ") + src.text
                        + QStringLiteral(" будет полностью удален из системы. Продолжить?"),
                    QStringLiteral("ВНИМАНИЕ!"), ui::Icon::Question, {ui::Button::Yes, ui::Button::No}, ui::Button::No)
        != ui::Button::Yes)
        return false;

    vessar::db::Session& db = ctx.database ? ctx.database() : vessar::session::pFIBDatabase1();
    auto now = [&ctx] { return ctx.timeText ? ctx.timeText() : QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); };
    auto log = [&](const QString& text) {
        if (ctx.log)
            ctx.log(QStringLiteral("[") + now() + QStringLiteral("] ") + text);
    };
    // Matched by busy(false) after the catch, so the early returns have to stay above this line.
    if (ctx.busy)
        ctx.busy(true);
    bool ok = false;
    try {
        vessar::session::LogOperatorAction(QStringLiteral("Начата замена контроллера \"") + src.text + QStringLiteral(" (")
                                               + QString::number(srcClass) + QStringLiteral(")\" на контроллер \"") + dst.text
                                               + QStringLiteral(" (") + QString::number(dstClass) + QStringLiteral(")\""),
                                           1);
        log(QStringLiteral("Переносим настройки исходного контроллера в целевой контроллер."));
        QString result = copysetup(db, source, target, ctx.runTask);
        if (result.contains(QLatin1String("ERROR"))) {
            log(QStringLiteral("ОШИБКА - ") + QString(result).remove(QStringLiteral("ERROR")));
        } else {
            log(QStringLiteral("ВЫПОЛНЕНО"));
            log(QStringLiteral("Заменяем информацию об исходном контроллере на информацию о целевом контроллере в базе данных."));
            bool plans = false;
            // The rename carries the event journal with it, which can be long: it runs on a session
            // of its own on a worker while the page keeps painting its log.
            if (ctx.database) {
                // A database given by the caller is used directly on this thread; the worker
                // branch would connect with the main connection's parameters instead.
                result = changedvsindb(db, source, target, &plans);
            } else {
                const vessar::db::ConnectionParams params = vessar::session::MainConnectionParams();
                // The worker fills result and plans by reference, so they must not be read before
                // the wait has ended.
                vessar::session::RunOnWorkerAndWait([&] {
                    std::unique_ptr<vessar::db::Session> worker = vessar::session::OpenWorkerSession(params);
                    result = changedvsindb(*worker, source, target, &plans);
                });
            }
            if (result.contains(QLatin1String("ERROR"))) {
                log(QStringLiteral("ОШИБКА - ") + QString(result).remove(QStringLiteral("ERROR")));
            } else {
                log(QStringLiteral("ВЫПОЛНЕНО"));
                // Rebuilt after the commit, when the plan rows already hold the new id.
                if (plans)
                    RebuildPlans(ctx.window);
                log(QStringLiteral("Выполняем полную загрузку в целевой контроллер."));
                db.exec(QStringLiteral("UPDATE fb_dvs SET rel=1 WHERE id=:mac"), {{"mac", target}});
                const bool requested = fullupdatedvs(target, false);
                // The load request may be refused (a load running, keys that do not fit); that is
                // said in the log, or the operator would take the new controller for loaded.
                qCInfo(lcDevices) << "full load of the replacement" << target << (requested ? "requested" : "refused");
                // A refused load does not stop the replacement: the references already belong to
                // the target, so the source is removed either way.
                if (!requested)
                    log(QStringLiteral("Полная загрузка целевого контроллера не запрошена."));
                log(QStringLiteral("Удаляем информацию об исходном контроллере из базы данных."));
                // Comes after the move, so the rows changedvsindb handles already name the target.
                // That move is committed by now, and a DbError from here on does not bring it
                // back.
                db.exec(QStringLiteral("DELETE FROM fb_dvs WHERE id=:mac"), {{"mac", source}});
                vessar::session::LogOperatorAction(QStringLiteral("Удален контроллер \"") + source + QStringLiteral("\""), 0);
                vessar::session::jsonansw answ;
                vessar::session::ExecServerCommand(QStringLiteral("deldvs|") + source, false, QString(), answ, 0);
                // The source's row is already deleted, so an error from the server is only logged
                // and the result still counts as success.
                if (!answ.error.isEmpty())
                    log(QStringLiteral("Сервер не принял команду удаления: ") + answ.error);
                log(QStringLiteral("ВЫПОЛНЕНО"));
                // Set last, so that a DbError in any step above leaves it false and the closing
                // message tells of a failure.
                ok = true;
            }
        }
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcDevices) << "replacement ended by a database error:" << e.message();
        log(QStringLiteral("ОШИБКА - ") + e.message());
    }
    if (ctx.busy)
        ctx.busy(false);
    ui::message(ok ? QStringLiteral("Замена контроллера успешно выполнена.") : QStringLiteral("Не удалось выполнить замену контроллера."),
                kCaption, ui::Icon::Information);
    return ok;
}

} // namespace vessar::devices
