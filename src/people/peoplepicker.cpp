#include "people/peoplepicker.h"
#include "platform/db/russianorder.h"
#include "platform/db/operatorerror.h"
#include "platform/db/idlist.h"

#include "devices/changequeue.h"
#include "keys/keymodel.h"
#include "people/log.h"
#include "people/standingpeople.h"
#include "people/userfilters.h"
#include "platform/text/keynumbers.h"
#include "session/dbconnections.h"
#include "session/journal.h"

#include <QDate>

#include <algorithm>
#include <exception>
#include <map>
#include <optional>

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
                        const std::function<void(int)>& progress, PeopleWritten* written)
{
    int done = 0;
    for (const QString& id : personIds) {
        // One transaction per person: never a person left without the old schedule and the new one.
        Transaction t(db);
        const qint64 person = id.toLongLong();
        // A person deleted on another workstation meanwhile gets no schedule row of nobody.
        const bool standing = LockStandingPeople(db, {person}).contains(person);
        if (standing) {
            db.exec(QStringLiteral("DELETE FROM fb_tdg_r WHERE userid=:userid2"), {{QStringLiteral("userid2"), person}});
            if (!year.isEmpty())
                db.exec(QStringLiteral("INSERT INTO fb_tdg_r (userid,gyear1,graph1) VALUES (:v1,:v2,:v3)"),
                        {{QStringLiteral("v1"), person}, {QStringLiteral("v2"), year.toInt()},
                         {QStringLiteral("v3"), scheduleId.toLongLong()}});
        }
        t.commit();
        if (written) {
            if (standing)
                ++written->written;
            else
                written->gone << person;
        }
        if (progress)
            progress(++done);
    }
}

QVector<AccessTarget> CollectAccessTargets(Session& db, AccessCopyChoice choice, int access,
                                           const QStringList& personIds, QVector<qint64>* gone)
{
    QVector<AccessTarget> targets;
    QVector<qint64> withoutAccess;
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
            if (t.accesses.isEmpty()) {
                withoutAccess << t.person;
                break;
            }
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
    if (gone && !withoutAccess.isEmpty()) {
        const QSet<qint64> standing = LockStandingPeople(db, withoutAccess);
        for (qint64 person : withoutAccess)
            if (!standing.contains(person))
                *gone << person;
    }
    return targets;
}

namespace {

// One run of access targets, no person twice: their access rows deleted (unless new accesses),
// their new rows written and their keys' queue entries, each by one statement or a few.
void writeAccessRun(Session& db, AccessCopyChoice choice, const AccessTarget* first, const AccessTarget* last,
                    const QVector<AccessTemplate>& templates, int year, std::optional<QSet<QString>>& waiting)
{
    if (choice != AccessCopyChoice::NewAccess) {
        // The people with the same access numbers together: one condition per set of numbers,
        // each person looked up by id (a batch's people lie far apart: a range visits those between).
        std::map<QVector<int>, QVector<qint64>> byAccesses;
        for (const AccessTarget* t = first; t != last; ++t)
            if (!t->accesses.isEmpty())
                byAccesses[t->accesses].append(t->person);
        QStringList groups;
        for (const auto& [accesses, people] : byAccesses) {
            QStringList numbers;
            for (int access : accesses)
                numbers << QString::number(access);
            groups << QStringLiteral("(flag1 IN (%1) AND %2)")
                          .arg(numbers.join(QLatin1Char(',')), vessar::db::PlainIdCondition(QStringLiteral("userid"), people));
        }
        if (!groups.isEmpty())
            db.exec(QStringLiteral("DELETE FROM fb_tdg WHERE ") + groups.join(QStringLiteral(" OR ")));
    }
    // The rows in the order a row at a time would write them: per person, per template, per access.
    QVector<QVector<qint64>> rows;
    const auto writeRows = [&] {
        if (rows.isEmpty())
            return;
        db.exec(QStringLiteral("INSERT INTO fb_tdg (userid,td,gyear1,graph1,gyear2,graph2,flag1) SELECT C1,C2,C3,C4,C5,C6,C7 FROM (")
                + vessar::db::NumberRowsTable(rows) + QStringLiteral(") ORDER BY N"));
        rows.clear();
    };
    QVector<vessar::devices::QueuedChange> keys;
    for (const AccessTarget* t = first; t != last; ++t) {
        for (const AccessTemplate& tpl : templates)
            for (int access : t->accesses) {
                rows.append({t->person, tpl.scheme, year, tpl.scheduleThisYear, year + 1, tpl.scheduleNextYear, access});
                if (rows.size() == vessar::db::kMaxNumberRows)
                    writeRows();
            }
        for (const QString& key : t->keys)
            keys.append({key, vessar::devices::UpdAddedOrChanged});
    }
    writeRows();
    if (keys.isEmpty())
        return;
    if (!waiting)
        waiting = vessar::devices::WaitingQueueIds(db, vessar::devices::UpdKey);
    vessar::devices::QueueServerChangesOn(db, vessar::devices::UpdKey, keys, {}, &*waiting);
}

} // namespace

