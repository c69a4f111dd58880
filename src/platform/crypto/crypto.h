#pragma once
// Digests and the login cipher, on nettle.
#include <QByteArray>
#include <QString>

namespace vessar::crypto {

QByteArray md5(const QByteArray& data);      // 16 bytes
QByteArray sha256(const QByteArray& data);   // 32 bytes
QString toUpperHex(const QByteArray& bytes); // two upper-case hex digits per byte

// The cipher shared with the installation's server: Blowfish with a 256-bit key (SHA-256 of the
// key string's bytes), IV = Blowfish-ECB of eight zero bytes under that key, CFB-8 over the
// plain bytes without padding, result in standard Base64.
QByteArray blowfishCfb8Encrypt(const QByteArray& keyString, const QByteArray& plain);
QByteArray blowfishCfb8Decrypt(const QByteArray& keyString, const QByteArray& cipher);
QString encryptToBase64(const QByteArray& keyString, const QByteArray& plain);
// Returns false when the text is not Base64.
bool decryptFromBase64(const QByteArray& keyString, const QString& base64, QByteArray* plain);

// Random bytes from the system source.
QByteArray randomBytes(int count);

} // namespace vessar::crypto
