/*
 * Builds the monthly labour discipline sheet: a landscape page with one band that holds the whole
 * form for one person. make first places the memos, named by fixed numbers, then installs
 * manualBuild, which fills those memos from each shown grid row and shows the band once per
 * person. The memo numbers link the two halves, so a number changed in one has to change in the
 * other. All persons share one set of memos, so a value has to be set or cleared before the band
 * is shown.
 */
#include "reports/disciplinelayout.h"

#include "access/timemoderules.h"
#include "platform/report/reportengine.h"
#include "reports/memoindex.h"
#include "reports/disciplinereport.h"


namespace vessar::reports {

using namespace vessar::report;

namespace {

// Adds a memo to the band and returns a reference to it, so that callers can still set its frame
// or text colour.
Memo& memo(Band& band, const QString& name, QRectF rect, const QString& value = {}, double px = 11,
           bool bold = false, HAlign h = HAlign::Center, QColor fill = {})
{
    Memo& m = band.add<Memo>(name, rect);
    m.text = value;
    m.literal = true;
    m.font = Memo::defaultFont(px, bold);
    m.hAlign = h;
    m.vAlign = VAlign::Center;
    m.fill = fill;
    return m;
}

QString memoName(int n) { return QStringLiteral("Memo%1").arg(n); }

// "h:mm" back into minutes; a text that does not read gives 0.
int hmToMinutes(const QString& t)
{
    // "1:25" gives 85; a "-" has no colon and gives 0. Hours are not limited to 23.
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return 0;
    bool okH = false, okM = false;
    const int h = parts[0].toInt(&okH), m = parts[1].toInt(&okM);
    return okH && okM ? h * 60 + m : 0;
}

const QColor kHeadFill(0xEC, 0xE9, 0xD8);
const QColor kMarkFill(0xFF, 0xF8, 0xD7);

} // namespace

QString DisciplineLayout::noDataText()
{
    return QStringLiteral("Отсутствуют данные для отчета. Возможные причины:\n"
                          "1) За выбранными пользователями не закреплены графики для отчетов.\n"
                          "2) Отсутствуют факты прохода.");
}

// Only the year and month of `month` matter, its day is ignored; today is printed as the date the
// sheet was drawn up.
Report DisciplineLayout::make(const ResultGrid& matrix, const ReportSelection& selection, const QDate& month,
                              const QDate& today)
{
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"), {210, 297}, true);
    p.margins = {10, 10, 10, 10};
    p.endless = selection.options.noPageBreaks;
    p.endlessWidth = selection.options.noPageBreaks;

    // A height of 188 fits the 190 left between the margins (210 - 20), so one person's form takes
    // one page.
    Band& b = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 188);
    Memo& title = memo(b, QStringLiteral("Memo1"), {0, 0, 277, 9}, QStringLiteral("Табель трудовой дисциплины"), 16, true);
    title.textColor = QColor(0, 128, 0);
    const struct { int n; const char* label; double x, w; } boxes[] = {
        {285, "Номер документа", 117, 40}, {310, "Отчетный период", 157, 40}, {312, "Дата составления", 197, 40}};
    // A label's number is one below its value's: Memo309 heads Memo310.
    for (const auto& box : boxes) {
        Memo& l = memo(b, memoName(box.n - 1), {box.x, 11, box.w, 5}, QString::fromUtf8(box.label), 10, false,
                       HAlign::Center, kHeadFill);
        l.frame = Frame::all();
        Memo& v = memo(b, memoName(box.n), {box.x, 16, box.w, 6}, {}, 12, true);
        v.frame = Frame::all();
    }
    const struct { int n; const char* label; double x, w; } person[] = {
        {321, "Табельный номер", 0, 35}, {322, "Ф. И. О.", 35, 92}, {323, "Подразделение", 127, 75}, {324, "Должность", 202, 75}};
    for (const auto& c : person) {
        Memo& l = memo(b, memoName(1000 + c.n), {c.x, 25, c.w, 5}, QString::fromUtf8(c.label), 10, false, HAlign::Center,
                       kHeadFill);
        l.frame = Frame::all();
        Memo& v = memo(b, memoName(c.n), {c.x, 30, c.w, 6}, {}, 11, c.n == 322);
        v.frame = Frame::all();
    }

