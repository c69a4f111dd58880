/*
 * Reads, checks and writes the access schemes, their ties to controllers and the key counts of
 * both. The ties are the rows of fb_odo2 (ob the scheme, kont the controller) and are rewritten
 * from either side: SaveScheme for one scheme, SaveControllerSchemes for one controller. Each
 * write runs in one transaction that ends with the journal row and the commit. The rule behind the
 * checks is that a person reaches a controller through one scheme at most: CheckAttach tests it
 * when a controller is picked, and both saves test it again on the stored rows. Refusals leave as
 * AccessRefusal.
 */
#include "access/schemestore.h"

#include "access/accessrefusal.h"
#include "access/newrecord.h"
#include "devices/controllers.h"
#include "platform/text/keynumbers.h"
#include "session/dbconnections.h"
#include "session/journal.h"
#include "platform/db/russianorder.h"
#include "platform/text/russiancompare.h"

#include <QSet>

#include <algorithm>

namespace vessar::access {

using db::Params;
using db::Result;
using db::Session;
using session::DbExec;
using session::DbQuery;
using session::DbScalar;

namespace {

bool isVirtualKind(int vtype) { return vtype == 9 || vtype == 11; }

// Reads the columns by position: id, name, vtype, kcap, tpn. Both selects that feed it must keep
// this order.
QVector<SchemeController> controllersOf(const Result& r)
{
    QVector<SchemeController> list;
    for (int i = 0; i < r.size(); ++i) {
        if (isVirtualKind(r.value(i, 2).toInt()))
            continue;
        const QString id = r.value(i, 0).toString();
        list.append(SchemeController{id, r.value(i, 1).toString(),
                                     devices::ControllerKeyCapacity(id, r.value(i, 3).toInt(), r.value(i, 4).toInt(), true)});
    }
    return list;
}

qint64 count(Session& s, const char* sql, const Params& p)
{
    return DbScalar(s, QString::fromUtf8(sql), p, 0).toLongLong();
}

// Holders' keys of the schemes matched by `schemes` (a condition on b.td), a key counting when its
// access number is that of the access row.
constexpr const char* kNormalKeysSql =
    "select count(a.id) from fb_key a left join fb_tdg b ON (a.guid=b.userid) where b.td %1 AND a.flag3=0 AND a.flag2=0 AND b.flag1=a.dn";
// Differs from the normal query by flag2 above 0, so no key falls under both; flag3 plays no part
// here. The %1 takes either "=:td" for one scheme or kOfController for all schemes of a
// controller. Rows of the join are counted, not distinct keys.
constexpr const char* kSystemKeysSql =
    "select count(a.id) from fb_key a left join fb_tdg b ON (a.guid=b.userid) where b.td %1 AND a.flag2>0 AND b.flag1=a.dn";
// Valid through the minute expt of the day expd, and not blocked.
constexpr const char* kActiveSql =
    " AND ((EXTRACT (YEAR FROM a.expd)=1900) OR (a.expd>:today) OR (a.expd=:today2 AND a.expt>=:minute)) AND a.fblock=0";
// Begins with "in" so that it fits straight after a column name; the statement that takes it must
// bind :dvs.
constexpr const char* kOfController = "in (SELECT c.ob FROM fb_odo2 c WHERE c.kont=:dvs)";

// Whether a person of the scheme holds another scheme of the controller. The scheme's own stored
// rows are left out: moving a controller out and back in before a save gives nobody a second scheme.
bool personInAnotherScheme(Session& s, qint64 schemeId, const QString& controllerId)
{
    // FIRST 1 because only existence matters. Example: a person has access rows for schemes 5 and
    // 7, and 7 has controller 12; asking about scheme 5 and controller 12 finds that person, so 12
    // can't join 5.
    const Result people = DbQuery(s, QStringLiteral(
        "SELECT FIRST 1 a.userid FROM FB_TDG a WHERE a.td=:v1 AND a.userid in (select b.userid from fb_tdg b where b.td in "
        "(select c.ob from fb_odo2 c where c.kont=:v2 AND c.ob<>:v3))"),
        {{QStringLiteral("v1"), schemeId}, {QStringLiteral("v2"), controllerId}, {QStringLiteral("v3"), schemeId}});
    return people.size() > 0;
}

Params nowParams(const QString& controllerId, const QDateTime& now)
{
    // The date is bound twice because kActiveSql names it :today and :today2. The minute counts
    // from midnight: at 14:35 it is 14 * 60 + 35 = 875, so a key with today's expd and expt 875
    // still passes, and one with 874 does not.
    return {{QStringLiteral("dvs"), controllerId}, {QStringLiteral("today"), now.date()}, {QStringLiteral("today2"), now.date()},
            {QStringLiteral("minute"), now.time().hour() * 60 + now.time().minute()}};
}

} // namespace

QString SchemeIntersectionText()
{
    return QStringLiteral("Данное действие вызовет пересечение схем доступа у существующих пользователей.");
}

QString DuplicateSchemeText() { return QStringLiteral("Схема доступа с таким названием уже есть в списке."); }

QVector<SchemeRow> LoadSchemes(Session& s)
{
    // The count takes every stored row of the scheme, including the device kinds that
    // controllersOf leaves out, so it can be higher than the length of the list from
    // LoadSchemeControllers. It is column 4 here but goes into the row before the two flags.
    const Result r = DbQuery(s, QStringLiteral(
        "SELECT a.id,a.name,a.flag1,a.flag2, (select count(kont) from fb_odo2 where ob=a.id) FROM fb_odo a ORDER BY %1").arg(db::RussianOrder(QStringLiteral("a.name"))));
    QVector<SchemeRow> rows;
    rows.reserve(r.size());
    for (int i = 0; i < r.size(); ++i)
        rows.append(SchemeRow{r.value(i, 0).toLongLong(), r.value(i, 1).toString(), r.value(i, 4).toInt(),
                              r.value(i, 2).toInt() == 1, r.value(i, 3).toInt() == 1});
    return rows;
}

QVector<SchemeController> LoadSchemeControllers(Session& s, qint64 schemeId)
{
    return controllersOf(DbQuery(s, QStringLiteral(
        "SELECT b.id,b.name,b.vtype,b.kcap,b.tpn FROM fb_odo2 a left join fb_dvs b on (a.kont=b.id) WHERE a.ob=:ob ORDER BY %1").arg(db::RussianOrder(QStringLiteral("b.name"))),
        {{QStringLiteral("ob"), schemeId}}));
}

QVector<SchemeController> LoadFreeControllers(Session& s, qint64 schemeId)
{
    // Free means not tied to this scheme. Controllers of other schemes are listed too, and
    // CheckAttach decides whether one of them may join.
    return controllersOf(DbQuery(s, QStringLiteral(
        "SELECT id,name,vtype,kcap,tpn FROM fb_dvs WHERE id NOT in (Select DISTINCT(kont) from fb_odo2 where ob=:ob) ORDER BY %1").arg(db::RussianOrder(QStringLiteral("name"))),
        {{QStringLiteral("ob"), schemeId}}));
}

// Writes nothing. A hard obstacle throws AccessRefusal, and false comes back only when the
// operator declines the capacity question, so a caller must handle both. `attached` is the list as
// it stands with the caller, which may differ from the stored rows.
bool CheckAttach(Session& s, qint64 schemeId, const SchemeController& picked, const QVector<SchemeController>& attached,
                 const std::function<bool(const QString&)>& askCapacity)
{
    if (personInAnotherScheme(s, schemeId, picked.id))
        throw AccessRefusal(SchemeIntersectionText());
    // The first controller has no others to be compared with and is accepted here, before the
    // kind, capacity and room checks.
    if (attached.isEmpty())
        return true;

    const bool pickedCan = devices::IsCanController(picked.id);
    // The bounds start reversed so that the first attached controller sets both, for capacities
    // from 0 to 65535. The list isn't empty here, so the loop runs at least once.
    int smallest = 65535;
    int largest = 0;
    for (const SchemeController& c : attached) {
        if (devices::IsCanController(c.id) != pickedCan)
            throw AccessRefusal(QStringLiteral("CAN-контроллеры нельзя объединять в схемы доступа с обычными контроллерами."));
        smallest = std::min(smallest, c.capacity);
        largest = std::max(largest, c.capacity);
    }
    // The question comes only outside the range already present. With 2000 and 8000 attached, 4000
    // passes silently, while 1000 or 10000 asks. A capacity of 0 skips the question, but the room
    // check below then refuses it as soon as one key is held or brought.
    if (picked.capacity > 0 && (picked.capacity < smallest || picked.capacity > largest)) {
        if (!askCapacity(QStringLiteral("Закрепляемый за схемой доступа контроллер ") + QuotedName(picked.name)
                         + QStringLiteral(" и ранее закрепленные контроллеры различаются максимальной емкостью ключей. Продолжить?")))
            return false;
    }
    // Everything the controller holds already (not only its guest keys), plus what this scheme brings.
    const qint64 held = devices::ControllerKeyCount(s, picked.id);
    // Adds the scheme's guest rows to its holders' keys with flag3=0 and the matching access
    // number; flag2 isn't tested, so such keys with flag2 above 0 take room too. The outer count
    // has no GROUP BY, so a scheme without guest keys still gives a row and the holders' keys
    // aren't lost.
    const qint64 brought = count(s,
        "select count(keyid)+(select count(a.id) from fb_key a left join fb_tdg b ON (a.guid=b.userid) where b.td=:ob "
        "AND a.flag3=0 AND b.flag1=a.dn) from fb_gkey_odo where odo=:ob2", {{QStringLiteral("ob"), schemeId}, {QStringLiteral("ob2"), schemeId}});
    // Exactly full is allowed: with a capacity of 1000 and 900 keys held, 100 more fit and 101 are
    // refused.
    if (held + brought > picked.capacity)
        throw AccessRefusal(QStringLiteral("В контроллере ") + QuotedName(picked.name) + QStringLiteral(" не хватит места для загрузки ключей."));
    return true;
}

qint64 AddScheme(Session& s, const QString& name, const QStringList& existingNames, std::optional<int> virtualNumber)
{
    RefuseUnfitName(name, QStringLiteral("Укажите, пожалуйста, название схемы доступа."), QStringLiteral("Название схемы доступа"));
    // Names are compared without outer spaces and without case, so " Office" clashes with
    // "OFFICE". The comparison uses the caller's list, while the name is stored as typed.
    const QString key = name.trimmed().toUpper();
    for (const QString& other : existingNames)
        if (other.trimmed().toUpper() == key)
            throw AccessRefusal(DuplicateSchemeText());
    const qint64 id = NewRecordId();
    db::Transaction tr(s);
    // Tests whether a number was given, not its value, so 0 also makes a virtual scheme. The
    // flag3=1 written here is what SaveScheme later reads to recognise one.
    if (virtualNumber)
        DbExec(s, QStringLiteral("INSERT INTO fb_odo (id,name,flag3,extcode) VALUES (:id,:name,1,:stg)"),
               {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("stg"), *virtualNumber}});
    else
        DbExec(s, QStringLiteral("INSERT INTO fb_odo (id,name) VALUES (:id,:name)"),
               {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}});
    session::WriteJournalRow(s, QStringLiteral("Добавлена новая схема доступа ") + QuotedName(name), 1);
    tr.commit();
    return id;
}

