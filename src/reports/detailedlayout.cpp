/*
 * Builds the detailed report and the texts and numbers printed in it. DetailedLayout sets up the
 * page with its bands and empty memos, then installs a manual build that walks the matrix row by
 * row; column 0 of each row tells which band it fills. The pauses between intervals are not in the
 * matrix: they are worked out during that walk, split into work and non-work time, and summed per
 * day and per person. So the rows must come as person, day, intervals, day sum and finally person
 * sum. The memos are shared by all bands of a kind, so each row has to overwrite whatever the row
 * before it left there.
 */
#include "reports/detailedlayout.h"

#include "platform/report/reportengine.h"
#include "platform/text/numbers.h"
#include "platform/text/timetext.h"
#include "reports/listlook.h"
#include "reports/memoindex.h"
#include "reports/schedulemath.h"

#include <QDateTime>

#include <array>
#include <tuple>

namespace vessar::reports {

using namespace vessar::report;

namespace {

// Column widths from left to right: start, end, two controllers, three h:mm:ss amounts, three hour
// amounts. Their sum must equal kWidth: 124 + 72 + 81 = 277.
constexpr std::array<double, 10> kWidths{22, 22, 40, 40, 24, 24, 24, 27, 27, 27};
constexpr double kWidth = 277;
const QColor kPerson(0xFF, 0xEB, 0x9B);
const QColor kDay(0xEB, 0xEB, 0xEB);
const QColor kMark(0xFF, 0xA8, 0xA8);
// Fill of the work part of a pause, when it has one.
const QColor kBreakWork(0xFF, 0xE6, 0xE6);

// Adds up the widths before the column: dlLeftOf(4) is 22 + 22 + 40 + 40 = 124, which is also the
// width of a label spanning the first four columns.
double dlLeftOf(int column)
{
    double x = 0;
    for (int i = 0; i < column; ++i)
        x += kWidths[size_t(i)];
    return x;
}

// Base look of a table cell, placed at the top of its band. The reference points to the memo owned
// by the band, so callers adjust alignment, fill or position afterwards.
Memo& dlMemo(Band& band, const QString& name, double x, double width, double height, bool bold = false,
           bool italic = false, double pixels = 13)
{
    Memo& m = band.add<Memo>(name, {x, 0, width, height});
    m.literal = true;
    m.font = Memo::defaultFont(pixels, bold);
    m.font.setItalic(italic);
    m.frame = Frame::all();
    m.vAlign = VAlign::Center;
    m.hAlign = HAlign::Center;
    m.wordWrap = true;
    return m;
}

Band& dlFullWidthBand(ReportPage& p, const char* band, const char* memoName, QColor fill, bool bold, bool italic, double px)
{
    Band& b = p.addBand(BandType::MasterData, QLatin1String(band), 6);
    Memo& m = dlMemo(b, QLatin1String(memoName), 0, kWidth, 6, bold, italic, px);
    // An invalid colour means that the memo keeps its own fill; the footnote band uses this.
    if (fill.isValid())
        m.fill = fill;
    // Italic without bold marks the footnote: left-aligned and without a frame. The person and day
    // headings are bold and stay centred in a frame.
    if (italic && !bold) {
        m.hAlign = HAlign::Left;
        m.frame = Frame();
    }
    return b;
}

// A total band: the label over the first four columns, then six number memos.
Band& dlTotalBand(ReportPage& p, const char* band, const std::array<const char*, 7>& names, QColor fill, bool labelBold,
                bool italic, double px)
{
    Band& b = p.addBand(BandType::MasterData, QLatin1String(band), 6);
    Memo& label = dlMemo(b, QLatin1String(names[0]), 0, dlLeftOf(4), 6, labelBold, true, px);
    label.hAlign = HAlign::Right;
    label.fill = fill;
    // Name i belongs to column 3 + i, so names 1-3 are the h:mm:ss amounts of columns 4-6 and
    // names 4-6 the hours of columns 7-9. The manual build relies on this order when it fills them
    // in pairs.
    for (int i = 1; i < 7; ++i) {
        Memo& m = dlMemo(b, QLatin1String(names[size_t(i)]), dlLeftOf(3 + i), kWidths[size_t(3 + i)], 6, false, italic, px);
        m.fill = fill;
        m.hAlign = HAlign::Right;
    }
    return b;
}

QString dlHms(qint64 s)
{
    return vessar::text::secondstohms(s);
}

// Shows an amount in an h:mm:ss memo and an hours memo, or leaves both empty.
void dlShow(MemoIndex& memos, const char* hmsMemo, const char* hoursMemo, const std::optional<qint64>& v)
{
    // An empty optional has to clear both memos, or they would still show the amount of an earlier
    // row. Zero is an amount like any other and is printed.
    memos.set(hmsMemo, v ? dlHms(*v) : QString());
    memos.set(hoursMemo, v ? HoursWithFourDecimals(*v) : QString());
}

void dlFillOf(MemoIndex& memos, const char* name, QColor color)
{
    if (Memo* m = memos.memo(name))
        m->fill = color;
}

// Keeps an empty cell apart from a zero, so that it prints blank. A text that is no number reads
// as 0.
std::optional<qint64> dlCellAmount(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text.toLongLong();
}

// Whole seconds since midnight; an invalid time counts as 0.
qint64 dlSecondsOf(const QTime& t)
{
    return t.msecsSinceStartOfDay() / 1000;
}

// "H:mm:ss" as the builder writes it, read by hand (a format parse per interval was a good part of
// the layout's time); any other text is left to QTime's own reading.
QTime dlTimeOf(const QString& text)
{
    const qsizetype n = text.size();
    auto digit = [&](qsizetype i) { return text.at(i).unicode() >= u'0' && text.at(i).unicode() <= u'9'; };
    auto value = [&](qsizetype i) { return int(text.at(i).unicode() - u'0'); };
    // The positions are counted from the end, so one test covers both lengths: in "9:05:30" as in
    // "09:05:30" the colons stand at n - 3 and n - 6. With 7 characters digit(0) and digit(n - 7)
    // test the same one.
    if ((n == 7 || n == 8) && text.at(n - 3) == QLatin1Char(':') && text.at(n - 6) == QLatin1Char(':') && digit(0)
        && digit(n - 7) && digit(n - 5) && digit(n - 4) && digit(n - 2) && digit(n - 1)) {
        const int h = n == 8 ? value(0) * 10 + value(1) : value(0);
        const int m = value(n - 5) * 10 + value(n - 4), sec = value(n - 2) * 10 + value(n - 1);
        // QTime would be invalid outside these ranges; such a text, "24:00:00" for instance, goes
        // on to QTime's parser and comes back invalid as well.
        if (h < 24 && m < 60 && sec < 60)
            return QTime(h, m, sec);
    }
    return QTime::fromString(text, QStringLiteral("H:mm:ss"));
}

} // namespace

QString HoursWithFourDecimals(qint64 seconds)
{
    // Ten-thousandths of an hour, rounded to the nearest: seconds * 25 / 9 never ends in a half, so
    // the rounding needs no tie rule and matches the decimal rounding of the hours as a number.
    const bool negative = seconds < 0;
    const qint64 magnitude = negative ? -seconds : seconds;
    // Adding 9 before dividing by 18 rounds to the nearest unit: 100 seconds give 5009 / 18 = 278,
    // printed as "0,0278"; 9900 seconds give 27500, printed as "2,7500". One second is already 3
    // units, so a negative amount cannot end up as "-0,0000".
    const qint64 units = (magnitude * 50 + 9) / 18;
    QString out = QString::number(units / 10000);
    if (negative)
        out.prepend(QLatin1Char('-'));
    out.reserve(out.size() + 5);
    out += QLatin1Char(',');
    // Writes four digits from the thousands down, which keeps the leading zeros: 278 becomes
    // "0278".
    for (qint64 d = 1000, rest = units % 10000; d > 0; d /= 10)
        out += QLatin1Char(char('0' + (rest / d) % 10));
    return out;
}

namespace {

// The scheduled minutes of a day code's mode: a code without a loaded mode counts as "00", no
// work time.
MinuteMap dlModeMinutes(const QString& code, const QHash<QString, QString>& modes)
{
    // The modes are keyed by the decimal text of the id, while the day code is converted by
    // HexToInt64, hence the detour through a number. A key that is not in the hash yields an empty
    // mode text.
    const qint64 id2 = vessar::text::HexToInt64(code);
    return id2 == 0 ? MinuteMap() : ForkMinuteMap(modes.value(QString::number(id2)));
}

// SplitBreak over the day's scheduled minutes (null: the range from S to E instead).
BreakSplit dlSplitBreak(const MinuteMap* scheduled, const QTime& previousExit, const QTime& entry, qint64 S, qint64 E)
{
    const qint64 P = dlSecondsOf(previousExit);
    const qint64 N = dlSecondsOf(entry);
    // In each branch below, work and nonWork add up to length, with an unset part counting as 0.
    // The totals depend on this, as they take non-work time as length minus work. An unset part
    // prints as a blank cell.
    BreakSplit out;
    out.length = N - P;
    const qint64 L = out.length;
    // A null pointer and an empty map differ: null selects the range from S to E, while a map,
    // even an empty one, decides by the schedule alone.
    if (scheduled) {
        // A break lies within one day: both its ends are times of that day.
        const qint64 W = previousExit.isValid() && entry.isValid() ? ScheduledSeconds(*scheduled, previousExit, entry) : 0;
        if (W == L)
            out.work = L;
        else if (W != 0)
            out.work = W, out.nonWork = L - W;
        else
            out.nonWork = L;
        return out;
    }
    // The order of the tests matters: the last two hold only after the outside, inside and
    // enclosing cases are ruled out. With S = 32400 (9:00) and E = 64800 (18:00), a pause from
    // 8:30 to 9:20 gives N - S = 1200 work and S - P = 1800 non-work seconds; one from 17:45 to
    // 18:30 gives 900 and 1800.
    if (N < S || P > E)
        out.nonWork = L;
    else if (S <= P && N <= E)
        out.work = L;
    else if (P < S && N > E)
        out.work = E - S, out.nonWork = L - (E - S);
    else if (P < S)
        out.work = N - S, out.nonWork = S - P;
    else
        out.work = E - P, out.nonWork = N - E;
    return out;
}

} // namespace

// Splits a single pause. An empty code uses the range from S to E in seconds of the day; any other
// code uses its schedule. The minutes are built anew on each call, which is why the manual build
// calls dlSplitBreak with its own cache instead.
BreakSplit SplitBreak(const QString& code, const QHash<QString, QString>& modes, const QTime& previousExit,
                      const QTime& entry, qint64 S, qint64 E)
{
    if (code.isEmpty())
        return dlSplitBreak(nullptr, previousExit, entry, S, E);
    const MinuteMap scheduled = dlModeMinutes(code, modes);
    return dlSplitBreak(&scheduled, previousExit, entry, S, E);
}

QString DetailedRangeLine(const DetailedOptions& o)
{
    // The limits count steps of 300 seconds: left = 108 is 32400 seconds, 9:00. DetailedLayout
    // converts them the same way, so the printed range matches the one used for the pauses.
    return QStringLiteral("Рабочее время c ") + vessar::text::secondstohms(qint64(o.left) * 300) + QStringLiteral(" по ")
        + vessar::text::secondstohms(qint64(o.right) * 300) + (o.mode == 1 ? QStringLiteral(" + графики для отчетов.") : QString());
}

// The dates come from the selection's start and end, whereas the hours and minutes are the
// period's input texts, joined unchanged.
QString DetailedPeriodLine(const ReportSelection& s)
{
    const ReportPeriodInput& p = s.period;
    return QStringLiteral("Период c ") + s.start.date().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + p.startHour
        + QLatin1Char(':') + p.startMinute + QStringLiteral(" по ") + s.end.date().toString(QStringLiteral("dd.MM.yyyy"))
        + QLatin1Char(' ') + p.endHour + QLatin1Char(':') + p.endMinute;
}

// Lays out the page and its bands, then hands the filling to manualBuild. The returned report
// holds its own copies of the matrix and modes, so the arguments need not outlive the call.
Report DetailedLayout(const ResultGrid& matrix, const ReportSelection& selection, const DetailedOptions& options,
                      const QHash<QString, QString>& modes, const QString& periodLine)
{
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"), {210, 297}, true);
    p.endless = selection.options.noPageBreaks;
    p.endlessWidth = selection.options.noPageBreaks;

    Band& title = p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 26);
    Memo& name = title.add<Memo>(QStringLiteral("Memo1"), {0, 0, kWidth, 9});
    name.text = QStringLiteral("Отчет \"детализированный\"");
    name.literal = true;
    name.font = Memo::defaultFont(16, true);
    name.textColor = QColor(0, 128, 0);
    name.hAlign = HAlign::Center;
    for (const auto& [memoName, text, y] : {std::tuple{"Memo2", periodLine, 10.0},
                                            std::tuple{"Memo65", DetailedRangeLine(options), 17.0}}) {
        Memo& m = title.add<Memo>(QLatin1String(memoName), {0, y, kWidth, 7});
        m.text = text;
        m.literal = true;
        m.font = Memo::defaultFont(13, true);
        m.hAlign = HAlign::Center;
    }

