/*
 * Turns a memo's text into positioned lines and paints them. ExpandVariables fills in the values
 * and leaves the page tokens, which ExpandPageTokens replaces for a given page; the resulting text
 * is measured by MeasureMemoHeight and drawn by DrawMemoText or DrawMemoTextScaled. Measuring and
 * drawing an upright memo share prepare() and layoutLines(), both working in hundredths of a
 * millimetre, so the two break lines alike at the same width. Scaled fonts and measured heights
 * are cached per thread, so the caches need no lock.
 */
#include "platform/report/textblock.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTextOption>

#include <cmath>
#include <unordered_map>

namespace vessar::report {

namespace {
constexpr double kScale = kLayoutUnitsPerMm;

// Names that ExpandVariables must leave in their brackets for a later pass, in any letter case.
// ExpandPageTokens answers just Page# and TotalPages#, so Total# and Line# come through it
// unchanged as well.
bool isPageToken(const QString& name) {
    return name.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Total#"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Line#"), Qt::CaseInsensitive) == 0;
}

QString valueText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // A whole value prints without decimals: 1200.0 gives 1200. The 1e15 limit keeps the cast
        // to qint64 in range, and infinity and NaN fail the test.
        if (std::floor(d) == d && std::fabs(d) < 1e15) return QString::number(static_cast<qint64>(d));
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0,3. Decimals are
        // not padded as in NumberText, so 2.5 gives 2,5 here and 2,50 there.
        return QString::number(d, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    return v.toString();
}

QTextOption optionOf(const Memo& memo) {
    QTextOption opt;
    // This wrap mode breaks inside a word that is wider than the column, where plain word wrap
    // would let it run out of the box.
    opt.setWrapMode(memo.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    Qt::Alignment a = Qt::AlignLeft;
    switch (memo.hAlign) {
    case HAlign::Left: a = Qt::AlignLeft; break;
    case HAlign::Center: a = Qt::AlignHCenter; break;
    case HAlign::Right: a = Qt::AlignRight; break;
    case HAlign::Justify: a = Qt::AlignJustify; break;
    }
    opt.setAlignment(a);
    return opt;
}

// Lays the text out in a box `width` layout units wide; returns the height used.
double layoutLines(QTextLayout& layout, double width) {
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width has to be set before height() is read, because it decides how much text falls
        // into this line.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

void prepare(QTextLayout& layout, const Memo& memo, const QString& text) {
    QString plain = text;
    QList<QTextLayout::FormatRange> formats;
    if (memo.markup) {
        FormattedText ft = ParseMarkup(text);
        plain = std::move(ft.plain);
        formats = std::move(ft.formats);
    }
    // QTextLayout starts a new line at a LineSeparator, not at a line feed. Marked-up text has no
    // line feeds left here, since ParseMarkup has made spaces of them.
    plain.replace(QLatin1Char('\n'), QChar::LineSeparator);
    plain.remove(QLatin1Char('\r'));
    layout.setText(plain);
    layout.setFont(LayoutFont(memo.font));
    layout.setTextOption(optionOf(memo));
    layout.setFormats(formats);
}
} // namespace

QString EscapeMarkup(const QString& value) { return value.toHtmlEscaped(); }

QString NumberText(double d) {
    if (std::floor(d) == d && std::fabs(d) < 1e15) return QString::number(static_cast<qint64>(d));
    // The whole-number test came before the rounding, so 2.999 prints as 3,00 and not as 3.
    return QString::number(d, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Drops ordinary and no-break spaces and reads a comma as a point: "1 234,50" gives 1234.5, while
// "1.234,5" ends up with two points and fails. Empty text returns false and leaves out untouched;
// a failed conversion overwrites it, so callers must test the result.
bool ParseNumberText(QString s, double& out) {
    s.remove(QChar(0x00A0));
    s.remove(QLatin1Char(' '));
    if (s.isEmpty()) return false;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    out = s.toDouble(&ok);
    return ok;
}

// Walks the text once from bracket to bracket. Inserted values are not scanned again, so a
// bracketed name inside a value is not looked up. Only the values are escaped; the surrounding
// text keeps its own markup.
QString ExpandVariables(const QString& text, const std::function<QVariant(const QString&)>& getValue, bool escape) {
    if (!text.contains(QLatin1Char('['))) return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), i);
        if (open < 0) break;
        // The first closing bracket ends the name. For "A [x] B" open is 2 and close is 4, so the
        // name is "x" and the scan goes on at 5.
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) break;
        out += QStringView(text).mid(i, open - i);
        const QString name = text.mid(open + 1, close - open - 1);
        if (isPageToken(name)) {
            out += text.mid(open, close - open + 1);
        } else if (name.compare(QLatin1String("(Now)"), Qt::CaseInsensitive) == 0) {
            out += QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        } else {
            const QString v = getValue ? valueText(getValue(name)) : QString();
            out += escape ? EscapeMarkup(v) : v;
        }
        i = close + 1;
    }
    out += QStringView(text).mid(i);
    return out;
}

QString ExpandPageTokens(QString text, int page, int totalPages) {
    text.replace(QLatin1String("[Page#]"), QString::number(page), Qt::CaseInsensitive);
    text.replace(QLatin1String("[TotalPages#]"), QString::number(totalPages), Qt::CaseInsensitive);
    return text;
}

// Copies the text into plain and notes a format range for each stretch with a style on. Positions
// count characters of plain, not of the source: a, then b inside a bold tag, then c gives "abc"
// with one range of start 1 and length 1.
FormattedText ParseMarkup(const QString& text) {
    FormattedText out;
    int bold = 0, italic = 0, underline = 0;
    qsizetype runStart = 0;
    // Must run before a style counter changes, so that the finished stretch gets the styles it was
    // written under. Stretches with no style add no range.
    auto closeRun = [&] {
        if (out.plain.size() > runStart && (bold || italic || underline)) {
            QTextLayout::FormatRange r;
            r.start = static_cast<int>(runStart);
            r.length = static_cast<int>(out.plain.size() - runStart);
            if (bold) r.format.setFontWeight(QFont::Bold);
            if (italic) r.format.setFontItalic(true);
            if (underline) r.format.setFontUnderline(true);
            out.formats.append(r);
        }
        runStart = out.plain.size();
    };
    static const QRegularExpression tag(QStringLiteral("^<(/?)([a-zA-Z]+)\\s*/?>"));
    static const struct { const char* name; QChar ch; } entities[] = {
        {"&lt;", QLatin1Char('<')}, {"&gt;", QLatin1Char('>')}, {"&amp;", QLatin1Char('&')},
        {"&quot;", QLatin1Char('"')}, {"&nbsp;", QChar(0x00A0)}, {"&#39;", QLatin1Char('\'')}};
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<')) {
            const auto m = tag.match(QStringView(text).mid(i));
            if (m.hasMatch()) {
                const bool closing = !m.captured(1).isEmpty();
                const QString t = m.captured(2).toLower();
                const int delta = closing ? -1 : 1;
                bool known = true;
                // Counters rather than flags let equal tags nest. Without the lower bound a stray
                // closing tag would leave -1, which counts as true and would turn the style on.
                if (t == QLatin1String("b")) { closeRun(); bold = std::max(0, bold + delta); }
                else if (t == QLatin1String("i")) { closeRun(); italic = std::max(0, italic + delta); }
                else if (t == QLatin1String("u")) { closeRun(); underline = std::max(0, underline + delta); }
                else if (t == QLatin1String("br")) out.plain += QChar::LineSeparator;
                else known = false;
                if (known) {
                    i += m.capturedLength(0);
                    continue;
                }
            }
        } else if (c == QLatin1Char('&')) {
            bool matched = false;
            for (const auto& e : entities) {
                const QLatin1String n(e.name);
                if (QStringView(text).mid(i).startsWith(n)) {
                    out.plain += e.ch;
                    // Skipping the whole entity means its result is not decoded again: an escaped
                    // ampersand followed by "lt;" prints as the entity's own letters, not as an
                    // angle bracket.
                    i += n.size();
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        } else if (c == QLatin1Char('\n')) {
            // Markup breaks lines with <br>; a bare line end is white space as in HTML.
            out.plain += QLatin1Char(' ');
            ++i;
            continue;
        }
        // Unknown tags and unmatched ampersands end up here too: their first character is copied
        // and the scan goes on with the next one.
        out.plain += c;
        ++i;
    }
    closeRun();
    return out;
}

QFont LayoutFont(const QFont& font) {
    // Reports use a handful of fonts: the scaled copies are kept, so that a font, and the font
    // engine behind it, is resolved once and not for every memo.
    struct Scaled {
        QFont from, to;
    };
    thread_local std::vector<Scaled> known;
    // Comparing two QFont objects ignores which attributes were set explicitly, so the resolve
    // mask is compared as well.
    for (const Scaled& s : known)
        if (s.from == font && s.from.resolveMask() == font.resolveMask()) return s.to;
    QFont f(font);
    // A font set in pixels is taken at 96 dpi, 0.75 point per pixel: 13 px is 9.75 pt or 3.44 mm,
    // which gives a layout size of 344. A font set in points skips that step: 10 pt gives 353.
    const double mm = (font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75) * 25.4 / 72.0;
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(mm * kScale))));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::NoSubpixelAntialias));
    // The oldest entry makes room for the new one, which keeps the linear search above short.
    if (known.size() >= 32) known.erase(known.begin());
    known.push_back({font, f});
    return f;
}

