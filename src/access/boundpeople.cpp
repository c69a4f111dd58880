#include "access/boundpeople.h"

#include "devices/changequeue.h"
#include "session/dbconnections.h"
#include "session/linkmonitor.h"
#include "platform/db/idlist.h"
#include "platform/db/russianorder.h"

#include <QSet>

#include <limits>

namespace vessar::access {

using db::Params;
using db::Result;
using db::Session;
using session::DbExec;
using session::DbQuery;

namespace {

constexpr const char* kColumns =
    "SELECT distinct a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id,a.dop1,a.dop2,a.dop3,a.dop4,a.guest FROM ";
constexpr const char* kJoins =
    " left join fb_dol b  on (a.dolz=b.id) left join fb_pod c  on (a.podr=c.id) ";

QString keepCaption() { return QStringLiteral("оставить без изменений"); }

QVector<ScheduleChoice> schedulesOf(Session& s, qint64 subjectId, int year)
{
    const Result r = DbQuery(s, QStringLiteral("SELECT id,name,vyear FROM fb_gra WHERE vyear=:y AND id<>:id ORDER BY %1").arg(db::RussianOrder(QStringLiteral("name"))),
                             {{QStringLiteral("y"), year}, {QStringLiteral("id"), subjectId}});
    QVector<ScheduleChoice> list;
    for (int i = 0; i < r.size(); ++i)
        list.append(ScheduleChoice{r.value(i, 0).toLongLong(),
                                   QStringLiteral("[%1] %2").arg(r.value(i, 2).toInt()).arg(r.value(i, 1).toString())});
    return list;
}

// The positions of a block of people, 0 up to the block's count (at most 80 * 80), from two
// recursive runs (a recursive run may go at most 1024 deep).
constexpr int kRun = 80;
constexpr int kBlockPeople = kRun * kRun;
// The text of a block's numbers: within a parameter of the binary character set.
constexpr int kBlockBytes = 32000;

// The INSERT of a block's queue entries. The block goes to the server as its smallest number and
// one text of each person's distance from it, padded to the block's widest; the statement cuts the
// text into (position, person) rows once and joins the keys to them, in the block's order and a
// person's keys by number. The cut is a union (with an empty second half), so the server computes
// it as rows of its own instead of merging it into the join: each number is cut once and only
// within the count.
QString blockInsert(const QString& nonGuest)
{
    return QStringLiteral(
               "INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) "
               "WITH RECURSIVE hi (i) AS (SELECT 0 FROM rdb$database UNION ALL SELECT i + 1 FROM hi WHERE i < %1), "
               "lo (i) AS (SELECT 0 FROM rdb$database UNION ALL SELECT i + 1 FROM lo WHERE i < %1), "
               "r (n) AS (SELECT hi.i * %6 + lo.i FROM hi CROSS JOIN lo WHERE hi.i * %6 < CAST(:cnt AS INTEGER)), "
               "p (n, person) AS (SELECT r.n, CAST(:base AS BIGINT) + CAST(SUBSTRING(CAST(:people AS VARCHAR(%2) CHARACTER SET OCTETS) "
               "FROM r.n * CAST(:w AS INTEGER) + 1 FOR CAST(:w2 AS INTEGER)) AS BIGINT) FROM r WHERE r.n < CAST(:cnt2 AS INTEGER) "
               "UNION ALL SELECT NULL, NULL FROM rdb$database WHERE 1 = 0) "
               "SELECT %3, CAST(k.id AS VARCHAR(64)), IIF(k.fblock=1,%4,%5), 'now' FROM p JOIN fb_key k ON k.guid = p.person "
               "WHERE ")
               .arg(kRun - 1)
               .arg(kBlockBytes)
               .arg(devices::UpdKey)
               .arg(devices::UpdDeleted)
               .arg(devices::UpdAddedOrChanged)
               .arg(kRun)
        + nonGuest + QStringLiteral(" ORDER BY p.n, k.id");
}

// The controllers learn a changed schedule through the keys of the people holding it: every
// non-guest key of `people` queued (flag 2 for a blocked key), the people in their order (each at
// its last place) and a person's keys by number, with the entries of those keys already waiting
// deleted first. The server finds the keys, a block of people (blockInsert) to a statement.
void queueKeysOf(Session& s, const QVector<qint64>& people, const std::function<void()>& keepAlive)
{
    QVector<qint64> order;
    QSet<qint64> listed;
    for (qsizetype i = people.size() - 1; i >= 0; --i)
        if (!listed.contains(people[i])) {
            listed.insert(people[i]);
            order.prepend(people[i]);
        }
    const QString nonGuest = QStringLiteral("k.guid>0 AND (k.flag3=0 OR k.flag3 IS NULL)");
    session::WithLinkHook([&] {
        // The waiting entries: usually few, so the keys named by them are read, not the people's.
        QVector<qint64> waitingKeys;
        for (const QString& id : devices::WaitingQueueIds(s, devices::UpdKey)) {
            bool ok = false;
            const qint64 key = id.toLongLong(&ok);
            if (ok && QString::number(key) == id)
                waitingKeys << key;
        }
        QStringList gone;
        for (qsizetype from = 0; from < waitingKeys.size(); from += 100) {
            Params keys;
            QStringList names;
            for (qsizetype i = from; i < std::min(waitingKeys.size(), from + 100); ++i) {
                names << QStringLiteral(":k%1").arg(i - from);
                keys.set(names.last().mid(1), waitingKeys[i]);
            }
            s.queryEach(QStringLiteral("SELECT k.id,k.guid FROM fb_key k WHERE ") + nonGuest + QStringLiteral(" AND k.id IN (")
                            + names.join(QLatin1Char(',')) + QLatin1Char(')'),
                        keys, [&](const db::Row& r) {
                            if (listed.contains(r.value(1).toLongLong()))
                                gone << QString::number(r.value(0).toLongLong());
                            return true;
                        });
        }
        devices::DeleteWaitingEntries(s, devices::UpdKey, gone);

        const QString insert = blockInsert(nonGuest);
        long long queued = 0;
        qsizetype from = 0;
        while (from < order.size()) {
            // As many people as the positions and the text hold (a distance within a BIGINT).
            qsizetype end = from, width = 1;
            qint64 low = order[from], high = order[from];
            while (end < order.size() && end - from < kBlockPeople) {
                const qint64 l = std::min(low, order[end]), h = std::max(high, order[end]);
                const quint64 span = quint64(h) - quint64(l);
                const qsizetype w = QByteArray::number(span).size();
                if (span > quint64(std::numeric_limits<qint64>::max()) || w * (end - from + 1) > kBlockBytes)
                    break;
                low = l;
                high = h;
                width = w;
                ++end;
            }
            QByteArray text;
            text.reserve((end - from) * width);
            for (qsizetype i = from; i < end; ++i)
                text += QByteArray::number(quint64(order[i]) - quint64(low)).rightJustified(width, ' ');
            const long long written = s.exec(insert, {{QStringLiteral("base"), low},
                                                      {QStringLiteral("people"), text},
                                                      {QStringLiteral("w"), qint64(width)},
                                                      {QStringLiteral("w2"), qint64(width)},
                                                      {QStringLiteral("cnt"), qint64(end - from)},
                                                      {QStringLiteral("cnt2"), qint64(end - from)}});
            if (keepAlive)
                for (long long h = queued / 100; h < (queued + written) / 100; ++h)
                    keepAlive();
            queued += written;
            from = end;
        }
    });
}

// The people whose access rows this transaction rewrote and who are not in `listed`: given the
// schedule on another workstation after the list was read. By personnel number, as the window
// lists people (those without a person row by id).
QVector<qint64> rewrittenBeyond(Session& s, const QVector<qint64>& listed)
{
    const QSet<qint64> known(listed.begin(), listed.end());
    QVector<qint64> beyond;
    QSet<qint64> seen;
    session::WithLinkHook([&] {
        s.queryEach(QStringLiteral("SELECT t.userid FROM fb_tdg t WHERE t.rdb$record_version=CURRENT_TRANSACTION"), {},
                    [&](const db::Row& r) {
                        const qint64 person = r.value(0).toLongLong();
                        if (!known.contains(person) && !seen.contains(person)) {
                            seen.insert(person);
                            beyond << person;
                        }
                        return true;
                    });
        if (beyond.size() < 2)
            return;
        QVector<qint64> ordered;
        s.queryEach(QStringLiteral("SELECT t.id FROM (SELECT DISTINCT userid id FROM fb_tdg WHERE ")
                        + db::IdListCondition(QStringLiteral("userid"), beyond)
                        + QStringLiteral(") t LEFT JOIN fb_usr a ON a.id=t.id ORDER BY a.tabnum NULLS LAST, t.id"),
                    {}, [&](const db::Row& r) {
                        ordered << r.value(0).toLongLong();
                        return true;
                    });
        beyond = ordered;
    });
    return beyond;
}

} // namespace

QString BoundPeopleCaption(BoundMode mode)
{
    return mode == BoundMode::Scheme ? QStringLiteral("Схема закреплена за следующими пользователями")
                                     : QStringLiteral("График назначен следующим пользователям");
}

QVector<BoundPerson> LoadBoundPeople(Session& s, BoundMode mode, qint64 subjectId)
{
    QString sql = QString::fromUtf8(kColumns);
    switch (mode) {
    case BoundMode::Scheme:
        sql += QStringLiteral("fb_tdg d left join fb_usr a on (d.userid=a.id)") + QString::fromUtf8(kJoins) + QStringLiteral("WHERE d.td=:gr");
        break;
    case BoundMode::Schedule:
        sql += QStringLiteral("fb_tdg d left join fb_usr a on (a.id=d.userid)") + QString::fromUtf8(kJoins)
            + QStringLiteral("WHERE d.graph1=:gr or d.graph2=:gr2");
        break;
    case BoundMode::ReportSchedule:
        sql += QStringLiteral("fb_tdg_r d left join fb_usr a on (a.id=d.userid)") + QString::fromUtf8(kJoins) + QStringLiteral("WHERE d.graph1=:gr");
        break;
    }
    sql += QStringLiteral(" ORDER BY a.tabnum");
    Params p{{QStringLiteral("gr"), subjectId}};
    if (mode == BoundMode::Schedule)
        p.set(QStringLiteral("gr2"), subjectId);
    const Result r = DbQuery(s, sql, p);
    QVector<BoundPerson> people;
    people.reserve(r.size());
    for (int i = 0; i < r.size(); ++i) {
        if (r.value(i, 0).isNull())
            continue; // an access row of a person who is gone
        BoundPerson b;
        b.id = r.value(i, 0).toLongLong();
        b.tabnum = r.value(i, 1).toString();
        b.lastName = r.value(i, 2).toString();
        b.firstName = r.value(i, 3).toString();
        b.middleName = r.value(i, 4).toString();
        b.position = r.value(i, 5).toString();
        b.positionId = r.value(i, 6).toLongLong();
        b.department = r.value(i, 7).toString();
        b.departmentId = r.value(i, 8).toLongLong();
        for (int k = 0; k < 4; ++k)
            b.properties[k] = r.value(i, 9 + k).toString();
        b.guest = r.value(i, 13).toInt() == 1;
        people.append(b);
    }
    return people;
}

QVector<ScheduleChoice> CurrentYearChoices(Session& s, qint64 subjectId, int year)
{
    QVector<ScheduleChoice> list{{kKeepSchedule, keepCaption()}, {kAlwaysSchedule, QStringLiteral("[****] всегда")}};
    list << schedulesOf(s, subjectId, year);
    return list;
}

QVector<ScheduleChoice> NextYearChoices(Session& s, qint64 subjectId, int year)
{
    QVector<ScheduleChoice> list{{kKeepSchedule, keepCaption()}};
    list << schedulesOf(s, subjectId, year);
    return list;
}

QVector<ScheduleChoice> ReportScheduleChoices(Session& s, qint64 subjectId)
{
    QVector<ScheduleChoice> list{{kKeepSchedule, keepCaption()}};
    const Result r = DbQuery(s, QStringLiteral("SELECT id,name,vyear FROM fb_gra_r WHERE id<>:id ORDER BY vyear DESC,%1").arg(db::RussianOrder(QStringLiteral("name"))),
                             {{QStringLiteral("id"), subjectId}});
    for (int i = 0; i < r.size(); ++i)
        list.append(ScheduleChoice{r.value(i, 0).toLongLong(),
                                   QStringLiteral("[%1] %2").arg(r.value(i, 2).toInt()).arg(r.value(i, 1).toString())});
    return list;
}

bool ReplaceSchedule(Session& s, qint64 subjectId, qint64 current, qint64 next, const QVector<qint64>& people, int currentYear,
                     const std::function<void()>& keepAlive)
{
    if (people.isEmpty() || (current == kKeepSchedule && next == kKeepSchedule))
        return false;
    const QString where = QStringLiteral(" WHERE (graph1=:gr OR graph2=:gr2)");
    Params p{{QStringLiteral("gr"), subjectId}, {QStringLiteral("gr2"), subjectId}};
    QString set;
    if (current == kAlwaysSchedule) {
        set = QStringLiteral("graph1=8888,gyear1=:cyear,graph2=0,gyear2=:nyear");
        p.set(QStringLiteral("cyear"), currentYear).set(QStringLiteral("nyear"), currentYear + 1);
    } else if (current != kKeepSchedule && next != kKeepSchedule) {
        set = QStringLiteral("graph1=:ngr1,gyear1=:cyear,graph2=:ngr2,gyear2=:nyear");
        p.set(QStringLiteral("ngr1"), current).set(QStringLiteral("cyear"), currentYear)
            .set(QStringLiteral("ngr2"), next).set(QStringLiteral("nyear"), currentYear + 1);
    } else if (current == kKeepSchedule) {
        set = QStringLiteral("graph2=:ngr2,gyear2=:nyear");
        p.set(QStringLiteral("ngr2"), next).set(QStringLiteral("nyear"), currentYear + 1);
    } else {
        set = QStringLiteral("graph1=:ngr1,gyear1=:cyear");
        p.set(QStringLiteral("ngr1"), current).set(QStringLiteral("cyear"), currentYear);
    }
    db::Transaction tr(s);
    DbExec(s, QStringLiteral("UPDATE FB_TDG SET ") + set + where, p);
    queueKeysOf(s, people + rewrittenBeyond(s, people), keepAlive);
    tr.commit();
    return true;
}

int YearOfChoice(const QString& caption, int fallback)
{
    const int open = caption.indexOf(QLatin1Char('['));
    if (open < 0)
        return fallback;
    bool ok = false;
    const int year = caption.mid(open + 1, 4).toInt(&ok);
    return ok ? year : fallback;
}

bool ReplaceReportSchedule(Session& s, qint64 subjectId, const ScheduleChoice& chosen, int currentYear)
{
    if (chosen.id == kKeepSchedule)
        return false;
    db::Transaction tr(s);
    DbExec(s, QStringLiteral("UPDATE fb_tdg_r SET graph1=:ngr1,gyear1=:cyear WHERE graph1=:gr"),
           {{QStringLiteral("ngr1"), chosen.id}, {QStringLiteral("cyear"), YearOfChoice(chosen.caption, currentYear)},
            {QStringLiteral("gr"), subjectId}});
    tr.commit();
    return true;
}

} // namespace vessar::access