    // The order is that of the comma-separated fields in a day cell: line f of the form shows
    // field f.
    const char* const labels[] = {"Первый приход в", "Опоздание на", "Последний уход в", "Ранний уход на",
                                  "Присутcтвие фактическое", "Рабочее время по графику", "Присутствие в рабочее время",
                                  "Отсутствие в рабочее время"};
    // The label and 16 days fill the width: 53 + 16 * 14 = 277, which is 297 less two margins of
    // 10. Nine rows of 5.6 are 50.4 high and fit the 55 between the tops of the two blocks.
    const double labelW = 53, dayW = 14, rowH = 5.6;
    for (int block = 0; block < 2; ++block) {
        const double top = 40 + block * 55;
        const int firstDay = block == 0 ? 1 : 17;
        const int lastDay = block == 0 ? 16 : 31;
        Memo& corner = memo(b, memoName(900 + block), {0, top, labelW, rowH}, QStringLiteral("День"), 12, true,
                            HAlign::Left, kHeadFill);
        corner.frame = Frame::all();
        for (int f = 0; f < 8; ++f) {
            const bool marked = f == 1 || f == 3 || f == 5 || f == 7;
            Memo& l = memo(b, memoName(910 + block * 10 + f), {0, top + (f + 1) * rowH, labelW, rowH},
                           QString::fromUtf8(labels[f]), 12, true, HAlign::Left, kHeadFill);
            l.frame = Frame::all();
            for (int d = firstDay; d <= lastDay; ++d) {
                const double x = labelW + (d - firstDay) * dayW;
                // Heads are made on the first line's pass only, or each day would get eight memos
                // of the same name. They are Memo68 to Memo98; Memo67 is the total of hours
                // present, so d has to start at 1.
                if (f == 0) {
                    Memo& h = memo(b, memoName(67 + d), {x, top, dayW, rowH}, {}, 12, true, HAlign::Center, kHeadFill);
                    h.frame = Frame::all();
                }
                Memo& c = memo(b, memoName(rowMemo(f) + d - 1), {x, top + (f + 1) * rowH, dayW, rowH}, {}, 11,
                               f == 1 || f == 3 || f == 7, HAlign::Center, marked ? kMarkFill : QColor());
                c.frame = Frame::all();
            }
        }
    }
    // Totals.
    const double ty = 152;
    // days and hours are memo numbers, the same ones manualBuild sets after counting a person's
    // month.
    const struct { const char* label; int days, hours; } totals[] = {
        {"Всего присутствие", 54, 67}, {"Опозданий", 58, 59}, {"Ранних уходов", 63, 64}};
    for (int i = 0; i < 3; ++i) {
        const double x = i * 60;
        Memo& l = memo(b, memoName(940 + i), {x, ty, 60, 5}, QString::fromUtf8(totals[i].label), 11, true, HAlign::Center,
                       kHeadFill);
        l.frame = Frame::all();
        Memo& dl = memo(b, memoName(945 + i), {x, ty + 5, 30, 5}, QStringLiteral("дней"), 10);
        dl.frame = Frame::all();
        Memo& hl = memo(b, memoName(950 + i), {x + 30, ty + 5, 30, 5}, QStringLiteral("часов"), 10);
        hl.frame = Frame::all();
        Memo& dv = memo(b, memoName(totals[i].days), {x, ty + 10, 30, 6}, {}, 12, true);
        dv.frame = Frame::all();
        Memo& hv = memo(b, memoName(totals[i].hours), {x + 30, ty + 10, 30, 6}, {}, 12, true);
        hv.frame = Frame::all();
    }
    Memo& noteLabel = memo(b, memoName(960), {185, ty, 92, 5}, QStringLiteral("Примечание"), 11, true, HAlign::Center,
                           kHeadFill);
    noteLabel.frame = Frame::all();
    Memo& note = memo(b, memoName(961), {185, ty + 5, 92, 11});
    note.frame = Frame::all();
    memo(b, memoName(970), {0, 176, 45, 6}, QStringLiteral("Ответственное лицо"), 11, false, HAlign::Left);
    const char* const under[] = {"(должность)", "(личная подпись)", "(расшифровка подписи)"};
    for (int j = 0; j < 3; ++j) {
        Memo& line = memo(b, memoName(971 + j), {50.0 + j * 70, 176, 60, 6});
        line.frame.bottom = true;
        memo(b, memoName(975 + j), {50.0 + j * 70, 182, 60, 4}, QString::fromUtf8(under[j]), 8);
    }

