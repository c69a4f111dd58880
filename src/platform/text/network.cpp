/*
 * Rewrites addresses and device ids from one text form into another. Only the conversions between
 * dotted and hexadecimal addresses check digits and can throw; the rest reshape whatever text they
 * get.
 */
#include "platform/text/network.h"

#include "platform/text/conversionerror.h"
#include "platform/text/digits.h"

#include <QStringList>

namespace vessar::text {

QString IpToDigits12(const QString& ip)
{
    QString out;
    for (const QString& part : ip.split(u'.'))
        if (part.size() <= 3)
            out += part.rightJustified(3, u'0');
    return out;
}

QString IpToHex(const QString& ip)
{
    QString out;
    for (const QString& part : ip.split(u'.')) {
        // The empty part needs its own test because AllDecimalDigits accepts it; the digit test
        // keeps out signs and blanks that toInt would take.
        bool ok = AllDecimalDigits(part) && !part.isEmpty();
        const int v = ok ? part.toInt(&ok, 10) : -1;
        if (!ok || v < 0 || v > 255)
            throw ConversionError(QStringLiteral("«%1» не является IP-адресом").arg(ip));
        out += QString::number(v, 16).toUpper().rightJustified(2, u'0');
    }
    return out;
}

QString HexToIp(const QString& hex)
{
    if (hex.size() != 8)
        return {};
    QStringList parts;
    for (qsizetype i = 0; i < 8; i += 2)
        parts << QString::number(HexByteAt(hex, i));
    return parts.join(u'.');
}

QString FormatMac(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A colon is written only ahead of a further character, so none ends the text.
        if (i >= 2 && i % 2 == 0)
            out += u':';
        out += text.at(i);
    }
    return out;
}

QString RemoveColons(const QString& text)
{
    QString out = text;
    out.remove(u':');
    return out;
}

} // namespace vessar::text
