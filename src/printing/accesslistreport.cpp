/*
 * Builds two printable lists for one person, the accesses with their schemes and the keys grouped
 * by controller, as reports that are laid out first and filled later. startPage gives both the
 * same title, person line and footer. Each builder then adds its bands and stores a manualBuild
 * callback, which writes the current values into memos found by name and calls showBand to print
 * them. The names used in a callback must therefore match those given at layout time.
 */
#include "printing/accesslistreport.h"

#include "platform/report/reportengine.h"

namespace vessar::printing {

using namespace vessar::report;

namespace {

// Callers that need variables replaced, as the page footer does, add their memo directly, because
// this helper makes the text literal.
Memo& memo(Band& band, const char* name, QRectF rect, const QString& text, double size = 13, bool bold = false)
{
    Memo& m = band.add<Memo>(QLatin1String(name), rect);
    m.text = text;
    m.literal = true; // names and keys print as they stand, "[" included
    m.font = Memo::defaultFont(size, bold);
    m.vAlign = VAlign::Center;
    return m;
}

// Title, person and page footer shared by both prints.
ReportPage& startPage(Report& r, const QString& title, const QString& personName)
{
    ReportPage& p = r.addPage(QStringLiteral("Page1"));
    Band& head = p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 20);
    Memo& t = memo(head, "Memo9", {0, 0, 190, 9}, title, 16, true);
    t.hAlign = HAlign::Center;
    Memo& n = memo(head, "Memo2", {0, 10, 190, 8}, personName, 14, true);
    n.hAlign = HAlign::Center;
    Band& foot = p.addBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 7);
    // Not made with memo(), since [Page#] and [TotalPages#] have to be replaced and must not print
    // literally.
    Memo& page = foot.add<Memo>(QStringLiteral("Memo1"), {100, 1, 90, 6});
    page.text = QStringLiteral("Страница [Page#] из [TotalPages#]");
    page.hAlign = HAlign::Right;
    Memo& now = foot.add<Memo>(QStringLiteral("Memo8"), {0, 1, 90, 6});
    now.text = QStringLiteral("[(Now)]");
    return p;
}

// Sets bold and italic even when they are false: the same memo serves every access and would
// otherwise keep the style of the one before.
void setStyled(Memo* m, const StyledText& t)
{
    m->text = t.text;
    m->font.setBold(t.bold);
    m->font.setItalic(t.italic);
}

} // namespace

Report AccessListReport(const QString& personName, const QVector<AccessListEntry>& accesses)
{
    Report r;
    ReportPage& p = startPage(r, QStringLiteral("Список доступов для пользователя"), personName);
    Band& access = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 9);
    memo(access, "Memo3", {0, 2, 30, 7}, {}, 13, true);
    memo(access, "Memo5", {32, 2, 14, 7}, QStringLiteral("Ключ:"));
    memo(access, "Memo6", {46, 2, 50, 7}, {});
    memo(access, "Memo7", {98, 2, 40, 7}, QStringLiteral("Контрольный ключ:"));
    memo(access, "Memo4", {138, 2, 52, 7}, {});
    Band& headers = p.addBand(BandType::MasterData, QStringLiteral("MasterData2"), 7);
    // Column edges, not widths: column c runs from x[c] to x[c + 1], which gives 70, 60 and 50.
    // The fourth value only closes the last column.
    const double x[] = {10, 80, 140, 190};
    const char* headerNames[] = {"Memo11", "Memo10", "Memo12"};
    const char* headerTexts[] = {"Схема доступа", "График на текущий год", "График на следующий год"};
    // Left to right, so the order has to agree with s[0], s[1] and s[2] in the callback below.
    const char* cellNames[] = {"Memo15", "Memo13", "Memo14"};
    for (int c = 0; c < 3; ++c) {
        Memo& h = memo(headers, headerNames[c], {x[c], 0, x[c + 1] - x[c], 7}, QString::fromUtf8(headerTexts[c]), 12, true);
        h.frame = Frame::all();
        h.fill = QColor(255, 207, 106);
        h.hAlign = HAlign::Center;
    }
    Band& scheme = p.addBand(BandType::MasterData, QStringLiteral("MasterData3"), 6);
    scheme.stretch = true;
    for (int c = 0; c < 3; ++c) {
        Memo& m = memo(scheme, cellNames[c], {x[c], 0, x[c + 1] - x[c], 6}, {}, 12);
        m.frame = Frame::all();
        m.stretch = true;
    }

    // The accesses are captured by value because the callback runs after this function has
    // returned. The memos are looked up in the engine's report rather than captured, as r itself
    // is handed to the caller.
    r.manualBuild = [accesses](ReportEngine& e) {
        Report& rep = e.report();
        e.showBand(QStringLiteral("ReportTitle1"));
        // n is the printed number, so the entry is at n - 1: accesses[0] prints as №1. An empty
        // list leaves just the title.
        for (int n = 1; n <= accesses.size(); ++n) {
            const AccessListEntry& a = accesses[n - 1];
            rep.findAs<Memo>(QStringLiteral("Memo3"))->text = QStringLiteral("Доступ №%1").arg(n);
            setStyled(rep.findAs<Memo>(QStringLiteral("Memo6")), a.key);
            setStyled(rep.findAs<Memo>(QStringLiteral("Memo4")), a.control);
            e.showBand(QStringLiteral("MasterData1"));
            // Without schemes the access prints its key line alone, with no header row above an
            // empty table.
            if (a.schemes.isEmpty())
                continue;
            e.showBand(QStringLiteral("MasterData2"));
            for (const auto& s : a.schemes) {
                rep.findAs<Memo>(QStringLiteral("Memo15"))->text = s[0];
                rep.findAs<Memo>(QStringLiteral("Memo13"))->text = s[1];
                rep.findAs<Memo>(QStringLiteral("Memo14"))->text = s[2];
                e.showBand(QStringLiteral("MasterData3"));
            }
        }
    };
    return r;
}

Report ControllerKeysReport(const QString& personName, const QVector<ControllerKeysEntry>& controllers)
{
    Report r;
    ReportPage& p = startPage(r, QStringLiteral("Список ключей с разбивкой по контроллерам для пользователя"), personName);
    Band& controller = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 9);
    memo(controller, "Memo3", {0, 2, 190, 7}, {}, 13, true);
    Band& key = p.addBand(BandType::MasterData, QStringLiteral("MasterData3"), 6);
    Memo& k = memo(key, "Memo15", {10, 0, 80, 6}, {}, 12);
    k.frame = Frame::all();

    r.manualBuild = [controllers](ReportEngine& e) {
        Report& rep = e.report();
        e.showBand(QStringLiteral("ReportTitle1"));
        // A controller with an empty key list still prints its heading line, because the band is
        // shown before the keys are looked at.
        for (const ControllerKeysEntry& c : controllers) {
            rep.findAs<Memo>(QStringLiteral("Memo3"))->text = c.controller;
            e.showBand(QStringLiteral("MasterData1"));
            for (const QString& keyText : c.keys) {
                rep.findAs<Memo>(QStringLiteral("Memo15"))->text = keyText;
                e.showBand(QStringLiteral("MasterData3"));
            }
        }
    };
    return r;
}

} // namespace vessar::printing
