/*
 * Reads and writes passage zones and the controllers assigned to them. Each write does its work in
 * one transaction: the zone's row, its controller rows, the journal row and, when the set of
 * controllers is affected, a queued change are committed together. Saving and deleting first
 * update the zone's row, which shows whether it still exists, and read the stored controllers
 * before removing them. Name and count checks come before the transaction opens.
 */
#include "access/zonestore.h"

#include "access/accessrefusal.h"
#include "access/newrecord.h"
#include "devices/changequeue.h"
#include "session/dbconnections.h"
#include "session/journal.h"
#include "platform/db/russianorder.h"

#include <QSet>

namespace vessar::access {

using db::Result;
using db::Session;
using session::DbExec;
using session::DbQuery;

namespace {

// Both queueing calls pass this value instead of the zone's id, so the entry does not tell which
// zone changed.
const QString kAllZones = QStringLiteral("100");

QVector<ZoneController> zoneControllersOf(const Result& r)
{
    QVector<ZoneController> list;
    for (int i = 0; i < r.size(); ++i)
        list.append(ZoneController{r.value(i, 0).toString(), r.value(i, 1).toString()});
    return list;
}

// A set, because callers only ask which controllers are stored, not in what order.
QSet<QString> storedControllers(Session& s, qint64 zoneId)
{
    const Result r = DbQuery(s, QStringLiteral("SELECT kont FROM fb_gzn2 WHERE ob=:ob"), {{QStringLiteral("ob"), zoneId}});
    QSet<QString> ids;
    for (int i = 0; i < r.size(); ++i)
        ids.insert(r.value(i, 0).toString());
    return ids;
}

} // namespace

QVector<ZoneRow> LoadZones(Session& s)
{
    const Result r = DbQuery(s, QStringLiteral(
        "SELECT a.id,a.name,a.flag1,a.flag2, (select count(kont) from fb_gzn2 where ob=a.id) FROM fb_gzn a ORDER BY %1").arg(db::RussianOrder(QStringLiteral("a.name"))));
    QVector<ZoneRow> rows;
    for (int i = 0; i < r.size(); ++i)
        rows.append(ZoneRow{r.value(i, 0).toLongLong(), r.value(i, 1).toString(), r.value(i, 4).toInt()});
    return rows;
}

QVector<ZoneController> LoadZoneControllers(Session& s, qint64 zoneId)
{
    // The left join keeps an assignment even if fb_dvs has no such controller; both selected
    // columns are null then.
    return zoneControllersOf(DbQuery(s, QStringLiteral(
        "SELECT b.id,b.name FROM fb_gzn2 a left join fb_dvs b on (a.kont=b.id) WHERE a.ob=:ob ORDER BY %1").arg(db::RussianOrder(QStringLiteral("b.name"))),
        {{QStringLiteral("ob"), zoneId}}));
}

QVector<ZoneController> LoadFreeZoneControllers(Session& s)
{
    // Controllers assigned to any zone are left out, the zone being edited included. The NOT IN
    // relies on kont never being null, since a single null there would empty the whole list.
    return zoneControllersOf(DbQuery(s, QStringLiteral(
        "SELECT id,name FROM fb_dvs WHERE id NOT in (Select DISTINCT(kont) from fb_gzn2) AND vtype<>9 AND vtype<>11 ORDER BY %1").arg(db::RussianOrder(QStringLiteral("name")))));
}

// Duplicates are sought only among the names the caller passes, not in the database, so the
// caller's list must be up to date. The new zone starts without controllers.
qint64 AddZone(Session& s, const QString& name, const QStringList& existingNames)
{
    RefuseUnfitName(name, QStringLiteral("Укажите, пожалуйста, название зоны прохода."), QStringLiteral("Название зоны прохода"));
    for (const QString& other : existingNames)
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            throw AccessRefusal(QStringLiteral("Зона прохода с таким названием уже есть в списке."));
    const qint64 id = NewRecordId();
    db::Transaction tr(s);
    DbExec(s, QStringLiteral("INSERT INTO fb_gzn (id,name) VALUES (:id,:name)"), {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}});
    session::WriteJournalRow(s, QStringLiteral("Добавлена новая зона прохода ") + QuotedName(name), 1);
    tr.commit();
    return id;
}