void SaveScheme(Session& s, qint64 schemeId, const QString& name, bool forEmployees, bool forGuests,
                const QStringList& controllerIds, const QString& oldName, bool virtualSchemesEnabled)
{
    RefuseUnfitName(name, QStringLiteral("Укажите, пожалуйста, название схемы доступа."), QStringLiteral("Название схемы доступа"));
    const Params idParam{{QStringLiteral("id"), schemeId}};
    db::Transaction tr(s);
    // The scheme's own row first: it is locked from here on, and a scheme deleted on another
    // workstation gets no controller rows and no full loads.
    RefuseIfGone(DbExec(s, QStringLiteral("UPDATE fb_odo SET name=:name, flag1=:fl1, flag2=:fl2 WHERE id=:id"),
                        {{QStringLiteral("name"), name}, {QStringLiteral("fl1"), forEmployees ? 1 : 0},
                         {QStringLiteral("fl2"), forGuests ? 1 : 0}, {QStringLiteral("id"), schemeId}}),
                 QStringLiteral("Схема доступа ") + QuotedName(oldName)
                     + QStringLiteral(" удалена на другом рабочем месте. Изменения не сохранены."));
    // With virtual schemes switched off, a scheme with flag3=1 is treated as an ordinary one, and
    // its changed controllers are sent for a full load.
    const bool isVirtual = virtualSchemesEnabled
        && DbScalar(s, QStringLiteral("SELECT flag3 FROM fb_odo WHERE id=:id"), idParam, 0).toInt() == 1;
    // Setting a flag here takes it from all other schemes. Saving with it off leaves the others
    // alone, so it may end up on no scheme at all.
    if (forEmployees)
        DbExec(s, QStringLiteral("UPDATE fb_odo SET flag1=0 WHERE id<>:id"), idParam);
    if (forGuests)
        DbExec(s, QStringLiteral("UPDATE fb_odo SET flag2=0 WHERE id<>:id"), idParam);
    // Compared with every stored row, so a row of a device kind the lists never show, dropped by
    // this rewrite, still sends its controller for a full load.
    const Result stored = DbQuery(s, QStringLiteral("SELECT kont FROM fb_odo2 WHERE ob=:ob"), {{QStringLiteral("ob"), schemeId}});
    QSet<QString> before;
    for (int i = 0; i < stored.size(); ++i)
        before.insert(stored.value(i, 0).toString());
    // The check made when a controller was attached, again on what is stored now: a person given
    // another scheme of that controller meanwhile would hold it twice.
    for (const QString& id : controllerIds)
        if (!before.contains(id) && personInAnotherScheme(s, schemeId, id))
            throw AccessRefusal(SchemeIntersectionText());
    // Must come after the read into `before`, which the comparison below needs, and after the
    // check, which skips controllers already stored.
    DbExec(s, QStringLiteral("DELETE FROM fb_odo2 WHERE ob=:ob"), {{QStringLiteral("ob"), schemeId}});
    if (!isVirtual) {
        // Only controllers that leave or join are collected. With A and B stored and B and C
        // given, A and C get rel=1 and B is left alone; a save that changes just the name or the
        // flags sends none of them for a load.
        QStringList changed;
        for (const QString& id : before)
            if (!controllerIds.contains(id))
                changed << id;
        for (const QString& id : controllerIds)
            if (!before.contains(id))
                changed << id;
        for (const QString& id : changed)
            DbExec(s, QStringLiteral("UPDATE fb_dvs b SET rel=1 WHERE  b.id=:dvs"), {{QStringLiteral("dvs"), id}});
    }
    for (const QString& id : controllerIds)
        DbExec(s, QStringLiteral("INSERT INTO fb_odo2 (ob,kont) VALUES (:ob,:kont)"),
               {{QStringLiteral("ob"), schemeId}, {QStringLiteral("kont"), id}});
    session::WriteJournalRow(s, QStringLiteral("Изменена схема доступа ") + QuotedName(name) + QStringLiteral(" (старое имя ")
                                    + QuotedName(oldName) + QLatin1Char(')'), 0);
    tr.commit();
}

