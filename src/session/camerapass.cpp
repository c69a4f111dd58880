#include "session/camerapass.h"

#include "platform/crypto/crypto.h"
#include "session/clientconfig.h"

namespace vessar::session {

namespace {
const QString kMark = QStringLiteral("enc1:");
constexpr int kSaltBytes = 8;
} // namespace

QString EncryptCameraPass(const QString& plain)
{
    if (plain.isEmpty())
        return {};
    // The random prefix makes equal passwords differ at rest (the cipher's start vector is fixed).
    const QByteArray bytes = vessar::crypto::randomBytes(kSaltBytes) + plain.toUtf8();
    return kMark + vessar::crypto::encryptToBase64(clientConfig().cameraPassKey.toUtf8(), bytes);
}

QString DecryptCameraPass(const QString& stored)
{
    if (!stored.startsWith(kMark))
        return stored;
    QByteArray bytes;
    if (!vessar::crypto::decryptFromBase64(clientConfig().cameraPassKey.toUtf8(), stored.mid(kMark.size()), &bytes)
        || bytes.size() < kSaltBytes)
        return {};
    return QString::fromUtf8(bytes.mid(kSaltBytes));
}

} // namespace vessar::session
