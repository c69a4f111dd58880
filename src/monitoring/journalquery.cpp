/*
 * Turns the journal's search settings into SQL text with bound values, one statement for the
 * number of events and one for the rows. Every source (the journal table, the accepted archive
 * tables and, on request, the terminal table) becomes a SELECT of its own, and the parts are
 * joined by a union. A shared builder writes the period and filter conditions and collects the
 * values under names that differ from part to part. The typed period has to pass through
 * JournalPeriodBounds first, since both statements take its result. Only the controller list is
 * read from the database here.
 */
#include "monitoring/journalquery.h"

#include "platform/db/russianorder.h"
#include "monitoring/journalrowdecoder.h"
#include "monitoring/log.h"

#include <QRegularExpression>

namespace vessar::monitoring {

namespace {

// The union matches columns by position, so this list and kTerminalRows must keep the same 26
// columns in the same order. JournalRowsStatement also sorts by position: 1 is dt, 2 is evn, 11 is
// id.
const char kRowFields[] =
    "SELECT a.dt, a.evn, a.evnh, a.uid, a.ekey, a.ekeyh, a.dvs, c.name, c.vor, a.usr, a.id, "
    "b.fname, b.lname, b.sname, d.name as dolzname, e.name as podrname, 0 as mask, 0 as temp, "
    "0 as integmode, b.tabnum, b.dop1, b.dop2, b.dop3, b.dop4, b.balance, b.phone FROM ";
// Left joins keep an event whose controller or person has no row; those fields are then null.
const char kRowJoins[] =
    " a left join fb_dvs c  on a.dvs=c.id left join fb_usr b on b.id=a.usr left join fb_dol d on "
    "(d.id=b.dolz) left join fb_pod e on (e.id=b.podr)";
const char kTerminalRows[] =
    "SELECT a.dtime as dt, a.entry as evn, a.mode as evnh, 0 as uid, a.card as ekey, '0' as ekeyh, "
    "a.dvs_sn as dvs, c.name, c.dir as vor, a.userid as usr, a.eid as id, b.fname, b.lname, b.sname, "
    "d.name as dolzname, e.name as podrname, a.mask, a.temp, 1 as integmode, b.tabnum, b.dop1, b.dop2, "
    "b.dop3, b.dop4, b.balance, b.phone FROM DAHUA_EVENTS a left join DAHUA_BIO_DVS c on a.dvs_sn=c.sn "
    "left join fb_usr b on b.id=a.userid left join fb_dol d on (d.id=b.dolz) left join fb_pod e on "
    "(e.id=b.podr)";

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// The event tables of the search: the journal first, then the checked archive tables.
QStringList eventTables(const JournalSources& sources)
{
    // Table names cannot be bound as parameters and go into the SQL as text, hence the check of
    // each archive name. fb_evn stays first because JournalRowsStatement treats the first table as
    // the journal.
    QStringList tables{QStringLiteral("fb_evn")};
    for (const QString& name : sources.archiveTables) {
        if (IsArchiveTableName(name))
            tables << quoted(name);
        else
            qCWarning(lcMonitoring) << "journal: not an archive table, left out:" << name;
    }
    return tables;
}

// Each part binds its own period and filter values (part 0: st, et, ...; part k: st<k>, ...).
struct PartBuilder {
    const JournalFilter* filter;
    const JournalBounds& bounds;
    vessar::db::Params params;
    // Whoever adds a part raises this afterwards; otherwise the next part would reuse the same
    // parameter names.
    int part = 0;

    QString suffix() const { return part == 0 ? QString() : QString::number(part); }

    // Both ends are inclusive. The part's event table must carry the alias a.
    QString period(const char* column)
    {
        const QString s = suffix();
        params.set(QStringLiteral("st") + s, bounds.start);
        params.set(QStringLiteral("et") + s, bounds.end);
        return QStringLiteral(" WHERE a.%1>=:st%2 AND a.%1<=:et%2").arg(QLatin1String(column), s);
    }