    // The heads: two rows, the group heads over their columns.
    Band& heads = p.addBand(BandType::PageHeader, QStringLiteral("PageHeader1"), 14);
    // Places one heading over `span` columns beginning at `from`: Memo8 with 4 and 3 starts at 124
    // and is 72 wide. A group heading takes the upper 7 units, its column headings the lower 7,
    // and a heading for both rows all 14.
    auto head = [&](const char* n, const char* text, int from, int span, bool top, bool bothRows) {
        double w = 0;
        for (int i = from; i < from + span; ++i)
            w += kWidths[size_t(i)];
        Memo& m = dlMemo(heads, QLatin1String(n), dlLeftOf(from), w, bothRows ? 14 : 7, true);
        m.rect.moveTop(top ? 0 : 7);
        m.text = QString::fromUtf8(text);
        m.fill = QColor(0xF0, 0xF0, 0xF0);
    };
    head("Memo3", "Начало интервала", 0, 1, true, true);
    head("Memo4", "Окончание интервала", 1, 1, true, true);
    head("Memo5", "Контроллеры", 2, 2, true, false);
    head("Memo6", "начало", 2, 1, false, false);
    head("Memo7", "окончание", 3, 1, false, false);
    head("Memo8", "Длительность интервала", 4, 3, true, false);
    head("Memo9", "Всего", 4, 1, false, false);
    head("Memo12", "В раб. время", 5, 1, false, false);
    head("Memo13", "В нераб. время", 6, 1, false, false);
    head("Memo20", "Длительность интервала в часах", 7, 3, true, false);
    head("Memo21", "Всего", 7, 1, false, false);
    head("Memo23", "В раб. вр.", 8, 1, false, false);
    head("Memo35", "В нераб. вр.", 9, 1, false, false);

