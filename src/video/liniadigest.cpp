/*
 * Fetches a page from a Linia server, answering a Digest challenge when one comes. HttpGetDigest
 * drives it: LiniaGet asks without credentials, and on a 401 the challenge line is found in the
 * collected headers, split into its values and turned into an Authorization line for a second
 * request. Nothing is kept between calls, so each fetch from a protected server costs two
 * requests.
 */
#include "video/liniadigest.h"

#include "platform/crypto/crypto.h"
#include "platform/net/httpget.h"
#include "video/log.h"

#include <QDateTime>
#include <QList>

#include <curl/curl.h>

namespace vessar::video {

namespace {

// Lower case matters: ha1 and ha2 enter the response hash as hex text, so another letter case
// would change the result.
QString DigestMd5Hex(const QByteArray& bytes)
{
    return vessar::crypto::toUpperHex(vessar::crypto::md5(bytes)).toLower();
}

QString DigestQuoted(const QString& value)
{
    QString doubled = value;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

// The size is checked before appending, so the buffer can pass 16 MiB by one chunk. Returning 0
// makes libcurl abort the transfer, which LiniaGet reports as unanswered. Headers and body both
// come through here, each into its own buffer.
size_t AppendLiniaBytes(char* data, size_t size, size_t count, void* userp)
{
    auto* out = static_cast<QByteArray*>(userp);
    // The camera list is small; a server that sends without end is cut off.
    if (out->size() > 16 * 1024 * 1024)
        return 0;
    out->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// answered is true only after a complete transfer; otherwise status stays 0, and headers and body
// may hold part of an answer.
struct LiniaAnswer {
    bool answered = false;
    long status = 0;
    QByteArray headers;
    QByteArray body;
};

LiniaAnswer LiniaGet(const QByteArray& url, const QByteArray& authorization)
{
    LiniaAnswer a;
    vessar::net::InitCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl)
        return a;
    curl_slist* list = nullptr;
    if (!authorization.isEmpty())
        list = curl_slist_append(list, authorization.constData());
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // An empty proxy string turns proxies off, including those set by environment variables.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendLiniaBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &a.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, AppendLiniaBytes);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &a.headers);
    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        a.answered = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &a.status);
    } else {
        qCWarning(lcVideo) << "Linia server request failed:" << curl_easy_strerror(rc);
    }
    // The list must live until the transfer is over, since libcurl does not copy it.
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return a;
}

} // namespace

QByteArray FindDigestChallengeLine(const QByteArray& headers)
{
    for (QByteArray line : headers.split('\n')) {
        while (line.endsWith('\r'))
            line.chop(1);
        // 24 is the length of the compared text. Only a copy is upper-cased, so realm and nonce
        // keep their letter case.
        if (line.left(24).toUpper() == "WWW-AUTHENTICATE: DIGEST")
            return line;
    }
    return {};
}

DigestChallenge ParseDigestChallenge(const QString& line)
{
    DigestChallenge c;
    const std::pair<QString, QString*> keys[] = {{QStringLiteral("qop="), &c.qop},
                                                 {QStringLiteral("realm="), &c.realm},
                                                 {QStringLiteral("nonce="), &c.nonce},
                                                 {QStringLiteral("opaque="), &c.opaque}};
    // A quoted list is cut at its comma too: qop="auth,auth-int" gives the parts qop="auth and
    // auth-int", and qop ends up as auth.
    for (const QString& part : line.split(QLatin1Char(','))) {
        for (const auto& [key, value] : keys) {
            // "cnonce=" is no "nonce=": the key must start the part or follow a space.
            const qsizetype at = part.indexOf(key);
            if (at < 0 || (at > 0 && part.at(at - 1).isLetter()))
                continue;
            *value = part.mid(at + key.size());
        }
    }
    for (const auto& [key, value] : keys)
        value->remove(QLatin1Char('"'));
    return c;
}

QString DigestCnonce(qint64 unixSeconds)
{
    return DigestMd5Hex(QByteArray::number(unixSeconds)).left(8);
}

QByteArray DigestAuthorizationLine(const QString& user, const QString& password, const QString& path,
                                   const DigestChallenge& challenge, const QString& cnonce)
{
    // Each challenge is answered once, so the count stays at 1.
    const QString nc = QStringLiteral("00000001");
    const QString ha1 = DigestMd5Hex(user.toUtf8() + ':' + challenge.realm.toUtf8() + ':' + password.toUtf8());
    const QString ha2 = DigestMd5Hex("GET:" + path.toUtf8());
    // The hash covers the same nc, cnonce, qop and path that the line below sends; if the two
    // differ, the server's own calculation does not match.
    const QString response = DigestMd5Hex((ha1 + QLatin1Char(':') + challenge.nonce + QLatin1Char(':') + nc + QLatin1Char(':')
                                     + cnonce + QLatin1Char(':') + challenge.qop + QLatin1Char(':') + ha2)
                                        .toUtf8());
    QString line = QStringLiteral("Authorization: Digest username=") + DigestQuoted(user) + QStringLiteral(", realm=")
                   + DigestQuoted(challenge.realm) + QStringLiteral(", nonce=") + DigestQuoted(challenge.nonce)
                   + QStringLiteral(", uri=") + DigestQuoted(path) + QStringLiteral(", qop=") + challenge.qop
                   + QStringLiteral(", nc=") + nc + QStringLiteral(", cnonce=") + DigestQuoted(cnonce)
                   + QStringLiteral(", response=") + DigestQuoted(response);
    if (!challenge.opaque.isEmpty())
        line += QStringLiteral(", opaque=") + DigestQuoted(challenge.opaque);
    return line.toUtf8();
}

// body may be null. It is written only with a final answer: after no answer, or a 401 without a
// Digest challenge, it keeps its old content. Rejected credentials come back as the second
// answer's status and body; there is no third try.
int HttpGetDigest(const QString& baseAddress, const QString& path, const QString& user, const QString& password,
                  QByteArray* body)
{
    const QByteArray url = (QStringLiteral("http://") + baseAddress + path).toUtf8();
    LiniaAnswer first = LiniaGet(url, {});
    if (!first.answered)
        return 500;
    if (first.status != 401) {
        if (body)
            *body = first.body;
        return static_cast<int>(first.status);
    }
    const QByteArray challengeLine = FindDigestChallengeLine(first.headers);
    if (challengeLine.isEmpty())
        return 401;
    const DigestChallenge challenge = ParseDigestChallenge(QString::fromUtf8(challengeLine));
    const QByteArray authorization = DigestAuthorizationLine(
        user, password, path, challenge, DigestCnonce(QDateTime::currentSecsSinceEpoch()));
    LiniaAnswer second = LiniaGet(url, authorization);
    if (!second.answered)
        return 500;
    if (body)
        *body = second.body;
    return static_cast<int>(second.status);
}

} // namespace vessar::video
