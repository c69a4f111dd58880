/*
 * Wraps nettle's digests and Blowfish for byte arrays. Both cipher directions start from makeKey,
 * which derives key and start vector from the key string alone, so the two sides need to share
 * nothing else. The Base64 functions only add the text form around them.
 */
#include "platform/crypto/crypto.h"

#include <nettle/blowfish.h>
#include <nettle/cfb.h>
#include <nettle/md5.h>
#include <nettle/sha2.h>

#include <QRandomGenerator>

namespace vessar::crypto {
namespace {

// The iv is working state that the CFB-8 calls overwrite as they go, so each message needs a
// freshly made key.
struct BlowfishKey {
    blowfish_ctx ctx{};
    uint8_t iv[BLOWFISH_BLOCK_SIZE]{};
};

BlowfishKey makeKey(const QByteArray& keyString)
{
    BlowfishKey k;
    const QByteArray digest = sha256(keyString);
    blowfish_set_key(&k.ctx, static_cast<size_t>(digest.size()),
                     reinterpret_cast<const uint8_t*>(digest.constData()));
    const uint8_t zero[BLOWFISH_BLOCK_SIZE] = {};
    blowfish_encrypt(&k.ctx, BLOWFISH_BLOCK_SIZE, k.iv, zero);
    return k;
}

// Adapts the typed context to the untyped one that nettle's CFB functions pass. Decryption uses it
// too, because CFB runs the block cipher forwards in both directions.
void blowfishEncryptFn(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    blowfish_encrypt(static_cast<const blowfish_ctx*>(ctx), length, dst, src);
}

} // namespace

QByteArray md5(const QByteArray& data)
{
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, static_cast<size_t>(data.size()), reinterpret_cast<const uint8_t*>(data.constData()));
    QByteArray out(MD5_DIGEST_SIZE, '\0');
    md5_digest(&ctx, MD5_DIGEST_SIZE, reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

QByteArray sha256(const QByteArray& data)
{
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, static_cast<size_t>(data.size()), reinterpret_cast<const uint8_t*>(data.constData()));
    QByteArray out(SHA256_DIGEST_SIZE, '\0');
    sha256_digest(&ctx, SHA256_DIGEST_SIZE, reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

QString toUpperHex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray blowfishCfb8Encrypt(const QByteArray& keyString, const QByteArray& plain)
{
    BlowfishKey k = makeKey(keyString);
    // CFB-8 needs no padding: 5 bytes in give 5 bytes out.
    QByteArray out(plain.size(), '\0');
    if (!plain.isEmpty())
        cfb8_encrypt(&k.ctx, blowfishEncryptFn, BLOWFISH_BLOCK_SIZE, k.iv, static_cast<size_t>(plain.size()),
                     reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(plain.constData()));
    return out;
}

QByteArray blowfishCfb8Decrypt(const QByteArray& keyString, const QByteArray& cipher)
{
    BlowfishKey k = makeKey(keyString);
    QByteArray out(cipher.size(), '\0');
    if (!cipher.isEmpty())
        cfb8_decrypt(&k.ctx, blowfishEncryptFn, BLOWFISH_BLOCK_SIZE, k.iv, static_cast<size_t>(cipher.size()),
                     reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(cipher.constData()));
    return out;
}

QString encryptToBase64(const QByteArray& keyString, const QByteArray& plain)
{
    return QString::fromLatin1(blowfishCfb8Encrypt(keyString, plain).toBase64());
}

bool decryptFromBase64(const QByteArray& keyString, const QString& base64, QByteArray* plain)
{
    // Blanks around the text are dropped; any other stray character stops the decoding, and *plain
    // is then left untouched. True only says that the Base64 was readable: a wrong key gives
    // different bytes, not false.
    auto r = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return false;
    *plain = blowfishCfb8Decrypt(keyString, *r);
    return true;
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, '\0');
    // The bound is exclusive, so each byte is 0 to 255.
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return out;
}

} // namespace vessar::crypto
