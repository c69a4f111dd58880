#pragma once
// Addresses and device ids: IPv4 addresses as digit and hexadecimal texts, MAC address texts.
#include <QString>

namespace vessar::text {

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

} // namespace vessar::text
