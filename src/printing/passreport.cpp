/*
 * Supplies the built-in pass layouts and connects a pass report, built in or loaded from a
 * template, with the people to print. SetUpPassBuild chooses the page and band and installs two
 * callbacks that share one counter: manualBuild moves it over the people and shows the band once
 * for each, while getValue answers variables such as lname for the person it points at. The
 * callbacks run later, when the report is prepared, and note undecodable photos in the object
 * SetUpPassBuild has returned. Shapes, pictures and bands are found by name, so a renamed one must
 * be changed in both places.
 */
#include "printing/passreport.h"

#include "platform/report/reportengine.h"
#include "printing/log.h"
#include "session/sessionstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

namespace vessar::printing {

using namespace vessar::report;

namespace {
// Width and height of one card side. The rectangles below repeat 86 and 54 as plain numbers and
// have to change with it.
constexpr QSizeF kCard{86, 54};

// The text is not made literal, so bracketed names such as [lname] are replaced through the
// report's getValue. Wrapping is off; a caller that needs several lines turns it on afterwards.
Memo& text(Band& b, const char* name, QRectF rect, const QString& t, double px = 13, bool bold = false,
           HAlign align = HAlign::Left) {
    Memo& m = b.add<Memo>(QString::fromLatin1(name), rect);
    m.text = t;
    m.font = Memo::defaultFont(px, bold);
    m.hAlign = align;
    m.vAlign = VAlign::Center;
    m.wordWrap = false;
    return m;
}

Shape& background(Band& b, const char* name, QRectF rect) {
    Shape& s = b.add<Shape>(QString::fromLatin1(name), rect);
    s.shape = ShapeKind::RoundRectangle;
    s.lineColor = QColor(160, 160, 160);
    return s;
}

Line& rule(Band& b, const char* name, QRectF rect) {
    Line& l = b.add<Line>(QString::fromLatin1(name), rect);
    l.lineWidth = 0.3;
    return l;
}

const QString kFound = QStringLiteral("Нашедшему просьба позвонить: [phone]");
} // namespace

Report BuiltInPassReport() {
    Report r;
    // Two-sided: the front above, the back below, cut apart along the middle.
    ReportPage& p1 = r.addPage(QStringLiteral("Page1"), {kCard.width(), 2 * kCard.height()});
    p1.margins = {0, 0, 0, 0};
    Band& b1 = p1.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 2 * kCard.height());
    background(b1, "Shape1", {0, 0, 86, 54});
    background(b1, "Shape2", {0, 54, 86, 54});
    // Wider than high, 36 by 27, because the two-sided build turns the photo a quarter. Picture2
    // below takes it upright at 24 by 32.
    Picture& photo1 = b1.add<Picture>(QStringLiteral("Picture1"), {3, 14, 36, 27});
    photo1.keepAspect = true;
    text(b1, "Memo2", {3, 3, 80, 9}, QStringLiteral("[companyname]"), 16, true, HAlign::Center);
    text(b1, "Memo4", {42, 14, 41, 7}, QStringLiteral("[lname]"), 16, true);
    text(b1, "Memo5", {42, 21, 41, 6}, QStringLiteral("[fname]"), 14);
    text(b1, "Memo6", {42, 27, 41, 6}, QStringLiteral("[sname]"), 14);
    rule(b1, "Line1", {42, 35, 41, 0});
    text(b1, "Memo7", {42, 36, 41, 6}, QStringLiteral("[doppole]"), 12);
    // The back starts at 54 on this page of 86 by 108, so a y of 64 lies 10 below its upper edge.
    text(b1, "Memo1", {3, 64, 80, 10}, QStringLiteral("# [Tabun]"), 18, true, HAlign::Center);
    Memo& found1 = text(b1, "Memo3", {6, 80, 74, 16}, kFound, 12, false, HAlign::Center);
    found1.wordWrap = true;