    // The data bands from here on are templates. Their order on paper follows the showBand calls
    // of the manual build, not the order in which they are created.
    dlFullWidthBand(p, "MasterData1", "Memo10", kPerson, true, false, 13);
    dlFullWidthBand(p, "MasterData2", "Memo11", kDay, true, false, 13);
    Band& interval = p.addBand(BandType::MasterData, QStringLiteral("MasterData3"), 6);
    // Listed by column, not by number: the index is the column. Memo16-18 take the h:mm:ss amounts
    // and Memo24, 38 and 39 the same amounts in hours.
    const std::array<const char*, 10> intervalMemos{"Memo14", "Memo15", "Memo19", "Memo22", "Memo16",
                                                    "Memo17", "Memo18", "Memo24", "Memo38", "Memo39"};
    for (int i = 0; i < 10; ++i) {
        Memo& m = dlMemo(interval, QLatin1String(intervalMemos[size_t(i)]), dlLeftOf(i), kWidths[size_t(i)], 6);
        m.fill = Qt::white;
        if (i == 2 || i == 3)
            m.hAlign = HAlign::Left;
        else if (i >= 4)
            m.hAlign = HAlign::Right;
    }
    Band& pause = p.addBand(BandType::MasterData, QStringLiteral("MasterData6"), 6);
    Memo& pauseLabel = dlMemo(pause, QStringLiteral("Memo44"), 0, dlLeftOf(4), 6, false, true, 12);
    pauseLabel.text = QStringLiteral("перерыв");
    pauseLabel.fill = Qt::white;
    const std::array<const char*, 6> pauseMemos{"Memo45", "Memo46", "Memo47", "Memo48", "Memo49", "Memo50"};
    for (int i = 0; i < 6; ++i) {
        Memo& m = dlMemo(pause, QLatin1String(pauseMemos[size_t(i)]), dlLeftOf(4 + i), kWidths[size_t(4 + i)], 6, false, true, 12);
        m.fill = Qt::white;
        m.hAlign = HAlign::Right;
    }
    dlTotalBand(p, "MasterData4", {"Memo25", "Memo27", "Memo28", "Memo29", "Memo32", "Memo40", "Memo41"}, kDay, true, false, 13);
    dlTotalBand(p, "MasterData7", {"Memo55", "Memo51", "Memo52", "Memo53", "Memo54", "Memo56", "Memo57"}, kDay, false, true, 12);
    dlTotalBand(p, "MasterData5", {"Memo34", "Memo26", "Memo30", "Memo31", "Memo33", "Memo42", "Memo43"}, kPerson, true, false, 13);
    dlTotalBand(p, "MasterData8", {"Memo62", "Memo58", "Memo59", "Memo60", "Memo61", "Memo63", "Memo64"}, kPerson, false, true, 12);
    Band& note = dlFullWidthBand(p, "MasterData9", "Memo66", QColor(), false, true, 12);
    // dlFullWidthBand puts a single Memo into its new band, which is what makes the first object
    // and the cast correct.
    static_cast<Memo*>(note.objects.front().get())->text =
        QStringLiteral("* - Рабочее время на этот день рассчитывается по графику для отчетов,  закрепленному за данным пользователем.");

