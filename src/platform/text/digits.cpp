/*
 * Reads digits character by character, comparing code units with the ASCII ranges, so digits of
 * other scripts are not accepted. The hexadecimal lookup reports a bad character as -1, and the
 * byte and whole-number readers turn that into the shared exception.
 */
#include "platform/text/digits.h"

#include "platform/text/conversionerror.h"

namespace vessar::text {

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

[[noreturn]] void ThrowNotHex(const QString& text)
{
    throw ConversionError(QStringLiteral("«%1» не является шестнадцатеричным числом").arg(text));
}

// The caller makes sure that both pos and pos + 1 lie inside the text. "3F" gives 3 * 16 + 15 =
// 63.
int HexByteAt(const QString& text, qsizetype pos)
{
    const int hi = HexDigitValue(text.at(pos));
    const int lo = HexDigitValue(text.at(pos + 1));
    if (hi < 0 || lo < 0)
        ThrowNotHex(text.mid(pos, 2));
    return hi * 16 + lo;
}

quint64 StrictHexValue(const QString& text)
{
    if (text.isEmpty())
        ThrowNotHex(text);
    quint64 v = 0;
    for (QChar c : text) {
        const int d = HexDigitValue(c);
        if (d < 0)
            ThrowNotHex(text);
        // Each step shifts the value by four bits, so only the last 16 digits would remain of a
        // longer text.
        v = v * 16 + quint64(d);
    }
    return v;
}

bool AllDecimalDigits(const QString& text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString DigitsOnly(const QString& text, bool dropLeadingZeros)
{
    QString out;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        // Zeros after the first kept digit stay: "0-0120" gives "120", while a text of zeros gives
        // the empty text.
        if (dropLeadingZeros && out.isEmpty() && c == QLatin1Char('0'))
            continue;
        out += c;
    }
    return out;
}

} // namespace vessar::text
