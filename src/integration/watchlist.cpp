/*
 * Supplies the people and controllers an operator can choose for watching, and checks the watched
 * people for new passages. The people count and the people rows share one SQL condition, so both
 * follow the same filter. On a tick, WatchList::check takes the database time, asks LatestPassage
 * about one entry after another, compares the direction and builds the report. The state between
 * ticks lives in the entries themselves: the time of the last check and the mark of the last
 * repeated report.
 */
#include "integration/watchlist.h"

#include "platform/db/russianorder.h"
#include "platform/db/db.h"
#include "platform/db/idlist.h"
#include "platform/text/numbers.h"
#include "session/dbconnections.h"
#include "session/workstationstate.h"

namespace vessar::integration {

using vessar::db::Params;
using vessar::db::Result;
using vessar::session::DbQuery;

PeopleFilter NextPeopleFilter(PeopleFilter f)
{
    switch (f) {
    case PeopleFilter::Guests: return PeopleFilter::All;
    case PeopleFilter::All: return PeopleFilter::Staff;
    case PeopleFilter::Staff: return PeopleFilter::Guests;
    }
    // Reached only by a value outside the three enumerators, which then starts again from all
    // people.
    return PeopleFilter::All;
}

// Builds 14 headers in the same order as the cells of ReadNotifyPeople, so a new column has to be
// added in both, and kPeopleGuestColumn must still point at the last one.
QStringList NotifyPeopleHeaders(const QStringList& props)
{
    QStringList h{QString(), QStringLiteral("Табельный №"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                  QStringLiteral("Отчество"), QStringLiteral("Должность"), QString(), QStringLiteral("Подразделение"), QString()};
    // With two captions given, the other two columns become "Свойство #3" and "Свойство #4". A
    // caption that is present but empty is kept empty.
    for (int i = 0; i < 4; ++i)
        h << props.value(i, QStringLiteral("Свойство #%1").arg(i + 1));
    h << QString();
    return h;
}

namespace {

// The condition of the people queries; department ids go in as numbers read here, never as the
// filter's text.
QString peopleCondition(PeopleFilter filter, const QString& departmentFilter)
{
    QStringList parts;
    // A NULL guest flag counts as staff, and needs its own test because NULL=0 is not true in SQL.
    // The brackets keep the OR together when a department condition is joined with AND.
    if (filter == PeopleFilter::Staff)
        parts << QStringLiteral("(a.guest=0 OR a.guest IS NULL)");
    else if (filter == PeopleFilter::Guests)
        parts << QStringLiteral("a.guest=1");
    // A blank filter adds no condition. Text such as "4, x,9" gives the ids 4 and 9, since
    // unreadable parts are skipped.
    if (!departmentFilter.trimmed().isEmpty()) {
        QVector<qint64> ids;
        for (const QString& part : departmentFilter.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 id = part.trimmed().toLongLong(&ok);
            if (ok)
                ids << id;
        }
        // A filter with no readable id shows nobody rather than everybody ("1=0"); the ids go into
        // the text as numbers read here, in as many runs as a large installation needs.
        parts << vessar::db::IdListCondition(QStringLiteral("a.podr"), ids);
    }
    // The leading space matters, as callers append this directly after a table alias or a closing
    // bracket.
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

} // namespace

qint64 CountNotifyPeople(vessar::db::Session& db, PeopleFilter filter, const QString& departmentFilter)
{
    const QString where = peopleCondition(filter, departmentFilter);
    return vessar::session::DbScalar(db, QStringLiteral("SELECT count(a.id) FROM fb_usr a") + where, {}, 0).toLongLong();
}

// Rows are handed over one at a time, not gathered first. The same list is cleared and refilled
// for each row, so a callback that needs the cells later must copy them.
void ReadNotifyPeople(vessar::db::Session& db, PeopleFilter filter, const QString& departmentFilter,
                      const std::function<void(const QStringList&)>& onRow)
{
    const Params p;
    const QString sql = QStringLiteral("SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id,a.dop1,a.dop2,a.dop3,"
                                       "a.dop4,a.guest FROM fb_usr a left join fb_dol b  on (a.dolz=b.id) left join fb_pod c  "
                                       "on (a.podr=c.id)") +
                        peopleCondition(filter, departmentFilter) + QStringLiteral(" ORDER BY a.tabnum");
    QStringList cells;
    db.queryEach(sql, p, [&](const vessar::db::Row& row) {
        cells.clear();
        for (int i = 0; i < 13; ++i)
            cells << row.value(i).toString();
        // Anything but 1, NULL included, becomes "0", which matches the staff condition for a NULL
        // flag.
        cells << (row.value(13).toInt() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
        onRow(cells);
        return true;
    });
}

QString WatchEntry::fullName() const { return lname + QLatin1Char(' ') + fname + QLatin1Char(' ') + sname; }

// Access is filtered after the query, row by row, which keeps the name order.
QVector<Choice> WatchControllers(vessar::db::Session& db, const QString& allowedDevices, int operatorType,
                                 const QStringList& observerLists)
{
    const Result r = DbQuery(db, QStringLiteral("SELECT id,name FROM fb_dvs ORDER BY ") + vessar::db::RussianOrder(QStringLiteral("name")));
    QVector<Choice> out;
    for (int i = 0; i < r.size(); ++i) {
        const QString id = r.value(i, 0).toString();
        if (!vessar::session::DeviceAllowedIn(allowedDevices, id))
            continue;
        if (operatorType == 3 && vessar::session::ObserverDeniedIn(observerLists, 0, id))
            continue;
        out << Choice{id, r.value(i, 1).toString()};
    }
    return out;
}

// This text also serves as the repeat mark in WatchList::check, so changing its format or
// precision changes which passages count as already reported.
QString Passage::timeText() const { return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")); }

std::optional<Passage> LatestPassage(vessar::db::Session& db, const QString& userId, const QStringList& controllerIds,
                                     const QDateTime& since)
{
    // Without controllers the list would become "IN ()", which is not valid SQL.
    if (controllerIds.isEmpty())
        return std::nullopt;
    Params p{{QStringLiteral("usr"), vessar::text::TextToInt64(userId)}, {QStringLiteral("since"), since}};
    QStringList names;
    // Each controller gets its own parameter: two ids give ":d0,:d1" in the statement.
    for (int i = 0; i < controllerIds.size(); ++i) {
        const QString name = QStringLiteral("d%1").arg(i);
        p.set(name, controllerIds[i]);
        names << QLatin1Char(':') + name;
    }
    // a.dt > :since lets the (USR, DT) index find the few rows of the person.
    const Result r = DbQuery(db,
                             QStringLiteral("SELECT first 1 a.dt,a.evn,a.evnh,a.uid,a.dvs,c.vor,c.name FROM fb_evn a left join "
                                            "fb_dvs c  on (a.dvs=c.id) WHERE a.dt > :since AND a.usr=:usr AND a.dvs IN (%1) "
                                            "AND a.evnh=0 AND (a.evn=3 OR a.evn=5) ORDER by a.dt DESC")
                                 .arg(names.join(QLatin1Char(','))),
                             p);
    if (r.isEmpty())
        return std::nullopt;
    // Indexes 2 and 3 are skipped because evnh and uid are selected but not carried into Passage.
    return Passage{r.value(0, 0).toDateTime(), r.value(0, 1).toInt(), r.value(0, 4).toString(), r.value(0, 5).toInt(),
                   r.value(0, 6).toString()};
}

// Orientation 2 mirrors orientation 1: code 3 is an entry at 1 and an exit at 2, and code 5 the
// opposite. Any other orientation gives 0, which matches no watched direction.
int PassageDirection(int evn, int vor)
{
    if ((evn == 3 && vor == 1) || (evn == 5 && vor == 2))
        return 1;
    if ((evn == 3 && vor == 2) || (evn == 5 && vor == 1))
        return 2;
    return 0;
}

// The event line follows the entry's watched direction, not the passage, so the caller must have
// compared the two first, as check does.
QString PassageReport(const WatchEntry& e, const Passage& p)
{
    const QChar br = QLatin1Char('\r');
    return QStringLiteral("Время: ") + p.timeText() + br + (e.exit ? QStringLiteral("Событие: ВЫХОД") : QStringLiteral("Событие: ВХОД")) +
           br + QStringLiteral("Пользователь: ") + e.fullName() + br + QStringLiteral("Контроллер: ") + p.controllerName;
}

bool WatchList::contains(const QString& userId) const
{
    for (const WatchEntry& e : m_entries)
        if (e.userId == userId)
            return true;
    return false;
}

// Duplicates are not looked for here; a caller that wants one entry per person asks contains
// first.
void WatchList::add(WatchEntry entry) { m_entries << std::move(entry); }

void WatchList::remove(int index)
{
    if (index >= 0 && index < m_entries.size())
        m_entries.removeAt(index);
}

std::optional<QString> WatchList::check(vessar::db::Session& db, const QDateTime& now)
{
    const QDateTime window = now.addSecs(-kCheckWindowSeconds);
    for (int i = 0; i < m_entries.size(); ++i) {
        WatchEntry& e = m_entries[i];
        // At 12:00:00 the window starts at 11:59:45. A last check at 11:59:55 still searches from
        // 11:59:45, while one at 11:59:20 searches from 11:59:20.
        const QDateTime since = e.checkedFrom.isValid() && e.checkedFrom < window ? e.checkedFrom : window;
        const std::optional<Passage> p = LatestPassage(db, e.userId, e.controllerIds, since);
        // Set only after the query returned, so an exception leaves the old time for the next
        // tick. Entries below a reported one are not reached in this tick and keep theirs too.
        e.checkedFrom = now;
        // Successive windows overlap, so a repeating entry can find the same passage again; the
        // mark keeps it from being reported twice.
        if (!p || p->timeText() == e.repeatMark)
            continue;
        if (PassageDirection(p->evn, p->vor) != (e.exit ? 2 : 1))
            continue;
        // The report is built before removeAt, because e refers into the vector and is no longer
        // valid after the removal.
        const QString report = PassageReport(e, *p);
        if (e.repeating)
            e.repeatMark = p->timeText();
        else
            m_entries.removeAt(i);
        return report;
    }
    return std::nullopt;
}

// RDB$DATABASE is Firebird's one-row system table, so the query gives exactly one time.
QDateTime DatabaseNow(vessar::db::Session& db)
{
    return vessar::session::DbScalar(db, QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE")).toDateTime();
}

} // namespace vessar::integration