// An empty string means the scheme may go. The checks run in turn and the first hit gives the
// text, so its number covers that check alone: with 3 keys in fb_key and 2 rows in fb_gkey_odo the
// message says 3. DeleteScheme calls this again inside its transaction, so an earlier answer shown
// to the operator is not relied on.
QString SchemeDeleteRefusal(Session& s, qint64 schemeId)
{
    const Params p{{QStringLiteral("td"), schemeId}};
    const qint64 people = count(s, "SELECT count(userid) FROM fb_tdg WHERE td=:td", p);
    if (people > 0)
        return QStringLiteral("Закрепленную за пользователями схему доступа удалить нельзя.\nНайдено пользователей: ")
            + QString::number(people);
    const QString guestText = QStringLiteral("Закрепленную за гостевыми ключами схему доступа удалить нельзя.\nНайдено гостевых ключей: ");
    // Rows, not numbers: a guest key from the picker may have no uid.
    const qint64 firstScheme = count(s, "SELECT count(*) FROM fb_key WHERE odo=:td", p);
    if (firstScheme > 0)
        return guestText + QString::number(firstScheme);
    // A guest key can name the scheme in two places, the odo column of fb_key and a row of
    // fb_gkey_odo; either one blocks the deletion.
    const qint64 listed = count(s, "SELECT count(keyid) FROM fb_gkey_odo WHERE odo=:td", p);
    if (listed > 0)
        return guestText + QString::number(listed);
    return {};
}