    // The person conditions need fb_usr joined as b. An event without a person row fails them,
    // because its b fields are null.
    QString filterConditions()
    {
        if (!filter)
            return {};
        const QString s = suffix();
        QString sql = JournalEventKindCondition(filter->eventKind);
        // Type 1 binds guest = 0 (employees) and type 2 binds guest = 1; other values add no
        // condition.
        if (filter->personType == 1 || filter->personType == 2) {
            sql += QStringLiteral(" AND b.guest=:guest") + s;
            params.set(QStringLiteral("guest") + s, filter->personType == 2 ? 1 : 0);
        }
        if (!filter->surname.isEmpty()) {
            sql += QStringLiteral(" AND b.lname CONTAINING :lname") + s;
            params.set(QStringLiteral("lname") + s, filter->surname);
        }
        if (!filter->firstName.isEmpty()) {
            sql += QStringLiteral(" AND b.fname CONTAINING :fname") + s;
            params.set(QStringLiteral("fname") + s, filter->firstName);
        }
        const QStringList ids = filter->controllerCondition();
        // In part 1, ids 5 and 7 give " AND (a.dvs=:dvs1_0 OR a.dvs=:dvs1_1)"; the bracket is
        // closed only if an id opened it.
        for (int i = 0; i < ids.size(); ++i) {
            const QString name = QStringLiteral("dvs%1_%2").arg(part).arg(i);
            sql += (i == 0 ? QStringLiteral(" AND (a.dvs=:") : QStringLiteral(" OR a.dvs=:")) + name;
            params.set(name, ids.at(i));
        }
        if (!ids.isEmpty())
            sql += QLatin1Char(')');
        return sql;
    }
};

} // namespace

bool JournalFilter::isActive() const
{
    return tickedIds.size() < controllerCount || !surname.isEmpty() || !firstName.isEmpty() || eventKind != 0
        || personType != 0;
}

// An empty list means no restriction: with 5 controllers, 2 ticked ids are returned, while 0 or 5
// ticked give nothing.
QStringList JournalFilter::controllerCondition() const
{
    if (tickedIds.isEmpty() || tickedIds.size() >= controllerCount)
        return {};
    return tickedIds;
}

// Must cover each filter field that filterConditions tests on b, since JournalCountStatement joins
// fb_usr only when this is true.
bool JournalFilter::isPersonFiltered() const
{
    return personType == 1 || personType == 2 || !surname.isEmpty() || !firstName.isEmpty();
}

// The order follows the case numbers of JournalEventKindCondition, so item 4 belongs to case 4.
QStringList JournalEventKindItems()
{
    return {QStringLiteral("все события"),        QStringLiteral("доступ разрешен"),
            QStringLiteral("проход"),             QStringLiteral("неизвестный ключ"),
            QStringLiteral("отказ в доступе"),    QStringLiteral("ВЗЛОМ"),
            QStringLiteral("нажата кнопка"),      QStringLiteral("открытие с пульта"),
            QStringLiteral("постановка на охрану"), QStringLiteral("снятие с охраны")};
}

QStringList JournalPersonTypeItems()
{
    return {QStringLiteral("все пользователи"), QStringLiteral("только сотрудники"), QStringLiteral("только гости")};
}

// Each text starts with " AND" to follow the period's WHERE, and its OR groups are bracketed
// because AND binds tighter. The numbers are decimal: evnh=10 is the qualifier 0A. Kind 0 and
// unknown kinds add nothing.
QString JournalEventKindCondition(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral(" AND (a.evn=2 OR a.evn=4) AND a.evnh=0");
    case 2: return QStringLiteral(" AND (a.evn=3 OR a.evn=5) AND a.evnh=0");
    case 3: return QStringLiteral(" AND (a.evn=2 OR a.evn=4) AND a.evnh=2");
    case 4:
        return QStringLiteral(" AND (a.evn=2 OR a.evn=4 OR a.evn=111) AND (a.evnh=1 OR a.evnh=5 OR a.evnh=6 OR "
                              "a.evnh=7 OR a.evnh=8 OR a.evnh=111)");
    case 5: return QStringLiteral(" AND a.evn=1 AND a.evnh=0");
    case 6: return QStringLiteral(" AND (a.evnh=0 OR a.evnh=10) AND a.evn=8");
    case 7: return QStringLiteral(" AND ((a.evn=9 AND a.evnh=9) OR (a.evn=1 AND a.evnh=9) OR (a.evn=2 AND a.evnh=9))");
    case 8: return QStringLiteral(" AND a.evn=44 AND a.evnh=4");
    case 9: return QStringLiteral(" AND a.evn=45 AND a.evnh=4");
    default: return {};
    }
}

QString PadTimeEdit(const QString& text)
{
    return text.size() == 1 ? QStringLiteral("0") + text : text;
}

