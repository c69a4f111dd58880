#pragma once
// Digits of hexadecimal and decimal texts: the checks shared by the text conversions.
#include <QString>

namespace vessar::text {

// Value of one hexadecimal digit of either case, or -1.
int HexDigitValue(QChar c);
// Throws ConversionError saying that the text is not a hexadecimal number.
[[noreturn]] void ThrowNotHex(const QString& text);
// Two hexadecimal digits at pos as a byte; throws ConversionError when they are not hexadecimal.
int HexByteAt(const QString& text, qsizetype pos);
// Unsigned value of a text of hexadecimal digits (either case); throws ConversionError on any
// other character and on the empty text.
quint64 StrictHexValue(const QString& text);
// True when every character is 0-9 (also for the empty text).
bool AllDecimalDigits(const QString& text);
// The characters 0-9 of the text, in order; with dropLeadingZeros a "0" is skipped while the
// result is still empty.
QString DigitsOnly(const QString& text, bool dropLeadingZeros);

} // namespace vessar::text
