/*
 * Lays out the printed form and fills it from the grid of BuildTimesheet. make draws the fixed
 * parts at once and gives the report a manualBuild function, which later writes each person's
 * values into the memos of a single data band and shows that band once per row. The memos are
 * found by name, so the numbers given in make and those used in manualBuild must agree. showDay
 * translates a grid cell into printed code, printed hours and a countable value, and the totals
 * are summed from that value.
 */
#include "reports/timesheetlayout.h"

#include "platform/report/reportengine.h"
#include "reports/memoindex.h"


#include <cmath>

namespace vessar::reports {

using namespace vessar::report;

namespace {

// Sizes are given in pixels at 96 per inch and converted to points at 72 per inch: 10 px become
// 7.5 pt. The serif style hint steers the substitute when the named font is missing.
QFont serif(double px, bool bold = false)
{
    QFont f(QStringLiteral("Times New Roman"));
    f.setStyleHint(QFont::Serif);
    f.setPointSizeF(px * 72.0 / 96.0);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Returns the memo so that the caller can still change it, as the name column does with its
// alignment and the signature lines do with their bottom frame.
Memo& text(Band& band, const QString& name, QRectF rect, const QString& value, double px = 10,
           HAlign h = HAlign::Left, bool framed = false, bool bold = false)
{
    Memo& m = band.add<Memo>(name, rect);
    m.text = value;
    m.literal = true;
    m.font = serif(px, bold);
    m.hAlign = h;
    m.vAlign = VAlign::Center;
    if (framed)
        m.frame = Frame::all(0.2);
    return m;
}

Memo& cellMemo(Band& band, const QString& name, QRectF rect, const QString& value, double px = 8)
{
    return text(band, name, rect, value, px, HAlign::Center, true);
}

// Columns of the form, mm from the left margin.
constexpr double kNo = 0, kName = 8, kTab = 68, kDays = 88, kSlot = 16, kHalf = 344, kMonth = 362, kAbsent = 380,
                 kRight = 400;
// Height of one of the four lines of a person, in mm; the data band is 4 * 5 = 20 high.
constexpr double kLine = 5;

QString memoName(int n) { return QStringLiteral("Memo%1").arg(n); }

} // namespace

// Eight digits also hide the binary noise of summed hours, and the general format drops trailing
// zeros: 176.25 gives "176,25" and 8.0 gives "8".
QString TimesheetLayout::generalNumber(double value)
{
    QString s = QString::number(value, 'g', 8);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// Splits at the first ")": "(R)8,5" gives code R and value "8,5". Without a ")" the whole text is
// taken as the value and the code is empty.
TimesheetLayout::DayShown TimesheetLayout::showDay(const QString& cell)
{
    DayShown out;
    const qsizetype close = cell.indexOf(QLatin1Char(')'));
    const QString value = close < 0 ? cell : cell.mid(close + 1);
    const QString code = close < 0 ? QString() : cell.mid(1, close - 1);
    // Compares text, not a number, so it depends on TimesheetNumberText writing zero as a bare
    // "0".
    const bool zero = value == QLatin1String("0");
    if (code == QLatin1String("R"))
        out.code = zero ? QStringLiteral("НН") : QStringLiteral("Я");
    else if (code == QLatin1String("V"))
        out.code = zero ? QStringLiteral("В") : QStringLiteral("РВ");
    else if (code != QLatin1String("U"))
        out.code = code;
    // worked stays unset here, so the day adds nothing to the count of days and does not keep a
    // person in the report under skipEmpty.
    if (zero) {
        out.hours = QStringLiteral("0");
        return out;
    }
    QString number = value;
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    // Added minutes or a document can push a day past 24 hours: a full day plus an 8 hour document
    // makes 32 and shows as 24.
    const double hours = qMin(number.toDouble(), 24.0);
    // 500 minutes arrive as 8,33333333333333 and become 8.33. The rounded value is also what
    // worked carries, so the totals equal the sum of the printed hours.
    const double rounded = std::nearbyint(hours * 100.0) / 100.0;
    out.hours = generalNumber(rounded);
    out.worked = rounded;
    return out;
}

Report TimesheetLayout::make(const ResultGrid& matrix, const ReportSelection& selection,
                             const TimesheetOptions& options, const QDate& today)
{
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"), {297, 420}, true);
    // The page is 420 mm wide in landscape, so these margins leave the 400 mm that kRight marks as
    // the right edge of the columns.
    p.margins = {10, 10, 10, 10};
    p.endless = selection.options.noPageBreaks;
    p.endlessWidth = selection.options.noPageBreaks;

    // The title block of the form.
    Band& title = p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 52);
    text(title, "Memo1", {300, 0, 100, 4}, QStringLiteral("Унифицированная форма № Т-13"), 8, HAlign::Right);
    text(title, "Memo2", {300, 4, 100, 4}, QStringLiteral("Утверждена постановлением Госкомстата РФ"), 8, HAlign::Right);
    text(title, "Memo3", {300, 8, 100, 4}, QStringLiteral("от 5 января 2004 г. № 1"), 8, HAlign::Right);
    text(title, "Memo4", {360, 13, 40, 5}, QStringLiteral("Код"), 9, HAlign::Center, true);
    text(title, "Memo5", {320, 18, 40, 5}, QStringLiteral("Форма по ОКУД"), 9, HAlign::Right);
    text(title, "Memo6", {360, 18, 40, 5}, QStringLiteral("0301008"), 9, HAlign::Center, true);
    text(title, "Memo7", {320, 23, 40, 5}, QStringLiteral("по ОКПО"), 9, HAlign::Right);
    text(title, "Memo8", {360, 23, 40, 5}, QString(), 9, HAlign::Center, true);
    // The organisation, and the department below it, are printed as blank lines with a bottom rule
    // only.
    Memo& org = text(title, "Memo9", {0, 18, 300, 5}, QString(), 10);
    org.frame.bottom = true;
    text(title, "Memo10", {0, 23, 300, 4}, QStringLiteral("(наименование организации)"), 7, HAlign::Center);
    Memo& dept = text(title, "Memo11", {0, 28, 300, 5}, QString(), 10);
    dept.frame.bottom = true;
    text(title, "Memo12", {0, 33, 300, 4}, QStringLiteral("(структурное подразделение)"), 7, HAlign::Center);
    text(title, "Memo19", {170, 38, 30, 7}, QStringLiteral("Номер документа"), 8, HAlign::Center, true);
    text(title, "Memo20", {200, 38, 30, 7}, QStringLiteral("Дата составления"), 8, HAlign::Center, true);
    text(title, "Memo21", {240, 38, 60, 4}, QStringLiteral("Отчетный период"), 8, HAlign::Center, true);
    text(title, "Memo23", {240, 42, 30, 3}, QStringLiteral("с"), 7, HAlign::Center, true);
    text(title, "Memo24", {270, 42, 30, 3}, QStringLiteral("по"), 7, HAlign::Center, true);
    text(title, "Memo25", {170, 45, 30, 7}, QString(), 10, HAlign::Center, true);
    text(title, "Memo26", {200, 45, 30, 7}, today.toString(QStringLiteral("dd.MM.yyyy")), 10, HAlign::Center, true);
    text(title, "Memo17", {240, 45, 30, 7}, matrix.cell(2, 0), 10, HAlign::Center, true);
    // Finds the last date of the header row, whose columns start at 2: a month of 28 days ends at
    // column 29. The loop stops at the first empty cell, so it relies on cell() giving an empty
    // text beyond the last column.
    int lastCol = 2;
    while (!matrix.cell(lastCol + 1, 0).isEmpty())
        ++lastCol;
    text(title, "Memo18", {270, 45, 30, 7}, matrix.cell(lastCol, 0), 10, HAlign::Center, true);
    text(title, "Memo27", {60, 40, 105, 6}, QStringLiteral("ТАБЕЛЬ"), 13, HAlign::Right, false, true);
    text(title, "Memo28", {60, 46, 105, 5}, QStringLiteral("учета рабочего времени"), 10, HAlign::Right, false, true);
    QString note;
    // Uses the same reading of addedPer as the calculation in BuildTimesheet: 0 is per day,
    // anything else per hour.
    if (options.addedMinutes > 0)
        note = QStringLiteral("Примечание: К отработанному времени прибавленно %1 мин. на %2")
                   .arg(options.addedMinutes)
                   .arg(options.addedPer == 0 ? QStringLiteral("день") : QStringLiteral("час"));
    text(title, "Memo44", {0, 45, 160, 6}, note, 9);

    // The column heads of the form.
    Band& heads = p.addBand(BandType::Header, QStringLiteral("Header1"), 34);
    heads.reprintOnNewPage = true;
    const double h1 = 28;
    cellMemo(heads, QStringLiteral("Memo30"), {kNo, 0, kName - kNo, h1}, QStringLiteral("Номер по порядку"), 7);
    cellMemo(heads, QStringLiteral("Memo31"), {kName, 0, kTab - kName, h1},
             QStringLiteral("Фамилия, инициалы, должность (специальность, профессия)"), 8);
    cellMemo(heads, QStringLiteral("Memo32"), {kTab, 0, kDays - kTab, h1}, QStringLiteral("Табельный номер"), 8);
    cellMemo(heads, QStringLiteral("Memo33"), {kDays, 0, kHalf - kDays, 8},
             QStringLiteral("Отметки о явках и неявках на работу по числам месяца"), 9);
    // Two rows of 16 slots: days 1 to 15 and an "X" above, 16 to 31 below. The slots span 16 * 16
    // = 256 mm from 88, which ends exactly at kHalf; a change to kSlot or kDays has to keep that
    // sum.
    for (int k = 0; k < 16; ++k) {
        const double x = kDays + k * kSlot;
        cellMemo(heads, memoName(700 + k + 1), {x, 8, kSlot, 10}, k == 15 ? QStringLiteral("X") : QString::number(k + 1), 9);
        cellMemo(heads, memoName(720 + k + 1), {x, 18, kSlot, 10}, QString::number(k + 16), 9);
    }
    cellMemo(heads, QStringLiteral("Memo34"), {kHalf, 0, kAbsent - kHalf, 8}, QStringLiteral("Отработано за"), 8);
    cellMemo(heads, QStringLiteral("Memo35"), {kHalf, 8, kMonth - kHalf, 20},
             QStringLiteral("половину месяца (I, II)\nдни\nчасы"), 7);
    cellMemo(heads, QStringLiteral("Memo36"), {kMonth, 8, kAbsent - kMonth, 20}, QStringLiteral("месяц\nдни\nчасы"), 7);
    cellMemo(heads, QStringLiteral("Memo37"), {kAbsent, 0, kRight - kAbsent, h1},
             QStringLiteral("Данные для начисления заработной платы; Неявки по причинам"), 6);
    // Neighbouring edges give the width of each of the seven numbered columns. The row starts at
    // 28 and is 6 high, filling the band's 34 mm.
    const double colX[] = {kNo, kName, kTab, kDays, kHalf, kMonth, kAbsent, kRight};
    for (int c = 0; c < 7; ++c)
        cellMemo(heads, memoName(740 + c), {colX[c], h1, colX[c + 1] - colX[c], 6}, QString::number(c + 1), 8);

    // The person's four lines.
    Band& data = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 4 * kLine);
    cellMemo(data, QStringLiteral("Memo14"), {kNo, 0, kName - kNo, 4 * kLine}, QString(), 9);
    Memo& name = cellMemo(data, QStringLiteral("Memo16"), {kName, 0, kTab - kName, 4 * kLine}, QString(), 10);
    name.hAlign = HAlign::Left;
    cellMemo(data, QStringLiteral("Memo22"), {kTab, 0, kDays - kTab, 4 * kLine}, QString(), 10);
    // Days 1 to 15 take the upper two lines and 16 to 31 the lower two, each with the code above
    // the hours. Day 20 gets slot 4, so x = 88 + 64 = 152 and y = 10, with its code in Memo620 and
    // its hours in Memo520.
    for (int k = 1; k <= 31; ++k) {
        const int slot = k <= 15 ? k - 1 : k - 16;
        const double x = kDays + slot * kSlot;
        const double y = k <= 15 ? 0 : 2 * kLine;
        cellMemo(data, memoName(600 + k), {x, y, kSlot, kLine}, QString(), 10);
        cellMemo(data, memoName(500 + k), {x, y + kLine, kSlot, kLine}, QString(), 8);
    }
    // The upper half has only 15 days, so its sixteenth slot, from 328 to 344 mm, holds a fixed
    // "X" on both lines.
    const double xX = kDays + 15 * kSlot;
    cellMemo(data, QStringLiteral("Memo15"), {xX, 0, kSlot, kLine}, QStringLiteral("X"), 10);
    cellMemo(data, QStringLiteral("Memo45"), {xX, kLine, kSlot, kLine}, QStringLiteral("X"), 8);
    // From top to bottom: days and hours of the first half, then days and hours of the second.
    // manualBuild fills Memo197 to Memo200 in this order.
    for (int i = 0; i < 4; ++i)
        cellMemo(data, memoName(197 + i), {kHalf, i * kLine, kMonth - kHalf, kLine}, QString(), 9);
    cellMemo(data, QStringLiteral("Memo201"), {kMonth, 0, kAbsent - kMonth, 2 * kLine}, QString(), 9);
    cellMemo(data, QStringLiteral("Memo202"), {kMonth, 2 * kLine, kAbsent - kMonth, 2 * kLine}, QString(), 9);
    // manualBuild writes nothing into this memo, so the column prints empty.
    cellMemo(data, QStringLiteral("Memo203"), {kAbsent, 0, kRight - kAbsent, 4 * kLine}, QString(), 9);

