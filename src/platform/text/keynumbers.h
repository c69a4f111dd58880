#pragma once
// Key numbers: 64-bit key ids as unsigned decimal texts and the Wiegand-26 texts "FFF-CCCCC".
//
// Routines that read numbers from text either return the documented default or throw
// ConversionError; none of them shows a message.
#include <QString>

#include <optional>

namespace vessar::text {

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

} // namespace vessar::text
