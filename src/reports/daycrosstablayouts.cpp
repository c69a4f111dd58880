/*
 * Lays out the day-by-day reports as cross-tabs with people down the side and months and dates
 * across the top. dayFrame builds the shared page and an empty cross-tab; each report then adds
 * its texts and a beforePrint handler, in which fillCross copies the result grid into the
 * cross-tab. Row 0 of the grid holds the dates and column 0 the person key, whose fields differ by
 * report, so each passes its own key splitter. The handlers capture copies of the grid because the
 * report outlives the call. latenessByDepartment shows the cross-tab once per department, the
 * others once.
 */
#include "reports/daycrosstablayouts.h"

#include "platform/report/crosstab.h"
#include "platform/report/reportengine.h"
#include "platform/report/textblock.h"

#include <QDate>
#include <QLocale>

#include <cmath>
#include <memory>

namespace vessar::reports {

using namespace vessar::report;

namespace {

constexpr double kPageWidth = 277; // A4 landscape within 10 mm margins
const QColor kGrey(0x80, 0x80, 0x80);

Memo& textMemo(Band& band, const char* name, QRectF rect, const QString& text, double size = 13, bool bold = false)
{
    Memo& m = band.add<Memo>(QLatin1String(name), rect);
    m.text = text;
    m.literal = true;
    m.font = Memo::defaultFont(size, bold);
    m.hAlign = HAlign::Center;
    m.vAlign = VAlign::Center;
    return m;
}

// The page, its title band (the title and the period line Memo2) and MasterData1 holding Cross1.
struct DayPage {
    Report report;
    CrossTab* cross = nullptr;
    Band& title() { return *report.findBand(QStringLiteral("ReportTitle1")); }
};

DayPage dayFrame(const QString& title, const DayCrossTabInput& in, double titleHeight, double crossTop = 0)
{
    DayPage f;
    ReportPage& p = f.report.addPage(QStringLiteral("Page1"), {210, 297}, true);
    p.margins = {10, 10, 10, 10};
    p.endless = in.noPageBreaks;
    p.endlessWidth = in.noPageBreaks;
    Band& titleBand = p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), titleHeight);
    Memo& name = textMemo(titleBand, "Memo1", {0, 0, kPageWidth, 9}, title, 16, true);
    name.textColor = QColor(0, 128, 0);
    textMemo(titleBand, "Memo2", {0, 10, kPageWidth, 7}, in.periodLine);

    Band& data = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), crossTop + 5);
    f.cross = data.add<CrossTabObject>(QStringLiteral("Cross1"), {0, crossTop, kPageWidth, 5}).crossTab.get();
    CrossTab& ct = *f.cross;
    ct.rowLevels = 3;
    ct.colLevels = 2;
    // Rows keep the grid's order; sorted as text, number 10 would come before 2.
    ct.rowOrder = {KeyOrder::Appearance, KeyOrder::Appearance, KeyOrder::Appearance};
    // Months stay in the order of the grid's columns, as by name апрель would come before март.
    // Within one month the dd.MM.yyyy texts differ only in the day, so ascending text order is
    // also date order.
    ct.colOrder = {KeyOrder::Appearance, KeyOrder::Ascending};
    ct.cornerTexts = {QStringLiteral("№\nп/п"), QStringLiteral("№\nТаб."), QStringLiteral("ФИО")};
    ct.columnLevelRotation = {0, 90};
    ct.aggregate = Aggregate::None;
    ct.cellAlign = HAlign::Right;
    ct.rowHeaderFont = Memo::defaultFont(13);
    ct.headerFill = QColor(0xE4, 0xE4, 0xE4);
    ct.rowHeaderFill = QColor(0xFF, 0xFF, 0xFF);
    ct.minColumnWidth = 6;

    // mReport3ManualBuild, mReport4ManualBuild, mReport5ManualBuild: the cross-tab once.
    f.report.manualBuild = [](ReportEngine& e) { e.showBand(QStringLiteral("MasterData1")); };

    Band& foot = p.addBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 7);
    // Added directly and not through textMemo, which marks its text literal, because this text
    // holds page number fields to be filled in.
    Memo& page = foot.add<Memo>(QStringLiteral("Memo10"), {kPageWidth - 90, 1, 90, 6});
    page.text = QStringLiteral("Страница [Page#] из [TotalPages#]");
    page.hAlign = HAlign::Right;
    return f;
}

