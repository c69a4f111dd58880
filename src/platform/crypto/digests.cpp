/*
 * Applies the MD5 and hex functions of crypto.h to buffers and cp1251 texts.
 */
#include "platform/crypto/digests.h"

#include "platform/crypto/crypto.h"
#include "platform/text/cp1251.h"

namespace vessar::crypto {

QByteArray Md5OfBuffer(const QByteArray& bytes, qsizetype count)
{
    // Of 10 bytes, a count of 4 hashes four, 0 none.
    if (count < 0 || count >= bytes.size())
        return md5(bytes);
    return md5(bytes.left(count));
}

QByteArray Md5OfText(const QString& text)
{
    return md5(vessar::text::toCp1251(text));
}

QString Md5DigestToHex(const QByteArray& digest)
{
    return toUpperHex(digest);
}

} // namespace vessar::crypto