    // The signatures.
    Band& sign = p.addBand(BandType::Summary, QStringLiteral("ReportSummary1"), 40);
    const char* const roles[] = {"Ответственное лицо", "Руководитель структурного подразделения",
                                 "Работник кадровой службы"};
    // Each signatory takes a block of ten memo numbers: the role at 800, three lines from 801 and
    // their captions from 804, then 810 and so on. The last block starts at 28 mm and ends at 37,
    // inside the band's 40.
    for (int i = 0; i < 3; ++i) {
        const double y = 6 + i * 11;
        text(sign, memoName(800 + i * 10), {0, y, 80, 5}, QString::fromUtf8(roles[i]), 9);
        const char* const under[] = {"(должность)", "(личная подпись)", "(расшифровка подписи)"};
        for (int j = 0; j < 3; ++j) {
            Memo& line = text(sign, memoName(801 + i * 10 + j), {85.0 + j * 55, y, 50, 5}, QString(), 9);
            line.frame.bottom = true;
            text(sign, memoName(804 + i * 10 + j), {85.0 + j * 55, y + 5, 50, 4}, QString::fromUtf8(under[j]), 7,
                 HAlign::Center);
        }
    }

    // mReport7ManualBuild
    const bool skipEmpty = selection.options.skipEmpty;
    // Runs after make has returned, so it holds copies of the grid and the flag; references to the
    // parameters could dangle by then.
    r.manualBuild = [matrix, skipEmpty](ReportEngine& e) {
        const MemoIndex memos(e.report());
        auto set = [&memos](const QString& name, const QString& value) { memos.set(name, value); };
        e.showBand(QStringLiteral("Header1"));
        // Counts printed people, not grid rows, so the row numbers stay consecutive when skipEmpty
        // leaves somebody out.
        int shown = 0;
        for (int row = 1; row < matrix.rowCount(); ++row) {
            const QStringList& cells = matrix.row(row);
            if (skipEmpty) {
                bool any = false;
                // One day with a worked value is enough to keep the person. Somebody whose days
                // carry codes but zero hours, such as a month of absence documents, is left out.
                for (int c = 2; c < cells.size() && !any; ++c)
                    any = showDay(cells[c]).worked.has_value();
                if (!any)
                    continue;
            }
            set(QStringLiteral("Memo14"), QString::number(++shown));
            set(QStringLiteral("Memo16"), cells.value(0));
            set(QStringLiteral("Memo22"), cells.value(1));
            // Index 0 collects days 1 to 15, index 1 days 16 to 31; the month totals are the sums
            // of both.
            double hours[2] = {0, 0};
            int days[2] = {0, 0};
            for (int k = 1; k <= 31; ++k) {
                const int c = k + 1;
                // Days the month does not have get blank texts. Passing an empty text to showDay
                // instead would print "0" and count the day as worked.
                const DayShown d = c < cells.size() ? showDay(cells[c]) : DayShown{};
                set(memoName(600 + k), d.code);
                set(memoName(500 + k), d.hours);
                if (d.worked) {
                    hours[k <= 15 ? 0 : 1] += *d.worked;
                    ++days[k <= 15 ? 0 : 1];
                }
            }
            set(QStringLiteral("Memo197"), QString::number(days[0]));
            set(QStringLiteral("Memo198"), generalNumber(hours[0]));
            set(QStringLiteral("Memo199"), QString::number(days[1]));
            set(QStringLiteral("Memo200"), generalNumber(hours[1]));
            set(QStringLiteral("Memo201"), QString::number(days[0] + days[1]));
            set(QStringLiteral("Memo202"), generalNumber(hours[0] + hours[1]));
            // The same memos serve every person, so the band has to be shown after all values of
            // this row are set and before the next row overwrites them.
            e.showBand(QStringLiteral("MasterData1"));
        }
    };
    return r;
}

} // namespace vessar::reports