void DeleteScheme(Session& s, qint64 schemeId, const QString& name)
{
    db::Transaction tr(s);
    // The scheme's row first: locked from here on; a scheme another workstation deleted is said to
    // be gone, with nothing journalled.
    RefuseIfGone(DbExec(s, QStringLiteral("UPDATE fb_odo SET name=name WHERE id=:ob"), {{QStringLiteral("ob"), schemeId}}),
                 QStringLiteral("Схема доступа ") + QuotedName(name) + QStringLiteral(" уже удалена на другом рабочем месте."));
    // Asked after the scheme's row is locked and in the same transaction as the deletes, so that
    // the answer belongs to the state being deleted.
    const QString refusal = SchemeDeleteRefusal(s, schemeId);
    if (!refusal.isEmpty())
        throw AccessRefusal(refusal);
    // The ties go before the scheme they point to. No controller gets rel=1 here, because the
    // check above has found neither a person nor a guest key that uses the scheme.
    DbExec(s, QStringLiteral("DELETE FROM fb_odo2 WHERE ob=:ob"), {{QStringLiteral("ob"), schemeId}});
    DbExec(s, QStringLiteral("DELETE FROM fb_odo WHERE id=:ob"), {{QStringLiteral("ob"), schemeId}});
    session::WriteJournalRow(s, QStringLiteral("Удален объект доступа ") + QuotedName(name) + QStringLiteral(" ID=")
                                    + QString::number(schemeId), 1);
    tr.commit();
}

