/*
 * Prints a line for each day of a year with the intervals of that day's time mode.
 * ReadIntervalTexts makes one text per mode, and YearScheduleReport lays out the bands and drives
 * the engine itself. Its two callbacks share a month and day: manualBuild sets them and shows a
 * band, and getValue answers the bracketed names for that position. The position must therefore be
 * set before the day's band is shown.
 */
#include "printing/schedulereport.h"

#include "platform/db/db.h"
#include "platform/report/reportengine.h"

#include <QDate>

#include <memory>

namespace vessar::printing {

using namespace vessar::report;

namespace {
// Both numbers are needed: id links a mode to its intervals, while id2 is what the day codes refer
// to.
QString timeModesSql(IntervalTables t) {
    return t == IntervalTables::Report ? QStringLiteral("SELECT id,id2 FROM FB_TRG_R ORDER BY id2")
                                       : QStringLiteral("SELECT id,id2 FROM FB_TRG ORDER BY id2");
}
// The table name goes in as text because a bound parameter cannot stand for one; it is one of two
// fixed names. The mode's id is bound.
QString intervalsSql(IntervalTables t) {
    return QStringLiteral("SELECT id,extract(HOUR from start1),extract(MINUTE from start1),extract(HOUR from finish),"
                          "extract(MINUTE from finish) FROM %1 WHERE parent=:pid ORDER by start1")
        .arg(t == IntervalTables::Report ? QStringLiteral("fb_tin_r") : QStringLiteral("fb_tin"));
}
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
} // namespace

// 8, 0, 12, 30 gives "08:00 - 12:30; ". The closing separator lets the caller simply append one
// interval after another.
QString IntervalText(int sh, int sm, int eh, int em) {
    return two(sh) + QLatin1Char(':') + two(sm) + QStringLiteral(" - ") + two(eh) + QLatin1Char(':') + two(em) + QStringLiteral("; ");
}

QHash<int, QString> ReadIntervalTexts(vessar::db::Session& main, IntervalTables tables) {
    QHash<int, QString> out;
    const auto modes = main.query(timeModesSql(tables));
    for (int i = 0; i < modes.size(); ++i) {
        const int id2 = modes.value(i, 1).toInt();
        QString text;
        const auto r = main.query(intervalsSql(tables), {{QStringLiteral("pid"), modes.value(i, 0).toLongLong()}});
        // Column 0 is the interval's own id, so the hours and minutes start at column 1.
        for (int k = 0; k < r.size(); ++k)
            text += IntervalText(r.value(k, 1).toInt(), r.value(k, 2).toInt(), r.value(k, 3).toInt(), r.value(k, 4).toInt());
        // A mode without intervals is kept with an empty text. If two modes share an id2, the one
        // read later replaces the other.
        out.insert(id2, text);
    }
    return out;
}

QString MonthName(int month) {
    static const char* names[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                  "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};
    // A month outside 1 to 12 gives an empty name instead of reading outside the array.
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

// QDate takes care of leap years: February has 29 days in 2024 and 28 in 2023. Year 0, the default
// of YearSchedule, makes an invalid date and a length of 0, so no day lines are printed.
int MonthLength(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

Report YearScheduleReport(const QString& title, const YearSchedule& schedule, const QHash<int, QString>& intervals) {
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"));
    Memo& name = p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 12).add<Memo>(QStringLiteral("Memo2"), {0, 0, 190, 10});
    name.text = title;
    name.literal = true;
    name.font = Memo::defaultFont(16, true);
    name.hAlign = HAlign::Center;
    Band& header = p.addBand(BandType::Header, QStringLiteral("Header1"), 8);
    // A month that goes on over a page break shows its name again at the top of the next page.
    header.reprintOnNewPage = true;
    Memo& month = header.add<Memo>(QStringLiteral("Memo6"), {0, 1, 190, 7});
    month.font = Memo::defaultFont(13, true);
    month.hAlign = HAlign::Center;
    month.vAlign = VAlign::Center;
    month.frame = Frame::all();
    month.fill = QColor(255, 207, 106);
    month.literal = true;
    Band& data = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 6);
    Memo& date = data.add<Memo>(QStringLiteral("Memo3"), {0, 0, 30, 6});
    date.text = QStringLiteral("[element] ");
    date.frame = Frame::all();
    date.hAlign = HAlign::Right;
    date.vAlign = VAlign::Center;
    date.fill = QColor(255, 235, 155);
    date.wordWrap = false;
    Memo& times = data.add<Memo>(QStringLiteral("Memo4"), {30, 0, 160, 6});
    times.text = QStringLiteral(" [el2]");
    times.frame = Frame::all();
    times.vAlign = VAlign::Center;
    Memo& footer = p.addBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 7).add<Memo>(QStringLiteral("Memo1"), {0, 1, 190, 6});
    footer.text = QStringLiteral("Страница [Page#] из [TotalPages#]");
    footer.hAlign = HAlign::Right;

    // The print position the variables read.
    auto pos = std::make_shared<std::pair<int, int>>(1, 1); // month, day
    // The callbacks run after this function has returned, so they share ownership of the position
    // and hold copies of the schedule and the interval texts.
    r.getValue = [pos, schedule, intervals](const QString& n) -> QVariant {
        const auto [m, d] = *pos;
        // Day 5 of month 3 in 2024 gives 5.03.2024: the month is padded, the day is not.
        if (n.compare(QLatin1String("element"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("%1.%2.%3").arg(d).arg(two(m)).arg(schedule.year);
        if (n.compare(QLatin1String("el2"), Qt::CaseInsensitive) == 0) {
            // A month with fewer codes than days gives an empty code for the rest.
            const QString code = schedule.dayCodes[m - 1].size() >= static_cast<size_t>(d) ? schedule.dayCodes[m - 1][d - 1] : QString();
            bool ok = false;
            // Codes are hexadecimal: "0A" means id2 10 and "10" means 16. An empty code does not
            // parse and "00" gives 0, so both leave the intervals blank, as does a code that no
            // mode has.
            const int id2 = code.toInt(&ok, 16);
            return ok && id2 > 0 ? intervals.value(id2) : QString();
        }
        return {};
    };
    r.manualBuild = [pos, schedule](ReportEngine& e) {
        e.showBand(QStringLiteral("ReportTitle1"));
        for (int m = 1; m <= 12; ++m) {
            // The month's name is set on the memo before its header is shown, since a literal text
            // does not ask getValue. The object names used here must match those given above.
            e.report().findAs<Memo>(QStringLiteral("Memo6"))->text = MonthName(m);
            e.showBand(QStringLiteral("Header1"));
            for (int d = 1; d <= MonthLength(schedule.year, m); ++d) {
                *pos = {m, d};
                e.showBand(QStringLiteral("MasterData1"));
            }
        }
    };
    return r;
}

} // namespace vessar::printing