// The method line Memo5 under the period and the italic note of the summary (mReport5, Tarvel).
void addLatenessTexts(DayPage& f, const QString& methodLine)
{
    // Takes 18 to 25 mm of the title band, so the callers ask dayFrame for a height of 26.
    textMemo(f.title(), "Memo5", {0, 18, kPageWidth, 7}, methodLine);
    ReportPage& p = f.report.pages.front();
    Band& summary = p.addBand(BandType::Summary, QStringLiteral("ReportSummary1"), 8);
    Memo& note = textMemo(summary, "Memo6", {0, 2, kPageWidth, 6}, QString::fromUtf8(kNoPresenceNote));
    note.font.setItalic(true);
    note.hAlign = HAlign::Left;
}

// "tab|surname|first|patronymic|..." of mReport3.
void presenceKey(const QString& key, QString& tab, QString& name)
{
    const QStringList lines = key.split(QLatin1Char('|'));
    tab = lines.value(0);
    name = QStringList{lines.value(1), lines.value(2), lines.value(3)}.join(QLatin1Char(' '));
}

// "tab|name" of mReport4 and mReport5: no "|" or a leading one gives no number.
void pairKey(const QString& key, QString& tab, QString& name)
{
    // "12|A" gives "12" and "A"; "|A" gives an empty number and "A"; "A" has bar = -1, so mid(0)
    // takes the whole text as the name.
    const qsizetype bar = key.indexOf(QLatin1Char('|'));
    tab = bar > 0 ? key.left(bar) : QString();
    name = key.mid(bar + 1);
}

// "tab|name|department|" of mReportTarvel.
void departmentKey(const QString& key, QString& tab, QString& name)
{
    tab = key.section(QLatin1Char('|'), 0, 0);
    name = key.section(QLatin1Char('|'), 1, 1);
}

// Adds every cell of the grid, column by column, to the cross-tab (rows with `take` only).
template <class Key, class Value>
void fillCross(CrossTab& ct, const ResultGrid& grid, Key key, Value value, const std::function<bool(int)>& take = {})
{
    // The cross-tab can be filled several times in one report, once per department, so the values
    // of the run before must go first.
    ct.clear();
    const int cols = int(grid.row(0).size());
    QStringList months;
    for (int c = 1; c < cols; ++c)
        months << DayCrossTabLayouts::monthHeading(grid.cell(c, 0));
    // Each row's keys made once and shared by its cells.
    QVector<QVariantList> keys(grid.rowCount());
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (take && !take(r))
            continue;
        QString tab, name;
        key(grid.cell(0, r), tab, name);
        // The grid row number leads the key, which keeps two people with the same number and name
        // apart. Rows refused by take keep an empty key list and are skipped below; the rest are
        // not renumbered, so row 7 stays 7 in its department's table.
        keys[r] = {QString::number(r), tab, name};
    }
    for (int c = 1; c < cols; ++c) {
        const QVariantList colKeys{months[c - 1], grid.cell(c, 0)};
        for (int r = 1; r < grid.rowCount(); ++r) {
            if (keys[r].isEmpty())
                continue;
            ct.addValue(keys[r], colKeys, value(grid.cell(c, r)));
        }
    }
}

bool noValue(const QString& cell) { return cell.isEmpty(); }
// In the lateness reports an "X" does not count as a value, so a person with only blanks and X can
// be dropped.
bool noValueOrX(const QString& cell) { return cell.isEmpty() || cell == QLatin1String("X"); }

} // namespace

