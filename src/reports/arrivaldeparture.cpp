/*
 * Turns each person's passes into one text cell per day, entry above exit. BuildArrivalDeparture
 * gives BuildDayMatrix a callback that puts the person's key before the cells from
 * ArrivalDepartureCells, and ArrivalDepartureReport joins that work with the layout that draws the
 * resulting matrix.
 */
#include "reports/arrivaldeparture.h"

#include "reports/daycrosstablayouts.h"
#include "reports/presencebydays.h"

#include <optional>

namespace vessar::reports {

namespace {

QString timeText(const std::optional<QDateTime>& t)
{
    return t ? t->time().toString(QStringLiteral("H:mm:ss")) : QStringLiteral("нет");
}

} // namespace

QStringList ArrivalDepartureCells(const QVector<PassRow>& passes, QDate first, QDate last)
{
    // Both ends count: 1 to 3 March gives 2 + 1 = 3 cells.
    const int days = int(first.daysTo(last)) + 1;
    QStringList cells;
    for (int d = 0; d < days; ++d)
        cells << QString();
    QDate current = first;
    std::optional<QDateTime> entry, exit;
    // Closes the day held in current; a day outside first..last is dropped here. An entry alone at
    // 08:05:09 gives "8:05:09", CR LF, "нет".
    auto write = [&]() {
        const qint64 i = first.daysTo(current);
        if (i < 0 || i >= days || (!entry && !exit) || (entry && exit && *entry == *exit))
            return;
        cells[int(i)] = timeText(entry) + QStringLiteral("\r\n") + timeText(exit);
    };
    for (const PassRow& p : passes) {
        // The passes must come grouped by day: a date that returned later would overwrite its cell
        // from the later group only.
        if (p.dt.date() != current) {
            write();
            entry.reset();
            exit.reset();
            current = p.dt.date();
        }
        if (!p.entry())
            exit = p.dt;
        else if (!entry || p.dt < *entry)
            entry = p.dt;
    }
    // The loop writes a day only when the next one begins, so the last day is still open here.
    write();
    return cells;
}

ReportResult BuildArrivalDeparture(ReportWork& work)
{
    const ReportSelection& sel = work.selection;
    return BuildDayMatrix(work, [&](const ReportPerson& person, const QVector<PassRow>& passes) {
        return QStringList{person.tabNumber() + QLatin1Char('|') + person.fullName()}
            + ArrivalDepartureCells(passes, sel.start.date(), sel.end.date());
    });
}

QString ArrivalDeparturePeriodLine(const ReportSelection& selection)
{
    return QStringLiteral("период c ") + selection.period.startDate.toString(QStringLiteral("dd.MM.yyyy"))
        + QStringLiteral(" по ") + selection.period.endDate.toString(QStringLiteral("dd.MM.yyyy"));
}

ReportBuilder ArrivalDepartureReport()
{
    ReportBuilder b;
    b.build = BuildArrivalDeparture;
    b.layout = [](const ReportResult& r, const ReportSelection& s) {
        return DayCrossTabLayouts::arrivalDeparture(
            {r.matrix, ArrivalDeparturePeriodLine(s), s.options.skipEmpty, s.options.noPageBreaks});
    };
    b.previewTitle = QStringLiteral("Отчет \"приход-уход (с разбивкой по дням)\"");
    return b;
}

} // namespace vessar::reports
