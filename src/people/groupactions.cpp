#include "people/groupactions.h"

#include "platform/db/idlist.h"
#include "platform/db/russianorder.h"
#include "devices/changequeue.h"
#include "people/standingpeople.h"

#include <QHash>

#include <algorithm>

namespace vessar::people {

using vessar::db::Params;
using vessar::db::Session;

namespace {

QString textColumn(int line)
{
    switch (line) {
    case GroupTabNumber: return QStringLiteral("a.tabnum");
    case GroupSurname: return QStringLiteral("a.lname");
    case GroupFirstName: return QStringLiteral("a.fname");
    case GroupPatronymic: return QStringLiteral("a.sname");
    case GroupPhone: return QStringLiteral("a.phone");
    case GroupEmail: return QStringLiteral("a.email");
    default: return QStringLiteral("a.dop%1").arg(line - GroupDop1 + 1);
    }
}

QString cellText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Ends a batch writer's open transaction after an error so the connection is usable again; the
// batches committed before stay.
template <typename Work>
void inBatches(Session& db, Work&& work)
{
    try {
        work();
        if (db.inTransaction())
            db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}

} // namespace

bool GroupFilter::empty() const
{
    if (extra != GroupExtraCondition::None)
        return false;
    for (const GroupFilterLineState& l : lines)
        if (l.on)
            return false;
    return true;
}

int GroupFilter::lineWithoutValue() const
{
    for (int line : {int(GroupPosition), int(GroupDepartment)})
        if (lines[line].on && !lines[line].id)
            return line;
    return -1;
}

QString CleanFilterText(const QString& text)
{
    return text.trimmed();
}

GroupQuery BuildGroupQuery(const GroupFilter& f, const QString& departmentFilter)
{
    const bool keyed = f.extra == GroupExtraCondition::WithKeys || f.extra == GroupExtraCondition::WithoutKeys;
    GroupQuery q;
    q.sql = keyed ? QStringLiteral(
                        "SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id,a.dop1,a.dop2,a.dop3,a.dop4,"
                        "a.dist_des,c.sname,a.balance,a.phone,a.email,keys.guid FROM fb_usr a LEFT JOIN fb_dol b  on "
                        "(a.dolz=b.id) LEFT JOIN fb_pod c on (a.podr=c.id) LEFT JOIN (select guid from fb_key group by 1) "
                        "as keys ON (keys.guid=a.id)")
                  : QStringLiteral(
                        "SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id,a.dop1,a.dop2,a.dop3,a.dop4,"
                        "a.dist_des,c.sname,a.balance,a.phone,a.email FROM fb_usr a left join fb_dol b  on "
                        "(a.dolz=b.id) left join fb_pod c on (a.podr=c.id)");
    QStringList parts;
    for (int line = 0; line < kGroupFilterLines; ++line) {
        const GroupFilterLineState& l = f.lines[line];
        if (!l.on)
            continue;
        const QString name = QStringLiteral("g%1").arg(line);
        if (line == GroupBalance) {
            if (!l.balanceOp)
                continue;
            parts << QStringLiteral("a.balance%1:%2").arg(BalanceOpSql(*l.balanceOp), name);
            q.params.set(name, l.number);
        } else if (line == GroupPosition || line == GroupDepartment) {
            // Without a chosen value the line cannot hold; the wizard refuses it before the query.
            if (!l.id)
                continue;
            parts << QStringLiteral("a.%1%2:%3")
                         .arg(line == GroupPosition ? QStringLiteral("dolz") : QStringLiteral("podr"),
                              l.negated ? QStringLiteral("<>") : QStringLiteral("="), name);
            q.params.set(name, *l.id);
        } else {
            // The cast lets a pattern longer than the column through as a parameter.
            parts << QStringLiteral("UPPER(%1) %2 CAST(:%3 AS VARCHAR(%4))")
                         .arg(textColumn(line), l.negated ? QStringLiteral("NOT LIKE") : QStringLiteral("LIKE"), name)
                         .arg(kMaxPatternLength);
            q.params.set(name, CleanFilterText(l.text).toUpper().left(kMaxPatternLength));
        }
    }
    switch (f.extra) {
    case GroupExtraCondition::None: break;
    case GroupExtraCondition::EmployeesOnly: parts << QStringLiteral("(a.guest=0 OR a.guest IS NULL)"); break;
    case GroupExtraCondition::GuestsOnly: parts << QStringLiteral("a.guest=1"); break;
    case GroupExtraCondition::WithKeys: parts << QStringLiteral("keys.guid IS NOT NULL"); break;
    case GroupExtraCondition::WithoutKeys: parts << QStringLiteral("keys.guid IS NULL"); break;
    }
    const QString limit = DepartmentCondition(QStringLiteral("a.podr"), departmentFilter);
    if (!limit.isEmpty())
        parts << limit;
    if (!parts.isEmpty())
        q.sql += QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    return q;
}

QVector<QStringList> LoadGroupRows(Session& db, const GroupQuery& query)
{
    QVector<QStringList> rows;
    db.queryEach(query.sql, query.params, [&rows](const vessar::db::Row& row) {
        QStringList cells;
        cells.reserve(kGroupColumns - 1);
        for (int c = 0; c < 15; ++c)
            cells << cellText(row.value(c));
        cells << QString::number(row.value(15).isNull() ? 0.0 : row.value(15).toDouble());
        cells << cellText(row.value(16)) << cellText(row.value(17));
        rows << cells;
        return true;
    });
    return rows;
}

QString PropertyUpdateSql(GroupProperty property)
{
    switch (property) {
    case GroupProperty::Position: return QStringLiteral("UPDATE fb_usr SET dolz=:v1 WHERE id=:id");
    case GroupProperty::Department: return QStringLiteral("UPDATE fb_usr SET podr=:v1 WHERE id=:id");
    case GroupProperty::Dop1: return QStringLiteral("UPDATE fb_usr SET dop1=:v1 WHERE id=:id");
    case GroupProperty::Dop2: return QStringLiteral("UPDATE fb_usr SET dop2=:v1 WHERE id=:id");
    case GroupProperty::Dop3: return QStringLiteral("UPDATE fb_usr SET dop3=:v1 WHERE id=:id");
    case GroupProperty::Dop4: return QStringLiteral("UPDATE fb_usr SET dop4=:v1 WHERE id=:id");
    case GroupProperty::Balance: return QStringLiteral("UPDATE fb_usr SET balance=:v1 WHERE id=:id");
    case GroupProperty::MailAddress: return QStringLiteral("UPDATE fb_usr SET dist_des=:v1 WHERE id=:id");
    case GroupProperty::MailUntil: return QStringLiteral("UPDATE fb_usr SET dist_dat=:dt WHERE id=:id");
    }
    return {};
}

void ChangeProperty(Session& db, GroupProperty property, const QVariant& value, const QStringList& personIds,
                    const std::function<void(int)>& progress, int batch, PeopleWritten* written)
{
    // A batch's people by one statement: the single-person statement with its id condition naming
    // them all (the ids are numbers parsed here).
    const QString sql = PropertyUpdateSql(property);
    const QString single = QStringLiteral("id=:id");
    const qsizetype cut = sql.lastIndexOf(single);
    const QString valueName = property == GroupProperty::MailUntil ? QStringLiteral("dt") : QStringLiteral("v1");
    const Params values{{valueName, value}};
    const qsizetype step = std::max(batch, 1);
    inBatches(db, [&] {
        for (qsizetype from = 0; from < personIds.size(); from += step) {
            const qsizetype to = std::min(from + step, personIds.size());
            QVector<qint64> ids;
            ids.reserve(to - from);
            for (qsizetype i = from; i < to; ++i)
                ids << personIds[i].toLongLong();
            db.begin();
            // A batch is a few ids, often far apart: each looked up in the key's index.
            const QString where = vessar::db::PlainIdCondition(QStringLiteral("id"), ids);
            const long long changed = db.exec(sql.left(cut) + where, values);
            // Fewer rows than people: some were deleted on another workstation meanwhile (the
            // update writes nothing for them); which ones, read in the same transaction.
            QVector<qint64> gone;
            const QSet<qint64> distinct(ids.begin(), ids.end());
            if (changed < distinct.size()) {
                QSet<qint64> standing;
                db.queryEach(QStringLiteral("SELECT id FROM fb_usr WHERE ") + where, {},
                             [&](const vessar::db::Row& r) {
                                 standing.insert(r.value(0).toLongLong());
                                 return true;
                             });
                for (qint64 id : ids)
                    if (!standing.contains(id))
                        gone << id;
            }
            db.commit();
            if (written) {
                written->written += int(ids.size() - gone.size());
                written->gone += gone;
            }
            if (progress)
                for (qsizetype i = from; i < to; ++i)
                    progress(int(i + 1));
        }
    });
}

QVector<YearSchedule> LoadYearSchedules(Session& db, int year)
{
    QVector<YearSchedule> out;
    const vessar::db::Result r =
        db.query(QStringLiteral("SELECT id,name FROM fb_gra WHERE vyear=:y ORDER BY ") + vessar::db::RussianOrder(QStringLiteral("name")),
                 {{QStringLiteral("y"), year}});
    for (const vessar::db::Row& row : r.rows)
        out.push_back({row.value(0).toLongLong(), cellText(row.value(1))});
    return out;
}

int ExtendSchedules(Session& db, const QSet<QString>& tickedIds, qint64 fromSchedule, qint64 toSchedule, int year,
                    const std::function<void(int)>& rowsRead, const std::function<void(int)>& progress, int batch,
                    PeopleWritten* run)
{
    // The access rows of the ticked people that use the schedule this year, by person (an
    // access's rows by number and key): read for the ticked people only, their ids looked up in
    // the index a thousand to a statement, the statements in ascending order of the ids.
    QVector<qint64> tickedNumbers;
    for (const QString& id : tickedIds) {
        bool ok = false;
        const qint64 n = id.toLongLong(&ok);
        if (ok && QString::number(n) == id)
            tickedNumbers << n;
    }
    std::sort(tickedNumbers.begin(), tickedNumbers.end());
    vessar::db::Result r;
    for (const QString& list : vessar::db::PlainIdLists(tickedNumbers))
        r.rows += db.query(QStringLiteral("SELECT a.userid,a.flag1,a.gyear1,b.id,b.flag3 FROM fb_tdg a LEFT JOIN fb_key b on "
                                          "(b.guid=a.userid and b.dn=a.flag1) WHERE (((a.gyear1=:gy) and (a.graph1=:gr)) OR "
                                          "((a.gyear2=:gyb) and (a.graph2=:grb))) AND a.userid IN (")
                               + list + QStringLiteral(") order by a.userid,a.flag1,b.id"),
                           {{QStringLiteral("gy"), year}, {QStringLiteral("gr"), fromSchedule}, {QStringLiteral("gyb"), year},
                            {QStringLiteral("grb"), fromSchedule}})
                      .rows;
    if (rowsRead)
        rowsRead(r.size());
    // The ticked people of the rows read, in their order, and the place of each one's last row
    // among the ticked rows: a person is done once the batch holding that row is committed.
    QVector<qint64> people;
    QHash<qint64, int> lastSlot;
    int slotsTotal = 0;
    for (int i = 0; i < r.size(); ++i) {
        if (!tickedIds.contains(cellText(r.value(i, 0))))
            continue;
        const qint64 person = r.value(i, 0).toLongLong();
        if (!lastSlot.contains(person))
            people << person;
        lastSlot[person] = slotsTotal++;
    }
    // A batch's rows are written by a few set statements: the this-year slot filled from the
    // next-year slot where the row read said so, the next-year slot set, and the keys queued.
    struct Slot {
        qint64 person = 0;
        QVariant flag;
        bool moveFirst = false;
        QString key; // the access's key to queue, none for a guest key or an access without a key
    };
    QVector<Slot> slotRows;
    int committedSlots = 0;
    QSet<qint64> gone;
    std::optional<QSet<QString>> waiting; // the keys with an entry waiting, read once
    auto slotCondition = [&](bool moving, Params& p) {
        QStringList parts;
        for (int i = 0; i < slotRows.size(); ++i) {
            if (moving && !slotRows[i].moveFirst)
                continue;
            parts << QStringLiteral("(userid=:id%1 AND flag1=:fl%1)").arg(i);
            p.set(QStringLiteral("id%1").arg(i), slotRows[i].person).set(QStringLiteral("fl%1").arg(i), slotRows[i].flag);
        }
        return parts.join(QStringLiteral(" OR "));
    };
    // What stands after each commit: the people whose every row is committed, those passed over.
    auto report = [&] {
        if (!run)
            return;
        run->written = 0;
        run->gone.clear();
        for (qint64 person : people) {
            if (gone.contains(person))
                run->gone << person;
            else if (lastSlot.value(person) < committedSlots)
                ++run->written;
        }
        run->planned = int(people.size());
    };
    report();
    auto writeBatch = [&] {
        if (slotRows.isEmpty())
            return;
        if (!db.inTransaction())
            db.begin();
        const int batchSlots = int(slotRows.size());
        // A person deleted on another workstation since the rows were read is passed over: the
        // deletion took the access rows, and the key it freed is not queued as given.
        QVector<qint64> ids;
        for (const Slot& slot : slotRows)
            ids << slot.person;
        const QSet<qint64> standing = LockStandingPeople(db, ids);
        QSet<qint64> batchGone;
        QVector<Slot> kept;
        for (const Slot& slot : slotRows) {
            if (standing.contains(slot.person))
                kept << slot;
            else
                batchGone.insert(slot.person);
        }
        slotRows = kept;
        QVector<vessar::devices::QueuedChange> keys;
        for (const Slot& slot : slotRows)
            if (!slot.key.isEmpty())
                keys.append({slot.key, vessar::devices::UpdAddedOrChanged});
        if (!slotRows.isEmpty()) {
            Params move{{QStringLiteral("gy"), year}, {QStringLiteral("gr"), fromSchedule}};
            const QString moving = slotCondition(true, move);
            if (!moving.isEmpty())
                db.exec(QStringLiteral("UPDATE fb_tdg SET gyear1=gyear2,graph1=graph2 WHERE gyear2=:gy AND graph2=:gr AND (")
                            + moving + QLatin1Char(')'),
                        move);
            Params next{{QStringLiteral("gy"), year}, {QStringLiteral("gr"), fromSchedule}, {QStringLiteral("gy2"), year + 1},
                        {QStringLiteral("gr2"), toSchedule}};
            const QString all = slotCondition(false, next);
            db.exec(QStringLiteral("UPDATE fb_tdg SET gyear2=:gy2,graph2=:gr2 WHERE gyear1=:gy AND graph1=:gr AND (") + all
                        + QLatin1Char(')'),
                    next);
            if (!waiting)
                waiting = vessar::devices::WaitingQueueIds(db, vessar::devices::UpdKey);
            vessar::devices::QueueServerChangesOn(db, vessar::devices::UpdKey, keys, {}, &*waiting);
        }
        db.commit();
        slotRows.clear();
        committedSlots += batchSlots;
        gone += batchGone;
        report();
    };
    inBatches(db, [&] {
        for (int i = 0; i < r.size(); ++i) {
            if (progress)
                progress(i + 1);
            const QString person = cellText(r.value(i, 0));
            if (!tickedIds.contains(person))
                continue;
            const bool guestKey = !r.value(i, 4).isNull() && r.value(i, 4).toInt() == 1;
            slotRows.append({person.toLongLong(), r.value(i, 1), r.value(i, 2).isNull() || r.value(i, 2).toInt() != year,
                             !r.value(i, 3).isNull() && !guestKey ? r.value(i, 3).toString() : QString()});
            if (slotRows.size() == batch)
                writeBatch();
        }
        writeBatch();
    });
    return int(people.size() - gone.size());
}

} // namespace vessar::people
