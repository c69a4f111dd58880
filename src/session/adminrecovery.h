#pragma once
// Recovery of the default administrator account.
//
// The workstation shows a request code: 40 upper-case hexadecimal digits from 20 random bytes,
// new every time. The maker's service answers with an Ed25519 signature (RFC 8032, nettle's
// ed25519_sha512) of the text "VESSAR-ADMIN-RECOVERY:" + request code, made with the maker's
// private key and written as unpadded URL-safe Base64 (86 characters). The workstation holds only
// the public key (client.conf [client] RecoveryPublicKey, 64 hexadecimal digits); without it no
// answer is accepted. The maker's tool tools/recoverysign signs a request code.
//
// The inline part below is shared with that tool (which links only the platform library).
#include <QByteArray>
#include <QString>

#include <nettle/eddsa.h>

#include <optional>

namespace vessar::db { class Session; }

namespace vessar::session {

inline constexpr int kRequestCodeLength = 40;
inline constexpr int kMinAnswerCodeLength = 30;
inline constexpr int kKeySize = ED25519_KEY_SIZE;             // 32
inline constexpr int kSignatureSize = ED25519_SIGNATURE_SIZE; // 64

// The bytes the answer code signs.
inline QByteArray SignedMessage(const QString& requestCode)
{
    return QByteArrayLiteral("VESSAR-ADMIN-RECOVERY:") + requestCode.trimmed().toUpper().toLatin1();
}

inline QString EncodeAnswerCode(const QByteArray& signature)
{
    return QString::fromLatin1(signature.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The signature of an answer code; white space is ignored, standard and URL-safe Base64 are both
// read. Nothing when it is not Base64 of exactly 64 bytes.
inline std::optional<QByteArray> DecodeAnswerCode(const QString& answer)
{
    QByteArray text;
    for (QChar c : answer) {
        if (c.isSpace())
            continue;
        if (c.unicode() > 127)
            return std::nullopt;
        char ch = static_cast<char>(c.unicode());
        if (ch == '+')
            ch = '-';
        else if (ch == '/')
            ch = '_';
        text += ch;
    }
    const auto r = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!r || r.decoded.size() != kSignatureSize)
        return std::nullopt;
    return r.decoded;
}

// A key from 64 hexadecimal digits; nothing for any other text.
inline std::optional<QByteArray> KeyFromHex(const QString& hex)
{
    const QString t = hex.trimmed();
    if (t.size() != 2 * kKeySize)
        return std::nullopt;
    for (QChar c : t)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    return QByteArray::fromHex(t.toLatin1());
}

inline QByteArray PublicKeyOf(const QByteArray& privateKey)
{
    QByteArray pub(kKeySize, '\0');
    ed25519_sha512_public_key(reinterpret_cast<uint8_t*>(pub.data()),
                              reinterpret_cast<const uint8_t*>(privateKey.constData()));
    return pub;
}

// The answer code for a request code (the maker's side). privateKey: 32 bytes.
inline QString SignRequestCode(const QByteArray& privateKey, const QString& requestCode)
{
    const QByteArray pub = PublicKeyOf(privateKey);
    const QByteArray msg = SignedMessage(requestCode);
    QByteArray sig(kSignatureSize, '\0');
    ed25519_sha512_sign(reinterpret_cast<const uint8_t*>(pub.constData()),
                        reinterpret_cast<const uint8_t*>(privateKey.constData()), static_cast<size_t>(msg.size()),
                        reinterpret_cast<const uint8_t*>(msg.constData()), reinterpret_cast<uint8_t*>(sig.data()));
    return EncodeAnswerCode(sig);
}

// ---- The workstation's side ------------------------------------------------------------------

// A fresh request code (40 upper-case hexadecimal digits from the system's random source).
QString MakeRequestCode();

// True only when the answer code is the maker's signature of the request code under the public
// key (64 hexadecimal digits). An empty or malformed key accepts nothing.
bool CheckAnswerCode(const QString& publicKeyHex, const QString& requestCode, const QString& answerCode);

// Makes the default administrator account usable again: inserts it (u_type 1, the MD5 text of
// the password, empty u_set, u_set2, u_set3) or, when it exists, sets its u_type to 1 and its
// password (other columns stay). One transaction; throws vessar::db::DbError.
void RestoreDefaultAdmin(vessar::db::Session& db, const QString& adminLogin, const QString& adminPassword);

// The server through which the restore reaches the main database: the server answers getdb and
// getdbpass only within a session, so the restore logs in with an account the server knows
// (the login and password typed in the login window), as the login does.
struct RecoveryServer {
    QString host;
    quint16 port = 7713;
    QString login;
    QString password;
};

inline constexpr char kRestoredText[] = "Учетная запись администратора по умолчанию восстановлена.";
inline constexpr char kNoDatabaseText[] =
    "Не удалось подключиться к базе данных для восстановления учетной записи.\r"
    "Сервер должен быть доступен, а в окне входа должны быть указаны логин и пароль действующей учетной записи.";

// login, getdb, getdbpass, connect, RestoreDefaultAdmin, disconnect, bye. Blocking (call it off
// the UI thread). Returns an empty text on success, else the operator's message (kNoDatabaseText
// with the reason, or the database's error).
QString RestoreDefaultAdminViaServer(const RecoveryServer& server, const QString& adminLogin,
                                     const QString& adminPassword);

} // namespace vessar::session