SchemeKeyCounts CountSchemeKeys(Session& s, qint64 schemeId)
{
    // These counts have no test of date or blocking, so expired and blocked keys are included.
    // Guest keys are counted by their rows in fb_gkey_odo.
    const Params p{{QStringLiteral("td"), schemeId}};
    SchemeKeyCounts c;
    c.normal = DbScalar(s, QString::fromUtf8(kNormalKeysSql).arg(QStringLiteral("=:td")), p, 0).toLongLong();
    c.system = DbScalar(s, QString::fromUtf8(kSystemKeysSql).arg(QStringLiteral("=:td")), p, 0).toLongLong();
    c.guest = count(s, "select count(keyid) from fb_gkey_odo where odo=:td", p);
    return c;
}

QString SchemeKeyCountsText(const SchemeKeyCounts& c)
{
    // Each arg fills the lowest marker left, so the order of the calls must follow the text:
    // total, normal, guest, system. With 10 normal, 2 guest and 3 system keys it reads 15, 10, 2,
    // 3.
    return QStringLiteral("Всего ключей закреплено за данной схемой доступа: %1.\nИз них обычных: %2, гостевых: %3, системных: %4")
        .arg(c.normal + c.guest + c.system).arg(c.normal).arg(c.guest).arg(c.system);
}

ControllerKeyCounts CountControllerKeys(Session& s, const QString& controllerId, const QDateTime& now)
{
    const QString of = QString::fromUtf8(kOfController);
    const Params dvs{{QStringLiteral("dvs"), controllerId}};
    ControllerKeyCounts c;
    c.normal = DbScalar(s, QString::fromUtf8(kNormalKeysSql).arg(of), dvs, 0).toLongLong();
    // The only count that depends on `now`. It needs the date and minute values beside :dvs, while
    // the other statements name :dvs alone and get the shorter parameter set.
    c.activeNormal = DbScalar(s, QString::fromUtf8(kNormalKeysSql).arg(of) + QString::fromUtf8(kActiveSql),
                              nowParams(controllerId, now), 0).toLongLong();
    c.system = DbScalar(s, QString::fromUtf8(kSystemKeysSql).arg(of), dvs, 0).toLongLong();
    c.guest = DbScalar(s, QStringLiteral("select count(keyid) from fb_gkey_odo where odo ") + of, dvs, 0).toLongLong();
    return c;
}