void WriteAccessTemplates(Session& db, AccessCopyChoice choice, const QVector<AccessTarget>& targets,
                          const QVector<AccessTemplate>& templates, int year, const std::function<void(int)>& progress,
                          int batch, PeopleWritten* written)
{
    std::optional<QSet<QString>> waiting; // the keys with an entry waiting, read once when needed
    const int step = std::max(batch, 1);
    int done = 0;
    while (done < targets.size()) {
        // Each batch stands or falls as a whole; the batches before it stay written.
        Transaction t(db);
        const int end = std::min<int>(done + step, targets.size());
        // Only the people who still stand are written: a person deleted on another workstation
        // since the targets were read gets no access row and no queue entry for a key now free.
        QVector<qint64> ids;
        for (int i = done; i < end; ++i)
            ids << targets[i].person;
        const QSet<qint64> standing = LockStandingPeople(db, ids);
        QVector<AccessTarget> writing;
        QVector<qint64> gone;
        for (int i = done; i < end; ++i) {
            if (standing.contains(targets[i].person))
                writing << targets[i];
            else
                gone << targets[i].person;
        }
        // A person listed twice starts a new run, so the later rows replace the earlier ones as
        // they would one person at a time.
        int from = 0;
        QSet<qint64> people;
        for (int i = 0; i <= writing.size(); ++i) {
            if (i < writing.size() && !people.contains(writing[i].person)) {
                people.insert(writing[i].person);
                continue;
            }
            writeAccessRun(db, choice, writing.constData() + from, writing.constData() + i, templates, year, waiting);
            from = i;
            people = {i < writing.size() ? writing[i].person : 0};
        }
        t.commit();
        done = end;
        if (written) {
            written->written += int(writing.size());
            written->gone += gone;
        }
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
                    const QDateTime& startTime, QString* error, int batch, QVector<int>* passedOver)
{
    const int n = std::min<int>(keyTexts.size(), people.size());
    int committed = 0;
    int given = 0; // keys written in committed blocks
    QVector<int> gone;
    try {
        const QString descr = QStringLiteral("Пакетное добавление [") + startTime.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + u']';
        const int step = std::max(batch, 1);
        std::optional<QSet<QString>> waiting; // the keys with an entry waiting, read once when needed
        for (int from = 0; from < n; from += step) {
            const int to = std::min(from + step, n);
            // The block's key numbers up to a text that is no key number: the keys before it are
            // written, then the block fails as a whole, as it would one key at a time.
            QVector<qint64> keys;
            std::exception_ptr notAKey;
            for (int i = from; i < to && !notAKey; ++i) {
                try {
                    keys << vessar::text::TextToUid(KeyTextToNumberText(keyTexts[i]));
                } catch (const std::exception&) {
                    notAKey = std::current_exception();
                }
            }
            const int written = from + int(keys.size());
            db.begin();
            // Keys only for the people who still stand (locked until the block commits): a person
            // deleted on another workstation since the picker listed them gets no key, no history
            // and no journal line. Who stands, and who of them holds access rows, by one read.
            QVector<qint64> ids;
            for (int i = from; i < written; ++i)
                ids << people[i].id;
            QSet<qint64> withAccess;
            const QSet<qint64> standing = LockStandingPeople(db, ids, &withAccess);
            QVector<int> writing; // places in the list
            QVector<int> blockGone;
            for (int i = from; i < written; ++i) {
                if (standing.contains(people[i].id))
                    writing << i;
                else
                    blockGone << i;
            }
            // The key rows, their history rows, the queue entries of the keys of people with access
            // rows and the journal rows, each kind by one statement per chunk, in the list's order.
            vessar::db::InTextChunks(0, writing.size(), [](qsizetype) { return qsizetype(12); }, [&](qsizetype a, qsizetype b) {
                QVector<QVector<qint64>> rows;
                QStringList hex;
                for (qsizetype w = a; w < b; ++w) {
                    const int i = writing[w];
                    rows.append({keys[i - from], people[i].id});
                    hex << vessar::keys::KeyInHex(keys[i - from]);
                }
                // Each parameter once in a statement: the two dates are two parameters.
                Params p{{QStringLiteral("uid"), QString()},
                         {QStringLiteral("expd"), QDate(1900, 1, 1)},
                         {QStringLiteral("gdate"), QDate(1900, 1, 1)},
                         {QStringLiteral("descr"), descr}};
                db.exec(QStringLiteral("INSERT INTO fb_KEY (uid,expd,fblock,gdate,tip,guid,descr,inhex,expt,flag2,flag3,flag4,odo,id,"
                                       "flag1,dn,cid,extcode) SELECT CAST(:uid AS VARCHAR(32)),CAST(:expd AS DATE),0,CAST(:gdate AS DATE),"
                                       "1,C2,CAST(:descr AS VARCHAR(%1)),T1,-1,0,0,0,0,C1,255,1,0,0 FROM (")
                                .arg(std::max<qsizetype>(1, descr.size()))
                            + vessar::db::RowsTable(rows, {hex}, p) + QStringLiteral(") ORDER BY N"),
                        p);
            });
            vessar::db::InTextChunks(0, writing.size(), [&](qsizetype w) { return people[writing[w]].name.size(); }, [&](qsizetype a, qsizetype b) {
                QVector<QVector<qint64>> rows;
                QStringList names;
                for (qsizetype w = a; w < b; ++w) {
                    const int i = writing[w];
                    rows.append({keys[i - from], people[i].id});
                    names << people[i].name;
                }
                Params p;
                db.exec(QStringLiteral("INSERT INTO fb_key_h (id,att,usr,usr_fn) SELECT C1,'now',C2,T1 FROM (")
                            + vessar::db::RowsTable(rows, {names}, p) + QStringLiteral(") ORDER BY N"),
                        p);
            });
            QVector<vessar::devices::QueuedChange> queued;
            for (int i : writing)
                if (withAccess.contains(people[i].id))
                    queued.append({QString::number(keys[i - from]), vessar::devices::UpdAddedOrChanged}); // stored, signed
            if (!queued.isEmpty()) {
                if (!waiting)
                    waiting = vessar::devices::WaitingQueueIds(db, vessar::devices::UpdKey);
                vessar::devices::QueueServerChangesOn(db, vessar::devices::UpdKey, queued, {}, &*waiting);
            }
            QStringList journal;
            for (int i : writing)
                journal << QStringLiteral("Добавлен новый ключ \"") + keyTexts[i] + u'"';
            vessar::session::WriteJournalRows(db, journal, 0);
            if (notAKey)
                std::rethrow_exception(notAKey);
            db.commit();
            committed = to;
            given += int(writing.size());
            gone += blockGone;
        }
        committed = n;
    } catch (const std::exception& e) {
        // A refused write, or a key text that is not a key number: the open block is undone.
        db.rollback();
        qCWarning(lcPeople) << "batch keys stopped after" << committed << "committed:" << e.what();
        if (error) {
            const auto* dbError = dynamic_cast<const vessar::db::DbError*>(&e);
            if (committed == 0)
                *error = dbError ? vessar::db::OperatorDbErrorText(*dbError, QStringLiteral("Ключи не выданы")) : QString::fromUtf8(e.what());
            else
                *error = vessar::db::OperatorErrorText(
                    e, PartlyDoneText(QStringLiteral("Ключи выданы не всем выбранным пользователям"), QStringLiteral("выдано ключей"),
                                      given, n, QStringLiteral("не выдано"), n - committed));
        }
    }
    if (passedOver)
        *passedOver = gone;
    return committed;
}

} // namespace vessar::people
