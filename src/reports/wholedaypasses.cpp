/*
 * Reads the journal once in sorted order and hands the passes of the ticked people to callbacks,
 * one person after another. The selection's period is first stretched to whole days, the statement
 * is built from that, and the walk splits the rows into groups by watching the person id change.
 * This grouping holds because the statement sorts by person before time.
 */
#include "reports/wholedaypasses.h"

#include "reports/passquery.h"

#include <QHash>

namespace vessar::reports {

ReportSelection WholeDays(const ReportSelection& selection)
{
    ReportSelection s = selection;
    s.start = QDateTime(selection.period.startDate, QTime(0, 0));
    s.end = QDateTime(selection.period.endDate, QTime(23, 59, 59));
    return s;
}

QString WholeDaysPeriodLine(const ReportSelection& selection)
{
    const QString f = QStringLiteral("dd.MM.yyyy");
    return QStringLiteral("период c ") + selection.period.startDate.toString(f) + QStringLiteral(" по ")
        + selection.period.endDate.toString(f);
}

PassStatement WholeDayPassStatement(const ReportSelection& selection, const QStringList& archiveTables)
{
    PassQuery q;
    q.columns = QStringLiteral("a.usr,a.dt,a.evn,a.evnh,a.uid,a.dvs,c.name,c.vor");
    q.wholeDays = true;
    q.person = PersonScope::Any;
    // By person and time; at the same instant reader 1 first.
    q.orderBy = QStringLiteral("1, 2, 3");
    return BuildPassStatement(q, WholeDays(selection), archiveTables);
}

void WalkWholeDayPasses(ReportWork& work, const std::function<void(int, const QDateTime&, bool)>& onPass,
                        const std::function<void(int)>& onPersonEnd)
{
    const PassStatement st = WholeDayPassStatement(work.selection, work.archiveTables);

    // Of two list rows with the same id the first is kept, so the later one gets no callbacks.
    QHash<qint64, int> chosen;
    for (int i = 0; i < work.selection.people.size(); ++i)
        if (!chosen.contains(work.selection.people[i].id()))
            chosen.insert(work.selection.people[i].id(), i);
    qint64 currentId = 0;
    int current = -1;
    int met = 0;
    ReadJournalRows(work.db, st, [&](const vessar::db::Row& row) {
        const qint64 usr = row.value(0).toLongLong();
        // Skipping id 0 also keeps the starting value of currentId from matching a row.
        if (usr == 0)
            return true;
        if (usr != currentId) {
            if (current >= 0)
                onPersonEnd(current);
            currentId = usr;
            // A person who is not ticked gives -1, and the rows up to the next id are passed over.
            current = chosen.value(usr, -1);
            if (current >= 0 && work.progress)
                work.progress(++met);
        }
        if (current < 0)
            return true;
        const int vor = row.value(7).isNull() ? 0 : row.value(7).toInt();
        onPass(current, row.value(1).toDateTime(), PassIsEntry(row.value(2).toInt(), vor));
        return true;
    });
    // No id change follows the last group, so its end is reported here.
    if (current >= 0)
        onPersonEnd(current);
}

} // namespace vessar::reports