double LineHeight(const QFont& font) { return QFontMetricsF(LayoutFont(font)).height() / kScale; }

double MeasureTextWidth(const QFont& font, const QString& text) {
    const QFontMetricsF fm(LayoutFont(font));
    double w = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) w = std::max(w, fm.horizontalAdvance(line));
    return w / kScale;
}

double MeasureMemoHeight(const Memo& memo, const QString& text) {
    const bool sideways = memo.rotation == 90 || memo.rotation == 270;
    // Turned by a quarter, the text runs along the memo's height, so the height needed is the
    // width of its widest line.
    if (sideways) return MeasureTextWidth(memo.font, text) + 2 * memo.padding;
    // The padding comes off both sides: a memo 40 mm wide with 0.5 mm padding wraps at 3900 units.
    // Without wrapping the width is practically unbounded.
    const double width = memo.wordWrap ? std::max(0.0, memo.rect.width() - 2 * memo.padding) * kScale : 1e9;
    // Long lists measure the same texts (an event, a door) in the same columns over and over: the
    // heights found are kept per font, width and text.
    struct Key {
        QFont font;
        double width;
        bool markup, wrap;
        HAlign align;
        QString text;
        bool operator==(const Key& o) const {
            return width == o.width && markup == o.markup && wrap == o.wrap && align == o.align && text == o.text && font == o.font &&
                   font.resolveMask() == o.font.resolveMask();
        }
    };
    struct KeyHash {
        // The hash covers only part of the key; fonts that differ in other ways may share a
        // bucket, and operator== tells them apart. A new setting that affects the height must be
        // added to the key and to operator==.
        size_t operator()(const Key& k) const { return qHashMulti(0, k.text, k.width, k.markup, k.font.pixelSize(), k.font.bold()); }
    };
    thread_local std::unordered_map<Key, double, KeyHash> heights;
    Key key{memo.font, width, memo.markup, memo.wordWrap, memo.hAlign, text};
    // Cached heights exclude the padding, so memos with different padding can share an entry when
    // their inner widths agree.
    if (const auto it = heights.find(key); it != heights.end()) return it->second + 2 * memo.padding;
    QTextLayout layout;
    prepare(layout, memo, text);
    const double used = layoutLines(layout, width) / kScale;
    // The whole cache is dropped at the limit, which bounds its memory without tracking the age of
    // entries.
    if (heights.size() >= 50000) heights.clear();
    heights.emplace(std::move(key), used);
    return used + 2 * memo.padding;
}