bool SaveZone(Session& s, qint64 zoneId, const QString& name, const QStringList& controllerIds, const QString& oldName)
{
    RefuseUnfitName(name, QStringLiteral("Укажите, пожалуйста, название зоны прохода."), QStringLiteral("Название зоны прохода"));
    // An empty list passes both checks and removes all controllers from the zone; only a single
    // one or more than the maximum is refused.
    if (controllerIds.size() == 1)
        throw AccessRefusal(QStringLiteral("В общей зоне прохода должно присутствовать минимум 2 контроллера."));
    if (controllerIds.size() > kMaxZoneControllers)
        throw AccessRefusal(QStringLiteral("В общей зоне прохода должно присутствовать максимум 20 контроллеров."));
    db::Transaction tr(s);
    RefuseIfGone(DbExec(s, QStringLiteral("UPDATE fb_gzn SET name=:name WHERE id=:id"),
                        {{QStringLiteral("name"), name}, {QStringLiteral("id"), zoneId}}),
                 QStringLiteral("Зона прохода ") + QuotedName(oldName)
                     + QStringLiteral(" удалена на другом рабочем месте. Изменения не сохранены."));
    // Has to be read before the DELETE below, or every non-empty save would look like a change.
    const QSet<QString> before = storedControllers(s, zoneId);
    DbExec(s, QStringLiteral("DELETE FROM fb_gzn2 WHERE ob=:ob"), {{QStringLiteral("ob"), zoneId}});
    // Compared as sets, so order does not count: stored 5 and 7 against a list of 7, 5 queues
    // nothing, while 7, 9 does. The rows are rewritten in both cases, and a renamed zone alone
    // queues no change.
    const bool changed = before != QSet<QString>(controllerIds.begin(), controllerIds.end());
    if (changed)
        devices::QueueServerChangeOn(s, devices::UpdZones, kAllZones, devices::UpdAddedOrChanged, true);
    for (const QString& id : controllerIds)
        DbExec(s, QStringLiteral("INSERT INTO fb_gzn2 (ob,kont) VALUES (:ob,:kont)"), {{QStringLiteral("ob"), zoneId}, {QStringLiteral("kont"), id}});
    session::WriteJournalRow(s, QStringLiteral("Изменена зона прохода ") + QuotedName(name) + QStringLiteral(" (старое имя ")
                                    + QuotedName(oldName) + QLatin1Char(')'), 0);
    tr.commit();
    return changed;
}

bool DeleteZone(Session& s, qint64 zoneId, const QString& name)
{
    db::Transaction tr(s);
    // The zone's row first: locked from here on; a zone another workstation deleted is said to be
    // gone, with nothing queued or journalled.
    RefuseIfGone(DbExec(s, QStringLiteral("UPDATE fb_gzn SET name=name WHERE id=:ob"), {{QStringLiteral("ob"), zoneId}}),
                 QStringLiteral("Зона прохода ") + QuotedName(name) + QStringLiteral(" уже удалена на другом рабочем месте."));
    // Read before the rows go, since afterwards it would be false for every zone. Deleting a zone
    // that held no controllers queues nothing and returns false.
    const bool held = !storedControllers(s, zoneId).isEmpty();
    DbExec(s, QStringLiteral("DELETE FROM fb_gzn2 WHERE ob=:ob"), {{QStringLiteral("ob"), zoneId}});
    DbExec(s, QStringLiteral("DELETE FROM fb_gzn WHERE id=:ob"), {{QStringLiteral("ob"), zoneId}});
    session::WriteJournalRow(s, QStringLiteral("Удалена зона прохода ") + QuotedName(name) + QStringLiteral(" ID=") + QString::number(zoneId), 1);
    if (held)
        devices::QueueServerChangeOn(s, devices::UpdZones, kAllZones, devices::UpdAddedOrChanged, true);
    tr.commit();
    return held;
}

} // namespace vessar::access