// Hours matter only on the same day and minutes only in the same hour. Text that is not a number
// counts as 0 here; JournalPeriodBounds is what rejects it.
bool JournalPeriodInOrder(const JournalPeriodInput& in)
{
    if (in.endDate < in.startDate)
        return false;
    if (in.endDate == in.startDate) {
        const int sh = in.startHour.toInt(), eh = in.endHour.toInt();
        if (eh < sh)
            return false;
        if (eh == sh && in.endMinute.toInt() < in.startMinute.toInt())
            return false;
    }
    return true;
}

std::optional<JournalBounds> JournalPeriodBounds(const JournalPeriodInput& in)
{
    bool ok[4] = {};
    const int sh = in.startHour.toInt(&ok[0]), sm = in.startMinute.toInt(&ok[1]);
    const int eh = in.endHour.toInt(&ok[2]), em = in.endMinute.toInt(&ok[3]);
    for (bool b : ok)
        if (!b)
            return std::nullopt;
    // The end takes second 59 so that its minute is included: 10:30 to 10:30 runs from 10:30:00 to
    // 10:30:59. Hour 24 or minute 60 makes the time invalid and gives nullopt.
    const QTime st(sh, sm, 0), et(eh, em, 59);
    if (!st.isValid() || !et.isValid() || !in.startDate.isValid() || !in.endDate.isValid())
        return std::nullopt;
    return JournalBounds{QDateTime(in.startDate, st), QDateTime(in.endDate, et)};
}

QList<JournalController> ReadJournalControllers(vessar::db::Session& db, const JournalDecodeOptions& rights)
{
    QList<JournalController> out;
    const vessar::db::Result r = db.query(QStringLiteral("SELECT id,name FROM fb_dvs ORDER BY ") + vessar::db::RussianOrder(QStringLiteral("name")));
    for (const vessar::db::Row& row : r.rows) {
        // The trimmed id is used both for the rights check and in the returned entry.
        const QString id = row.value(0).toString().trimmed();
        if (JournalDeviceAllowed(rights, id))
            out.push_back({id, row.value(1).toString()});
    }
    return out;
}

JournalStatement JournalCountStatement(const JournalFilter* filter, const JournalSources& sources,
                                       const JournalBounds& bounds)
{
    PartBuilder b{filter, bounds, {}, 0};
    const bool person = filter && filter->isPersonFiltered();
    QStringList parts;
    for (const QString& table : eventTables(sources)) {
        QString sql = QStringLiteral("SELECT a.id FROM ") + table
            + (person ? QStringLiteral(" a left join fb_usr b ON b.id=a.usr") : QStringLiteral(" a"));
        sql += b.period("dt") + b.filterConditions();
        parts << sql;
        ++b.part;
    }
    // The terminal part is limited by the period alone; the filter is not applied to it.
    if (sources.terminal) {
        parts << QStringLiteral("SELECT a.eid as id FROM DAHUA_EVENTS a") + b.period("dtime");
        ++b.part;
    }
    // UNION ALL is needed because the parts select only ids: the same id in two tables would count
    // once under a plain UNION.
    return {QStringLiteral("SELECT COUNT(1) FROM (") + parts.join(QStringLiteral(" UNION ALL ")) + QLatin1Char(')'),
            b.params};
}

JournalStatement JournalRowsStatement(const JournalFilter* filter, const JournalSources& sources,
                                      const JournalBounds& bounds)
{
    PartBuilder b{filter, bounds, {}, 0};
    const QStringList tables = eventTables(sources);
    QStringList parts;
    // The origin field tells the journal's rows (0) from an archive table's (2).
    auto eventPart = [&](const QString& table, bool archive) {
        QString fields = QLatin1String(kRowFields);
        // Relies on the exact text "0 as integmode" in kRowFields; if it were respelled there,
        // archive rows would be marked as journal rows.
        if (archive)
            fields.replace(QStringLiteral("0 as integmode"), QStringLiteral("2 as integmode"));
        parts << fields + table + QLatin1String(kRowJoins) + b.period("dt") + b.filterConditions();
        ++b.part;
    };
    eventPart(tables.first(), false);
    if (sources.terminal) {
        parts << QLatin1String(kTerminalRows) + b.period("dtime");
        ++b.part;
    }
    // Archive parts are numbered after the terminal part: with it and two archives, the journal is
    // 0, the terminal 1 and the archives 2 and 3.
    for (int i = 1; i < tables.size(); ++i)
        eventPart(tables.at(i), true);
    return {parts.join(QStringLiteral(" UNION ")) + QStringLiteral(" ORDER by 1 DESC, 11 DESC, 2 DESC"), b.params};
}

} // namespace vessar::monitoring
