/*
 * Builds the list of controllers a group operation covers, then works through it one by one with a
 * result line for each. LoadGroupWorkList reads the rows and drops those barred to the operator.
 * The list then goes to RunGroupModeChange, which sends a command and stores the new stat on
 * success, or to RunGroupFullLoad, which only marks rows in fb_dvs. Both use the rows as captured
 * in the list, so a later change to a row goes unseen. Results leave through GroupRunSink: its
 * line callback must be set because it is called unchecked, while progress and timeText may be
 * empty.
 */
#include "devices/groupoperations.h"

#include "devices/controllers.h"
#include "platform/text/network.h"
#include "session/dbconnections.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"

#include <QHash>
#include <QTime>

using vessar::db::Params;
using vessar::db::Result;
using vessar::db::Session;
using vessar::session::DbExec;
using vessar::session::DbQuery;

namespace vessar::devices {

QString GroupOperationTitle(GroupOperation op)
{
    switch (op) {
    case GroupOperation::FullLoad: return QStringLiteral("Полная загрузка");
    case GroupOperation::ModeControl: return QStringLiteral("Режим \"Контроль\"");
    case GroupOperation::ModeOpen: return QStringLiteral("Режим \"Открыт\"");
    case GroupOperation::ModeClosed: return QStringLiteral("Режим \"Закрыт\"");
    }
    return {};
}

int GroupOperationMode(GroupOperation op) { return static_cast<int>(op) - 2; }

QString SetStatCommandText(const QString& id, int mode)
{
    // Mode 2 for id X gives "setstat|X|02"; the padding keeps the mode at two digits.
    return QStringLiteral("setstat|") + id + QLatin1Char('|') + QString::number(mode, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

QVector<dvsforload> LoadGroupWorkList(Session& session, qint64 sectionId)
{
    // The recursive query starts at the section and adds children level by level. UNION ALL drops
    // no repeated rows, so the tree must hold no cycle or the recursion would not end.
    const Result r = sectionId == 0
        ? DbQuery(session, QStringLiteral("SELECT id,name,rel,kcap,tpn FROM fb_dvs where stat<3 order by id"))
        : DbQuery(session, QStringLiteral(
              "WITH RECURSIVE n as (SELECT id,parent FROM fb_dvs_tree WHERE id=:section UNION ALL "
              "SELECT fb_dvs_tree.id, fb_dvs_tree.parent FROM fb_dvs_tree, n WHERE fb_dvs_tree.parent = n.id) "
              "select id,name,rel,kcap,tpn from fb_dvs where group_id in (SELECT id FROM n) and stat<3"),
                  {{QStringLiteral("section"), sectionId}});
    const bool observer = vessar::session::state().operatorType() == 3;
    QVector<dvsforload> list;
    for (int i = 0; i < r.size(); ++i) {
        const QString id = r.value(i, 0).toString();
        if (observer ? (vessar::session::ObserverDenied(0, id) || vessar::session::ObserverDenied(2, id))
                     : !vessar::session::DeviceAllowed(id))
            continue;
        // The fields are filled by position, so the column order of both SELECT variants must
        // match the member order of dvsforload.
        list << dvsforload{id, r.value(i, 1).toString(), r.value(i, 2).toInt(), r.value(i, 3).toInt(), r.value(i, 4).toInt()};
    }
    return list;
}

std::pair<QString, QString> EmptyWorkListMessage(GroupOperation op)
{
    if (op == GroupOperation::FullLoad)
        return {QStringLiteral("Контроллеры не обнаружены или они отключены. Загрузка невозможна."), QStringLiteral("Загрузка")};
    return {QStringLiteral("Контроллеры не обнаружены или они отключены. Изменить режим работы невозможно."),
            QStringLiteral("Изменить режим работы")};
}

QHash<QString, qint64> ControllerKeyCounts(Session& session)
{
    QHash<QString, qint64> counts;
    // The same keys ControllerKeyCount counts, for every controller at once; the distinct pairs
    // keep a scheme listed twice for a controller from counting its keys twice. The keys are
    // counted once per scheme and the counts then added up per controller: joining every key
    // to every controller of its scheme made rows by the million on a large installation.
    const Result keys = DbQuery(session, QStringLiteral(
        "select c.kont, sum(k.n) from (select distinct ob, kont from fb_odo2) c "
        "join (select b.td, count(a.id) n from fb_tdg b join fb_key a on (a.guid=b.userid) "
        "where a.flag3=0 and b.flag1=a.dn group by b.td) k on (k.td=c.ob) group by c.kont"));
    // Keys and guest keys are added into the same entry: 40 from the first statement and 2 from
    // the second give 42.
    for (int i = 0; i < keys.size(); ++i)
        counts[keys.value(i, 0).toString()] += keys.value(i, 1).toLongLong();
    const Result guests = DbQuery(session, QStringLiteral(
        "select c.kont, count(g.keyid) from (select distinct ob, kont from fb_odo2) c "
        "join fb_gkey_odo g on (g.odo=c.ob) group by c.kont"));
    for (int i = 0; i < guests.size(); ++i)
        counts[guests.value(i, 0).toString()] += guests.value(i, 1).toLongLong();
    // A controller without keys has no entry here, so readers must look it up with a default of 0.
    return counts;
}

QString GroupLineTime() { return QTime::currentTime().toString(QStringLiteral("H:mm:ss")); }

void RunGroupModeChange(Session& session, GroupOperation op, const QVector<dvsforload>& list, const GroupRunSink& sink)
{
    // The same number is sent and later stored as stat: ModeControl gives 0, ModeOpen 1,
    // ModeClosed 2. FullLoad would give -1, so op must be one of the three mode operations.
    const int mode = GroupOperationMode(op);
    const QString done = op == GroupOperation::ModeControl ? QStringLiteral(" переведен в режим \"Контроль\"")
                       : op == GroupOperation::ModeOpen    ? QStringLiteral(" переведен в режим \"Открыт\"")
                                                           : QStringLiteral(" переведен в режим \"Закрыт\"");
    int n = 0;
    for (const dvsforload& d : list) {
        vessar::session::jsonansw answ;
        vessar::session::ExecServerCommand(SetStatCommandText(d.id, mode), true, d.id, answ, kSetStatCommandCode);
        // The time is taken after the command returns, so the line shows when the controller was
        // done, not when its turn began.
        const QString time = sink.timeText ? sink.timeText() : GroupLineTime();
        // Every other answer, an empty one included, counts as an error and leaves the stored stat
        // untouched; the run goes on with the next controller.
        if (answ.answer == QLatin1String("01")) {
            sink.line(QStringLiteral("[") + time + QStringLiteral("] Контроллер ") + d.name + done);
            DbExec(session, QStringLiteral("UPDATE fb_dvs SET stat=:stat WHERE id=:v0"),
                   {{QStringLiteral("stat"), mode}, {QStringLiteral("v0"), d.id}});
        } else {
            sink.line(QStringLiteral("[") + time + QStringLiteral("] Ошибка изменения режима. Контроллер ") + d.name);
        }
        // Failed controllers advance the progress too, so the last call reports the size of the
        // list.
        if (sink.progress)
            sink.progress(++n);
    }
}

int RunGroupFullLoad(Session& session, const QVector<dvsforload>& list, const GroupRunSink& sink)
{
    // Counted once before the loop, so the cost does not grow by one count query per controller.
    const QHash<QString, qint64> counts = ControllerKeyCounts(session);
    int requested = 0;
    int n = 0;
    for (const dvsforload& d : list) {
        const QString head = (sink.timeText ? sink.timeText() : GroupLineTime()) + QStringLiteral(" [")
            + vessar::text::FormatMac(d.id) + QStringLiteral("] ") + d.name;
        // The running load is tested first, so such a controller is never reported as too small.
        // The capacity test is strict: room for 1000 keys accepts exactly 1000 and refuses 1001.
        if (d.rel == 2) {
            sink.line(head + QStringLiteral(": В данный контроллер полная загрузка уже выполняется."));
        } else if (ControllerKeyCapacity(d.id, d.kcap, d.tpn, false) < counts.value(d.id, 0)) {
            sink.line(head + QStringLiteral(": Загрузка невозможна. В контроллере не хватит места для добавления всех ключей."));
        } else {
            // The request is stored before it is reported, so a DbError here ends the run without
            // announcing a load that was not recorded. Requests stored for earlier controllers are
            // not undone by this function.
            DbExec(session, QStringLiteral("UPDATE fb_dvs SET rel=2 WHERE id=:v0"), {{QStringLiteral("v0"), d.id}});
            sink.line(head + QStringLiteral(": Загрузка будет выполнена в ближайшее время."));
            ++requested;
        }
        if (sink.progress)
            sink.progress(++n);
    }
    return requested;
}

} // namespace vessar::devices
