// Pictures of the cross-tab reports by days: the previews of "Время присутствия (с разбивкой на
// дни)" in both number formats, "Приход-уход (с разбивкой на дни)", "Опоздания, ранние уходы (с
// разбивкой на дни)" and the special lateness report per department, from a made-up fortnight over
// two months. Needs no database.
#include "platform/report/reportengine.h"
#include "platform/report/ui/previewwindow.h"
#include "reports/daycrosstablayouts.h"
#include "shots.h"

#include <QDate>

using namespace vessar::reports;

namespace {

// Made-up people, with the parts of the name split by '|'. The index is the person number that the
// cell functions below test for, and the count must match the five rows that grid() builds.
const char* const kPeople[] = {"Дневной|Иван|Иванович", "Ночной|Пётр|Петрович", "Обратный|Олег|Олегович",
                               "Двойнов|Дмитрий|Дмитриевич", "Безграфиков|Борис|Борисович"};

// Builds a table of 15 columns: a header with an empty corner and 14 dates, then one row per
// person with the key in front. The cell and key functions supply the content, so every report
// gets the same people and days.
ResultGrid grid(const std::function<QString(int person, QDate day)>& cell, const std::function<QString(int)>& key)
{
    ResultGrid g;
    QStringList header{QString()};
    // From here 14 days run to 10.03.2024: four in February, as 2024 is a leap year, and ten in
    // March. The table therefore crosses a month boundary.
    const QDate first(2024, 2, 26);
    for (int d = 0; d < 14; ++d)
        header << first.addDays(d).toString(QStringLiteral("dd.MM.yyyy"));
    g.addRow(header);
    for (int p = 0; p < 5; ++p) {
        QStringList row{key(p)};
        for (int d = 0; d < 14; ++d)
            row << cell(p, first.addDays(d));
        g.addRow(row);
    }
    return g;
}

// Qt counts Monday as 1 and Sunday as 7, so this means Monday to Friday. The fortnight starts on a
// Monday and has ten such days.
bool workday(QDate d) { return d.dayOfWeek() < 6; }

} // namespace

TEST(DayCrossTabs, PreviewsOfAFortnight)
{
    auto tab = [](int p) { return QStringLiteral("00%1").arg(p + 1); };
    auto name = [](int p) { return QString::fromUtf8(kPeople[p]).replace(QLatin1Char('|'), QLatin1Char(' ')); };
    const QString period = QStringLiteral("период c 26.02.2024 00:00 по 10.03.2024 23:59");

    const ResultGrid hours = grid(
        [](int p, QDate d) -> QString {
            // Person 4 has no hours at all. The test also protects the array below, which holds
            // values for persons 0 to 3 only.
            if (!workday(d) || p == 4)
                return QStringLiteral("0");
            // Different shapes of number for the two formats: whole hours, a half with a decimal
            // comma, and a long fraction. 8,98888888888889 hours is 8:59:20, so it shows how each
            // format rounds.
            const char* h[] = {"9", "8", "8,5", "8,98888888888889"};
            return QString::fromLatin1(h[p]);
        },
        [&](int p) { return tab(p) + QLatin1Char('|') + QString::fromUtf8(kPeople[p]) + QStringLiteral("|||||||"); });
    const ResultGrid times = grid(
        [](int p, QDate d) -> QString {
            if (!workday(d) || p == 4)
                return {};
            // A night shift: the departure on the second line is earlier in the day than the
            // arrival on the first.
            if (p == 1)
                return QStringLiteral("22:00:00\r\n6:00:00");
            // The only day numbered 1 in the range is Friday 1 March, so person 2 has exactly one
            // cell with a missing arrival.
            return p == 2 && d.day() == 1 ? QStringLiteral("нет\r\n17:30:00") : QStringLiteral("9:00:00\r\n18:00:00");
        },
        [&](int p) { return tab(p) + QLatin1Char('|') + name(p); });
    auto late = [](int p, QDate d) -> QString {
        if (!workday(d))
            return {};
        if (p == 4)
            return QStringLiteral("X");
        // Spreads the cases by date without random numbers, so the pictures repeat. On 27 February
        // 27 % 3 is 0, so persons 0 and 3 are late. Lateness is tested first; on 28 February
        // person 0 fails it (28 % 3 is 1) but passes the next test (28 % 4 is 0) and leaves early.
        if (d.day() % 3 == p % 3)
            return QStringLiteral("9:12:00 (0:12)\r\n-");
        if (d.day() % 4 == p % 4)
            return QStringLiteral("-\r\n17:20:00 (0:40)");
        return {};
    };
    const ResultGrid lateness = grid(late, [&](int p) { return tab(p) + QLatin1Char('|') + name(p); });
    // The same cells, but the key also ends in a department id: 10 for persons 0 and 1, 20 for the
    // others. These ids must match column 6 of the departments table below.
    const ResultGrid tarvel =
        grid(late, [&](int p) { return tab(p) + QLatin1Char('|') + name(p) + (p < 2 ? "|10|" : "|20|"); });
    ResultGrid departments;
    for (const auto& [id, dept] : {std::pair{"10", "Бухгалтерия"}, std::pair{"20", "Цех"}}) {
        QStringList row(8);
        row[0] = QStringLiteral("+");
        row[6] = QString::fromLatin1(id);
        row[7] = QString::fromUtf8(dept);
        departments.addRow(row);
    }

    const std::pair<const char*, vessar::report::Report> previews[] = {
        {"mreport3-decimal-preview", DayCrossTabLayouts::presence({hours, period}, kDecimalHours)},
        {"mreport3-clock-preview", DayCrossTabLayouts::presence({hours, period}, kClockHours)},
        {"mreport4-preview",
         DayCrossTabLayouts::arrivalDeparture({times, QStringLiteral("период c 26.02.2024 по 10.03.2024"), true})},
        {"mreport5-preview", DayCrossTabLayouts::lateness({lateness, period})},
        {"mreporttarvel-preview", DayCrossTabLayouts::latenessByDepartment({tarvel, period, true}, departments)},
    };
    for (auto [file, report] : previews) {
        auto prepared = std::make_shared<const vessar::report::PreparedReport>(vessar::report::PrepareReport(report));
        // The prepared report is shared with the window, and each window is closed after its
        // picture, before the next report is prepared.
        vessar::report::PreviewWindow* w = vessar::report::PreviewWindow::show(prepared, QString::fromLatin1(file));
        w->resize(1400, 900);
        shots::save(w, QStringLiteral("daycrosstabs-") + QString::fromLatin1(file) + QStringLiteral(".png"));
        w->close();
    }
}
