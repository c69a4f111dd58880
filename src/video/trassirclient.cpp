/*
 * Talks to a Trassir server without blocking: each request ends in a callback that can start the
 * next. Login yields a session id; channels() then fetches the object list, while video() asks for
 * a stream token, builds the stream address and, for an archive, opens the stream and sends the
 * play command. get() reduces network outcomes to an answered flag, a body and an error text, from
 * which the steps make their messages. Failures travel in the result's error field. The timeout is
 * shared by all clients in the process.
 */
#include "video/trassirclient.h"

#include "session/settings.h"
#include "video/log.h"
#include "video/trassirtime.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>

namespace vessar::video {

namespace {

// Read when a request starts, so a change affects later requests only.
int g_timeoutMs = 5000;

const QString kNoLink = QStringLiteral("Не удалось установить соединение: ");

// Every value goes percent-encoded, so that "&", "=", "+" or "#" in a password cannot split or
// end the query.
QString encoded(const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); }

// The query must arrive with its values already percent-encoded: StrictMode refuses malformed text
// where the default mode would repair it.
QUrl serverUrl(const TrassirServer& s, const QString& path, const QString& query)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(s.server);
    url.setPort(s.port);
    url.setPath(path);
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

// The reply's failures that mean the server never answered.
bool noAnswer(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    // A transfer timeout works by aborting the request, so a cancelled request counts as no
    // answer, like a timed-out one.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

std::optional<QJsonObject> jsonObject(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Going through QVariant lets 1, "1" and true all count as success; a missing key reads as 0.
bool succeeded(const QJsonObject& o) { return o.value(QStringLiteral("success")).toVariant().toInt() == 1; }

} // namespace

QUrl TrassirLoginUrl(const TrassirServer& s)
{
    return serverUrl(s, QStringLiteral("/login"),
                     QStringLiteral("username=") + encoded(s.login) + QStringLiteral("&password=") + encoded(s.pass));
}

QUrl TrassirObjectsUrl(const TrassirServer& s)
{
    return serverUrl(s, QStringLiteral("/objects/"), QStringLiteral("password=") + encoded(s.pass));
}

QUrl TrassirVideoUrl(const TrassirServer& s, const QString& guid, bool archive, const QString& sid)
{
    return serverUrl(s, QStringLiteral("/get_video"),
                     QStringLiteral("channel=") + encoded(guid) + QStringLiteral("&container=mjpeg&stream=")
                         + (archive ? QStringLiteral("archive") : QStringLiteral("main")) + QStringLiteral("&sid=")
                         + encoded(sid));
}

// The event lies in the middle: 12:00:03 gives a clip from 11:59:58 to 12:00:08. Both times enter
// the query unencoded, so FormatTrassirTime must return text that needs no encoding.
QUrl TrassirArchivePlayUrl(const TrassirServer& s, const QString& token, const QDateTime& eventTime, const QString& sid)
{
    return serverUrl(s, QStringLiteral("/archive_command"),
                     QStringLiteral("token=") + encoded(token) + QStringLiteral("&command=play&start=")
                         + FormatTrassirTime(eventTime.addSecs(-5)) + QStringLiteral("&stop=")
                         + FormatTrassirTime(eventTime.addSecs(5)) + QStringLiteral("&speed=1&sid=") + encoded(sid));
}

QUrl TrassirStreamUrl(const QString& server, const QString& token)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(server);
    url.setPort(TrassirStreamPort());
    url.setPath(QLatin1Char('/') + token);
    return url;
}

// An empty, non-numeric or out-of-range setting falls back to 555: "0" and "70000" give 555,
// "8555" gives 8555.
quint16 TrassirStreamPort()
{
    bool ok = false;
    const uint port = vessar::session::Settings::text(vessar::session::SettingKey::TrassirStreamPort).toUInt(&ok);
    return ok && port > 0 && port < 65536 ? static_cast<quint16>(port) : 555;
}

// Called for each https request, so the certificate file is read anew each time. Its certificates
// add to the default ones; when the file cannot be read or holds none, verification goes on with
// the defaults alone.
QSslConfiguration TrassirTlsConfiguration()
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString path = vessar::session::Settings::text(vessar::session::SettingKey::TrassirCaFile).trimmed();
    if (path.isEmpty())
        return conf;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(lcVideo) << "the extra Trassir certificate cannot be read:" << path;
        return conf;
    }
    const QByteArray data = f.readAll();
    // PEM is tried first and DER only when that finds nothing, so the setting may name a file of
    // either format.
    QList<QSslCertificate> extra = QSslCertificate::fromData(data, QSsl::Pem);
    if (extra.isEmpty())
        extra = QSslCertificate::fromData(data, QSsl::Der);
    if (extra.isEmpty())
        qCWarning(lcVideo) << "no certificate in" << path;
    conf.addCaCertificates(extra);
    return conf;
}

TrassirClient::TrassirClient(QObject* parent) : QObject(parent), m_net(new QNetworkAccessManager(this)) {}

void TrassirClient::setTimeoutMs(int ms) { g_timeoutMs = ms; }
int TrassirClient::timeoutMs() { return g_timeoutMs; }

// done runs when the request finishes, but not when the client is destroyed first, because the
// connection is bound to it. error stays empty when the server was not reached, and the callers
// then supply their own text.
void TrassirClient::get(const QUrl& url, std::function<void(const Answer&)> done)
{
    QNetworkRequest req(url);
    req.setTransferTimeout(g_timeoutMs);
    if (url.scheme() == QLatin1String("https"))
        req.setSslConfiguration(TrassirTlsConfiguration());
    QNetworkReply* reply = m_net->get(req);
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        Answer a;
        if (reply->isOpen())
            a.body = reply->readAll();
        // A valid status code proves that the server replied, even where Qt reports a 404 or 500
        // as an error.
        const bool status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (reply->error() == QNetworkReply::NoError || status) {
            a.answered = true;
        } else if (!noAnswer(reply->error())) {
            a.error = reply->errorString();
        }
        if (reply->error() != QNetworkReply::NoError)
            qCWarning(lcVideo) << "Trassir request" << reply->url().path() << "failed:" << reply->errorString();
        done(a);
    });
}

