#pragma once
// A small blocking HTTP GET (libcurl) for pictures and other short answers of outside servers:
// a time limit for the whole exchange, a cap on the body, the status and the response headers.
// Callable from any thread; one handle per call.
#include <QByteArray>
#include <QString>

namespace vessar::net {

struct HttpReply {
    bool answered = false;  // an HTTP answer came (any status)
    long status = 0;
    QByteArray headers;     // the response header lines as received
    QByteArray body;
    QString error;          // why no answer came (or why it was cut off)
};

// GET of the URL; timeoutMs bounds connect and transfer together, a body above maxBytes ends the
// exchange as not answered.
HttpReply HttpGet(const QString& url, int timeoutMs = 5000, qint64 maxBytes = 32 * 1024 * 1024);

// curl_global_init once per process (every libcurl user calls this first).
void InitCurlOnce();

} // namespace vessar::net