void DrawMemoText(QPainter& painter, const Memo& memo, const QString& text, const QRectF& rect) {
    if (text.isEmpty()) return;
    const QTransform saved = painter.worldTransform();
    // Only the painter is scaled; rect stays in millimetres, as DrawMemoTextScaled converts it
    // itself.
    painter.scale(1.0 / kScale, 1.0 / kScale);
    DrawMemoTextScaled(painter, memo, text, rect);
    painter.setWorldTransform(saved);
}

void DrawMemoTextScaled(QPainter& painter, const Memo& memo, const QString& text, const QRectF& rect) {
    if (text.isEmpty()) return;
    // An upright text is drawn where it stands; only a turned one changes the transform (every
    // change of it starts a new graphics state in a PDF, which makes long PDFs slow and large).
    const bool turned = memo.rotation != 0;
    QTransform saved;
    QPointF centre(rect.center().x() * kScale, rect.center().y() * kScale);
    if (turned) {
        // Move to the box's centre, turn, and work in a box whose sides follow the text.
        saved = painter.worldTransform();
        painter.translate(centre);
        // QPainter turns clockwise for positive angles, while a memo's rotation counts
        // counter-clockwise, hence the sign.
        painter.rotate(-memo.rotation);
        centre = {};
    }
    const bool sideways = memo.rotation == 90 || memo.rotation == 270;
    // A rect 10 mm wide and 40 mm high, turned by 90 degrees, gives a box 40 wide and 10 high
    // about the same centre.
    const QSizeF box = sideways ? QSizeF(rect.height(), rect.width()) : rect.size();
    const double pad = memo.padding * kScale;
    const QRectF inner(centre.x() - box.width() * kScale / 2 + pad, centre.y() - box.height() * kScale / 2 + pad,
                       std::max(0.0, box.width() * kScale - 2 * pad), std::max(0.0, box.height() * kScale - 2 * pad));
    QTextLayout layout;
    prepare(layout, memo, text);
    layout.setCacheEnabled(true); // the glyphs shaped for the lines are drawn, not shaped again
    const double used = layoutLines(layout, memo.wordWrap ? inner.width() : 1e9);
    double top = inner.top();
    // A text taller than its box makes the difference negative and moves top above the inner box;
    // the clip below then cuts it at the edges.
    if (memo.vAlign == VAlign::Center) top += (inner.height() - used) / 2;
    else if (memo.vAlign == VAlign::Bottom) top += inner.height() - used;
    if (!memo.wordWrap && memo.hAlign != HAlign::Left) {
        // A line that is not wrapped is aligned by hand: its layout box is unbounded.
        for (int i = 0; i < layout.lineCount(); ++i) {
            QTextLine l = layout.lineAt(i);
            // With 3900 units inside and a line of 900, free is 3000: a right-aligned line starts
            // at 3000, a centred one at 1500.
            const double free = inner.width() - l.naturalTextWidth();
            l.setPosition(QPointF(memo.hAlign == HAlign::Right ? free : free / 2, l.position().y()));
        }
    }
    // The pen is changed only when it differs, and it stays set for whatever is drawn next.
    if (painter.pen().color() != memo.textColor || painter.pen().style() != Qt::SolidLine) painter.setPen(memo.textColor);
    // Clip only a text that overflows its box: a clip per memo makes long PDFs slow and large.
    bool overflow = used > inner.height() + pad;
    for (int i = 0; i < layout.lineCount() && !overflow; ++i)
        overflow = layout.lineAt(i).naturalTextWidth() > inner.width() + pad;
    if (overflow) {
        painter.save();
        // The clip reaches out over the padding to the box's edge, the same allowance the overflow
        // test makes.
        painter.setClipRect(inner.adjusted(-pad, -pad, pad, pad), Qt::IntersectClip);
        layout.draw(&painter, QPointF(inner.left(), top));
        painter.restore();
    } else {
        layout.draw(&painter, QPointF(inner.left(), top));
    }
    if (turned) painter.setWorldTransform(saved);
}

} // namespace vessar::report
