/*
 * Counts passes per controller and hour of the day and draws the hourly totals as a bar chart.
 * BuildPassStatistics reads one statement for all people, keeps the rows of the ticked ones and
 * fills a matrix with one row per controller. PassChartLayout then adds the controllers together
 * through HourSums, so the chart shows only totals while the matrix keeps the split.
 * RegisterPassChart ties the two steps together for the dispatcher.
 */
#include "reports/passchart.h"

#include "platform/report/chart.h"
#include "reports/listlook.h"
#include "reports/passquery.h"
#include "reports/wholedaypasses.h"

#include <QHash>
#include <QSet>

namespace vessar::reports {

using namespace vessar::report;

QStringList HourLabels()
{
    QStringList out;
    for (int h = 0; h < 24; ++h)
        out << QStringLiteral("%1:00-%1:59").arg(h, 2, 10, QLatin1Char('0'));
    return out;
}

std::array<int, 24> HourSums(const ResultGrid& matrix)
{
    std::array<int, 24> sums{};
    // Column 0 holds the controller id, so hour h is read from column h + 1. The empty cells
    // written for hours without passes convert to 0, as does the whole row that stands for a
    // report without passes.
    for (int row = 0; row < matrix.rowCount(); ++row)
        for (int h = 0; h < 24; ++h)
            sums[h] += matrix.cell(h + 1, row).toInt();
    return sums;
}

PassStatement PassStatisticsStatement(const ReportSelection& selection, const QStringList& archiveTables)
{
    // One statement for every person: with the person among the columns, the UNION of the archive
    // tables drops the same rows a statement per person would.
    PassQuery q;
    q.columns = QStringLiteral("a.usr,a.dt,a.evn,a.dvs");
    q.joins = QStringLiteral(" a");
    q.wholeDays = true;
    // Any puts no ticked person into the SQL, so whoever runs this statement has to drop the other
    // people's rows, as BuildPassStatistics does.
    q.person = PersonScope::Any;
    q.events = QStringLiteral("a.evnh=0 and (a.evn=3 or a.evn=5)");
    // Sorting by person first keeps each person's rows together, which the progress count in
    // BuildPassStatistics relies on. The second key also affects which controller is met first,
    // and so the order of the matrix rows.
    q.orderBy = QStringLiteral("1, 2 DESC");
    return BuildPassStatement(q, WholeDays(selection), archiveTables);
}

ReportResult BuildPassStatistics(ReportWork& work)
{
    const PassStatement st = PassStatisticsStatement(work.selection, work.archiveTables);
    QSet<qint64> ticked;
    for (const ReportPerson& p : work.selection.people)
        ticked.insert(p.id());

    ReportResult out;
    // The value in rowOf is the common index into ids and counts, so both must grow together
    // whenever a controller is first met.
    QHash<QString, int> rowOf;
    QVector<std::array<int, 24>> counts;
    QStringList ids;
    // The statement asks for a.usr>0, so 0 differs from the first person's id and that person is
    // counted too.
    qint64 current = 0;
    int met = 0;
    ReadJournalRows(work.db, st, [&](const vessar::db::Row& row) {
        const qint64 usr = row.value(0).toLongLong();
        if (!ticked.contains(usr))
            return true;
        if (usr != current) {
            current = usr;
            if (work.progress)
                work.progress(++met);
        }
        const QString dvs = row.value(3).toString();
        auto it = rowOf.constFind(dvs);
        if (it == rowOf.constEnd()) {
            it = rowOf.insert(dvs, int(ids.size()));
            ids << dvs;
            counts.push_back({});
        }
        // A pass at 09:47 raises element 9, which ends up in matrix column 10 because the id takes
        // column 0.
        ++counts[*it][row.value(1).toDateTime().time().hour()];
        return true;
    });
    for (int i = 0; i < ids.size(); ++i) {
        QStringList cells{ids[i]};
        for (int n : counts[i])
            cells << (n ? QString::number(n) : QString());
        out.matrix.addRow(cells);
    }
    // Without a pass: the one empty row of 25 columns.
    if (ids.isEmpty())
        out.matrix.addRow(QStringList(25, QString()));
    return out;
}

Report PassChartLayout::make(const ResultGrid& matrix, const ReportSelection& selection)
{
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"), {210, 297}, true);
    p.margins = {10, 10, 10, 10};
    p.endless = selection.options.noPageBreaks;
    p.endlessWidth = selection.options.noPageBreaks;
    // The whole report sits in the title band: the chart starts at 20 and is 165 high, which gives
    // 185 and fits the 190 mm left between the margins of a landscape page.
    Band& title = p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 185);
    Memo& name = AddListMemo(title, "Memo7", {0, 0, 277, 9}, QStringLiteral("Отчет \"статистика проходов\""), true);
    name.font = Memo::defaultFont(16, true);
    name.textColor = QColor(0, 128, 0);
    name.hAlign = HAlign::Center;
    const QString f = QStringLiteral("dd.MM.yyyy");
    AddListMemo(title, "Memo2", {0, 10, 277, 8},
                QStringLiteral("период c ") + selection.period.startDate.toString(f) + QStringLiteral(" 00:00 по ")
                    + selection.period.endDate.toString(f) + QStringLiteral(" 23:59"),
                true)
        .hAlign = HAlign::Center;
    BarChart& chart = title.add<BarChart>(QStringLiteral("Chart1"), {0, 20, 277, 165});
    chart.categories = HourLabels();
    ChartSeries series;
    series.color = Qt::red;
    for (int n : HourSums(matrix))
        series.values.push_back(n);
    chart.series.push_back(std::move(series));
    chart.labelRotation = 90;
    chart.showValues = true;
    chart.showLegend = false;
    chart.showFrame = false;
    chart.fill = Qt::white;
    return r;
}

void RegisterPassChart()
{
    ReportBuilder b;
    b.build = BuildPassStatistics;
    b.progressMaximum = [](const ReportSelection& s) { return int(s.people.size()); };
    b.layout = [](const ReportResult& r, const ReportSelection& s) { return PassChartLayout::make(r.matrix, s); };
    b.previewTitle = QStringLiteral("Отчет \"статистика проходов\"");
    RegisterReportBuilder(14, std::move(b));
}

} // namespace vessar::reports