    // One-sided, with and without a photo.
    ReportPage& p2 = r.addPage(QStringLiteral("Page2"), kCard);
    p2.margins = {0, 0, 0, 0};
    Band& b2 = p2.addBand(BandType::MasterData, QStringLiteral("MasterData2"), kCard.height());
    background(b2, "Shape3", {0, 0, 86, 54});
    b2.add<Picture>(QStringLiteral("Picture2"), {3, 12, 24, 32});
    text(b2, "Memo9", {3, 2, 80, 8}, QStringLiteral("[companyname]"), 16, true, HAlign::Center);
    text(b2, "Memo8", {30, 12, 53, 6}, QStringLiteral("# [Tabun]"), 13, true);
    text(b2, "Memo11", {30, 18, 53, 7}, QStringLiteral("[lname]"), 16, true);
    text(b2, "Memo12", {30, 25, 53, 6}, QStringLiteral("[fname]"), 14);
    text(b2, "Memo13", {30, 31, 53, 6}, QStringLiteral("[sname]"), 14);
    rule(b2, "Line2", {30, 38, 53, 0});
    text(b2, "Memo14", {30, 39, 53, 6}, QStringLiteral("[doppole]"), 12);
    text(b2, "Memo15", {3, 46, 80, 6}, kFound, 10, false, HAlign::Center);

    // Shares Page2 with MasterData2; the build shows only the band that belongs to the chosen
    // layout.
    Band& b3 = p2.addBand(BandType::MasterData, QStringLiteral("MasterData3"), kCard.height());
    background(b3, "Shape4", {0, 0, 86, 54});
    text(b3, "Memo16", {3, 2, 80, 9}, QStringLiteral("[companyname]"), 16, true, HAlign::Center);
    text(b3, "Memo10", {3, 12, 80, 6}, QStringLiteral("# [Tabun]"), 13, true, HAlign::Center);
    text(b3, "Memo17", {3, 19, 80, 8}, QStringLiteral("[lname]"), 18, true, HAlign::Center);
    text(b3, "Memo18", {3, 27, 80, 6}, QStringLiteral("[fname]"), 14, false, HAlign::Center);
    text(b3, "Memo19", {3, 33, 80, 6}, QStringLiteral("[sname]"), 14, false, HAlign::Center);
    rule(b3, "Line3", {10, 40, 66, 0});
    text(b3, "Memo20", {3, 41, 80, 6}, QStringLiteral("[doppole]"), 12, false, HAlign::Center);
    text(b3, "Memo21", {3, 47, 80, 6}, kFound, 10, false, HAlign::Center);
    return r;
}

QString PassTemplatesDir() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("templates")); }

// The position in this list is the layout number. The built-in names take 0 to 2 and the first
// template sits at 3, which FirstTemplate has to equal. Files are sorted by name, so a new one can
// shift those after it, and a number is good only for the list it was chosen from. A missing
// directory leaves the three built-in names.
QStringList PassLayoutNames(const QString& templatesDir) {
    QStringList names{QStringLiteral("двухсторонний"), QStringLiteral("односторонний с фото"),
                      QStringLiteral("односторонний без фото")};
    const QDir dir(templatesDir);
    if (dir.exists()) names += dir.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
    return names;
}

// Index 0 is an empty name. The property captions are read from the session state at each call, so
// a changed caption shows up at the next one.
QStringList ExtraLineNames() {
    const auto& s = vessar::session::state();
    return {QString(), QStringLiteral("Должность"), QStringLiteral("Подразделение"), s.propCaption1(), s.propCaption2(),
            s.propCaption3(), s.propCaption4()};
}

// Qt's y axis points down, so a positive angle turns clockwise. Width and height swap: 300 by 400
// becomes 400 by 300.
QImage TurnClockwise(const QImage& image) { return image.transformed(QTransform().rotate(90)); }

