/*
 * Builds the printed form of the presence time list: a title, column heads, one row per person and
 * a footer. The bands and memos are set up first with fixed names and places; the rows come later,
 * when the report engine calls the manualBuild function stored in the report. That function finds
 * the memos again by name, fills them from the grid and shows the row band once per person. The
 * names used in both places must therefore stay the same.
 */
#include "reports/presencetimelayout.h"

#include "platform/report/reportengine.h"

namespace vessar::reports {

using namespace vessar::report;

namespace {

// Adds a memo with the look common to the title, heads and rows; callers change what differs
// through the returned reference. The name must be Latin-1, the text may be Cyrillic.
Memo& memo(Band& band, const char* name, QRectF rect, const QString& text = {})
{
    Memo& m = band.add<Memo>(QLatin1String(name), rect);
    m.text = text;
    m.literal = true; // names print as they stand, "[" included
    m.font = Memo::defaultFont(13);
    m.vAlign = VAlign::Center;
    return m;
}

} // namespace

Report PresenceTimeLayout::make(const ResultGrid& list, const ReportSelection& selection)
{
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"));
    p.margins = {10, 10, 10, 10};
    p.endless = selection.options.noPageBreaks;
    p.endlessWidth = selection.options.noPageBreaks;

    Band& title = p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 20);
    Memo& name = memo(title, "Memo9", {0, 0, 190, 9}, QStringLiteral("Отчет \"время присутствия\""));
    name.font = Memo::defaultFont(16, true);
    name.textColor = QColor(0, 128, 0);
    name.hAlign = HAlign::Center;
    Memo& period = memo(title, "Memo2", {0, 10, 190, 8}, selection.periodLine());
    period.hAlign = HAlign::Center;

    // Column edges in millimetres, one more than there are columns: the widths are 35, 115 and 40,
    // together the 190 left between the margins of a 210 mm page.
    const double x[] = {0, 35, 150, 190};
    Band& heads = p.addBand(BandType::Header, QStringLiteral("Header1"), 8);
    heads.reprintOnNewPage = true;
    const char* headNames[] = {"Memo6", "Memo7", "Memo8"};
    const char* headTexts[] = {"Табельный №", "ФИО", "Время (ч:мм)"};
    for (int c = 0; c < 3; ++c) {
        Memo& h = memo(heads, headNames[c], {x[c], 0, x[c + 1] - x[c], 8}, QString::fromUtf8(headTexts[c]));
        h.font = Memo::defaultFont(13, true);
        h.fill = QColor(0xD4, 0xD0, 0xC8);
        h.frame = Frame::all();
        h.hAlign = c == 2 ? HAlign::Right : HAlign::Left;
    }

    Band& data = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 6);
    Memo& tab = memo(data, "Memo3", {x[0], 0, x[1] - x[0], 6});
    tab.fill = QColor(0xFF, 0xF8, 0xE0);
    Memo& person = memo(data, "Memo5", {x[1], 0, x[2] - x[1], 6});
    Memo& time = memo(data, "Memo4", {x[2], 0, x[3] - x[2], 6});
    time.hAlign = HAlign::Right;
    for (Memo* m : {&tab, &person, &time})
        m->frame = Frame::all();

    Band& foot = p.addBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 7);
    // The footer memos are added without the helper, because its literal flag would print
    // "[(Now)]" and "[Page#]" as plain text.
    Memo& now = foot.add<Memo>(QStringLiteral("Memo1"), {0, 1, 90, 6});
    now.text = QStringLiteral("[(Now)]");
    Memo& page = foot.add<Memo>(QStringLiteral("Memo10"), {100, 1, 90, 6});
    page.text = QStringLiteral("Страница [Page#] из [TotalPages#]");
    page.hAlign = HAlign::Right;

    // mReport1ManualBuild
    const bool skipEmpty = selection.options.skipEmpty;
    // Runs after make has returned, so the grid and the option are captured by value; a reference
    // to either could outlive its object.
    r.manualBuild = [list, skipEmpty](ReportEngine& e) {
        Report& rep = e.report();
        e.showBand(QStringLiteral("ReportTitle1"));
        e.showBand(QStringLiteral("Header1"));
        for (int row = 0; row < list.rowCount(); ++row) {
            // Compares the printed text, so this depends on BuildPresenceTime writing a zero total
            // exactly as "0:00".
            if (skipEmpty && list.cell(2, row) == QLatin1String("0:00"))
                continue;
            // The same three memos serve every row: they must be filled before the band is shown.
            // Memo numbers do not follow the columns: cell 1, the name, goes to Memo5 and cell 2,
            // the time, to Memo4.
            rep.findAs<Memo>(QStringLiteral("Memo3"))->text = list.cell(0, row);
            rep.findAs<Memo>(QStringLiteral("Memo4"))->text = list.cell(2, row);
            rep.findAs<Memo>(QStringLiteral("Memo5"))->text = list.cell(1, row);
            e.showBand(QStringLiteral("MasterData1"));
        }
    };
    return r;
}

} // namespace vessar::reports
