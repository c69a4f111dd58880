/*
 * Makes and checks the codes of the administrator recovery and restores the account in the
 * database. The restore through the server logs in, uses the access key it gets to ask for the
 * database's location and password, then connects to the database directly and writes the account.
 * Each step depends on the answer of the one before, and the first failure ends the sequence with
 * a text for the operator.
 */
#include "session/adminrecovery.h"

#include "platform/crypto/crypto.h"
#include "platform/db/db.h"
#include "session/clientconfig.h"
#include "platform/crypto/digests.h"
#include "session/sessionstate.h"
#include "session/loginprocess.h"
#include "session/servercommands.h"

#include <functional>

using vessar::crypto::Md5DigestToHex;
using vessar::crypto::Md5OfText;

namespace vessar::session {

QString MakeRequestCode()
{
    // Each byte is written as two digits, so half the code length is asked for: 20 bytes for 40
    // digits.
    return vessar::crypto::toUpperHex(vessar::crypto::randomBytes(kRequestCodeLength / 2));
}

bool CheckAnswerCode(const QString& publicKeyHex, const QString& requestCode, const QString& answerCode)
{
    const auto pub = KeyFromHex(publicKeyHex);
    const auto sig = DecodeAnswerCode(answerCode);
    // Both optionals are tested before use because the verification reads 32 key bytes and 64
    // signature bytes through bare pointers; the two decoders return nothing for other sizes.
    if (!pub || !sig || requestCode.trimmed().size() < kRequestCodeLength)
        return false;
    // The message is built by the same function the signing side uses, which trims and upper-cases
    // the code, so a request code in lower case still matches.
    const QByteArray msg = SignedMessage(requestCode);
    return ed25519_sha512_verify(reinterpret_cast<const uint8_t*>(pub->constData()), static_cast<size_t>(msg.size()),
                                 reinterpret_cast<const uint8_t*>(msg.constData()),
                                 reinterpret_cast<const uint8_t*>(sig->constData()))
        == 1;
}

void RestoreDefaultAdmin(vessar::db::Session& db, const QString& adminLogin, const QString& adminPassword)
{
    const QString hash = Md5DigestToHex(Md5OfText(adminPassword));
    // The count and the write that depends on it share one transaction, and an error in either
    // leaves before the commit.
    vessar::db::Transaction tx(db);
    const QVariant n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM fb_uzp WHERE u_login = :login"),
                                 {{QStringLiteral("login"), adminLogin}}, 0);
    if (n.toLongLong() == 0) {
        db.exec(QStringLiteral("INSERT INTO fb_uzp (u_login, u_pass, u_type, u_set, u_set2, u_set3) "
                               "VALUES (:login, :pass, 1, '', '', '')"),
                {{QStringLiteral("login"), adminLogin}, {QStringLiteral("pass"), hash}});
    } else {
        db.exec(QStringLiteral("UPDATE fb_uzp SET u_type = 1, u_pass = :pass WHERE u_login = :login"),
                {{QStringLiteral("login"), adminLogin}, {QStringLiteral("pass"), hash}});
    }
    tx.commit();
}

namespace {

jsonansw request(const RecoveryServer& s, const JsonMembers& members)
{
    jsonansw a;
    jsonrequest(s.host, s.port, MakeJsonObjectText(members), a);
    return a;
}

QString withReason(const QString& reason)
{
    return QString::fromUtf8(kNoDatabaseText) + QStringLiteral("\rПричина: ") + reason;
}

// Failed exchanges and a refused login get wording meant for the operator; other server errors are
// passed on as they came.
QString serverReason(const jsonansw& a)
{
    if (a.error == QLatin1String(kNoExchangeError) || a.error == QLatin1String(kExchangeFailedError))
        return QString::fromUtf8(kNoServerText);
    if (a.error == QLatin1String("unknown command #1002"))
        return QStringLiteral("Имя пользователя или пароль указаны неверно!");
    return a.error;
}

} // namespace

QString RestoreDefaultAdminViaServer(const RecoveryServer& s, const QString& adminLogin, const QString& adminPassword)
{
    if (s.login.isEmpty())
        return withReason(QStringLiteral("логин не указан."));
    // The running session's identifier comes first; the configured one stands in when the session
    // has none yet.
    const QString ident = vessar::session::state().clientIdent().isEmpty() ? clientConfig().clientIdent : vessar::session::state().clientIdent();
    const jsonansw in = request(s, {{QStringLiteral("command"), QStringLiteral("login")},
                                    {QStringLiteral("user"), s.login},
                                    {QStringLiteral("password"), Md5DigestToHex(Md5OfText(s.password))},
                                    {QStringLiteral("client"), ident},
                                    {QStringLiteral("uniqueid"), vessar::session::state().sessionUniqueId()}});
    if (!in.error.isEmpty())
        return withReason(serverReason(in));
    // The answer to a successful login is the access key that the later commands carry.
    const QString key = in.answer;
    auto simple = [&](const char* command) {
        return request(s, {{QStringLiteral("command"), QString::fromLatin1(command)}, {QStringLiteral("accesskey"), key}});
    };
    // The session ends on every way out.
    struct Bye {
        std::function<void()> f;
        ~Bye() { f(); }
    } bye{[&] { simple("bye"); }};

    const jsonansw db = simple("getdb");
    if (!db.error.isEmpty())
        return withReason(serverReason(db));
    const jsonansw pass = simple("getdbpass");
    if (!pass.error.isEmpty())
        return withReason(serverReason(pass));
    // The location is worked out from the server's host together with its getdb answer.
    const DatabaseLocation loc = DatabaseLocationFrom(s.host, db.answer);
    vessar::db::ConnectionParams p;
    p.location = loc.location;
    p.file = QStringLiteral("CBASE.FDB");
    p.slash = loc.slash;
    p.password = DatabasePasswordFrom(pass.answer, clientConfig().defaultDbPassword, clientConfig().dbPassKey);
    vessar::db::Session session;
    // A failed connection is reported with the general advice about server and login. Errors after
    // connecting have their own handler below and return the database's message alone, since that
    // advice would no longer fit.
    try {
        session.open(p);
    } catch (const vessar::db::DbError& e) {
        return withReason(e.message());
    }
    try {
        RestoreDefaultAdmin(session, adminLogin, adminPassword);
    } catch (const vessar::db::DbError& e) {
        session.close();
        return e.message();
    }
    session.close();
    return QString();
}

} // namespace vessar::session
