#pragma once
// Shared conversions: MD5 digests, key number texts (64-bit key ids, Wiegand-26), hexadecimal and
// binary texts, device ids and IPv4 addresses, server time texts, time-based record ids, the
// tag-length-value reader, Base64, transliteration and small text helpers.
//
// Routines that read numbers from text either return the documented default or throw
// ConversionError; none of them shows a message.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>

// Thrown when a text cannot be read as the number, date or address a routine expects.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message);
    QString text() const { return QString::fromUtf8(what()); }
};

// ---- MD5 -----------------------------------------------------------------------------------

// Digest (16 bytes) of the first `count` bytes of `bytes`; a negative count or a count beyond the
// buffer means the whole buffer.
QByteArray Md5OfBuffer(const QByteArray& bytes, qsizetype count = -1);
// Digest of the text's cp1251 bytes (no terminator).
QByteArray Md5OfText(const QString& text);
// 32 upper-case hexadecimal digits, two per byte in byte order.
QString Md5DigestToHex(const QByteArray& digest);

// ---- Numbers from texts ---------------------------------------------------------------------

// Empty -> 0; any character outside "0123456789ABCDEF" (lower case included) -> def; otherwise the
// value of the first 16 digits as a 64-bit pattern.
qint64 HexToInt64Def(const QString& text, qint64 def);
// Value of the upper-cased hexadecimal text (first 16 digits); empty -> 0. The text is not
// checked: a character that is not a hexadecimal digit counts as the digit 0.
qint64 HexToInt64(const QString& text);
// More than 16 characters -> 0; otherwise the text read as a hexadecimal number (either case);
// anything else (the empty text too) throws ConversionError.
qint64 StrHexToInt64(const QString& text);
// Empty -> 0; otherwise the signed decimal value; invalid text throws ConversionError.
qint64 TextToInt64(const QString& text);

// ---- Key numbers ----------------------------------------------------------------------------

// Unsigned decimal key number -> the same 64 bits as a signed number (18446744073709551615 -> -1).
// Empty or all zeros -> 0; non-digits or a number above 64 bits throw ConversionError.
qint64 TextToUid(const QString& text);
// Signed 64-bit pattern -> unsigned decimal text (-1 -> "18446744073709551615").
QString UidToText(qint64 uid);
// Text starting with "-": read as signed decimal (invalid -> 0) and returned as the unsigned
// decimal text of the same bits; any other text is returned unchanged.
QString SignedTextToUid(const QString& text);

// "FFF,CCCCC" (9 characters; character 4 any separator; unreadable parts count as 0) -> decimal
// key number facility * 65536 + card. Any other length, or a facility outside 0-255 or a card
// outside 0-65535, gives the empty text.
QString WiegandTextToNumber(const QString& text);
// 12 hexadecimal digits -> "FFF-CCCCC" from digits 7-8 (facility) and 9-12 (card). Any other
// length gives std::nullopt: the caller keeps whatever it had. Non-hexadecimal digits in those
// positions throw ConversionError.
std::optional<QString> HexToWiegandText(const QString& hex);
// Decimal key number -> "FFF-CCCCC"; "0" or empty -> empty; above 16777215 -> "*error*".
// A text that is not a decimal number throws ConversionError.
QString KeyToWiegandText(const QString& key);

// ---- Binary texts ---------------------------------------------------------------------------

// Four binary digits per hexadecimal digit (either case); anything else throws ConversionError.
QString HexToBinText(const QString& hex);
// Last character is bit 0; characters other than '1' count as 0; digit k from the right adds
// 2^(k mod 32), sums wrap at 32 bits.
quint32 BinTextToInt(const QString& bits);
// Always 8 digits, most significant first.
QString ByteToBinText(quint8 value);
// 32 digits, most significant first, with the leading all-zero bytes removed; 0 gives 32 zeros.
QString DwordToBinText(quint32 value);

// Tag-length-value records in hexadecimal text (two digits per byte), from character 9 when
// skipHeader is set, else from character 1. Returns the value of the first complete record
// with the wanted tag, as hexadecimal digits or (asCharacters) as the cp1251 characters with
// those codes; empty when there is none. A tag or length that is not hexadecimal throws
// ConversionError.
QString FindTlvValue(int tag, const QString& hex, bool skipHeader, bool asCharacters);

// ---- Addresses and device ids ---------------------------------------------------------------

// Every dotted part zero-padded to 3 digits ("" -> "000") and joined; longer parts are dropped.
QString IpToDigits12(const QString& ip);
// Every dotted part as 2 upper-case hexadecimal digits, joined. A part that is not a number in
// 0-255 throws ConversionError.
QString IpToHex(const QString& ip);
// 8 hexadecimal digits -> dotted decimal; any other length -> empty; non-hexadecimal digits throw
// ConversionError.
QString HexToIp(const QString& hex);
// ":" inserted before characters 3, 5, 7, ... ("0011AABBCCDD" -> "00:11:AA:BB:CC:DD").
QString FormatMac(const QString& text);
// Every ":" removed.
QString RemoveColons(const QString& text);

// ---- Time -----------------------------------------------------------------------------------

// "YYYY-MM-DD hh:mm:ss" (local time). A part that is missing or not a number takes 1900, 1, 1,
// 0, 0, 0; an impossible date or time throws ConversionError.
QDateTime ParseServerTime(const QString& text);
// Hours (unpadded, any size) ":" minutes (2 digits) ":" seconds (2 digits). Negative -> "0:00:00".
QString secondstohms(qint64 seconds);
// Milliseconds from 2000-01-01 00:00 local time to now.
qint64 MillisSince2000();

// Raw record id of a moment: (year - 1970) * 31536000000 + month * 2678400000 + day * 86400000 +
// hour * 3600000 + minute * 60000 + second * 1000 + millisecond (365-day years, 31-day months).
qint64 TimeIdValueAt(const QDateTime& when);
// The raw id as decimal text (13 digits for present-day dates).
QString MakeTimeIdAt(const QDateTime& when);

// Hands out record ids that always grow: the raw id of the given moment, or the last id + 1 when
// that would not be greater (two calls in one millisecond, the clock going back, or the last
// days of December whose raw ids exceed those of the first days of January). Thread-safe.
class TimeIdSource {
public:
    qint64 next(const QDateTime& now);
    qint64 last() const { return last_.load(); }

private:
    std::atomic<qint64> last_{0};
};

// A new record id from the local clock, greater than every id this process handed out before.
QString MakeTimeId();

// ---- Bytes and texts ------------------------------------------------------------------------

// Standard Base64; characters outside the alphabet are skipped; decoding stops at the first "="
// in the third or fourth place of a four-character block.
QByteArray Base64Decode(const QString& text);
// Every CR, LF and TAB removed.
QString StripControlChars(const QString& text);
int CountChar(const QString& text, QChar ch);
// Number of single characters of text equal to sub (only a one-character sub can match).
int CountSubText(const QString& text, const QString& sub);
// First character upper-cased, the rest unchanged.
QString CapitalizeFirst(const QString& text);
// Lower-cased, then every Russian letter replaced by its Latin form.
QString TransliterateText(const QString& text);
// Every run of spaces wrapped in double quotes ("a  b" -> "a\"  \"b"), also at the end.
QString makesearchmask(const QString& text);