QString ControllerKeyCountsQuestion(const ControllerKeyCounts& c)
{
    const QString crlf = QStringLiteral("\r\n");
    // Guest and system keys count as active without a test. With 10 normal keys of which 7 are
    // active, 2 guest and 3 system, the first line says 15 (active: 12). On unchanged data and the
    // same `now`, that second number is also the number of lines ControllerKeyExportLines returns.
    return QStringLiteral("Всего ключей закреплено за данным контроллером: %1 (активных: %2).").arg(c.normal + c.guest + c.system)
               .arg(c.activeNormal + c.guest + c.system)
        + crlf + crlf + QStringLiteral("Из них") + crlf
        + QStringLiteral("     - обычных: %1 (активных: %2)").arg(c.normal).arg(c.activeNormal) + crlf
        + QStringLiteral("     - гостевых: %1").arg(c.guest) + crlf
        + QStringLiteral("     - системных: %1").arg(c.system) + crlf + crlf
        + QStringLiteral("Выгрузить список активных ключей в файл?");
}

// Turns a key's flag2 into its code in the export. The pairs follow no formula (1 gives 5, but 5
// gives 2), so each needs its own case. An unlisted value gives an empty code, and its line then
// looks like that of a normal or guest key.
QString SystemKeyCode(int action)
{
    switch (action) {
    case 1: return QStringLiteral("5");
    case 2: return QStringLiteral("6");
    case 3: return QStringLiteral("3");
    case 4: return QStringLiteral("4");
    case 5: return QStringLiteral("2");
    default: return {};
    }
}

QStringList ControllerKeyExportLines(Session& s, const QString& controllerId, const QDateTime& now)
{
    const QString of = QString::fromUtf8(kOfController);
    // The closing semicolon is written even without a code: a system key with flag2 3 ends in
    // ";3;", a normal or guest key in ";;".
    auto line = [](const QVariant& key, const QString& code) {
        return text::UidToText(key.toLongLong()) + QLatin1Char(';') + code + QLatin1Char(';');
    };
    QStringList lines;
    // Repeats the conditions of kNormalKeysSql with the ids in place of the count, as the system
    // query below does for kSystemKeysSql. A change to one must be made to the other, or the
    // number announced to the operator and the exported lines drift apart.
    const Result normal = DbQuery(s, QStringLiteral(
        "select a.id from fb_key a left join fb_tdg b ON (a.guid=b.userid) where b.td %1 AND a.flag3=0 AND a.flag2=0 AND b.flag1=a.dn")
        .arg(of) + QString::fromUtf8(kActiveSql), nowParams(controllerId, now));
    for (int i = 0; i < normal.size(); ++i)
        lines << line(normal.value(i, 0), QString());
    const Params dvs{{QStringLiteral("dvs"), controllerId}};
    const Result system = DbQuery(s, QStringLiteral(
        "select a.id,a.flag2 from fb_key a left join fb_tdg b ON (a.guid=b.userid) where b.td %1 AND a.flag2>0 AND b.flag1=a.dn").arg(of), dvs);
    for (int i = 0; i < system.size(); ++i)
        lines << line(system.value(i, 0), SystemKeyCode(system.value(i, 1).toInt()));
    const Result guest = DbQuery(s, QStringLiteral("select keyid from fb_gkey_odo where odo ") + of, dvs);
    for (int i = 0; i < guest.size(); ++i)
        lines << line(guest.value(i, 0), QString());
    // Sorts the three groups together as text, so the order of the queries doesn't show in the
    // result. Repeated lines are kept.
    lines.sort();
    return lines;
}

