#include "people/peoplepicker.h"
#include "platform/db/russianorder.h"
#include "platform/db/operatorerror.h"

#include "devices/changequeue.h"
#include "keys/keymodel.h"
#include "people/log.h"
#include "people/userfilters.h"
#include "platform/text/keynumbers.h"
#include "session/dbconnections.h"
#include "session/journal.h"

#include <QDate>

#include <algorithm>
#include <map>

namespace vessar::people {

using vessar::db::Params;
using vessar::db::Session;
using vessar::db::Transaction;

namespace {

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

qint64 number(const QVariant& v)
{
    return v.isNull() ? 0 : v.toLongLong();
}

} // namespace

PickerStatements PickerStatementsFor(const QString& mode, qint64 currentPerson, const QString& departmentFilter)
{
    using namespace pickermode;
    PickerStatements s;
    QString listCond;
    QString countCond;
    if (mode == kRoomOwners || mode == kMailing || mode == kAccountAdd || mode == kAccountChange) {
        // everybody
    } else if (mode == kBatchKeys) {
        listCond = QStringLiteral("a.id not in (SELECT guid FROM fb_key WHERE guid<>0)");
        countCond = QStringLiteral("id not in (SELECT guid FROM fb_key WHERE guid<>0)");
    } else {
        listCond = QStringLiteral("a.id<>:id");
        countCond = QStringLiteral("id<>:id");
        s.params.set(QStringLiteral("id"), currentPerson);
    }
    if (!departmentFilter.isEmpty()) {
        // Only ids that read as integers reach the statement.
        auto join = [](const QString& cond, const QString& dep) { return cond.isEmpty() ? dep : cond + " AND " + dep; };
        listCond = join(listCond, DepartmentCondition(QStringLiteral("a.podr"), departmentFilter));
        countCond = join(countCond, DepartmentCondition(QStringLiteral("podr"), departmentFilter));
    }
    s.count = QStringLiteral("SELECT count(id) FROM fb_usr") + (countCond.isEmpty() ? QString() : " WHERE " + countCond);
    s.list = QStringLiteral(
                 "SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id,a.dop1,a.dop2,a.dop3,a.dop4,"
                 "a.dist_des,c.sname FROM fb_usr a left join fb_dol b  on (a.dolz=b.id) left join fb_pod c  on "
                 "(a.podr=c.id)")
             + (listCond.isEmpty() ? QString() : " WHERE " + listCond) + QStringLiteral(" ORDER BY a.tabnum,") + vessar::db::RussianOrder(QStringLiteral("a.lname"));
    return s;
}

QVector<QStringList> LoadPickerRows(Session& db, const QString& mode, qint64 currentPerson,
                                    const QString& departmentFilter)
{
    const PickerStatements s = PickerStatementsFor(mode, currentPerson, departmentFilter);
    QVector<QStringList> rows;
    rows.reserve(int(db.scalar(s.count, s.params, 0).toLongLong()));
    // Rows are turned into cells as they arrive: 100 000 people never sit in memory twice.
    db.queryEach(s.list, s.params, [&rows](const vessar::db::Row& row) {
        QStringList cells;
        cells.reserve(15);
        for (int c = 0; c < 15; ++c)
            cells << text(row.value(c));
        rows << cells;
        return true;
    });
    return rows;
}

QVector<QStringList> LoadEmployeeChoices(vessar::db::Session& db, const QString& departmentFilter)
{
    // The limit is made of the parsed department ids only, never of the stored text itself.
    const QString limit = DepartmentCondition(QStringLiteral("a.podr"), departmentFilter);
    const auto r = vessar::session::DbQuery(
        db, QStringLiteral("SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id FROM fb_usr a "
                           "left join fb_dol b  on (a.dolz=b.id) left join fb_pod c  on (a.podr=c.id) WHERE a.guest=0")
                + (limit.isEmpty() ? QString() : QStringLiteral(" AND ") + limit)
                + QStringLiteral(" ORDER BY a.tabnum,") + vessar::db::RussianOrder(QStringLiteral("a.lname")));
    QVector<QStringList> out;
    out.reserve(r.size());
    for (const auto& row : r.rows)
        out.push_back({row.value(1).toString(), row.value(2).toString(), row.value(3).toString(),
                       row.value(4).toString(), row.value(5).toString(), row.value(7).toString(),
                       row.value(0).toString()});
    return out;
}

QString StoredRoomOwners(Session& db, const QString& controllerId)
{
    QString owners;
    const vessar::db::Result r = db.query(QStringLiteral("SELECT usr FROM FB_HST WHERE dvs=:dvs"),
                                          {{QStringLiteral("dvs"), QString(controllerId).remove(u':')}});
    for (const vessar::db::Row& row : r.rows)
        owners += text(row.value(0)) + u',';
    return owners;
}

QSet<QString> PrecheckIds(const QString& precheck, int idLength)
{
    QSet<QString> ids;
    for (const QString& part : precheck.split(u',', Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (idLength > 0 && p.size() > idLength && p.size() % idLength == 0) {
            for (int i = 0; i < p.size(); i += idLength)
                ids.insert(p.mid(i, idLength));
        } else if (!p.isEmpty()) {
            ids.insert(p);
        }
    }
    return ids;
}

void CopyReportSchedule(Session& db, const QStringList& personIds, const QString& year, const QString& scheduleId,
                        const std::function<void(int)>& progress)
{
    int done = 0;
    for (const QString& id : personIds) {
        // One transaction per person: never a person left without the old schedule and the new one.
        Transaction t(db);
        db.exec(QStringLiteral("DELETE FROM fb_tdg_r WHERE userid=:userid2"), {{QStringLiteral("userid2"), id.toLongLong()}});
        if (!year.isEmpty())
            db.exec(QStringLiteral("INSERT INTO fb_tdg_r (userid,gyear1,graph1) VALUES (:v1,:v2,:v3)"),
                    {{QStringLiteral("v1"), id.toLongLong()}, {QStringLiteral("v2"), year.toInt()},
                     {QStringLiteral("v3"), scheduleId.toLongLong()}});
        t.commit();
        if (progress)
            progress(++done);
    }
}

QVector<AccessTarget> CollectAccessTargets(Session& db, AccessCopyChoice choice, int access,
                                           const QStringList& personIds)
{
    QVector<AccessTarget> targets;
    for (const QString& idText : personIds) {
        AccessTarget t;
        t.person = idText.toLongLong();
        const Params who{{QStringLiteral("id"), t.person}};
        switch (choice) {
        case AccessCopyChoice::NewAccess: {
            const qint64 keys = number(db.scalar(QStringLiteral("SELECT max(dn) FROM fb_key WHERE guid=:id"), who));
            const qint64 rows = number(db.scalar(QStringLiteral("SELECT max(flag1) FROM fb_tdg WHERE userid=:id"), who));
            t.accesses << int(std::max(keys, rows) + 1);
            targets << t;
            break;
        }
        case AccessCopyChoice::OnlyAccess: {
            Params p = who;
            p.set(QStringLiteral("dn"), access);
            const QVariant key = db.scalar(
                QStringLiteral("SELECT max(id) FROM fb_key WHERE guid=:id AND dn=:dn AND (odo=0 OR odo IS NULL)"), p);
            t.accesses << access;
            if (!key.isNull() && key.toLongLong() != 0)
                t.keys << QString::number(key.toLongLong()); // the queue takes the stored, signed number
            targets << t;
            break;
        }
        case AccessCopyChoice::AllAccesses: {
            const vessar::db::Result n = db.query(
                QStringLiteral("SELECT dn FROM fb_key WHERE guid=:id AND (odo=0 OR odo IS NULL) AND dn IS NOT NULL "
                               "UNION SELECT flag1 FROM fb_tdg WHERE userid=:id2 AND flag1 IS NOT NULL"),
                {{QStringLiteral("id"), t.person}, {QStringLiteral("id2"), t.person}});
            for (const vessar::db::Row& row : n.rows)
                t.accesses << row.value(0).toInt();
            if (t.accesses.isEmpty())
                break;
            std::sort(t.accesses.begin(), t.accesses.end());
            const vessar::db::Result k = db.query(
                QStringLiteral("SELECT id FROM fb_key WHERE guid=:id AND (odo=0 OR odo IS NULL) AND id>0 ORDER BY id"), who);
            for (const vessar::db::Row& row : k.rows)
                t.keys << QString::number(row.value(0).toLongLong());
            targets << t;
            break;
        }
        }
    }
    return targets;
}

void WriteAccessTemplates(Session& db, AccessCopyChoice choice, const QVector<AccessTarget>& targets,
                          const QVector<AccessTemplate>& templates, int year, const std::function<void(int)>& progress,
                          int batch)
{
    const QString insert = QStringLiteral(
        "INSERT INTO fb_tdg (userid,td,gyear1,graph1,gyear2,graph2,flag1) VALUES (:u,:td,:gy1,:gr1,:gy2,:gr2,:fl)");
    int done = 0;
    while (done < targets.size()) {
        // Each batch stands or falls as a whole; the batches before it stay written.
        Transaction t(db);
        const int end = std::min<int>(done + batch, targets.size());
        for (int i = done; i < end; ++i) {
            const AccessTarget& target = targets[i];
            if (choice != AccessCopyChoice::NewAccess)
                for (int access : target.accesses)
                    db.exec(QStringLiteral("DELETE FROM fb_tdg WHERE userid=:usr_id and flag1=:fl"),
                            {{QStringLiteral("usr_id"), target.person}, {QStringLiteral("fl"), access}});
            for (const AccessTemplate& tpl : templates)
                for (int access : target.accesses)
                    db.exec(insert, {{QStringLiteral("u"), target.person}, {QStringLiteral("td"), tpl.scheme},
                                     {QStringLiteral("gy1"), year}, {QStringLiteral("gr1"), tpl.scheduleThisYear},
                                     {QStringLiteral("gy2"), year + 1}, {QStringLiteral("gr2"), tpl.scheduleNextYear},
                                     {QStringLiteral("fl"), access}});
            for (const QString& key : target.keys)
                vessar::devices::QueueServerChangeOn(db, vessar::devices::UpdKey, key,
                                                     vessar::devices::UpdAddedOrChanged, true);
        }
        t.commit();
        done = end;
        if (progress)
            progress(done);
    }
}

QString KeyTextToNumberText(const QString& keyText)
{
    const qsizetype dash = keyText.indexOf(u'-');
    if (dash >= 0) {
        const quint64 facility = keyText.left(dash).trimmed().toULongLong();
        const quint64 card = keyText.mid(dash + 1).trimmed().toULongLong();
        const QString hex = (QString::number(facility, 16).rightJustified(2, u'0')
                             + QString::number(card, 16).rightJustified(4, u'0'))
                                .left(16);
        return QString::number(hex.toULongLong(nullptr, 16));
    }
    QString t = keyText.trimmed();
    int zeros = 0;
    while (zeros < t.size() - 1 && t.at(zeros) == u'0')
        ++zeros;
    return t.mid(zeros);
}

int AssignBatchKeys(Session& db, const QStringList& keyTexts, const QVector<BatchKeyPerson>& people,
                    const QDateTime& startTime, QString* error, int batch)
{
    QSet<qint64> withAccess;
    int committed = 0;
    try {
        for (const vessar::db::Row& row : db.query(QStringLiteral("select distinct(userid) from fb_tdg")).rows)
            withAccess.insert(number(row.value(0)));
        const QString descr = QStringLiteral("Пакетное добавление [") + startTime.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + u']';
        const QDate none(1900, 1, 1);
        const int n = std::min<int>(keyTexts.size(), people.size());
        db.begin();
        for (int i = 0; i < n; ++i) {
            const qint64 key = vessar::text::TextToUid(KeyTextToNumberText(keyTexts[i]));
            db.exec(QStringLiteral("INSERT INTO fb_KEY (uid,expd,fblock,gdate,tip,guid,descr,inhex,expt,flag2,flag3,flag4,"
                                   "odo,id,flag1,dn,cid,extcode) VALUES (:v1,:v2,0,:v5,1,:guid,:v6,:v7,:v9,:v10,:v11,"
                                   ":v12,:v13,:v14,255,1,0,0)"),
                    {{QStringLiteral("v1"), QString()}, {QStringLiteral("v2"), none}, {QStringLiteral("v5"), none},
                     {QStringLiteral("guid"), people[i].id}, {QStringLiteral("v6"), descr},
                     {QStringLiteral("v7"), vessar::keys::KeyInHex(key)}, {QStringLiteral("v9"), -1},
                     {QStringLiteral("v10"), 0}, {QStringLiteral("v11"), 0}, {QStringLiteral("v12"), 0},
                     {QStringLiteral("v13"), 0}, {QStringLiteral("v14"), key}});
            db.exec(QStringLiteral("INSERT INTO fb_key_h (id,att,usr,usr_fn) VALUES (:v1,'now',:v3,:v4)"),
                    {{QStringLiteral("v1"), key}, {QStringLiteral("v3"), people[i].id}, {QStringLiteral("v4"), people[i].name}});
            if (withAccess.contains(people[i].id))
                vessar::devices::QueueServerChangeOn(db, vessar::devices::UpdKey, QString::number(key), // stored, signed
                                                     vessar::devices::UpdAddedOrChanged, true);
            vessar::session::WriteJournalRow(db, QStringLiteral("Добавлен новый ключ \"") + keyTexts[i] + u'"', 0);
            if ((i + 1) % batch == 0) {
                db.commit();
                committed = i + 1;
                if (i + 1 < n)
                    db.begin();
            }
        }
        if (db.inTransaction())
            db.commit();
        committed = n;
    } catch (const vessar::db::DbError& e) {
        db.rollback();
        qCWarning(lcPeople) << "batch keys stopped after" << committed << "committed:" << e.message();
        if (error)
            *error = vessar::db::OperatorDbErrorText(e, QStringLiteral("Ключи не выданы"));
    } catch (const std::exception& e) {
        // A key text that is not a key number: the same as a refused write.
        db.rollback();
        qCWarning(lcPeople) << "batch keys stopped after" << committed << "committed:" << e.what();
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return committed;
}

} // namespace vessar::people
