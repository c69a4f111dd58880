/*
 * Translates colours between QColor, stored texts and plain numbers, with 00BBGGRR as the common
 * numeric form that fromBgr() and toBgr() convert. TryTextToColor() is the strict reader on which
 * TextToColor(), ColorFromTextOrWhite() and StringToColor() build; the last adds a second pass
 * through ColorFromNumber() for system indexes and the "no colour" numbers. An invalid QColor is a
 * proper value here, meaning "none" or "default", so success of a reading and validity of its
 * colour are separate questions. The tables are constant and the functions keep no state.
 */
#include "platform/text/colortext.h"

#include <array>

namespace vessar::text {

namespace {

struct NamedColor {
    const char* name;
    quint32 bgr; // 00BBGGRR, as the stored "$" texts write it
};

// Order matters for colour -> text: the first name with the value wins.
constexpr std::array kNamedColors{
    NamedColor{"clBlack", 0x000000}, NamedColor{"clMaroon", 0x000080}, NamedColor{"clGreen", 0x008000},
    NamedColor{"clOlive", 0x008080}, NamedColor{"clNavy", 0x800000},   NamedColor{"clPurple", 0x800080},
    NamedColor{"clTeal", 0x808000},  NamedColor{"clGray", 0x808080},   NamedColor{"clSilver", 0xC0C0C0},
    NamedColor{"clRed", 0x0000FF},   NamedColor{"clLime", 0x00FF00},   NamedColor{"clYellow", 0x00FFFF},
    NamedColor{"clBlue", 0xFF0000},  NamedColor{"clFuchsia", 0xFF00FF}, NamedColor{"clAqua", 0xFFFF00},
    NamedColor{"clWhite", 0xFFFFFF}, NamedColor{"clMoneyGreen", 0xC0DCC0}, NamedColor{"clSkyBlue", 0xF0CAA6},
    NamedColor{"clCream", 0xF0FBFF}, NamedColor{"clMedGray", 0xA4A0A0},
    // Aliases: read, never written (the names above come first).
    NamedColor{"clLtGray", 0xC0C0C0}, NamedColor{"clDkGray", 0x808080},
};

// System colours are stored by name only; on reading they take the usual desktop values.
constexpr std::array kSystemColors{
    NamedColor{"clScrollBar", 0xC8C8C8},      NamedColor{"clBackground", 0x000000},
    NamedColor{"clActiveCaption", 0xD1B499},  NamedColor{"clInactiveCaption", 0xDBCDBF},
    NamedColor{"clMenu", 0xF0F0F0},           NamedColor{"clWindow", 0xFFFFFF},
    NamedColor{"clWindowFrame", 0x646464},    NamedColor{"clMenuText", 0x000000},
    NamedColor{"clWindowText", 0x000000},     NamedColor{"clCaptionText", 0x000000},
    NamedColor{"clActiveBorder", 0xB4B4B4},   NamedColor{"clInactiveBorder", 0xFCF7F4},
    NamedColor{"clAppWorkSpace", 0xABABAB},   NamedColor{"clHighlight", 0xFF9933},
    NamedColor{"clHighlightText", 0xFFFFFF},  NamedColor{"clBtnFace", 0xF0F0F0},
    NamedColor{"clBtnShadow", 0xA0A0A0},      NamedColor{"clGrayText", 0x6D6D6D},
    NamedColor{"clBtnText", 0x000000},        NamedColor{"clInactiveCaptionText", 0x000000},
    NamedColor{"clBtnHighlight", 0xFFFFFF},   NamedColor{"cl3DDkShadow", 0x696969},
    NamedColor{"cl3DLight", 0xE3E3E3},        NamedColor{"clInfoText", 0x000000},
    NamedColor{"clInfoBk", 0xE1FFFF},         NamedColor{"clHotLight", 0xCC6600},
    NamedColor{"clGradientActiveCaption", 0xEAD1B9}, NamedColor{"clGradientInactiveCaption", 0xF2E4D7},
    NamedColor{"clMenuHighlight", 0xFF9933},  NamedColor{"clMenuBar", 0xF0F0F0},
};

// Red sits in the lowest byte: 0xF0CAA6 gives red 0xA6, green 0xCA, blue 0xF0. The top byte is
// ignored.
QColor fromBgr(quint32 bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }
// The reverse of fromBgr(); the alpha of the colour is dropped.
quint32 toBgr(const QColor& c) { return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16); }

} // namespace

QString ColorToText(const QColor& color)
{
    if (!color.isValid())
        return QStringLiteral("clNone");
    const quint32 bgr = toBgr(color);
    // System names are not searched, so a colour read from "clBtnFace" is written back as
    // "$00F0F0F0", not by its name.
    for (const auto& n : kNamedColors)
        if (n.bgr == bgr)
            return QString::fromLatin1(n.name);
    // The fixed "00" and six padded digits make up the eight: red 0x12, green 0x34, blue 0x56
    // gives "$00563412".
    return QStringLiteral("$00%1").arg(bgr, 6, 16, QLatin1Char('0')).toUpper();
}

