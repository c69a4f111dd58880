/*
 * Converts between texts and numbers, bytes, addresses, keys and times. Hexadecimal reading rests
 * on hexDigit(), with hexByteAt() and strictHex() throwing ConversionError on a bad digit; other
 * readers answer bad input with a default, a zero or an empty text, so the failure rule has to be
 * looked up per function. Key numbers travel as qint64 carrying the bits of an unsigned 64-bit
 * value. The Wiegand functions chain from decimal key over twelve hexadecimal digits to the
 * printed form. Nearly everything is stateless; the time ids are the exception, as MakeTimeId()
 * draws on one shared TimeIdSource.
 */
#include "platform/text/convert.h"

#include "platform/crypto/crypto.h"
#include "platform/text/cp1251.h"


namespace {

// Upper case only: HexToInt64Def() checks against this list and so refuses "ff", although
// hexDigit() could read it.
const QString kUpperHexDigits = QStringLiteral("0123456789ABCDEF");

// Value of one hexadecimal digit of either case, or -1.
int hexDigit(QChar c)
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

[[noreturn]] void failHex(const QString& text)
{
    throw ConversionError(QStringLiteral("«%1» не является шестнадцатеричным числом").arg(text));
}

// Two hexadecimal digits at pos as a byte; throws when they are not hexadecimal.
int hexByteAt(const QString& text, qsizetype pos)
{
    // The caller guarantees that pos and pos + 1 lie inside the text; nothing is checked here.
    const int hi = hexDigit(text.at(pos));
    const int lo = hexDigit(text.at(pos + 1));
    if (hi < 0 || lo < 0)
        failHex(text.mid(pos, 2));
    return hi * 16 + lo;
}

// Unsigned value of a text of hexadecimal digits (either case); throws on any other character.
quint64 strictHex(const QString& text)
{
    if (text.isEmpty())
        failHex(text);
    quint64 v = 0;
    for (QChar c : text) {
        const int d = hexDigit(c);
        if (d < 0)
            failHex(text);
        // Beyond sixteen digits the upper ones would be shifted out unnoticed, so callers limit
        // the length first.
        v = v * 16 + quint64(d);
    }
    return v;
}

bool allDecimalDigits(const QString& text)
{
    // An empty text passes, so callers for whom that matters test for it themselves. Signs and
    // blanks, which Qt's own number parsing accepts, are refused.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

ConversionError::ConversionError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

// ---- MD5 -----------------------------------------------------------------------------------

QByteArray Md5OfBuffer(const QByteArray& bytes, qsizetype count)
{
    // A negative count, or one reaching the end of the buffer, means the whole buffer.
    if (count < 0 || count >= bytes.size())
        return vessar::crypto::md5(bytes);
    return vessar::crypto::md5(bytes.left(count));
}

QByteArray Md5OfText(const QString& text)
{
    // The digest is that of the cp1251 bytes, one per Cyrillic letter; hashing UTF-8 instead would
    // change it for any text beyond ASCII.
    return vessar::crypto::md5(vessar::text::toCp1251(text));
}

QString Md5DigestToHex(const QByteArray& digest)
{
    return vessar::crypto::toUpperHex(digest);
}

// ---- Numbers from texts ---------------------------------------------------------------------

qint64 HexToInt64Def(const QString& text, qint64 def)
{
    // The whole text is checked, including digits past the sixteenth that are not used afterwards.
    // An empty text passes and gives 0, not the default.
    for (QChar c : text)
        if (!kUpperHexDigits.contains(c))
            return def;
    quint64 v = 0;
    for (QChar c : text.left(16))
        v = v * 16 + quint64(hexDigit(c));
    // Sixteen digits fill all 64 bits, so "FFFFFFFFFFFFFFFF" comes out as -1.
    return qint64(v);
}

qint64 HexToInt64(const QString& text)
{
    quint64 v = 0;
    for (QChar c : text.toUpper().left(16)) {
        const int d = hexDigit(c);
        // A character that is no digit counts as 0 but keeps its place: "1G2" reads as 0x102,
        // which is 258. This reader never throws for bad digits.
        v = v * 16 + quint64(d < 0 ? 0 : d);
    }
    return qint64(v);
}

qint64 StrHexToInt64(const QString& text)
{
    // Too long a text quietly gives 0, whereas an empty text or a wrong character throws from
    // strictHex().
    if (text.size() > 16)
        return 0;
    return qint64(strictHex(text));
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

// ---- Key numbers ----------------------------------------------------------------------------

qint64 TextToUid(const QString& text)
{
    // Leading zeros are skipped first, so "000" and the empty text both end as 0 below.
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    const QString digits = text.mid(i);
    if (digits.isEmpty())
        return 0;
    bool ok = allDecimalDigits(digits);
    // Read as unsigned because keys may use all 64 bits: "18446744073709551615" is returned as -1,
    // and UidToText() turns that back into the same text. A larger number fails and throws.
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
    // A text without a minus sign is returned as it is, unchecked.
    if (!text.startsWith(u'-'))
        return text;
    bool ok = false;
    qint64 v = text.toLongLong(&ok, 10);
    if (!ok)
        v = 0;
    // The negative number is shown as the unsigned value of the same bits: "-1" becomes
    // "18446744073709551615". An unreadable one becomes "0".
    return QString::number(quint64(v));
}

QString WiegandTextToNumber(const QString& text)
{
    if (text.size() != 9)
        return {};
    bool ok = false;
    // Three digits, one separator of any kind at position 3, then five digits. A part that is no
    // number counts as 0 instead of failing.
    int facility = text.mid(0, 3).toInt(&ok, 10);
    if (!ok)
        facility = 0;
    int card = text.mid(4, 5).toInt(&ok, 10);
    if (!ok)
        card = 0;
    if (facility < 0 || facility > 255 || card < 0 || card > 65535)
        return {};
    // The facility takes the bits above the 16 of the card: "123-45678" gives 123 * 65536 + 45678
    // = 8106606.
    return QString::number(qint64(facility) * 65536 + card);
}

std::optional<QString> HexToWiegandText(const QString& hex)
{
    if (hex.size() != 12)
        return std::nullopt;
    // The first six digits are not looked at; the last six hold one byte of facility and two of
    // card. "0000007BB26E" gives 7B = 123 and B26E = 45678, written "123-45678".
    const quint64 facility = strictHex(hex.mid(6, 2));
    const quint64 card = strictHex(hex.mid(8, 4));
    return QStringLiteral("%1-%2").arg(facility, 3, 10, QChar(u'0')).arg(card, 5, 10, QChar(u'0'));
}

QString KeyToWiegandText(const QString& key)
{
    if (key.isEmpty() || key == u"0")
        return {};
    if (!allDecimalDigits(key))
        throw ConversionError(QStringLiteral("«%1» не является номером ключа").arg(key));
    bool ok = false;
    const quint64 n = key.toULongLong(&ok, 10); // all digits: fails only beyond 64 bits
    // The printed form has room for 24 bits, and 16777215 is the largest such number. A larger key
    // gives the marker text instead of an exception.
    if (!ok || n > 16777215u)
        return QStringLiteral("*error*");
    // Six zeros fill the part that HexToWiegandText() skips, and the padding makes the length the
    // twelve digits it demands: 8106606 becomes "0000007BB26E".
    const QString hex = QStringLiteral("000000") + QString::number(n, 16).toUpper().rightJustified(6, u'0');
    return HexToWiegandText(hex).value_or(QString());
}

// ---- Binary texts ---------------------------------------------------------------------------

QString HexToBinText(const QString& hex)
{
    QString out;
    out.reserve(hex.size() * 4);
    for (QChar c : hex) {
        const int d = hexDigit(c);
        if (d < 0)
            failHex(hex);
        // Each digit is padded to four bits so that positions stay aligned: "2F" gives "00101111".
        out += QString::number(d, 2).rightJustified(4, u'0');
    }
    return out;
}

quint32 BinTextToInt(const QString& bits)
{
    quint32 v = 0;
    const qsizetype n = bits.size();
    // Runs from the right, so k is the weight of the bit: "101" gives 1 + 4 = 5. A character other
    // than '1' counts as 0, and the modulo keeps the shift below 32 for longer texts.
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
    // Zero keeps its 32 digits; the loop below would otherwise strip it to an empty text.
    if (value == 0)
        return s;
    // Whole groups of eight are removed, so the length stays a multiple of 8: 256 gives
    // "0000000100000000".
    while (s.startsWith(QStringLiteral("00000000")))
        s.remove(0, 8);
    return s;
}

QString FindTlvValue(int tag, const QString& hex, bool skipHeader, bool asCharacters)
{
    const qsizetype n = hex.size();
    // Positions count hexadecimal characters, two per byte, so the skipped header is four bytes
    // long.
    qsizetype pos = skipHeader ? 8 : 0;
    // A record is a tag byte, a length byte and the value. In "0102AABB0301FF" the search for tag
    // 3 reads tag 1 with length 2, jumps from 4 to 8, and returns "FF".
    while (pos + 4 <= n) {
        const int recordTag = hexByteAt(hex, pos);
        const int length = hexByteAt(hex, pos + 2);
        pos += 4;
        // A length that runs past the end stops the search with an empty result, even when the tag
        // is the wanted one; the bounds needed by hexByteAt() rest on this check.
        if (pos + 2 * qsizetype(length) > n)
            return {};
        if (recordTag == tag) {
            const QString value = hex.mid(pos, 2 * qsizetype(length));
            if (!asCharacters)
                return value;
            QByteArray bytes;
            bytes.reserve(length);
            for (qsizetype i = 0; i < value.size(); i += 2)
                bytes.append(char(hexByteAt(value, i)));
            return vessar::text::fromCp1251(bytes);
        }
        pos += 2 * qsizetype(length);
    }
    return {};
}

// ---- Addresses and device ids ---------------------------------------------------------------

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
        // The extra test for an empty part is needed because allDecimalDigits() accepts one.
        bool ok = allDecimalDigits(part) && !part.isEmpty();
        const int v = ok ? part.toInt(&ok, 10) : -1;
        if (!ok || v < 0 || v > 255)
            throw ConversionError(QStringLiteral("«%1» не является IP-адресом").arg(ip));
        out += QString::number(v, 16).toUpper().rightJustified(2, u'0');
    }
    return out;
}

QString HexToIp(const QString& hex)
{
    // A wrong length gives an empty text, while a wrong digit within eight characters throws from
    // hexByteAt().
    if (hex.size() != 8)
        return {};
    QStringList parts;
    for (qsizetype i = 0; i < 8; i += 2)
        parts << QString::number(hexByteAt(hex, i));
    return parts.join(u'.');
}

QString FormatMac(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A colon goes before every second character except the first: "001A2B" gives "00:1A:2B".
        // The characters themselves are not checked.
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

// ---- Time -----------------------------------------------------------------------------------

QDateTime ParseServerTime(const QString& text)
{
    // Parts are taken from fixed positions without looking at the separators, and a missing or
    // unreadable one takes its default: "2024-05" becomes midnight of 1 May 2024, an empty text 1
    // January 1900.
    auto part = [&text](qsizetype from, qsizetype len, int def) {
        bool ok = false;
        const int v = text.mid(from, len).toInt(&ok, 10);
        return ok ? v : def;
    };
    const QDate date(part(0, 4, 1900), part(5, 2, 1), part(8, 2, 1));
    const QTime time(part(11, 2, 0), part(14, 2, 0), part(17, 2, 0));
    // Numbers that were read but make no date or time, such as month 13, are not replaced by
    // defaults; they throw.
    if (!date.isValid() || !time.isValid())
        throw ConversionError(QStringLiteral("«%1» не является допустимой датой и временем").arg(text));
    return QDateTime(date, time);
}

QString secondstohms(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    // Hours are not wrapped at a day: 90061 seconds give "25:01:01".
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

qint64 MillisSince2000()
{
    const QDateTime epoch(QDate(2000, 1, 1), QTime(0, 0));
    return epoch.msecsTo(QDateTime::currentDateTime());
}

qint64 TimeIdValueAt(const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // Not a true timestamp: a year counts as 365 days and a month as 31, with month and day taken
    // from 1. The start of 1970 therefore gives 32 days, 2764800000, and the value must not be
    // turned back into a date by calendar functions.
    return qint64(d.year() - 1970) * 31536000000LL + qint64(d.month()) * 2678400000LL
         + qint64(d.day()) * 86400000LL + qint64(t.hour()) * 3600000LL + qint64(t.minute()) * 60000LL
         + qint64(t.second()) * 1000LL + qint64(t.msec());
}

QString MakeTimeIdAt(const QDateTime& when)
{
    return QString::number(TimeIdValueAt(when));
}

qint64 TimeIdSource::next(const QDateTime& now)
{
    const qint64 raw = TimeIdValueAt(now);
    qint64 prev = last_.load();
    qint64 id;
    do {
        // The raw value can repeat within a millisecond or fall back, as at new year, when 31
        // December counts 403 days and the next 1 January 365 + 32 = 397. The id then continues
        // from the last one: 500 asked for twice gives 500 and 501.
        id = raw > prev ? raw : prev + 1;
    } while (!last_.compare_exchange_weak(prev, id));
    return id;
}

QString MakeTimeId()
{
    // One source for the whole process, created once even under threads; a second source would not
    // know the ids given out by this one.
    static TimeIdSource source;
    return QString::number(source.next(QDateTime::currentDateTime()));
}

// ---- Bytes and texts ------------------------------------------------------------------------

QByteArray Base64Decode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 3 / 4);
    quint32 acc = 0;
    int accBits = 0;
    int inBlock = 0; // alphabet characters read in the current four-character block
    for (QChar c : text) {
        const char16_t u = c.unicode();
        int v;
        if (u >= u'A' && u <= u'Z')
            v = u - u'A';
        else if (u >= u'a' && u <= u'z')
            v = u - u'a' + 26;
        else if (u >= u'0' && u <= u'9')
            v = u - u'0' + 52;
        else if (u == u'+')
            v = 62;
        else if (u == u'/')
            v = 63;
        else if (u == u'=' && inBlock >= 2)
            break; // padding of this block: the data ends here
        else
            continue;
        // Six bits come in per character and a byte leaves as soon as eight are waiting; only the
        // low accBits bits still matter, older ones drop off the top. "TWFu" gives "Man".
        acc = (acc << 6) | quint32(v);
        accBits += 6;
        if (accBits >= 8) {
            accBits -= 8;
            out.append(char((acc >> accBits) & 0xFF));
        }
        inBlock = (inBlock + 1) % 4;
    }
    // Bits short of a byte are dropped: "TWE=" gives "Ma" and leaves two over. Characters outside
    // the alphabet, line breaks included, were skipped, so no input is reported as bad.
    return out;
}

QString StripControlChars(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != u'\r' && c != u'\n' && c != u'\t')
            out += c;
    return out;
}