std::shared_ptr<PassBuildReport> SetUpPassBuild(Report& report, const PassBuild& build) {
    auto outcome = std::make_shared<PassBuildReport>();
    // Index of the person being printed, held by shared pointer because both callbacks use it
    // after this function has returned.
    auto current = std::make_shared<size_t>(0);
    const bool isTemplate = build.layout >= FirstTemplate;
    // These names apply to templates: the data band must be called MasterData1, and photos go to
    // Picture1 and Picture2. The built-in layouts replace them below.
    QString bandName = QStringLiteral("MasterData1");
    QStringList pictures{QStringLiteral("Picture1"), QStringLiteral("Picture2")};
    // For these layouts the report must come from BuiltInPassReport, because both pages have to
    // exist.
    if (!isTemplate) {
        // The built-in pages: layout 0 on Page1, layouts 1 and 2 on Page2.
        report.page(QStringLiteral("Page1"))->visible = build.layout == TwoSided;
        report.page(QStringLiteral("Page2"))->visible = build.layout != TwoSided;
        bandName = build.layout == TwoSided ? QStringLiteral("MasterData1")
                   : build.layout == OneSidedWithPhoto ? QStringLiteral("MasterData2")
                                                       : QStringLiteral("MasterData3");
        pictures = build.layout == TwoSided ? QStringList{QStringLiteral("Picture1")}
                   : build.layout == OneSidedWithPhoto ? QStringList{QStringLiteral("Picture2")}
                                                       : QStringList{};
    }
    const auto people = std::make_shared<std::vector<PassVariables>>(build.people);
    report.getValue = [people, current](const QString& name) -> QVariant {
        // After the last person the counter equals the size, so a variable asked for then gets an
        // empty value instead of reading past the end.
        return *current < people->size() ? (*people)[*current].value(name) : QVariant();
    };
    report.manualBuild = [build, people, current, outcome, isTemplate, bandName, pictures](ReportEngine& engine) {
        Report& report = engine.report();
        // Only the page of the chosen layout builds; the engine calls this once per visible page.
        if (!engine.designPage().band(bandName)) return;
        if (!report.findBand(bandName)) return; // a template without its data band stays empty
        for (*current = 0; *current < people->size(); ++*current) {
            const PassVariables& v = (*people)[*current];
            // The same shapes serve every person, so the fill is overwritten each time; without
            // colorOf it becomes an invalid QColor.
            const QColor color = build.colorOf ? build.colorOf(v) : QColor();
            for (const char* s : {"Shape1", "Shape2", "Shape3", "Shape4"})
                if (auto* shape = report.findAs<Shape>(QString::fromLatin1(s))) shape->fill = color;
            // The layout without a photo has an empty list here, which also spares the call to
            // photoOf.
            if (!pictures.isEmpty()) {
                const QByteArray jpeg = build.photoOf ? build.photoOf(v.person.id) : QByteArray();
                QImage photo;
                // Empty bytes mean there is no photo, or a failed read that PhotoReader has
                // already reported, so they are not added to photoErrors. Only data that cannot be
                // decoded is.
                if (!jpeg.isEmpty()) {
                    photo = QImage::fromData(jpeg);
                    if (photo.isNull()) {
                        // The pass prints without a photo rather than with the previous person's.
                        outcome->photoErrors << QStringList{v.person.lname, v.person.fname, v.person.sname}.join(QLatin1Char(' ')).trimmed();
                        qCWarning(lcPrinting) << "photo of" << v.person.id << "cannot be decoded";
                    } else if (!isTemplate && build.layout == TwoSided) {
                        photo = TurnClockwise(photo);
                    }
                }
                for (const QString& name : pictures)
                    if (auto* pic = report.findAs<Picture>(name)) {
                        pic->image = photo;
                        // Assigned both ways, so a picture hidden for one person comes back for
                        // the next who has a photo.
                        pic->visible = !photo.isNull();
                    }
            }
            // Each of the four barcodes is optional in a template: a name that is not found is
            // passed over.
            if (isTemplate && build.barcodes) {
                const std::pair<const char*, QString> codes[] = {
                    {"BarCodeKey", BarcodeKeyText(v.keys.first)},
                    {"BarCodeKey2", BarcodeKeyText(v.keys.second)},
                    {"BarCodeKeyPlus", BarcodeKeyPlusText(v.keys.first)},
                    {"BarCodeKeyPlus2", BarcodeKeyPlusText(v.keys.second)},
                };
                for (const auto& [name, value] : codes)
                    if (auto* code = report.findAs<Barcode>(QString::fromLatin1(name))) code->text = value;
            }
            // Comes last, since the band prints the shapes, pictures and barcodes as they stand
            // now, and its variables are resolved for the person at *current.
            engine.showBand(bandName);
        }
    };
    return outcome;
}

} // namespace vessar::printing
