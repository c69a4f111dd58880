#pragma once
// MD5 digests of texts and buffers as the server expects them (password hashes, checksums).
#include <QByteArray>
#include <QString>

namespace vessar::crypto {

// Digest (16 bytes) of the first `count` bytes of `bytes`; a negative count or a count beyond the
// buffer means the whole buffer.
QByteArray Md5OfBuffer(const QByteArray& bytes, qsizetype count = -1);
// Digest of the text's cp1251 bytes (no terminator).
QByteArray Md5OfText(const QString& text);
// 32 upper-case hexadecimal digits, two per byte in byte order.
QString Md5DigestToHex(const QByteArray& digest);

} // namespace vessar::crypto
