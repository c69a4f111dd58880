#include "platform/text/colortext.h"

namespace vessar::text {

namespace {
struct NamedColor {
    const char* name;
    quint32 value; // 0x00BBGGRR
};
constexpr NamedColor kNamed[] = {
    {"clBlack", 0x000000},   {"clMaroon", 0x000080}, {"clGreen", 0x008000},  {"clOlive", 0x008080},
    {"clNavy", 0x800000},    {"clPurple", 0x800080}, {"clTeal", 0x808000},   {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},  {"clRed", 0x0000FF},    {"clLime", 0x00FF00},   {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};
constexpr qint64 kNone = 0x1FFFFFFF;
constexpr qint64 kDefault = 0x20000000;

QColor systemColor(qint64 value) {
    switch (value & 0xFF) {
    case 5: return QColor(255, 255, 255);  // window
    case 8: case 9: case 18: return QColor(0, 0, 0); // window text, caption text, button text
    case 15: return QColor(240, 240, 240); // button face
    case 16: return QColor(160, 160, 160); // button shadow
    case 13: return QColor(0, 120, 215);   // highlight
    case 14: return QColor(255, 255, 255); // highlight text
    default: return QColor(240, 240, 240);
    }
}
} // namespace

QColor ColorFromNumber(qint64 value) {
    if (value == kNone || value == kDefault) return {};
    // System colours carry 0x80 (older) or 0xFF (newer) in their high byte.
    if (value < 0 || (value & 0xFF000000) == 0x80000000 || (value & 0xFF000000) == 0xFF000000) return systemColor(value);
    const auto v = static_cast<quint32>(value);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

qint64 ColorToNumber(const QColor& color) {
    if (!color.isValid()) return kNone;
    return color.red() | (color.green() << 8) | (static_cast<qint64>(color.blue()) << 16);
}

QString ColorToString(const QColor& color) {
    if (!color.isValid()) return QStringLiteral("clNone");
    const qint64 n = ColorToNumber(color);
    for (const auto& c : kNamed)
        if (c.value == n) return QLatin1String(c.name);
    return QStringLiteral("$%1").arg(n, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<QColor> StringToColor(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("clNone"), Qt::CaseInsensitive) == 0) return QColor();
    if (t.compare(QLatin1String("clDefault"), Qt::CaseInsensitive) == 0) return QColor();
    for (const auto& c : kNamed)
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return ColorFromNumber(c.value);
    bool ok = false;
    qint64 n = 0;
    if (t.startsWith(QLatin1Char('$'))) n = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) n = t.mid(2).toLongLong(&ok, 16);
    else n = t.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    if (n < 0) return ColorFromNumber(static_cast<qint64>(static_cast<quint32>(static_cast<qint32>(n))));
    return ColorFromNumber(n);
}

} // namespace vessar::text
