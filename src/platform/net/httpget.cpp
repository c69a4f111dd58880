/*
 * Runs a blocking GET on a fresh curl handle. Body and header bytes arrive through the same
 * callback, collect(), which appends them to the reply's buffers through a Sink with its own cap.
 * The result of the transfer then decides whether the reply counts as answered and gets a status,
 * or carries an error and an empty body.
 */
#include "platform/net/httpget.h"

#include <curl/curl.h>

#include <mutex>

namespace vessar::net {

namespace {

struct Sink {
    QByteArray* data;
    qint64 cap;
};

size_t collect(char* data, size_t size, size_t count, void* userp)
{
    auto* sink = static_cast<Sink*>(userp);
    const size_t n = size * count;
    // Tested before the append, so the buffer stays within the cap: with a cap of 100 and 90 bytes
    // held, a chunk of 10 is taken and one of 11 ends the transfer.
    if (sink->data->size() + static_cast<qint64>(n) > sink->cap)
        return 0; // makes curl stop with a write error
    sink->data->append(data, static_cast<qsizetype>(n));
    return n;
}

} // namespace

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpReply HttpGet(const QString& url, int timeoutMs, qint64 maxBytes)
{
    HttpReply reply;
    InitCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) {
        reply.error = QStringLiteral("curl_easy_init failed");
        return reply;
    }
    const QByteArray u = url.toUtf8();
    Sink body{&reply.body, maxBytes};
    Sink headers{&reply.headers, 64 * 1024};
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    // Keeps curl from using signals for its timeouts, which would not suit calls from several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headers);
    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        reply.answered = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    } else {
        reply.error = QString::fromUtf8(curl_easy_strerror(rc));
        // A partial body must not pass for a whole one. Headers received before the failure stay
        // in the reply.
        reply.body.clear();
    }
    curl_easy_cleanup(curl);
    return reply;
}

} // namespace vessar::net
