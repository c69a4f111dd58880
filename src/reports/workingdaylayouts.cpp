/*
 * Builds two printable reports from a matrix whose row 0 is skipped and whose cells 2, 3 and 4
 * hold parallel lists of first entries, exits and minutes. Each method first lays out the page and
 * its bands, then leaves callbacks in the Report that fill in the data when the engine runs. The
 * callbacks hold their own captures of the matrix and options, because they run after the method
 * has returned. The first report prints band by band; the second fills a cross-tab just before it
 * is printed.
 */
#include "reports/workingdaylayouts.h"

#include "platform/report/crosstab.h"
#include "platform/report/reportengine.h"
#include "platform/text/timetext.h"
#include "reports/listlook.h"
#include "reports/memoindex.h"
#include "reports/wholedaypasses.h"

#include <QHash>
#include <QLocale>

#include <memory>

namespace vessar::reports {

using namespace vessar::report;

namespace {

// The lines of a cell, each written with CR LF after it.
QStringList cellLines(const QString& text)
{
    // Splitting "a CR LF b CR LF" gives "a", "b" and an empty piece, which is dropped. An empty
    // cell splits into one empty piece and so becomes an empty list, meaning no working days.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Text that is not a whole number counts as 0 minutes.
qint64 minutesOf(const QString& text)
{
    bool ok = false;
    const qint64 m = text.trimmed().toLongLong(&ok);
    return ok ? m : 0;
}

// 90 minutes give 1.5 hours, written with two decimals and the default locale's decimal separator.
QString hoursText(qint64 minutes)
{
    return QLocale().toString(minutes / 60.0, 'f', 2);
}

const char* const kMonthNames[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                   "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};

} // namespace

Report WorkingDayLayouts::firstEntryLastExit(const ResultGrid& matrix, const ReportSelection& selection)
{
    Report r;
    const QString period = WholeDaysPeriodLine(selection);
    const QList<ListColumn> columns = {{"Время входа", "Memo11", "Memo4", 57, HAlign::Center},
                                       {"Время выхода", "Memo12", "Memo5", 57, HAlign::Center},
                                       {"Интервал,часов", "Memo13", "Memo6", 35, HAlign::Right},
                                       {"Интервал,ч:мм", "Memo14", "Memo8", 35, HAlign::Right}};
    ReportPage& p = AddListPage(r, "Memo3", QStringLiteral("Отчет \"первый приход-последний уход\""), &period, columns,
                                selection.options.noPageBreaks);
    Band& person = p.addBand(BandType::MasterData, QStringLiteral("MasterData2"), 7);
    AddListMemo(person, "Memo9", {0, 0, 57, 7}, {}, true);
    AddListMemo(person, "Memo10", {57, 0, 127, 7}, {}, true);
    AddListRowBand(p, "MasterData1", columns);
    Band& total = p.addBand(BandType::MasterData, QStringLiteral("MasterData3"), 7);
    AddListMemo(total, "Memo15", {0, 0, 114, 7}, QStringLiteral("Итого:"), true).hAlign = HAlign::Right;
    AddListMemo(total, "Memo16", {114, 0, 35, 7}, {}, true).hAlign = HAlign::Right;
    AddListMemo(total, "Memo17", {149, 0, 35, 7}, {}, true).hAlign = HAlign::Right;

    const bool skipEmpty = selection.options.skipEmpty;
    // Memos are shared by all rows, so their texts must be set before the showBand that prints
    // them. Anything not set again would keep the text of the previous row.
    r.manualBuild = [matrix, skipEmpty](ReportEngine& e) {
        MemoIndex memos(e.report());
        for (int row = 1; row < matrix.rowCount(); ++row) {
            // An empty list of first entries means the person has no working day.
            if (skipEmpty && matrix.cell(2, row).isEmpty())
                continue;
            memos.set("Memo9", QStringLiteral("Таб.№") + matrix.cell(0, row));
            memos.set("Memo10", matrix.cell(1, row));
            memos.showBand(e, "MasterData2");
            const QStringList firsts = cellLines(matrix.cell(2, row));
            const QStringList exits = cellLines(matrix.cell(3, row));
            const QStringList minutes = cellLines(matrix.cell(4, row));
            qint64 sum = 0;
            // Line i of the three lists describes one day; the loop stops at the shortest list so
            // that no index runs past an end.
            for (int i = 0; i < firsts.size() && i < exits.size() && i < minutes.size(); ++i) {
                memos.set("Memo4", firsts[i]);
                // An exit of "0" marks a day without an exit. Its exit and both interval memos are
                // blanked, and it adds nothing to the sum.
                const bool closed = exits[i] != QLatin1String("0");
                const qint64 m = minutesOf(minutes[i]);
                memos.set("Memo5", closed ? exits[i] : QString());
                memos.set("Memo6", closed ? hoursText(m) : QString());
                memos.set("Memo8", closed ? vessar::text::minutestohm(m) : QString());
                if (closed)
                    sum += m;
                memos.showBand(e, "MasterData1");
            }
            // Days of 480 and 30 minutes sum to 510, printed as 8.5 hours with two decimals. A
            // person whose days all lack an exit gets no total band.
            if (sum > 0) {
                memos.set("Memo16", hoursText(sum));
                memos.set("Memo17", vessar::text::minutestohm(sum));
                memos.showBand(e, "MasterData3");
            }
        }
    };
    return r;
}

Report WorkingDayLayouts::presenceByDays(const ResultGrid& matrix, const ReportSelection& selection)
{
    Report r;
    const QString period = WholeDaysPeriodLine(selection);
    ReportPage& p = AddListPage(r, "Memo3", QStringLiteral("Отчет \"приход, уход, время присутствия (с разбивкой на дни)\""),
                                &period, {}, selection.options.noPageBreaks, true);
    // The erase goes by position and relies on AddListPage having put the heads second.
    p.bands.erase(p.bands.begin() + 1); // no heads: the cross-tab has its own
    Band& data = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 5);
    CrossTab& ct = *data.add<CrossTabObject>(QStringLiteral("Cross1"), {0, 0, 277, 5}).crossTab;
    // The three row levels must agree with cornerTexts, rowLevelWidth and the three entries of
    // rowKeys below. The levels take 48 + 32 + 32 = 112 of the 277 mm width.
    ct.rowLevels = 3;
    ct.colLevels = 1;
    ct.cornerTexts = {QStringLiteral("ФИО"), QStringLiteral("Должность"), QStringLiteral("Подразделение")};
    // The cells are ready-made texts, so the cross-tab adds nothing up; week, month and period
    // sums are worked out in beforePrint and entered as columns of their own.
    ct.aggregate = Aggregate::None;
    ct.values = {{QStringLiteral("приход"), Aggregate::None}, {QStringLiteral("уход"), Aggregate::None},
                 {QStringLiteral("время"), Aggregate::None}};
    ct.cellFont = Memo::defaultFont(11);
    ct.rowHeaderFont = Memo::defaultFont(11);
    ct.headerFont = Memo::defaultFont(11, true);
    ct.cellAlign = HAlign::Center;
    ct.rowHeaderAlign = HAlign::Left;
    ct.maxColumnWidth = 60;
    ct.rowLevelWidth = {48, 32, 32}; // longer names wrap, so more days share a page

    // Keys: a person by its row (two people of the same name stay apart), a day by its date, a
    // month by its month and year; what they print is kept beside them.
    auto captions = std::make_shared<QHash<QString, QString>>();
    const QColor lightYellow(255, 255, 192);
    ct.onCell = [captions, lightYellow](CrossTabCellInfo& c) {
        // Value index 2 is the third entry of ct.values, the time, so the tint covers its heads
        // and its data cells, sums included.
        if ((c.kind == CellKind::Data || c.kind == CellKind::ColumnHeader) && c.valueIndex == 2)
            c.fill = lightYellow;
        // Header texts arrive as keys and are swapped for their captions; a text without a
        // caption, such as a department, stays as it is.
        if ((c.kind == CellKind::ColumnHeader || c.kind == CellKind::RowHeader) && captions->contains(c.text))
            c.text = captions->value(c.text);
    };
    const QDate from = selection.period.startDate, to = selection.period.endDate;
    r.manualBuild = [](ReportEngine& e) { e.showBand(QStringLiteral("MasterData1")); };
    r.beforePrint = [matrix, from, to, captions](ReportObject& o) {
        // The callback receives report objects of other kinds too, so the kind is checked before
        // the cast.
        if (o.kind != ObjectKind::CrossTab || o.name != QLatin1String("Cross1"))
            return;
        CrossTab& t = *static_cast<CrossTabObject&>(o).crossTab;
        // Clearing first lets the report be prepared again without the earlier run's values
        // staying in the table.
        t.clear();
        captions->clear();
        // The texts and keys of the days, made once for every person's row.
        struct Day {
            QString text, key;
            bool weekEnds = false;
            QString monthKey; // set on the last day of a month
            int month = 0;
        };
        QVector<Day> days;
        for (QDate d = from; d <= to; d = d.addDays(1)) {
            // One caption table serves all keys, so each kind has its own first letter:
            // D2024-03-05 for a day, M2024-03 for a month, W1 for a week, P1 for a person and T
            // for the total.
            Day day{d.toString(QStringLiteral("dd.MM.yyyy")), d.toString(QStringLiteral("'D'yyyy-MM-dd")),
                    d.dayOfWeek() == 7, {}, d.month()};
            if (d.day() == d.daysInMonth())
                day.monthKey = d.toString(QStringLiteral("'M'yyyy-MM"));
            captions->insert(day.key, d.toString(QStringLiteral("dd.MM")));
            days.push_back(std::move(day));
        }
        const QString total = QStringLiteral("T");
        captions->insert(total, QStringLiteral("ИТОГО"));
        for (int row = 1; row < matrix.rowCount(); ++row) {
            const QString personKey = QStringLiteral("P%1").arg(row);
            captions->insert(personKey, matrix.cell(1, row));
            const QVariantList rowKeys{personKey, matrix.cell(0, row), matrix.cell(5, row)};
            const QStringList firsts = cellLines(matrix.cell(2, row));
            const QStringList exits = cellLines(matrix.cell(3, row));
            const QStringList minutes = cellLines(matrix.cell(4, row));
            const qsizetype lines = std::min({firsts.size(), exits.size(), minutes.size()});
            qint64 periodSum = 0, weekSum = 0, monthSum = 0;
            // Weeks are numbered from the start of the period, not by the calendar year, and the
            // count restarts for each person so that all share the same keys.
            int week = 1;
            for (const Day& d : days) {
                QVariantList cells{QString(), QString(), QString()};
                for (qsizetype i = 0; i < lines; ++i) {
                    // The first ten characters of an entry are its date. A working day therefore
                    // belongs to the date of its first entry, even when its exit falls on the next
                    // date.
                    if (QStringView(firsts[i]).left(10) != d.text)
                        continue;
                    const qint64 m = minutesOf(minutes[i]);
                    // Position 11 is where the time starts: "05.03.2024 22:00:00" gives
                    // "22:00:00". With an exit at 06:00 on the 6th, all 480 minutes are counted on
                    // the 5th.
                    cells = {firsts[i].mid(11), exits[i] == QLatin1String("0") ? QString() : exits[i].mid(11),
                             vessar::text::minutestohm(m)};
                    periodSum += m;
                    weekSum += m;
                    monthSum += m;
                    // The walk that makes these lists opens at most one working day per date, so
                    // the first match is enough.
                    break;
                }
                // A day without a match is still added, with three empty texts, so the calendar
                // has no gaps.
                t.addValues(rowKeys, {d.key}, cells);
                // For a period starting on Wednesday 06.03.2024 the first week sum covers five
                // days, up to Sunday the 10th. Days after the last Sunday enter the month and
                // period sums but get no week column.
                if (d.weekEnds) {
                    const QString key = QStringLiteral("W%1").arg(week);
                    captions->insert(key, QStringLiteral("Н. %1").arg(week));
                    t.addValues(rowKeys, {key}, {QString(), QString(), vessar::text::minutestohm(weekSum)});
                    weekSum = 0;
                    ++week;
                }
                // Weeks and months are summed apart, since a month may end in mid-week. On
                // 31.03.2024, a Sunday, the week column is added first and the month column after
                // it. A month cut off by the end of the period gets no column.
                if (!d.monthKey.isEmpty()) {
                    captions->insert(d.monthKey, QString::fromUtf8(kMonthNames[d.month - 1]));
                    t.addValues(rowKeys, {d.monthKey}, {QString(), QString(), vessar::text::minutestohm(monthSum)});
                    monthSum = 0;
                }
            }
            t.addValues(rowKeys, {total}, {QString(), QString(), vessar::text::minutestohm(periodSum)});
        }
    };
    return r;
}

} // namespace vessar::reports
