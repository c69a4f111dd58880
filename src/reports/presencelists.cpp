/*
 * Lists who entered, who did not and who is inside, from the journal of passes, and registers the
 * three reports at their positions. The first two share firstEntries, which reads everybody's
 * entries in the period and keeps the earliest per person id; one builder prints the ids found,
 * the other the ticked people not found. The third leaves the period aside: it takes each person's
 * latest pass through LatestPassStatement and keeps those for whom it was an entry. The builders
 * only fill a grid of four cells a row, which the registered layout receives later, so both sides
 * must agree on the cell order.
 */
#include "reports/presencelists.h"

#include "platform/text/network.h"
#include "reports/eventsreport.h"
#include "reports/passquery.h"
#include "reports/presencelistlayouts.h"

#include <QHash>

namespace vessar::reports {

PassStatement EntriesStatement(const ReportSelection& selection, const QStringList& archiveTables)
{
    PassQuery q;
    q.columns = QStringLiteral("a.usr,a.dt,a.dvs");
    // Nobody is filtered by person here; the builders match the ids against the ticked people
    // afterwards.
    q.person = PersonScope::All;
    q.events = QString::fromLatin1(kStrictEntryCondition);
    // firstEntries keeps the first row it meets for a person, so the times must rise within each
    // a.usr. Positions are used because the order of a UNION cannot refer to the alias a.
    q.orderBy = QStringLiteral("1, 2");
    return BuildPassStatement(q, selection, archiveTables);
}

PassStatement LatestPassStatement(const ReportSelection& selection)
{
    // The period is widened on a copy, so the caller's selection keeps its own dates.
    ReportSelection whenever = selection;
    whenever.start = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    whenever.end = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59));
    // At the same instant reader 2 counts as the later pass, as the journal order by time and code has it.
    const QString latestFirst = QStringLiteral("a.dt DESC, a.evn DESC");
    PassQuery q;
    q.columns = QStringLiteral("a.dt,a.evn,a.dvs,c.name,c.id,c.vor,a.usr");
    q.person = PersonScope::Listed;
    q.events = QStringLiteral("a.evnh=0 and (a.evn=3 or a.evn=5)");
    q.orderBy = QStringLiteral("a.usr, ") + latestFirst;
    // While the controllers fit into the statement, the server can pick the latest row. Beyond
    // that limit its row 1 might belong to an unticked controller, be dropped while reading and
    // lose the person, so all rows are read, latest first. The number n is added last to leave
    // columns 0 to 6 in place for BuildWhoIsInside.
    if (selection.controllerIds.size() <= kMaxBoundControllers) {
        // Each person's latest row only, numbered on the server.
        q.columns += QStringLiteral(",ROW_NUMBER() OVER (PARTITION BY a.usr ORDER BY ") + latestFirst + QStringLiteral(") AS n");
        // One row per person needs no order; the empty text also tells the code below that the
        // outer SELECT is wanted.
        q.orderBy.clear();
    }
    PassStatement st = BuildPassStatement(q, whenever, {});
    if (!q.orderBy.isEmpty())
        return st; // the controllers are filtered while reading: each person's first kept row
    st.sql = QStringLiteral("SELECT * FROM (") + st.sql + QStringLiteral(") latest WHERE latest.n=1");
    return st;
}

namespace {

// Each person's first entry in the period, by person id.
QHash<qint64, QDateTime> firstEntries(ReportWork& work)
{
    const PassStatement st = EntriesStatement(work.selection, work.archiveTables);
    QHash<qint64, QDateTime> out;
    ReadJournalRows(work.db, st, [&](const vessar::db::Row& row) {
        const qint64 usr = row.value(0).toLongLong();
        if (!out.contains(usr))
            out.insert(usr, row.value(1).toDateTime());
        return true;
    });
    return out;
}

} // namespace