QVector<ControllerScheme> LoadControllerSchemes(Session& s, const QString& controllerId)
{
    // Sorted here, in the Russian order, rather than by the server's collation.
    const Result all = DbQuery(s, QStringLiteral("SELECT id,name FROM fb_odo"));
    const Result mine = DbQuery(s, QStringLiteral("SELECT ob FROM fb_odo2 WHERE kont=:dvs"), {{QStringLiteral("dvs"), controllerId}});
    // Collected first so that each scheme can be listed with its mark, including those without
    // this controller.
    QSet<qint64> member;
    for (int i = 0; i < mine.size(); ++i)
        member.insert(mine.value(i, 0).toLongLong());
    QVector<ControllerScheme> list;
    for (int i = 0; i < all.size(); ++i) {
        const qint64 id = all.value(i, 0).toLongLong();
        list.append(ControllerScheme{id, all.value(i, 1).toString(), member.contains(id)});
    }
    text::SortInRussianOrder(list, [](const ControllerScheme& c) -> const QString& { return c.name; });
    return list;
}

// `schemeNames` runs parallel to `schemeIds` and serves only the refusal text; where it is
// shorter, a general wording is used. An empty `schemeIds` is valid and takes the controller out
// of every scheme.
void SaveControllerSchemes(Session& s, const QString& controllerId, const QString& controllerLabel,
                           const QVector<qint64>& schemeIds, const QStringList& schemeNames)
{
    db::Transaction tr(s);
    // Each ticked scheme's row first: locked from here on, and a scheme deleted on another
    // workstation gets no controller row, no journal row and no full load.
    for (int i = 0; i < schemeIds.size(); ++i)
        RefuseIfGone(DbExec(s, QStringLiteral("UPDATE fb_odo SET name=name WHERE id=:id"), {{QStringLiteral("id"), schemeIds[i]}}),
                     (i < schemeNames.size() ? QStringLiteral("Схема доступа ") + QuotedName(schemeNames[i])
                                             : QStringLiteral("Одна из отмеченных схем доступа"))
                         + QStringLiteral(" удалена на другом рабочем месте. Изменения не сохранены."));
    // One person may reach a controller through one scheme only: refuse a set of which one person
    // holds two, as the access rows stand inside this transaction.
    if (schemeIds.size() > 1) {
        // Builds one named parameter per scheme: three schemes give ":s0,:s1,:s2". A person with
        // rows for two of them is counted and the save refused, while two rows for the same scheme
        // count once because of DISTINCT. A single scheme can't clash with itself, so the query is
        // skipped then.
        QStringList marks;
        Params p;
        for (int i = 0; i < schemeIds.size(); ++i) {
            marks << QStringLiteral(":s%1").arg(i);
            p.set(QStringLiteral("s%1").arg(i), schemeIds[i]);
        }
        const qint64 twice = DbScalar(s, QStringLiteral(
            "SELECT count(*) FROM (SELECT userid FROM fb_tdg WHERE td in (%1) GROUP BY userid HAVING count(DISTINCT td)>1)")
            .arg(marks.join(QLatin1Char(','))), p, 0).toLongLong();
        if (twice > 0)
            throw AccessRefusal(SchemeIntersectionText());
    }
    // Clears the controller from all schemes, not just the ticked ones, so that unticked schemes
    // lose it; the loop then puts back the ticked ones.
    DbExec(s, QStringLiteral("DELETE FROM fb_odo2 WHERE kont=:dvs"), {{QStringLiteral("dvs"), controllerId}});
    for (qint64 id : schemeIds)
        DbExec(s, QStringLiteral("INSERT INTO fb_odo2 (ob,kont) VALUES (:ob,:dvs)"),
               {{QStringLiteral("ob"), id}, {QStringLiteral("dvs"), controllerId}});
    // Set on every save, even when the ticked schemes are the same as before; unlike SaveScheme,
    // nothing is compared and virtual schemes make no difference.
    DbExec(s, QStringLiteral("UPDATE fb_dvs SET rel=1 WHERE  id=:dvs"), {{QStringLiteral("dvs"), controllerId}});
    session::WriteJournalRow(s, QStringLiteral("Контроллер ") + QuotedName(controllerLabel)
                                    + QStringLiteral(" закреплен за схемами доступа"), 0);
    tr.commit();
}

} // namespace vessar::access