QString DayCrossTabLayouts::monthHeading(const QString& dateText)
{
    static const char* const names[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                        "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};
    const QDate d = QDate::fromString(dateText, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        return {};
    return QString::fromUtf8(names[d.month() - 1]) + QLatin1Char(' ') + QString::number(d.year());
}

QString DayCrossTabLayouts::hoursText(double hours, int numberFormat)
{
    if (numberFormat != kClockHours)
        return QLocale(QLocale::Russian).toString(hours, 'f', 2);
    // Seconds are cut off, not rounded: 7.99 h gives 0.99 * 60 = 59.4, so 7:59. 8.1 h leaves a
    // binary fraction just under 0.1, or 5.99999999999998 minutes, which the small addition lifts
    // to 8:06 instead of 8:05.
    const double whole = std::trunc(hours);
    // A hair over the truncation keeps 1,0166666666667 h at 1:01.
    const int minutes = int(std::trunc((hours - whole) * 60 + 1e-6));
    return QString::number(qint64(whole)) + QLatin1Char(':') + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'));
}

void DayCrossTabLayouts::dropEmptyPeople(ResultGrid& matrix, const std::function<bool(const QString&)>& empty)
{
    ResultGrid kept;
    for (int r = 0; r < matrix.rowCount(); ++r) {
        // The header row starts with drop false and is always kept. A person's row starts with
        // true and is saved by its first cell that is not empty, so a row with no day cells at all
        // goes too.
        bool drop = r > 0;
        const QStringList& row = matrix.row(r);
        for (int c = 1; drop && c < row.size(); ++c)
            drop = empty(row[c]);
        if (!drop)
            kept.addRow(row);
    }
    matrix = std::move(kept);
}

Report DayCrossTabLayouts::presence(const DayCrossTabInput& in, int numberFormat)
{
    DayPage f = dayFrame(QStringLiteral("Отчет \"время присутствия (с разбивкой по дням)\""), in, 18);
    Memo& format = textMemo(f.title(), "Memo5", {0, 0, 10, 5}, QString::number(numberFormat));
    format.visible = false;
    CrossTab& ct = *f.cross;
    ct.aggregate = Aggregate::Sum;
    ct.colSubtotals = true;
    ct.colGrandTotal = true;
    ct.totalCaption = QStringLiteral("Итого за\nмесяц");
    ct.grandTotalCaption = QStringLiteral("ИТОГО:");
    // Memo5: the cells as hours and minutes (2) or decimal hours; zero time grey.
    ct.onCell = [numberFormat](CrossTabCellInfo& c) {
        if (c.kind == CellKind::Total) {
            // Without column keys this is the total over all months, shown in the stronger yellow;
            // a month's total has keys and gets the pale one.
            c.fill = c.colKeys.isEmpty() ? QColor(0xFF, 0xEB, 0x9B) : QColor(0xFF, 0xFF, 0xCC);
            if (c.rowKeys.isEmpty() && c.valueIndex < 0) // the captions
                c.rotation = 90;
        }
        if ((c.kind != CellKind::Data && c.kind != CellKind::Total) || !c.value.isValid())
            return;
        c.hAlign = HAlign::Right;
        c.text = hoursText(c.value.toDouble(), numberFormat);
        // In clock form the shown text decides: 0.01 h is 0.6 minutes, reads 0:00 and turns grey.
        // As decimal hours the same value prints as 0,01 and keeps its colour.
        const bool zero = numberFormat == kClockHours ? c.text == QLatin1String("0:00") : c.value.toDouble() == 0;
        if (zero)
            c.textColor = kGrey;
    };
    const ResultGrid grid = in.matrix;
    f.report.beforePrint = [grid](ReportObject& o) {
        if (o.kind != ObjectKind::CrossTab || grid.rowCount() == 0)
            return;
        fillCross(*static_cast<CrossTabObject&>(o).crossTab, grid, presenceKey, [](const QString& cell) {
            double v = 0;
            return ParseNumberText(cell, v) ? QVariant(v) : QVariant(cell);
        });
    };
    return std::move(f.report);
}

namespace {

Report plainDays(const QString& title, const DayCrossTabInput& in, bool lateness, const QString& methodLine)
{
    DayPage f = dayFrame(title, in, lateness ? 26 : 18);
    if (lateness)
        addLatenessTexts(f, methodLine.isEmpty() ? QString::fromUtf8(kLatenessMethodText) : methodLine);
    ResultGrid grid = in.matrix;
    if (in.skipEmpty)
        DayCrossTabLayouts::dropEmptyPeople(grid, lateness ? noValueOrX : noValue);
    f.report.beforePrint = [grid](ReportObject& o) {
        if (o.kind != ObjectKind::CrossTab || grid.rowCount() == 0)
            return;
        fillCross(*static_cast<CrossTabObject&>(o).crossTab, grid, pairKey, [](const QString& cell) { return cell; });
    };
    return std::move(f.report);
}

} // namespace

Report DayCrossTabLayouts::arrivalDeparture(const DayCrossTabInput& in)
{
    return plainDays(QStringLiteral("Отчет \"приход-уход (с разбивкой по дням)\""), in, false, {});
}

Report DayCrossTabLayouts::lateness(const DayCrossTabInput& in, const QString& methodLine)
{
    return plainDays(QStringLiteral("Отчет \"опоздания, ранние уходы (с разбивкой на дни)\""), in, true, methodLine);
}

Report DayCrossTabLayouts::latenessByDepartment(const DayCrossTabInput& in, const ResultGrid& departments,
                                                const QString& methodLine)
{
    constexpr double kPx = 25.4 / 96; // mm per layout pixel
    const std::vector<double> widths{10, 18, 55};
    // 10 + 18 + 55 = 83 mm: the same widths go to rowLevelWidth, so Memo7 spans the three row
    // header columns.
    const double cornerWidth = widths[0] + widths[1] + widths[2];
    // The department's name heads each cross-tab from the top left corner.
    DayPage f = dayFrame(QStringLiteral("Отчет \"опоздания (с разбивкой на дни)\""), in, 26, 7);
    addLatenessTexts(f, methodLine.isEmpty() ? QString::fromUtf8(kTarvelMethodText) : methodLine);
    Band& data = *f.report.findBand(QStringLiteral("MasterData1"));
    Memo& corner = textMemo(data, "Memo7", {0, 0, cornerWidth, 7}, {}, 13, true);
    corner.fill = QColor(0xE4, 0xE4, 0xE4);
    corner.frame = report::Frame::all();
    CrossTab& ct = *f.cross;
    ct.cellFont = Memo::defaultFont(11);
    ct.rowHeaderFont = Memo::defaultFont(11);
    ct.minRowHeight = 30 * kPx;
    ct.rowLevelWidth = widths;

    ResultGrid grid = in.matrix;
    if (in.skipEmpty)
        dropEmptyPeople(grid, noValueOrX);
    // The department of each person row: the third "|" field of its key.
    QStringList deptOfRow;
    // Row 0 gets an empty entry so that the list has the same indexes as the grid. For the same
    // reason it is built only after dropEmptyPeople has removed rows.
    for (int r = 0; r < grid.rowCount(); ++r)
        deptOfRow << (r == 0 ? QString() : grid.cell(0, r).section(QLatin1Char('|'), 2, 2));
    // Shared by both handlers: manualBuild writes the department here and beforePrint reads it to
    // choose the rows, so both must hold the same string.
    auto current = std::make_shared<QString>();

    f.report.manualBuild = [grid, deptOfRow, departments, current](ReportEngine& e) {
        if (grid.rowCount() <= 1)
            return;
        // Stands for no department yet, so the first marked row is not taken as a repeat even if
        // its id is empty.
        QString remembered = QStringLiteral("<null>");
        for (int r = 0; r < departments.rowCount(); ++r) {
            const QString id = departments.cell(6, r);
            // Only rows marked "+" count, and a repeat of the id just handled is passed over, so
            // neighbouring rows of one department give one table.
            if (departments.cell(0, r) != QLatin1String("+") || id == remembered)
                continue;
            remembered = id;
            // mid(1) leaves out the header's empty entry, which would otherwise match an empty id.
            if (!deptOfRow.mid(1).contains(id))
                continue;
            *current = id;
            // Looked up through the engine because f.report has been moved to the caller by now.
            // The name and *current must be set before showBand, as the cross-tab is filled for
            // that department when the band is printed.
            e.report().findAs<Memo>(QStringLiteral("Memo7"))->text = departments.cell(7, r);
            e.showBand(QStringLiteral("MasterData1"));
        }
    };
    f.report.beforePrint = [grid, deptOfRow, current](ReportObject& o) {
        if (o.kind != ObjectKind::CrossTab)
            return;
        fillCross(
            *static_cast<CrossTabObject&>(o).crossTab, grid, departmentKey, [](const QString& cell) { return cell; },
            [&](int r) { return deptOfRow[r] == *current; });
    };
    return std::move(f.report);
}

} // namespace vessar::reports