    Band& foot = p.addBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 7);
    // The footer memos are added without dlMemo and do not set literal, because their texts hold
    // bracket expressions to be evaluated.
    Memo& now = foot.add<Memo>(QStringLiteral("MemoNow"), {0, 1, 130, 6});
    now.text = QStringLiteral("[(Now)]");
    Memo& pages = foot.add<Memo>(QStringLiteral("MemoPages"), {kWidth - 130, 1, 130, 6});
    pages.text = QStringLiteral("Страница [Page#] из [TotalPages#]");
    pages.hAlign = HAlign::Right;

    const qint64 S = qint64(options.left) * 300;
    const qint64 E = qint64(options.right) * 300;
    const bool totalsOnly = options.totalsOnly;
    // Everything is captured by value, since the function runs after DetailedLayout has returned
    // and its reference parameters may be gone by then.
    r.manualBuild = [matrix, modes, S, E, totalsOnly](ReportEngine& e) {
        // A detailed report shows hundreds of thousands of bands: its memos are found once.
        MemoIndex memos(e.report());
        auto showBand = [&](const char* name) { memos.showBand(e, name); };
        // Pause seconds: D and DW are the day's total and its work part, B and BW the same for the
        // person. A day row resets the first pair, a person row the second, and a day sum adds the
        // first to the second.
        qint64 B = 0, BW = 0, D = 0, DW = 0;
        QString name, label, code;
        QHash<QString, MinuteMap> codeMinutes; // the scheduled minutes of each day code met so far
        bool footnote = false;
        // The cells are read in place; a cell past a row's end reads as empty.
        static const QString none;
        auto cellOf = [&](int col, int r) -> const QString& {
            const QStringList& cells = matrix.row(r);
            return col < cells.size() ? cells.at(col) : none;
        };
        for (int row = 0; row < matrix.rowCount(); ++row) {
            const QString& kind = cellOf(0, row);
            auto c = [&](int col) -> const QString& { return cellOf(col, row); };
            if (kind == QLatin1String("user")) {
                B = BW = 0;
                name = c(1) + QLatin1Char(' ') + c(2) + QLatin1Char(' ') + c(3);
                memos.set("Memo10", name);
                showBand("MasterData1");
            } else if (kind == QLatin1String("data")) {
                DW = 0;
                memos.set("Memo11", c(1));
                // A star in the day text means that the day follows a schedule, whose code is in
                // column 2. The heading keeps the star, but the label for the totals drops it:
                // "15.03.2024 *" becomes "15.03.2024".
                if (c(1).contains(QLatin1Char('*'))) {
                    code = c(2);
                    footnote = true;
                    label = QString(c(1)).remove(QStringLiteral(" *"));
                } else {
                    // Clearing the code sends the pauses of this day back to the range from S to
                    // E; otherwise the schedule of an earlier starred day would still apply.
                    code.clear();
                    label = c(1);
                }
                showBand("MasterData2");
                D = 0;
            } else if (kind == QLatin1String("interval")) {
                // A pause exists only between two directly adjacent interval rows, from the end of
                // the previous one to the start of this one. The first interval of a day follows
                // its day row and so has none. The pause is printed before the interval that ends
                // it.
                if (row > 0 && cellOf(0, row - 1) == QLatin1String("interval")) {
                    const MinuteMap* scheduled = nullptr;
                    if (!code.isEmpty()) {
                        auto it = codeMinutes.find(code);
                        if (it == codeMinutes.end())
                            it = codeMinutes.insert(code, dlModeMinutes(code, modes));
                        // Points into the hash, where a later insert may move the entries, so it
                        // is used at once and looked up again for each pause.
                        scheduled = &*it;
                    }
                    const BreakSplit b = dlSplitBreak(scheduled, dlTimeOf(cellOf(2, row - 1)), dlTimeOf(c(1)), S, E);
                    dlShow(memos, "Memo46", "Memo49", b.work);
                    dlShow(memos, "Memo47", "Memo50", b.nonWork);
                    // The test asks whether work has a value, not how large it is. White must be
                    // set explicitly, as the memo keeps the fill of the previous pause.
                    const QColor pink = b.work ? kBreakWork : QColor(Qt::white);
                    dlFillOf(memos, "Memo46", pink);
                    dlFillOf(memos, "Memo49", pink);
                    dlShow(memos, "Memo45", "Memo48", b.length);
                    // Summed even when totalsOnly hides the band, since the day and person totals
                    // need the pauses either way.
                    DW += b.work.value_or(0);
                    D += b.length;
                    if (!totalsOnly)
                        showBand("MasterData6");
                }
                memos.set("Memo14", c(1));
                // The marks come from the row: "o" in column 8 for the start, "r" in column 9 for
                // the end. Each other row needs the white fill to remove an earlier mark.
                dlFillOf(memos, "Memo14", c(8) == QLatin1String("o") ? kMark : QColor(Qt::white));
                memos.set("Memo15", c(2));
                dlFillOf(memos, "Memo15", c(9) == QLatin1String("r") ? kMark : QColor(Qt::white));
                // The whole length is read directly, so an empty cell would print as zero; the
                // work and non-work parts go through dlCellAmount and stay blank.
                dlShow(memos, "Memo16", "Memo24", c(3).toLongLong());
                memos.set("Memo19", c(4));
                memos.set("Memo22", c(5));
                dlShow(memos, "Memo17", "Memo38", dlCellAmount(c(6)));
                dlShow(memos, "Memo18", "Memo39", dlCellAmount(c(7)));
                if (!totalsOnly)
                    showBand("MasterData3");
            } else if (kind == QLatin1String("d_sum")) {
                dlShow(memos, "Memo27", "Memo32", c(1).toLongLong());
                dlShow(memos, "Memo28", "Memo40", dlCellAmount(c(2)));
                dlShow(memos, "Memo29", "Memo41", dlCellAmount(c(3)));
                memos.set("Memo25", QStringLiteral("итого присутствие за день ") + label + QLatin1Char(':'));
                showBand("MasterData4");
                // A day without pauses gets no pause total and adds nothing to the person. With
                // pauses of 3600 and 1800 seconds of which 3600 are work, the band shows 5400,
                // 3600 and 1800.
                if (D > 0) {
                    B += D;
                    BW += DW;
                    memos.set("Memo55", QStringLiteral("итого перерывов за день ") + label + QLatin1Char(':'));
                    dlShow(memos, "Memo51", "Memo54", D);
                    dlShow(memos, "Memo52", "Memo56", DW);
                    dlShow(memos, "Memo53", "Memo57", D - DW);
                    showBand("MasterData7");
                }
            } else if (kind == QLatin1String("u_sum")) {
                dlShow(memos, "Memo26", "Memo33", c(1).toLongLong());
                dlShow(memos, "Memo30", "Memo42", dlCellAmount(c(2)));
                dlShow(memos, "Memo31", "Memo43", dlCellAmount(c(3)));
                memos.set("Memo34", QStringLiteral("ИТОГО присутствие по пользователю ") + name + QLatin1Char(':'));
                showBand("MasterData5");
                // B is complete here only because the person's day sums come before this row.
                if (B > 0) {
                    memos.set("Memo62", QStringLiteral("ИТОГО перерывов по пользователю ") + name + QLatin1Char(':'));
                    dlShow(memos, "Memo58", "Memo61", B);
                    dlShow(memos, "Memo59", "Memo63", BW);
                    dlShow(memos, "Memo60", "Memo64", B - BW);
                    showBand("MasterData8");
                }
            }
        }
        // One footnote at the very end covers the starred days of all persons.
        if (footnote)
            showBand("MasterData9");
    };
    return r;
}

} // namespace vessar::reports
