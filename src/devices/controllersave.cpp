/*
 * Saves a controller's settings and hands the outcome back as a value for the caller to show. An
 * ordinary save runs in a fixed order: check, write the fire links, run the server task, store the
 * rows, refresh the pending-load state, send the time shift. A refusal, a failed task or a failed
 * store ends it early, and a failed task also puts the former links back. A CAN device takes a
 * shorter path: one command through the supplied executor, then a database write whose extent
 * depends on the device's answer.
 */
#include "devices/controllersave.h"

#include "platform/db/operatorerror.h"
#include "devices/changequeue.h"
#include "devices/log.h"
#include "platform/text/network.h"
#include "platform/text/numbers.h"
#include "platform/text/storabletext.h"
#include "devices/cancommand.h"
#include "session/journal.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"

namespace vessar::devices {

namespace {

const QString kWarningLine = QStringLiteral("ВНИМАНИЕ! Контроллер может содержать неактульные настройки!");

// The message constants are plain char arrays holding Cyrillic text, so they are decoded
// explicitly as UTF-8.
QString tr8(const char* s) { return QString::fromUtf8(s); }

// Stands in when SaveServer::sendCommand is empty. A command that was sent can still be answered
// with an error, so both the send result and the answer are tested.
bool sendCommandDefault(const QString& command)
{
    vessar::session::jsonansw answ;
    const auto result = vessar::session::ExecServerCommand(command, false, QString(), answ, 0);
    return result == vessar::session::ExecResult::Sent && answ.error.isEmpty();
}

SaveReport report(SaveReport::Kind kind, const QString& text, const QString& caption, bool error)
{
    SaveReport r;
    r.kind = kind;
    r.text = text;
    r.caption = caption;
    r.error = error;
    return r;
}

} // namespace

// The general text pads the code to three digits behind a fixed 1, so code 7 reads "№1007". Code
// 11 would get the same number from that rule; it has its own branch because its text leaves out
// the warning about outdated settings.
QString SaveFailureText(int code)
{
    if (code == 0)
        return QStringLiteral("Неизвестная ошибка записи данных в контроллер.\r\n") + kWarningLine;
    if (code == 11)
        return QStringLiteral("Ошибка записи данных в контроллер №1011");
    if (code == 139)
        return QStringLiteral("Неизвестная ошибка записи данных в контроллер.\r\nТребуется обновить микропрограмму "
                              "контроллера до версии 6.4.9\r\n")
            + kWarningLine;
    return QStringLiteral("Ошибка записи данных в контроллер №1%1\r\n").arg(code, 3, 10, QLatin1Char('0')) + kWarningLine;
}

namespace {

// The refusal of a controller name fb_dvs.name cannot hold; empty when it can.
QString unstorableName(const QString& name)
{
    return vessar::text::StorableTextError(name, QStringLiteral("Название контроллера"), 255);
}

} // namespace

// The order of the checks decides which message the operator sees when several apply.
// SaveControllerSettings calls this before its first write, so a refusal leaves the database and
// the controller untouched.
QString CheckControllerSave(const ControllerSave& save)
{
    // A virtual controller is judged by its name alone: it returns here, before the link check, so
    // it can be renamed while the server is offline.
    if (IsVirtualController(save.row.id))
        return save.row.name.isEmpty() ? tr8(kSaveNameMissing) : unstorableName(save.row.name);
    if (vessar::session::state().serverOffline())
        return tr8(kSaveServerOffline);
    if (save.row.name.isEmpty())
        return tr8(kSaveNameMissing);
    if (QString why = unstorableName(save.row.name); !why.isEmpty())
        return why;
    // The limit is inclusive: 30 links pass, 31 are refused.
    if (save.fireLinks.size() > kMaxFireLinks)
        return tr8(kSaveTooManyFireLinks);
    return {};
}

void SaveControllerName(vessar::db::Session& session, const QString& id, const QString& name)
{
    session.exec(QStringLiteral("UPDATE fb_dvs SET name=:v0 WHERE id=:v1"), {{"v0", name}, {"v1", id}});
}

QStringList LoadFireLinks(vessar::db::Session& session, const QString& id)
{
    QStringList out;
    const vessar::db::Result r = session.query(QStringLiteral("select cdvs from fb_fal where mdvs=:v0"), {{"v0", id}});
    for (int i = 0; i < r.size(); ++i)
        out << r.value(i, 0).toString();
    return out;
}

// Deletes the old set and inserts the new one, so the caller passes the complete list, not a
// difference. An empty list leaves the controller without links. SaveControllerSettings uses this
// both to write the new links and to restore the loaded ones.
void ReplaceFireLinks(vessar::db::Session& session, const QString& id, const QStringList& linked)
{
    vessar::db::Transaction tx(session);
    session.exec(QStringLiteral("DELETE FROM fb_fal WHERE MDVS=:v0"), {{"v0", id}});
    for (const QString& c : linked)
        session.exec(QStringLiteral("INSERT INTO fb_fal (mdvs,cdvs) VALUES (:v0,:v1)"), {{"v0", id}, {"v1", c}});
    tx.commit();
}

void StoreSavedSettings(vessar::db::Session& session, const ControllerSave& save)
{
    const DvsRow& r = save.row;
    vessar::db::Transaction tx(session);
    // Values are bound by name, so the text may list v11 before v10 and call one parameter falrm.
    // When adding a column, extend both the statement and the binding list. flag8 goes through
    // ControlKeyByte, as in ExtendedOptionBlock, so the stored value matches the one sent there:
    // 0x1C is stored as 0.
    session.exec(
        QStringLiteral(
            "UPDATE fb_dvs SET name=:v1,vtype=:v2,vor=:v3,vgk=:v4,vbk=:v5,vti=:v6,vto=:v7,vtc=:v8,vbt=:v9,wint=:v11,"
            "vsd=:v10,flag1=:v12,flag2=:v13,flag3=:v14,flag5=:v15,cfr_b=:v16,cfr_t=:v17,cfr_T1=:v18,cfr_T2=:v19,"
            "cfr_A1=:v20,cfr_A2=:v21,vot=:v22,flag6=:v23,flag7=:v24,flag8=:v25,falarm=:falrm,flag9=:v26,rfid=:v27,"
            "hst_o=:v28,hst_c=:v29,hst_u=:v30,thr=:v31,tdf=:v32,cfr_port=:v33,TEMP_SENS=:v34,mmacoff=:v35,asec=:v36,"
            "cfr_b2=:v37,cfr_td=:v38,cfr_td2=:v39,cfr_port2=:v40 WHERE id=:v0"),
        {{"v0", r.id},        {"v1", r.name},         {"v2", r.vtype},     {"v3", r.vor},       {"v4", r.vgk},
         {"v5", r.vbk},       {"v6", r.vti},          {"v7", r.vto},       {"v8", r.vtc},       {"v9", r.vbt},
         {"v10", r.vsd},      {"v11", r.wint},        {"v12", r.flag1},    {"v13", r.flag2},    {"v14", r.flag3},
         {"v15", r.flag5},    {"v16", r.cfr_b},       {"v17", r.cfr_t},    {"v18", r.cfr_T1},   {"v19", r.cfr_T2},
         {"v20", r.cfr_A1},   {"v21", r.cfr_A2},      {"v22", r.vot},      {"v23", r.flag6},    {"v24", r.flag7},
         {"v25", ControlKeyByte(r.flag8)}, {"falrm", r.falarm}, {"v26", r.flag9}, {"v27", r.rfid}, {"v28", r.hst_o},
         {"v29", r.hst_c},    {"v30", r.hst_u},       {"v31", r.thr},      {"v32", r.tdf},      {"v33", r.cfr_port},
         {"v34", r.temp_sens}, {"v35", r.mmacoff},    {"v36", r.asec},     {"v37", r.cfr_b2},   {"v38", r.cfr_td},
         {"v39", r.cfr_td2},  {"v40", r.cfr_port2}});
    // The test uses the type being saved, not the former one, so the clean-up runs on each save of
    // a counter and simply finds nothing to delete the next time.
    if (r.vtype == 11) {
        // A counter belongs to no access scheme or zone and needs no load.
        session.exec(QStringLiteral("DELETE FROM fb_odo2 WHERE kont=:v0"), {{"v0", r.id}});
        session.exec(QStringLiteral("DELETE FROM fb_gzn2 WHERE kont=:v0"), {{"v0", r.id}});
        session.exec(QStringLiteral("UPDATE fb_dvs SET rel=0 WHERE id=:v0"), {{"v0", r.id}});
    }
    // "*" leaves the owners alone, whereas an empty list is a real change that removes them all.
    // The rows are replaced as a whole: "5, 7" is split, trimmed and stored as two rows.
    if (save.ownerList != QLatin1String("*")) {
        session.exec(QStringLiteral("DELETE FROM fb_hst WHERE dvs=:v0"), {{"v0", r.id}});
        for (const QString& user : save.ownerList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 usr = user.trimmed().toLongLong(&ok);
            session.exec(QStringLiteral("INSERT INTO fb_hst (dvs,usr) VALUES (:v0,:v1)"), {{"v0", r.id}, {"v1", ok ? usr : 0}});
        }
        QueueServerChangeOn(session, UpdRoomOwners, r.id, UpdAddedOrChanged, true);
    }
    // Queued inside this transaction, so the entry and the settings it refers to are committed
    // together.
    if (save.fireChanged)
        QueueServerChangeOn(session, UpdController, r.id, UpdAddedOrChanged, true);
    vessar::session::WriteJournalRow(session,
                                     QStringLiteral("Изменен контроллер \"") + vessar::text::FormatMac(r.id) + QLatin1Char('"'), 1);
    tx.commit();
}

// The report is the only result for expected failures, but an exception from the task is passed on
// after the links are restored. Database errors are turned into a report only around
// StoreSavedSettings.
SaveReport SaveControllerSettings(vessar::db::Session& session, const ControllerSave& save, const SaveServer& server)
{
    const QString refusal = CheckControllerSave(save);
    if (!refusal.isEmpty())
        return report(SaveReport::Kind::Refused, refusal, QStringLiteral("Ошибка"), true);

    const QString& id = save.row.id;
    // No task is run and no links are written for a virtual controller. The section is refreshed
    // to show the new name, but the pages need no reload.
    if (IsVirtualController(id)) {
        SaveControllerName(session, id, save.row.name);
        SaveReport r = report(SaveReport::Kind::NameSaved, tr8(kSaveNameSaved), QStringLiteral("Выполнено"), false);
        r.refresh = true;
        return r;
    }

    // The options are filled by position: the first value becomes sendPassThrough, the second
    // guardShown. The links written next are the ticked ones only while a fire trigger is chosen;
    // with falarm 0 the set is cleared.
    const QString command = SetdvsCommandText(SetdvsParams(save.row, {save.passThroughChanged, save.guardShown}),
                                              vessar::session::state().serverAccessKey());
    // The server reads the links while it carries out the task.
    ReplaceFireLinks(session, id, save.row.falarm != 0 ? save.fireLinks : QStringList());

    vessar::session::TaskOutcome outcome;
    try {
        outcome = server.runTask(command, 20);
    } catch (...) {
        // Whatever stopped the task, the links must not stay as sent; the caller reports the error.
        qCWarning(lcDevices) << "setdvs task broke off; fire-alarm links put back";
        ReplaceFireLinks(session, id, save.linkedAtLoad);
        throw;
    }
    // The task ended normally but without success, so the links written for it are taken back
    // here; the catch block above covers only exceptions.
    if (!outcome.ok()) {
        ReplaceFireLinks(session, id, save.linkedAtLoad);
        SaveReport r = report(SaveReport::Kind::TaskFailed, SaveFailureText(outcome.code), QStringLiteral("Ошибка"), true);
        r.refresh = true;
        r.reloadPages = true;
        return r;
    }

    // A default report is a refusal marked as an error. The store failure below relies on that
    // error flag, and the success path has to clear it and set its own kind.
    SaveReport r;
    r.refresh = true;
    r.reloadPages = true;
    // From here on the controller already holds the new settings, so a database failure does not
    // put the links back: they stay as the server read them. The early return also skips the time
    // shift command.
    try {
        StoreSavedSettings(session, save);
    } catch (const std::exception& e) {
        qCWarning(lcDevices) << "settings taken by controller" << id << "but not stored:" << e.what();
        r.kind = SaveReport::Kind::StoreFailed;
        r.caption = QStringLiteral("Ошибка");
        r.text = vessar::db::OperatorErrorText(e, QStringLiteral("Контроллер принял новые настройки, но в базу данных они не записаны"));
        return r;
    }
    // These are the same two conditions under which StoreSavedSettings adds queue entries; keep
    // them in step. The refresh comes after that function has committed, and its failure does not
    // spoil the save.
    if (save.ownerList != QLatin1String("*") || save.fireChanged) {
        try {
            RefreshPendingLoadAfterQueue();
        } catch (const std::exception& e) {
            // The queue entries are stored; the banner catches up at the next background check.
            qCWarning(lcDevices) << "pending-load state not refreshed:" << e.what();
        }
    }
    // tdf is in none of the setdvs blocks, so it needs a command of its own, such as
    // "settdf|<id>|3". If that fails, the result is still Saved, with a line added to the text.
    const auto send = server.sendCommand ? server.sendCommand : sendCommandDefault;
    const bool tdfSent = send(QStringLiteral("settdf|%1|%2").arg(id).arg(save.row.tdf));
    r.kind = SaveReport::Kind::Saved;
    r.error = false;
    r.caption = QStringLiteral("Выполнено");
    r.text = tr8(kSaveDone);
    if (!tdfSent)
        r.text += QStringLiteral("\r\nСмещение времени в контроллер не отправлено.");
    return r;
}

namespace {

const QString kCanBadAnswer = QStringLiteral("Некорректный ответ");

// Both callers treat an empty value as a bad answer: it is neither 44 digits long nor equal to
// "0000".
QString tlv(int tag, const QString& answer)
{
    try {
        return vessar::text::FindTlvValue(tag, answer, false, false);
    } catch (const std::exception& e) {
        // An answer that is no record block carries no value: the caller reports a bad answer.
        qCWarning(lcDevices) << "CAN answer not readable:" << e.what();
        return {};
    }
}

} // namespace

// Exactly one of config and error is meaningful afterwards. The settings are expected under tag 3
// as 44 hexadecimal digits, that is 22 bytes; a block of another length is not decoded and gives
// the bad-answer message.
CanReadResult ReadCanSettings(const QString& id, const CanCommandExec& exec)
{
    CanReadResult out;
    const QString result = exec(id, QString::fromLatin1(kCanReadCommand), 3000);
    if (IsCanError(result)) {
        out.error = CanErrorReason(result);
        return out;
    }
    const QString block = tlv(3, result);
    if (block.size() == 44)
        out.config = CanConfigFromHex(block);
    if (!out.config)
        out.error = kCanBadAnswer;
    return out;
}

// The three refusals return before the device is contacted and leave refresh off; both later
// outcomes set it.
CanSaveReport SaveCanSettings(vessar::db::Session& session, const QString& id, const QString& name, const CanConfig& config,
                              const CanCommandExec& exec)
{
    CanSaveReport out;
    if (name.isEmpty()) {
        out.report = report(SaveReport::Kind::Refused, tr8(kSaveNameMissing), QStringLiteral("Ошибка"), true);
        return out;
    }
    if (QString why = unstorableName(name); !why.isEmpty()) {
        out.report = report(SaveReport::Kind::Refused, why, QStringLiteral("Ошибка"), true);
        return out;
    }
    if (!config.complete()) {
        out.report = report(SaveReport::Kind::Refused, QStringLiteral("Проверьте заданные настройки."), QStringLiteral("Ошибка"), true);
        return out;
    }
    // Silence about an error is not enough: the write counts as confirmed only when tag 4 holds
    // "0000".
    const QString result = exec(id, CanWriteCommand(config), 3000);
    if (IsCanError(result))
        out.canError = CanErrorReason(result);
    else if (tlv(4, result) != QLatin1String("0000"))
        out.canError = kCanBadAnswer;
    if (out.canError.isEmpty()) {
        vessar::db::Transaction tx(session);
        // The orientation is a list index counted from 0, while the column counts from 1, so the
        // first entry is stored as 1.
        session.exec(QStringLiteral("UPDATE fb_dvs SET name=:v0,vor=:v2 WHERE id=:v1"),
                     {{"v0", name}, {"v1", id}, {"v2", config.lists[CanOrientation] + 1}});
        vessar::session::WriteJournalRow(
            session, QStringLiteral("Изменен контроллер \"") + vessar::text::FormatMac(id) + QLatin1Char('"'), 1);
        tx.commit();
        out.report = report(SaveReport::Kind::Saved, QStringLiteral("Настройки записаны в контроллер."),
                            QStringLiteral("Выполнено"), false);
    } else {
        // The device did not confirm, so vor stays unchanged and no journal line is written, but
        // the new name is still kept. The report itself is no error; the caller must also look at
        // canError.
        SaveControllerName(session, id, name);
        out.report = report(SaveReport::Kind::NameSaved, tr8(kSaveNameSaved), QStringLiteral("Выполнено"), false);
    }
    out.report.refresh = true;
    return out;
}

} // namespace vessar::devices
