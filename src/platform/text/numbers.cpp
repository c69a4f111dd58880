/*
 * Converts between number texts and integers, and searches tag-length-value records written as
 * hexadecimal digits. The hexadecimal readers differ mainly in how they treat bad characters and
 * long texts: one falls back to a default, one counts them as zero and one throws. Values are
 * built up unsigned and cast at the end, so a set top bit gives a negative result.
 */
#include "platform/text/numbers.h"

#include "platform/text/conversionerror.h"
#include "platform/text/cp1251.h"
#include "platform/text/digits.h"

namespace vessar::text {

namespace {

const QString kUpperHexDigits = QStringLiteral("0123456789ABCDEF");

} // namespace

qint64 HexToInt64Def(const QString& text, qint64 def)
{
    // The whole text is checked, even past the 16 digits used, so the lookup below cannot return
    // -1.
    for (QChar c : text)
        if (!kUpperHexDigits.contains(c))
            return def;
    quint64 v = 0;
    for (QChar c : text.left(16))
        v = v * 16 + quint64(HexDigitValue(c));
    return qint64(v);
}

qint64 HexToInt64(const QString& text)
{
    quint64 v = 0;
    for (QChar c : text.toUpper().left(16)) {
        const int d = HexDigitValue(c);
        v = v * 16 + quint64(d < 0 ? 0 : d);
    }
    return qint64(v);
}

qint64 StrHexToInt64(const QString& text)
{
    // Tested before the conversion, which would otherwise drop the leading digits of a longer text
    // without an error.
    if (text.size() > 16)
        return 0;
    return qint64(StrictHexValue(text));
}

qint64 TextToInt64(const QString& text)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    if (!ok)
        throw ConversionError(QStringLiteral("«%1» не является целым числом").arg(text));
    return v;
}

// ---- Binary texts ---------------------------------------------------------------------------

QString HexToBinText(const QString& hex)
{
    QString out;
    out.reserve(hex.size() * 4);
    for (QChar c : hex) {
        const int d = HexDigitValue(c);
        if (d < 0)
            ThrowNotHex(hex);
        // The padding keeps four places per digit, so "1A" gives "00011010".
        out += QString::number(d, 2).rightJustified(4, u'0');
    }
    return out;
}

quint32 BinTextToInt(const QString& bits)
{
    quint32 v = 0;
    const qsizetype n = bits.size();
    for (qsizetype k = 0; k < n; ++k)
        if (bits.at(n - 1 - k) == u'1')
            v += quint32(1) << (k % 32);
    return v;
}

QString ByteToBinText(quint8 value)
{
    return QString::number(value, 2).rightJustified(8, u'0');
}

QString DwordToBinText(quint32 value)
{
    QString s = QString::number(value, 2).rightJustified(32, u'0');
    // Returned early because the loop below would strip all four zero groups and leave nothing.
    if (value == 0)
        return s;
    // Only whole groups of eight go: 256 gives "0000000100000000".
    while (s.startsWith(QStringLiteral("00000000")))
        s.remove(0, 8);
    return s;
}

// Steps from record to record by their lengths, which count bytes, so each value takes twice as
// many digits. In "01020A0B0201FF" with tag 2, the first record moves pos from 4 to 8, and the
// second returns "FF".
QString FindTlvValue(int tag, const QString& hex, bool skipHeader, bool asCharacters)
{
    const qsizetype n = hex.size();
    qsizetype pos = skipHeader ? 8 : 0;
    while (pos + 4 <= n) {
        const int recordTag = HexByteAt(hex, pos);
        const int length = HexByteAt(hex, pos + 2);
        pos += 4;
        // A value running past the end stops the search, which also keeps the reads below inside
        // the text.
        if (pos + 2 * qsizetype(length) > n)
            return {};
        if (recordTag == tag) {
            const QString value = hex.mid(pos, 2 * qsizetype(length));
            // Returned as it stands; the digits of a value are checked only when it is turned into
            // characters.
            if (!asCharacters)
                return value;
            QByteArray bytes;
            bytes.reserve(length);
            for (qsizetype i = 0; i < value.size(); i += 2)
                bytes.append(char(HexByteAt(value, i)));
            return fromCp1251(bytes);
        }
        pos += 2 * qsizetype(length);
    }
    return {};
}

} // namespace vessar::text
