/*
 * Converts key numbers between unsigned decimal text, signed 64-bit ids and facility-and-card
 * texts. Signed and unsigned ids are the same 64 bits, so a cast is enough between them. In the
 * Wiegand form the facility is the high byte and the card the low 16 bits of a 24-bit number.
 */
#include "platform/text/keynumbers.h"

#include "platform/text/conversionerror.h"
#include "platform/text/digits.h"

namespace vessar::text {

qint64 TextToUid(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    const QString digits = text.mid(i);
    if (digits.isEmpty())
        return 0;
    // Checked first because toULongLong by itself would accept a plus sign and surrounding blanks.
    bool ok = AllDecimalDigits(digits);
    const quint64 v = ok ? digits.toULongLong(&ok, 10) : 0;
    if (!ok)
        throw ConversionError(QStringLiteral("«%1» не является номером ключа").arg(text));
    return qint64(v);
}

QString UidToText(qint64 uid)
{
    return QString::number(quint64(uid));
}

QString SignedTextToUid(const QString& text)
{
    if (!text.startsWith(u'-'))
        return text;
    bool ok = false;
    qint64 v = text.toLongLong(&ok, 10);
    if (!ok)
        v = 0;
    return QString::number(quint64(v));
}

QString WiegandTextToNumber(const QString& text)
{
    if (text.size() != 9)
        return {};
    bool ok = false;
    int facility = text.mid(0, 3).toInt(&ok, 10);
    if (!ok)
        facility = 0;
    int card = text.mid(4, 5).toInt(&ok, 10);
    if (!ok)
        card = 0;
    // The lower bounds matter too, since a part such as "-12" reads as a valid negative number.
    if (facility < 0 || facility > 255 || card < 0 || card > 65535)
        return {};
    // "012,00345" gives 12 * 65536 + 345 = 786777.
    return QString::number(qint64(facility) * 65536 + card);
}

std::optional<QString> HexToWiegandText(const QString& hex)
{
    if (hex.size() != 12)
        return std::nullopt;
    // The first six digits are neither used nor checked.
    const quint64 facility = StrictHexValue(hex.mid(6, 2));
    const quint64 card = StrictHexValue(hex.mid(8, 4));
    return QStringLiteral("%1-%2").arg(facility, 3, 10, QChar(u'0')).arg(card, 5, 10, QChar(u'0'));
}

QString KeyToWiegandText(const QString& key)
{
    if (key.isEmpty() || key == u"0")
        return {};
    if (!AllDecimalDigits(key))
        throw ConversionError(QStringLiteral("«%1» не является номером ключа").arg(key));
    bool ok = false;
    const quint64 n = key.toULongLong(&ok, 10); // all digits: fails only beyond 64 bits
    // 16777215 is 255 * 65536 + 65535, the largest number the two parts can hold.
    if (!ok || n > 16777215u)
        return QStringLiteral("*error*");
    // Pads to the 12 digits HexToWiegandText requires: 786777 becomes "0000000C0159", which gives
    // "012-00345".
    const QString hex = QStringLiteral("000000") + QString::number(n, 16).toUpper().rightJustified(6, u'0');
    return HexToWiegandText(hex).value_or(QString());
}

} // namespace vessar::text
