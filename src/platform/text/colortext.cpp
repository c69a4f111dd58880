#include "platform/text/colortext.h"

#include <array>
#include <utility>

namespace vessar::text {

namespace {
// Names and their 00BBGGRR values.
constexpr std::array<std::pair<const char*, quint32>, 24> kNames{{
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
    {"clLtGray", 0xC0C0C0}, {"clDkGray", 0x808080}, {"clNone", 0xFFFFFF}, {"clDefault", 0xFFFFFF},
}};

QColor fromBgr(quint32 v)
{
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}
} // namespace

std::optional<QColor> ColorFromText(const QString& textIn)
{
    const QString text = textIn.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    for (const auto& [name, value] : kNames)
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return fromBgr(value);
    bool ok = false;
    qint64 v = 0;
    if (text.startsWith(QLatin1Char('$')))
        v = text.mid(1).toLongLong(&ok, 16);
    else
        v = text.toLongLong(&ok, 10);
    // Values with the top byte set name system colours of the old toolkit; none is stored here.
    if (!ok || v < 0 || v > 0xFFFFFF)
        return std::nullopt;
    return fromBgr(static_cast<quint32>(v));
}

QColor ColorFromTextOrWhite(const QString& text)
{
    return ColorFromText(text).value_or(QColor(Qt::white));
}

QString ColorToText(const QColor& color)
{
    const quint32 bgr = quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
    for (const auto& [name, value] : kNames) {
        // The first name of a value is its own (clSilver before clLtGray, clWhite before clNone).
        if (value == bgr)
            return QLatin1String(name);
    }
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace vessar::text
