/*
 * Builds the shared page of the list reports and shows their rows. AddListPage sets up title,
 * heads and footer; AddListRowBand, given the same column list, lays its cells out from the same
 * running sum of widths, so they stand exactly under the heads. Once a row's texts are in its
 * memos, ShowListRow evens out the cell heights and hands the band to the engine, so the texts
 * have to be set before that call.
 */
#include "reports/listlook.h"

#include "platform/report/textblock.h"

#include <algorithm>

namespace vessar::reports {

using namespace vessar::report;

Memo& AddListMemo(Band& band, const char* name, QRectF rect, const QString& text, bool bold)
{
    Memo& m = band.add<Memo>(QLatin1String(name), rect);
    m.text = text;
    m.literal = true;
    m.font = Memo::defaultFont(13, bold);
    m.vAlign = VAlign::Center;
    return m;
}

ReportPage& AddListPage(Report& report, const char* titleMemo, const QString& title, const QString* periodLine,
                        const QList<ListColumn>& columns, bool noPageBreaks, bool landscape)
{
    ReportPage& p = report.addPage(QStringLiteral("Page1"), {210, 297}, landscape);
    // Usable width in mm, the A4 side less both margins: 297 - 20 = 277 in landscape, 210 - 20 =
    // 190 in portrait.
    const double width = landscape ? 277 : 190;
    p.margins = {10, 10, 10, 10};
    p.endless = noPageBreaks;
    p.endlessWidth = noPageBreaks;

    Band& titleBand = p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), periodLine ? 20 : 12);
    Memo& name = AddListMemo(titleBand, titleMemo, {0, 0, width, 9}, title, true);
    name.font = Memo::defaultFont(16, true);
    name.textColor = QColor(0, 128, 0);
    name.hAlign = HAlign::Center;
    if (periodLine) {
        Memo& period = AddListMemo(titleBand, "Memo2", {0, 10, width, 8}, *periodLine, true);
        period.hAlign = HAlign::Center;
    }

    Band& heads = p.addBand(BandType::PageHeader, QStringLiteral("PageHeader1"), 8);
    double x = 0;
    for (const ListColumn& c : columns) {
        Memo& h = AddListMemo(heads, c.headMemo, {x, 0, c.width, 8}, QString::fromUtf8(c.head), true);
        h.fill = QColor(0xF0, 0xF0, 0xF0);
        h.frame = Frame::all();
        h.hAlign = HAlign::Center;
        x += c.width;
    }

    Band& foot = p.addBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 7);
    // The footer memos are added directly because AddListMemo marks its text as literal, while
    // these bracketed expressions have to be evaluated.
    Memo& now = foot.add<Memo>(QStringLiteral("MemoNow"), {0, 1, 90, 6});
    now.text = QStringLiteral("[(Now)]");
    Memo& page = foot.add<Memo>(QStringLiteral("MemoPages"), {width - 90, 1, 90, 6});
    page.text = QStringLiteral("Страница [Page#] из [TotalPages#]");
    page.hAlign = HAlign::Right;
    return p;
}

Band& AddListRowBand(ReportPage& page, const char* bandName, const QList<ListColumn>& columns)
{
    Band& band = page.addBand(BandType::MasterData, QLatin1String(bandName), 6);
    band.stretch = true;
    double x = 0;
    for (const ListColumn& c : columns) {
        Memo& m = AddListMemo(band, c.rowMemo, {x, 0, c.width, 6}, {}, false);
        m.frame = Frame::all();
        m.hAlign = c.align;
        m.stretch = true;
        x += c.width;
    }
    return band;
}

void ShowListRow(ReportEngine& engine, const QString& bandName)
{
    if (Band* band = engine.report().findBand(bandName))
        ShowListRow(engine, *band);
    else
        engine.showBand(bandName);
}

void ShowListRow(ReportEngine& engine, Band& band)
{
    // Starts from the band's own height and not from the memos, whose rectangles still carry the
    // previous row's height; otherwise one tall row would enlarge those after it. With a band of 6
    // and texts needing 5 and 11, the stretching memos all get 11.
    double height = band.height;
    for (const auto& o : band.objects)
        if (o->kind == ObjectKind::Memo && static_cast<const Memo&>(*o).stretch) {
            const Memo& m = static_cast<const Memo&>(*o);
            height = std::max(height, MeasureMemoHeight(m, m.text));
        }
    for (auto& o : band.objects)
        if (o->kind == ObjectKind::Memo && static_cast<const Memo&>(*o).stretch)
            o->rect.setHeight(height);
    engine.showBand(band);
}

void SetMemoText(Report& report, const char* memoName, const QString& text)
{
    if (Memo* m = report.findAs<Memo>(QLatin1String(memoName)))
        m->text = text;
}

} // namespace vessar::reports
