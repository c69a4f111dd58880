#pragma once
// GET from a Linia video server with HTTP Digest authentication (RFC 2617, "auth"): the first
// request goes without credentials, a 401 with a Digest challenge is answered once. Blocking
// (libcurl), at most 5000 ms per request.
#include <QByteArray>
#include <QString>

namespace vessar::video {

// The values a Digest challenge line carries ("WWW-Authenticate: Digest realm=..., ...").
struct DigestChallenge {
    QString realm;
    QString nonce;
    QString qop;
    QString opaque;
};

// The first header line of an answer that starts (in any letter case) with
// "WWW-Authenticate: Digest"; empty when there is none.
QByteArray FindDigestChallengeLine(const QByteArray& headers);
// Splits the line at every comma; each part holding "qop=", "realm=", "nonce=" or "opaque="
// gives that key the rest of the part (the last such part wins); quotes are dropped.
DigestChallenge ParseDigestChallenge(const QString& line);
// The client nonce: the first eight lower-case hex digits of the MD5 of the decimal Unix time.
QString DigestCnonce(qint64 unixSeconds);
// The whole header line "Authorization: Digest username=..., ..." (user and password as UTF-8,
// nonce count 00000001).
QByteArray DigestAuthorizationLine(const QString& user, const QString& password, const QString& path,
                                   const DigestChallenge& challenge, const QString& cnonce);

// GET "http://" + baseAddress + path ("host:port", "/cameras"); the body of the final answer is
// written to body. Returns the HTTP status; 500 when the server gave no answer.
int HttpGetDigest(const QString& baseAddress, const QString& path, const QString& user, const QString& password,
                  QByteArray* body);

} // namespace vessar::video