// On false the caller's colour is left as it was, which lets a default be set beforehand.
bool TryTextToColor(const QString& text, QColor& color)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // These two count as read: the result is true with an invalid colour, so callers that paint
    // must check isValid() as well.
    if (t.compare(QLatin1String("clNone"), Qt::CaseInsensitive) == 0
        || t.compare(QLatin1String("clDefault"), Qt::CaseInsensitive) == 0) {
        color = QColor();
        return true;
    }
    // The two arrays differ in length and therefore in type, so the loop walks pointers to their
    // first elements and picks the matching count by comparing addresses.
    for (const auto* table : {&kNamedColors[0], &kSystemColors[0]}) {
        const size_t count = table == &kNamedColors[0] ? kNamedColors.size() : kSystemColors.size();
        for (size_t i = 0; i < count; ++i)
            if (t.compare(QLatin1String(table[i].name), Qt::CaseInsensitive) == 0) {
                color = fromBgr(table[i].bgr);
                return true;
            }
    }
    bool ok = false;
    qlonglong value = 0;
    if (t.startsWith(QLatin1Char('$'))) {
        // "$" and at most eight digits make nine characters.
        if (t.size() > 9)
            return false;
        value = t.mid(1).toLongLong(&ok, 16);
    } else {
        // The decimal form holds the same value as the "$" form: "255" is pure red.
        value = t.toLongLong(&ok, 10);
    }
    // Values with the high byte set are palette or system indexes, which a stored text never
    // means for a mode's colour.
    if (!ok || value < 0 || value > 0xFFFFFF)
        return false;
    color = fromBgr(quint32(value));
    return true;
}

QColor TextToColor(const QString& text, const QColor& fallback)
{
    QColor c;
    // The fallback stands in for unreadable texts only; "clNone" is readable and comes back as the
    // invalid colour even when a fallback is given.
    return TryTextToColor(text, c) ? c : fallback;
}

QColor ColorFromTextOrWhite(const QString& text)
{
    // With the default fallback, an unreadable text and "clNone" both arrive as an invalid colour,
    // so one check covers them.
    const QColor c = TextToColor(text);
    return c.isValid() ? c : QColor(Qt::white);
}

namespace {
constexpr qint64 kNoColor = 0x1FFFFFFF;
constexpr qint64 kDefaultColor = 0x20000000;

QColor systemColorOfIndex(qint64 value)
{
    // The low byte is the index whichever high byte marks the value: 0x8000000F and 0xFF00000F
    // both give 15, the button face. Masking a negative number keeps that byte too.
    switch (value & 0xFF) {
    case 5: return QColor(255, 255, 255);                 // window
    case 8: case 9: case 18: return QColor(0, 0, 0);      // window text, caption text, button text
    case 15: return QColor(240, 240, 240);                // button face
    case 16: return QColor(160, 160, 160);                // button shadow
    case 13: return QColor(0, 120, 215);                  // highlight
    case 14: return QColor(255, 255, 255);                // highlight text
    default: return QColor(240, 240, 240);
    }
}
} // namespace

QColor ColorFromNumber(qint64 value)
{
    // The two markers go first; fromBgr() would look at their lower three bytes alone and give
    // white for the one and black for the other.
    if (value == kNoColor || value == kDefaultColor)
        return {};
    // System colours carry 0x80 (older) or 0xFF (newer) in their high byte.
    if (value < 0 || (value & 0xFF000000) == 0x80000000 || (value & 0xFF000000) == 0xFF000000)
        return systemColorOfIndex(value);
    return fromBgr(quint32(value));
}

qint64 ColorToNumber(const QColor& color)
{
    // Every invalid colour is written as "no colour", so the "default" number does not survive a
    // round trip.
    return color.isValid() ? qint64(toBgr(color)) : kNoColor;
}

std::optional<QColor> StringToColor(const QString& text)
{
    QColor c;
    // For "clNone" this returns a filled optional with an invalid colour, which is different from
    // the empty optional for a text that cannot be read.
    if (TryTextToColor(text, c))
        return c;
    // The second pass takes numbers the strict reader refuses for exceeding 0xFFFFFF: "$FF00000F"
    // ends as the button face, "$1FFFFFFF" as the invalid colour.
    const QString t = text.trimmed();
    bool ok = false;
    qint64 n = 0;
    if (t.startsWith(QLatin1Char('$')))
        n = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = t.mid(2).toLongLong(&ok, 16);
    else
        n = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    // "-16777201" becomes 4278190095, which is 0xFF00000F, and so reaches the test for the high
    // byte in its unsigned form.
    if (n < 0) // a 32-bit system colour written as a signed number
        n = qint64(quint32(qint32(n)));
    return ColorFromNumber(n);
}

} // namespace vessar::text