    // mReport15ManualBuild
    const QDate first(month.year(), month.month(), 1);
    // The month goes without a leading zero: March 2024 reads 3.2024.
    const QString period = QStringLiteral("%1.%2").arg(first.month()).arg(first.year());
    const QString date = today.toString(QStringLiteral("dd.MM.yyyy"));
    const bool skipEmpty = selection.options.skipEmpty;
    // The captures are copies because the build runs after make has returned, when its arguments
    // may be gone.
    r.manualBuild = [matrix, first, period, date, skipEmpty](ReportEngine& e) {
        const MemoIndex memos(e.report());
        auto set = [&memos](int n, const QString& value) { memos.set(memoName(n), value); };
        const int days = first.daysInMonth();
        for (int row = 1; row < matrix.rowCount(); ++row) {
            if (!DisciplineRowShown(matrix, row, false))
                continue;
            set(321, matrix.cell(0, row));
            set(322, matrix.cell(1, row));
            set(323, matrix.cell(2, row));
            set(324, matrix.cell(3, row));
            set(310, period);
            set(312, date);
            // Runs to 31 in every month, so days past the month's end get an empty head: in a
            // 30-day month Memo98 stays blank.
            for (int d = 1; d <= 31; ++d) {
                QString head;
                if (d <= days) {
                    head = QString::number(d);
                    if (first.addDays(d - 1).dayOfWeek() == 7)
                        head += QStringLiteral(" ВС");
                }
                set(67 + d, head);
            }
            // Two characters per day: day 3 is mid(4, 2). An empty day cell whose code is present
            // and not "00" gets "ПР" on the absence line, without entering the totals. The size
            // test is needed because mid past the end returns an empty text, which also differs
            // from "00".
            const QString codes = matrix.cell(4, row);
            int presentDays = 0, lateDays = 0, earlyDays = 0, present = 0, late = 0, early = 0;
            for (int d = 1; d <= 31; ++d) {
                const QString cell = matrix.cell(d + 4, row);
                // The memos still hold the previous person's values, so all eight lines of the day
                // are cleared before any is set.
                for (int f = 0; f < 8; ++f)
                    set(DisciplineLayout::rowMemo(f) + d - 1, QString());
                // The day gets a mark on its first line only and is left out of the totals.
                if (cell == QLatin1String(kBadForkCell)) {
                    set(DisciplineLayout::rowMemo(0) + d - 1, QStringLiteral("E"));
                } else if (!cell.isEmpty()) {
                    const QStringList fields = cell.split(QLatin1Char(','));
                    // A "-" is a field without a value and leaves the memo blank. A cell has to
                    // carry all eight fields: a missing one reads as an empty text, which is not
                    // "-" and would count as a value in the tests below.
                    for (int f = 0; f < 8; ++f) {
                        const QString v = fields.value(f);
                        if (v != QLatin1String("-"))
                            set(DisciplineLayout::rowMemo(f) + d - 1, v);
                    }
                    if (fields.value(0) != QLatin1String("-"))
                        ++presentDays;
                    // A lateness of "0:10" adds one late day and 10 minutes; "-" adds neither.
                    // Early leaving is counted the same way from field 3.
                    if (fields.value(1) != QLatin1String("-")) {
                        ++lateDays;
                        late += hmToMinutes(fields.value(1));
                    }
                    if (fields.value(3) != QLatin1String("-")) {
                        ++earlyDays;
                        early += hmToMinutes(fields.value(3));
                    }
                    // Field 4 is the actual presence, not the presence in working time of field 6,
                    // so hours outside the schedule are in the total.
                    if (fields.value(4) != QLatin1String("-"))
                        present += hmToMinutes(fields.value(4));
                } else if (d <= days && codes.mid(2 * d - 2, 2) != QLatin1String("00") && codes.size() >= 2 * d) {
                    set(DisciplineLayout::rowMemo(7) + d - 1, QStringLiteral("ПР"));
                }
            }
            set(54, QString::number(presentDays));
            set(58, QString::number(lateDays));
            set(63, QString::number(earlyDays));
            set(67, access::MinutesToHm(present));
            set(59, access::MinutesToHm(late));
            set(64, access::MinutesToHm(early));
            // Can be decided only after the month is counted. What was already filled in for a
            // skipped person is overwritten by the next one.
            if (skipEmpty && presentDays == 0)
                continue;
            // Shows the memos with the values they hold now, so every set for this person has to
            // come before it.
            e.showBand(QStringLiteral("MasterData1"));
        }
    };
    return r;
}

} // namespace vessar::reports
