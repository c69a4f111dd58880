/*
 * Lays out a guest pass and fills it from one row of a people table. GuestPassReport places the
 * memos, GuestFieldsFromRow picks the fields by column number, and FillGuestPass writes them into
 * the memos found by name. Layout and filling share the table kFields, so its order must match the
 * values array in FillGuestPass.
 */
#include "printing/guestpassreport.h"

namespace vessar::printing {

using namespace vessar::report;

namespace {
struct FieldPlace {
    const char* main;
    const char* stub;
    // Null for the letter, which has no caption and is placed apart from the other main fields.
    const char* title;
};
// Main part, stub and title of every filled field, in the order of GuestPassFields.
constexpr FieldPlace kFields[] = {
    {"Memo5", "Memo17", "№ п/п"},     {"Memo6", "Memo18", "ФИО"},   {"Memo8", "Memo19", "Документ"},
    {"Memo11", "Memo20", "Организация"}, {"Memo13", "Memo21", "Авто"}, {"Memo16", "Memo29", nullptr},
    {"Memo15", "Memo22", "По заявке"},
};

Memo& memo(Band& b, const QString& name, QRectF rect, const QString& text, double px = 12, bool bold = false) {
    Memo& m = b.add<Memo>(name, rect);
    m.text = text;
    m.font = Memo::defaultFont(px, bold);
    m.vAlign = VAlign::Center;
    return m;
}
} // namespace

Report GuestPassReport() {
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"), {148, 105}, false);
    p.margins = {5, 5, 5, 5};
    Band& b = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 95);
    Shape& frame = b.add<Shape>(QStringLiteral("Shape1"), {0, 0, 138, 95});
    frame.lineWidth = 0.4;
    memo(b, QStringLiteral("Memo1"), {2, 1, 100, 15}, QStringLiteral("ПРОПУСК\nГОСТЯ\n"), 13, true).hAlign = HAlign::Center;
    memo(b, QStringLiteral("Memo2"), {2, 84, 100, 8}, QStringLiteral("Напечатан: [(Now)]"), 10);
    b.add<Line>(QStringLiteral("Line1"), {105, 0, 0, 95}).lineWidth = 0.3;
    // Main part: title and value per field; the large letter on the right.
    double y = 17;
    for (int i = 0; i < 7; ++i) {
        const auto& f = kFields[i];
        // Skipped before y advances, so the six titled rows start at 17, 28, 39, 50, 61 and 72
        // without a gap.
        if (!f.title) continue;
        memo(b, QStringLiteral("Title%1").arg(i), {2, y, 25, 9}, QString::fromUtf8(f.title), 11, true);
        memo(b, QString::fromLatin1(f.main), {27, y, 58, 9}, QString()).frame.bottom = true;
        y += 11;
    }
    Memo& letter = memo(b, QString::fromLatin1(kFields[5].main), {86, 17, 18, 20}, QStringLiteral("А"), 48, true);
    letter.hAlign = HAlign::Center;
    // The stub, turned a quarter: one memo per field along the strip.
    double x = 107;
    for (int i = 0; i < 7; ++i) {
        // Seven strips at steps of 4.4 start at 107 and end at 137.6, just inside the frame's
        // width of 138. Index 5, the letter, is bold.
        Memo& m = memo(b, QString::fromLatin1(kFields[i].stub), {x, 2, 4.2, 91}, QString(), 9, i == 5);
        m.rotation = 90;
        m.wordWrap = false;
        x += 4.4;
    }
    return r;
}

// QStringList::value returns an empty string for a missing column, so a short row gives empty
// fields. The blanks between the name parts are kept even when a part is empty.
GuestPassFields GuestFieldsFromRow(const QStringList& row) {
    GuestPassFields f;
    f.tabnum = row.value(1);
    f.fio = QStringList{row.value(2), row.value(3), row.value(4)}.join(QLatin1Char(' '));
    f.organisation = row.value(7);
    f.document = row.value(9);
    f.vehicle = row.value(10);
    f.letter = row.value(11);
    f.request = row.value(12);
    return f;
}

void FillGuestPass(Report& report, const GuestPassFields& fields) {
    const QString values[] = {fields.tabnum, fields.fio, fields.document, fields.organisation,
                              fields.vehicle, fields.letter, fields.request};
    for (int i = 0; i < 7; ++i) {
        const QString main = i == 5 ? values[i] : QLatin1Char(' ') + values[i];
        for (const char* name : {kFields[i].main, kFields[i].stub})
            if (auto* m = report.findAs<Memo>(QString::fromLatin1(name))) {
                m->text = main;
                m->literal = true; // the guest's own texts, not report variables
            }
    }
    // This report has no manual build, so the single pass is requested through the band's row
    // count.
    if (auto* band = report.findBand(QStringLiteral("MasterData1"))) band->rowCount = 1;
}

} // namespace vessar::printing
