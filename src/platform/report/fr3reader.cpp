/*
 * Turns report XML into pages, bands and objects in one forward pass over a QXmlStreamReader.
 * ReadFr3 follows the element depth: the root stands at depth 1, pages at 2, bands at 3 and
 * objects at 4, where readObject builds a model object and hands it to the open band. The small
 * attribute helpers supply defaults and turn pixels into millimetres. Elements, barcode types,
 * scripts and expressions that cannot be handled are collected by name while reading goes on. The
 * caller's report gets its pages only after the whole input has parsed, so a refused input leaves
 * it as it was.
 */
#include "platform/report/fr3reader.h"

#include "platform/report/reportlog.h"
#include "platform/text/colortext.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace vessar::report {

namespace {
// The designer's unit is the screen pixel at 96 per inch.
constexpr double kMmPerPixel = 25.4 / 96.0;

using Attrs = QXmlStreamAttributes;

// Takes either decimal sign: "12,5" and "12.5" both give 12.5. A missing, empty or unparsable
// value gives `def`, so the caller cannot tell a bad number from an absent one.
double num(const Attrs& a, const char* name, double def = 0) {
    const QString v = a.value(QLatin1String(name)).toString();
    if (v.isEmpty()) return def;
    bool ok = false;
    const double d = QString(v).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? d : def;
}

QString str(const Attrs& a, const char* name) { return a.value(QLatin1String(name)).toString(); }
// The default counts only for a missing or empty attribute. Other text than "True" (in any case)
// or "1" is false, even where `def` is true.
bool flag(const Attrs& a, const char* name, bool def) {
    const QString v = str(a, name);
    if (v.isEmpty()) return def;
    return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

// An absent colour and one StringToColor cannot read both give `def`. Without a default that is an
// invalid QColor, which the renderer takes as no fill.
QColor color(const Attrs& a, const char* name, QColor def = {}) {
    const QString v = str(a, name);
    if (v.isEmpty()) return def;
    return vessar::text::StringToColor(v).value_or(def);
}

// Pixels become millimetres here, so a width of 96 is 25.4 mm. A missing edge or size counts as 0.
QRectF geometry(const Attrs& a) {
    return QRectF(num(a, "Left") * kMmPerPixel, num(a, "Top") * kMmPerPixel, num(a, "Width") * kMmPerPixel,
                  num(a, "Height") * kMmPerPixel);
}

QFont font(const Attrs& a) {
    double px = 13;
    // Sizes are worked out in pixels. Font.Height wins over Font.Size and loses its sign, so -13
    // gives 13; a Font.Size of 10 gives 10 * 96 / 72 = 13.33.
    if (a.hasAttribute(QLatin1String("Font.Height"))) px = std::abs(num(a, "Font.Height", -13));
    else if (a.hasAttribute(QLatin1String("Font.Size"))) px = num(a, "Font.Size", 10) * 96.0 / 72.0;
    QFont f = Memo::defaultFont(px);
    const QString family = str(a, "Font.Name");
    if (!family.isEmpty()) f.setFamily(family);
    const QString style = str(a, "Font.Style");
    // The style is either a number of bits or a list of names, and a successful toInt decides
    // which. "3" sets bold and italic; a missing style is no number and holds no name, so bold,
    // italic and underline stay off.
    bool ok = false;
    const int bits = style.toInt(&ok);
    if (ok) {
        f.setBold(bits & 1);
        f.setItalic(bits & 2);
        f.setUnderline(bits & 4);
        f.setStrikeOut(bits & 8);
    } else {
        f.setBold(style.contains(QLatin1String("fsBold")));
        f.setItalic(style.contains(QLatin1String("fsItalic")));
        f.setUnderline(style.contains(QLatin1String("fsUnderline")));
    }
    return f;
}

Frame frame(const Attrs& a) {
    Frame fr;
    const QString typ = str(a, "Frame.Typ");
    // The sides come in the same two spellings: "15" sets all four, "12" top and bottom, and a
    // missing value none.
    bool ok = false;
    const int bits = typ.toInt(&ok);
    if (ok) {
        fr.left = bits & 1;
        fr.right = bits & 2;
        fr.top = bits & 4;
        fr.bottom = bits & 8;
    } else {
        fr.left = typ.contains(QLatin1String("ftLeft"));
        fr.right = typ.contains(QLatin1String("ftRight"));
        fr.top = typ.contains(QLatin1String("ftTop"));
        fr.bottom = typ.contains(QLatin1String("ftBottom"));
    }
    // Colour and width are read even when no side is set, because the line branch of readObject
    // takes its stroke from them.
    fr.color = color(a, "Frame.Color", Qt::black);
    fr.width = num(a, "Frame.Width", 1) * kMmPerPixel;
    return fr;
}

void common(const Attrs& a, ReportObject& o) {
    o.name = str(a, "Name");
    o.rect = geometry(a);
    o.visible = flag(a, "Visible", true);
    o.frame = frame(a);
}

// Without a value ReadFr3 lists the element as unsupported and skips it with all it contains.
std::optional<BandType> bandType(QStringView tag) {
    static const QHash<QString, BandType> map{
        {QStringLiteral("TfrxReportTitle"), BandType::ReportTitle},
        {QStringLiteral("TfrxPageHeader"), BandType::PageHeader},
        {QStringLiteral("TfrxHeader"), BandType::Header},
        {QStringLiteral("TfrxGroupHeader"), BandType::GroupHeader},
        {QStringLiteral("TfrxMasterData"), BandType::MasterData},
        {QStringLiteral("TfrxGroupFooter"), BandType::GroupFooter},
        {QStringLiteral("TfrxReportSummary"), BandType::Summary},
        {QStringLiteral("TfrxPageFooter"), BandType::PageFooter},
    };
    const auto it = map.constFind(tag.toString());
    if (it == map.constEnd()) return std::nullopt;
    return *it;
}

QImage pictureData(const QString& hex) {
    QString clean = hex;
    clean.remove(QRegularExpression(QStringLiteral("\\s")));
    const QByteArray bytes = QByteArray::fromHex(clean.toLatin1());
    // The data start with the picture class's name; the image follows from its signature on.
    static const QByteArray signatures[] = {QByteArray("\xFF\xD8\xFF", 3), QByteArray("\x89PNG", 4), QByteArray("GIF8"),
                                            QByteArray("BM")};
    // Each signature is tried at its first occurrence, and a hit that does not decode passes on to
    // the next, since such bytes can also turn up by chance. The two bytes of "BM" are the
    // likeliest to do so and come last. If nothing decodes, the image is null and drawPicture
    // draws nothing.
    for (const auto& sig : signatures) {
        const qsizetype at = bytes.indexOf(sig);
        if (at < 0) continue;
        QImage img = QImage::fromData(bytes.mid(at));
        if (!img.isNull()) return img;
    }
    return {};
}

// Looks for parts of the lower-cased name, and the first match wins, so the order of the tests
// counts. An unknown name gives Code128 with *known false; readObject then lists the type but
// still keeps the barcode.
BarcodeType barType(const QString& t, bool* known) {
    *known = true;
    const QString v = t.toLower();
    if (v.contains(QLatin1String("ean13"))) return BarcodeType::Ean13;
    if (v.contains(QLatin1String("128"))) return BarcodeType::Code128;
    if (v.contains(QLatin1String("39"))) return BarcodeType::Code39;
    if (v.contains(QLatin1String("2_5_interleaved")) || v.contains(QLatin1String("itf")) ||
        v.contains(QLatin1String("interleaved")))
        return BarcodeType::Interleaved2of5;
    if (v.contains(QLatin1String("qr"))) return BarcodeType::QrCode;
    *known = false;
    return BarcodeType::Code128;
}

// The first attribute present wins, even when it is empty; the later ones are then not looked at.
QString memoText(const Attrs& a) {
    for (const char* n : {"Text", "Memo.UTF8W", "Memo.UTF8", "Memo.Text"})
        if (a.hasAttribute(QLatin1String(n))) return str(a, n);
    return {};
}

// Bracketed names that are not plain variable names are expressions of the designer's script.
void noteExpressions(const QString& text, QStringList& unsupported) {
    // Brackets are excluded from the inside, so of "[a[b]]" only the inner "[b]" is examined.
    static const QRegularExpression re(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    // Unicode properties let \w match letters of other alphabets, such as Cyrillic names.
    // "[Page#]" counts as plain, "[<Date>]" and an empty "[]" do not.
    static const QRegularExpression plain(QStringLiteral("^[\\w ]+#?$|^\\(Now\\)$"), QRegularExpression::UseUnicodePropertiesOption);
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (!plain.match(m.captured(1)).hasMatch()) unsupported << QStringLiteral("выражение ") + m.captured(0);
    }
}

// Everything comes from the element's attributes; ReadFr3 skips its children afterwards. A
// recognised tag gives a new object owned by `band`, appended in file order, which a renderer
// going through the list in turn will keep as the stacking order.
void readObject(const QStringView tag, const Attrs& a, Band& band, QStringList& unsupported) {
    if (tag == QLatin1String("TfrxMemoView")) {
        auto o = std::make_unique<Memo>();
        common(a, *o);
        o->text = memoText(a);
        o->text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        o->font = font(a);
        o->textColor = color(a, "Font.Color", Qt::black);
        // The inner call supplies the default: a missing or unreadable Fill.BackColor falls back
        // to Color, and with neither the fill stays invalid.
        o->fill = color(a, "Fill.BackColor", color(a, "Color"));
        const QString h = str(a, "HAlign");
        o->hAlign = h == QLatin1String("haCenter") ? HAlign::Center
                    : h == QLatin1String("haRight") ? HAlign::Right
                    : h == QLatin1String("haBlock") ? HAlign::Justify
                                                    : HAlign::Left;
        const QString v = str(a, "VAlign");
        o->vAlign = v == QLatin1String("vaCenter") ? VAlign::Center : v == QLatin1String("vaBottom") ? VAlign::Bottom : VAlign::Top;
        o->wordWrap = flag(a, "WordWrap", true);
        // The fraction is cut off and the remainder keeps its sign: 450 gives 90, while -90 stays
        // -90.
        o->rotation = static_cast<int>(num(a, "Rotation")) % 360;
        o->markup = flag(a, "AllowHTMLTags", false);
        o->literal = !flag(a, "AllowExpressions", true);
        o->stretch = str(a, "StretchMode").contains(QLatin1String("Height"));
        // In a literal memo brackets are ordinary text, so they are not searched for expressions.
        // `literal` must be set before this test.
        if (!o->literal) noteExpressions(o->text, unsupported);
        band.objects.push_back(std::move(o));
    } else if (tag == QLatin1String("TfrxPictureView")) {
        auto o = std::make_unique<Picture>();
        common(a, *o);
        o->keepAspect = flag(a, "KeepAspectRatio", true);
        o->center = flag(a, "Center", false);
        o->image = pictureData(str(a, "Picture.PropData"));
        band.objects.push_back(std::move(o));
    } else if (tag == QLatin1String("TfrxShapeView")) {
        auto o = std::make_unique<Shape>();
        common(a, *o);
        const QString s = str(a, "Shape");
        o->shape = s == QLatin1String("skRoundRectangle") ? ShapeKind::RoundRectangle
                   : s == QLatin1String("skEllipse")      ? ShapeKind::Ellipse
                   : s == QLatin1String("skTriangle")     ? ShapeKind::Triangle
                   : s == QLatin1String("skDiamond")      ? ShapeKind::Diamond
                                                          : ShapeKind::Rectangle;
        o->fill = color(a, "Fill.BackColor", color(a, "Color"));
        o->lineColor = color(a, "Frame.Color", Qt::black);
        o->lineWidth = num(a, "Frame.Width", 1) * kMmPerPixel;
        // The outline now lives in lineColor and lineWidth; an empty frame keeps it from being
        // described twice.
        o->frame = {};
        band.objects.push_back(std::move(o));
    } else if (tag == QLatin1String("TfrxLineView")) {
        auto o = std::make_unique<Line>();
        common(a, *o);
        // The stroke must be copied out of the frame before the reset below, or the line would get
        // the default frame's colour and width.
        o->lineColor = o->frame.color;
        o->lineWidth = o->frame.width;
        o->frame = {};
        band.objects.push_back(std::move(o));
    } else if (tag == QLatin1String("TfrxBarCodeView") || tag == QLatin1String("TfrxBarcode2DView")) {
        auto o = std::make_unique<Barcode>();
        common(a, *o);
        bool known = false;
        o->type = barType(str(a, "BarType"), &known);
        if (!known) unsupported << str(a, "BarType") + QLatin1Char(' ') + o->name;
        o->text = str(a, "Text");
        // Expression stands in only when there is no fixed text.
        if (o->text.isEmpty()) o->text = str(a, "Expression");
        o->showText = flag(a, "ShowText", true);
        o->rotation = static_cast<int>(num(a, "Rotation")) % 360;
        band.objects.push_back(std::move(o));
    } else {
        unsupported << tag.toString() + QLatin1Char(' ') + str(a, "Name");
    }
}

// Whitespace does not count, so "begin", some blank lines and "end." still pass as an empty
// script. The parameter is a copy because the stripping changes it.
bool isDefaultScript(QString s) {
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s.isEmpty() || s.compare(QLatin1String("beginend."), Qt::CaseInsensitive) == 0;
}
} // namespace

Fr3Result ReadFr3(const QByteArray& data, Report& report) {
    Fr3Result res;
    QXmlStreamReader xml(data);
    std::vector<ReportPage> pages;
    ReportPage* page = nullptr;
    Band* band = nullptr;
    // `depth` counts the open elements. skipCurrentElement also consumes the closing tag, which
    // the EndElement branch then does not see, so each skip needs its own --depth. Without it the
    // following siblings would seem one level too deep and be read wrongly.
    int depth = 0, pageDepth = -1, bandDepth = -1;
    bool sawReport = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView tag = xml.name();
            const Attrs a = xml.attributes();
            if (depth == 1) {
                if (tag != QLatin1String("TfrxReport")) {
                    res.error = QStringLiteral("not a report file");
                    return res;
                }
                sawReport = true;
                if (!isDefaultScript(str(a, "ScriptText.Text"))) res.unsupported << QStringLiteral("скрипт");
            } else if (depth == 2 && tag == QLatin1String("TfrxReportPage")) {
                pages.emplace_back();
                // Points into the vector, which may move its elements when it grows. That is
                // harmless because pages are accepted at depth 2 alone: the closing tag clears the
                // pointer before another page can be added. The band pointer relies on the same
                // rule one level down.
                page = &pages.back();
                pageDepth = depth;
                page->name = str(a, "Name");
                // Paper size and margins are taken as millimetres without the pixel factor; the
                // defaults are A4 with margins of 10.
                page->paper = QSizeF(num(a, "PaperWidth", 210), num(a, "PaperHeight", 297));
                page->margins = QMarginsF(num(a, "LeftMargin", 10), num(a, "TopMargin", 10), num(a, "RightMargin", 10),
                                          num(a, "BottomMargin", 10));
                page->endless = flag(a, "EndlessHeight", false);
                page->endlessWidth = flag(a, "EndlessWidth", false);
                page->visible = flag(a, "Visible", true);
            } else if (page && depth == pageDepth + 1) {
                if (auto t = bandType(tag)) {
                    page->bands.emplace_back(*t, str(a, "Name"), num(a, "Height") * kMmPerPixel);
                    band = &page->bands.back();
                    bandDepth = depth;
                    band->stretch = flag(a, "Stretched", false);
                    band->reprintOnNewPage = flag(a, "ReprintOnNewPage", false);
                    band->rowCount = static_cast<int>(num(a, "RowCount", 1));
                    band->visible = flag(a, "Visible", true);
                } else {
                    // `tag` is a view into the reader's buffer, so the message has to be built
                    // before the skip moves the reader on.
                    res.unsupported << tag.toString() + QLatin1Char(' ') + str(a, "Name");
                    xml.skipCurrentElement();
                    --depth;
                }
            } else if (band && depth == bandDepth + 1) {
                readObject(tag, a, *band, res.unsupported);
                xml.skipCurrentElement();
                --depth;
            } else if (depth == 2) {
                // Data pages, datasets and variables carry nothing a printed pass needs.
                xml.skipCurrentElement();
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // In this branch depth is at least 1, so the -1 of a closed band or page cannot match
            // by accident.
            if (depth == bandDepth) band = nullptr, bandDepth = -1;
            if (depth == pageDepth) page = nullptr, pageDepth = -1;
            --depth;
        }
    }
    // Broken XML also ends the loop, inside a skipped element too, and whatever was gathered in
    // `pages` is dropped here.
    if (xml.hasError()) {
        res.error = xml.errorString() + QStringLiteral(" (line %1)").arg(xml.lineNumber());
        return res;
    }
    if (!sawReport) {
        res.error = QStringLiteral("no report element");
        return res;
    }
    // The same expression or object kind can be noted many times, for instance by memos repeated
    // on several pages; the caller gets each entry once.
    res.unsupported.removeDuplicates();
    report.pages = std::move(pages);
    res.ok = true;
    return res;
}

// A file that cannot be opened gives the system's error text and leaves `report` untouched, just
// as a failed parse does.
Fr3Result LoadFr3(const QString& path, Report& report) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Fr3Result res;
        res.error = f.errorString();
        return res;
    }
    Fr3Result res = ReadFr3(f.readAll(), report);
    if (!res.ok) qCWarning(lcReport) << "template" << path << "refused:" << res.error;
    return res;
}

} // namespace vessar::report