// Calls done once, as soon as headers arrive or the request ends, failures included, so the caller
// is not told whether the stream opened. The flag sits behind a shared pointer because each
// connection holds its own copy of finish.
void TrassirClient::touch(const QUrl& url, std::function<void()> done)
{
    QNetworkRequest req(url);
    req.setTransferTimeout(g_timeoutMs);
    QNetworkReply* reply = m_net->get(req);
    auto finished = std::make_shared<bool>(false);
    auto finish = [reply, finished, done = std::move(done)] {
        if (*finished)
            return;
        *finished = true;
        reply->deleteLater();
        done();
    };
    // The stream never ends: its headers are all that is wanted.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, finish] {
        // finish comes first: abort raises finished, which calls finish again, and the flag
        // already set makes that second call do nothing. deleteLater only schedules the deletion,
        // so the reply can still be aborted here.
        finish();
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, finish);
}

// The checks run from transport to content, and the first that fails decides the message. An empty
// error guarantees a non-empty sid.
void TrassirClient::login(const TrassirServer& s, std::function<void(const TrassirLogin&)> done)
{
    const QString where = s.server + QLatin1Char(':') + QString::number(s.port);
    get(TrassirLoginUrl(s), [where, done = std::move(done)](const Answer& a) {
        TrassirLogin out;
        if (!a.answered) {
            out.error = kNoLink + (a.error.isEmpty() ? where : a.error);
        } else if (a.body.isEmpty()) {
            out.error = kNoLink + QStringLiteral("сервер вернул пустой ответ");
        } else if (const auto o = jsonObject(a.body); !o) {
            out.error = kNoLink + QStringLiteral("неверный формат ответа");
        } else if (!succeeded(*o)) {
            out.error = kNoLink + QStringLiteral("ошибка авторизации");
        } else {
            // toString turns a missing or numeric sid into an empty string, which is reported as
            // an error, so later steps need not check it.
            out.sid = o->value(QStringLiteral("sid")).toString();
            if (out.sid.isEmpty())
                out.error = kNoLink + QStringLiteral("ошибка SID");
        }
        done(out);
    });
}

void TrassirClient::channels(const TrassirServer& s, std::function<void(const TrassirChannelList&)> done)
{
    QPointer<TrassirClient> self(this);
    login(s, [self, s, done = std::move(done)](const TrassirLogin& l) {
        if (!l.error.isEmpty() || !self) {
            done({l.error, {}});
            return;
        }
        // The answer is passed on as text, unparsed, since it is not one JSON document.
        self->get(TrassirObjectsUrl(s), [done](const Answer& a) {
            TrassirChannelList out;
            if (!a.answered)
                out.error = QStringLiteral("Ошибка: ") + (a.error.isEmpty() ? QStringLiteral("сервер не отвечает") : a.error);
            else if (a.body.isEmpty())
                out.error = kNoLink + QStringLiteral("сервер вернул пустой ответ");
            else
                out.body = QString::fromUtf8(a.body);
            done(out);
        });
    });
}

// A live request is complete after get_video; an archive request goes on through touch and the
// play command. Each failing step calls done and returns, so no later request is sent.
void TrassirClient::video(const TrassirServer& s, const QString& guid, bool archive, const QDateTime& eventTime,
                          std::function<void(const TrassirVideo&)> done)
{
    QPointer<TrassirClient> self(this);
    login(s, [self, s, guid, archive, eventTime, done = std::move(done)](const TrassirLogin& l) {
        if (!l.error.isEmpty() || !self) {
            done({l.error, false, {}});
            return;
        }
        const QString sid = l.sid;
        self->get(TrassirVideoUrl(s, guid, archive, sid), [self, s, archive, eventTime, sid, done](const Answer& a) {
            TrassirVideo out;
            if (!a.answered) {
                out.error = kNoLink + QStringLiteral("get_video");
                done(out);
                return;
            }
            if (a.body.isEmpty()) {
                // Only this case sets silent; the error text is filled too, so a test of error
                // alone still catches it.
                out.silent = true;
                out.error = QStringLiteral("empty get_video answer");
                done(out);
                return;
            }
            const auto o = jsonObject(a.body);
            if (!o) {
                out.error = QStringLiteral("Не удалось получить видео: неверный формат ответа");
                done(out);
                return;
            }
            const QString token = o->value(QStringLiteral("token")).toString();
            if (!succeeded(*o) || token.isEmpty()) {
                out.error = QStringLiteral("Не удалось получить видео токен.");
                done(out);
                return;
            }
            out.address = TrassirStreamUrl(s.server, token);
            // An archive request without a valid event time gets the bare stream address and no
            // play command.
            if (!archive || !eventTime.isValid() || !self) {
                done(out);
                return;
            }
            // The archive stream must be opened once before the play command finds it.
            self->touch(out.address, [self, s, token, eventTime, sid, out, done] {
                if (!self) {
                    done(out);
                    return;
                }
                // The answer to the play command is not examined: the address is passed on in
                // either case.
                self->get(TrassirArchivePlayUrl(s, token, eventTime, sid), [out, done](const Answer&) { done(out); });
            });
        });
    });
}

} // namespace vessar::video