int CountChar(const QString& text, QChar ch)
{
    return int(text.count(ch));
}

int CountSubText(const QString& text, const QString& sub)
{
    // A text of any length other than one, the empty one included, counts as 0.
    return sub.size() == 1 ? CountChar(text, sub.at(0)) : 0;
}

QString CapitalizeFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString out = text;
    out[0] = out.at(0).toUpper();
    return out;
}

QString TransliterateText(const QString& text)
{
    // а..я in alphabetical order (U+0430..U+044F), then ё (U+0451).
    static const char* const kLatin[32] = {
        "a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
        "r", "s", "t", "u", "f", "h", "ts", "ch", "sh", "shch", "'", "y", "'", "e", "yu", "ya"};
    // Lower case first, so the table needs small letters only; the whole result is therefore in
    // lower case, Latin letters too. "Щука" gives "shchuka".
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size() * 2);
    for (QChar c : lower) {
        const char16_t u = c.unicode();
        if (u >= 0x0430 && u <= 0x044F)
            out += QLatin1String(kLatin[u - 0x0430]);
        else if (u == 0x0451)
            out += QLatin1String("yo");
        else
            out += c;
    }
    return out;
}

QString makesearchmask(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    bool inRun = false;
    for (QChar c : text) {
        const bool space = c == u' ';
        // A quote goes in at each change between blanks and other characters, so a run of blanks
        // is enclosed as one: "ab cd" becomes ab" "cd.
        if (space != inRun) {
            out += u'"';
            inRun = space;
        }
        out += c;
    }
    // A run that reaches the end of the text meets no further change, so its closing quote is
    // added here.
    if (inRun)
        out += u'"';
    return out;
}