ReportResult BuildWhoCame(ReportWork& work)
{
    const QHash<qint64, QDateTime> first = firstEntries(work);
    // In the order of the people's first entries, as the query gives them: by person id. The first
    // list row holding the id decides: an unticked one keeps the person out.
    QList<qint64> ids = first.keys();
    // QHash hands out its keys in no fixed order, so equal times would otherwise change places in
    // the layout from run to run.
    std::sort(ids.begin(), ids.end());
    const QHash<QString, const ReportPerson*> rows = work.selection.firstRows();
    ReportResult out;
    // The entries cover everybody, so an id that the list does not hold gives a null pointer and
    // is passed over. Going by id also prints a person once even if the list holds them twice.
    for (qint64 id : ids)
        if (const ReportPerson* p = rows.value(QString::number(id)))
            out.list.addRow({p->tabNumber(), p->fullName(), ReportDateTimeText(first.value(id)), QString()});
    return out;
}

ReportResult BuildWhoDidNotCome(ReportWork& work)
{
    const QHash<qint64, QDateTime> first = firstEntries(work);
    ReportResult out;
    // Goes by the list rather than by the journal, since the people wanted are those the journal
    // has no entry for.
    for (const ReportPerson& p : work.selection.people) {
        if (!first.contains(p.id()))
            out.list.addRow({p.tabNumber(), p.fullName(), QString(), QString()});
        if (work.progress)
            work.progress(p.row);
    }
    return out;
}

ReportResult BuildWhoIsInside(ReportWork& work)
{
    ReportResult out;
    QHash<qint64, vessar::db::Row> latest;
    if (!work.selection.people.isEmpty()) {
        const PassStatement st = LatestPassStatement(work.selection);
        ReadJournalRows(work.db, st, [&](const vessar::db::Row& row) {
            const qint64 usr = row.value(6).toLongLong();
            // Serves both forms of the statement: with one row per person the second test changes
            // nothing, with all rows it keeps the first, which is the latest.
            if (st.people.contains(usr) && !latest.contains(usr))
                latest.insert(usr, row);
            return true;
        });
    }
    for (const ReportPerson& p : work.selection.people) {
        const auto it = latest.constFind(p.id());
        if (it != latest.constEnd()) {
            const vessar::db::Row& row = *it;
            const int vor = row.value(5).isNull() ? 0 : row.value(5).toInt();
            const int evn = row.value(1).toInt();
            // Code 3 is reader 1 and code 5 reader 2; vor 2 makes reader 2 the entry. A latest
            // pass with code 5 therefore lists the person at vor 2, but at vor 1 it was an exit
            // and the person is left out.
            if ((vor != 2 && evn == 3) || (vor == 2 && evn == 5)) {
                QString controller = row.value(3).toString();
                if (controller.isEmpty() && !row.value(4).isNull())
                    controller = vessar::text::FormatMac(row.value(4).toString().trimmed());
                out.list.addRow({p.tabNumber(), p.fullName(), ReportDateTimeText(row.value(0).toDateTime()), controller});
            }
        }
        if (work.progress)
            work.progress(p.row);
    }
    return out;
}

void RegisterPresenceLists()
{
    ReportBuilder came;
    came.build = BuildWhoCame;
    came.layout = [](const ReportResult& r, const ReportSelection& s) { return PresenceListLayouts::whoCame(r.list, s); };
    came.previewTitle = QStringLiteral("Отчет \"кто пришел\"");
    RegisterReportBuilder(10, std::move(came));

    ReportBuilder absent;
    absent.build = BuildWhoDidNotCome;
    absent.layout = [](const ReportResult& r, const ReportSelection& s) { return PresenceListLayouts::whoDidNotCome(r.list, s); };
    absent.previewTitle = QStringLiteral("Отчет \"кто не пришел\"");
    RegisterReportBuilder(9, std::move(absent));

    ReportBuilder inside;
    inside.build = BuildWhoIsInside;
    inside.layout = [](const ReportResult& r, const ReportSelection& s) { return PresenceListLayouts::whoIsInside(r.list, s); };
    inside.previewTitle = QStringLiteral("Отчет \"кто внутри\"");
    // LatestPassStatement sets its own bounds, so the page's period has no say here.
    inside.takesPeriod = false;
    RegisterReportBuilder(13, std::move(inside));
}

} // namespace vessar::reports
