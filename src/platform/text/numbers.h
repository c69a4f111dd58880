#pragma once
// Numbers in texts: hexadecimal and decimal numbers, binary digit texts and the tag-length-value
// records of hexadecimal texts.
//
// Routines that read numbers from text either return the documented default or throw
// ConversionError; none of them shows a message.
#include <QString>

namespace vessar::text {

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

} // namespace vessar::text
