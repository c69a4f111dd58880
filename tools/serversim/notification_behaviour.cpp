/*
 * Answers two simulator commands through a handler that the constructor registers and the
 * destructor withdraws. One command re-reads rule ids from the database and replaces the kept list
 * only when the read succeeds; the other decodes its parameters, then sends mail or logs a text
 * message per recipient. Handlers run on the simulator's thread while getters and setters may be
 * called from another, so the shared members are touched under m_lock, which is let go before
 * database or network work.
 */
#include "serversim/notification_behaviour.h"

#include "platform/text/cp1251.h"
#include "platform/text/texts.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>

#include <curl/curl.h>

#include <cstring>

namespace serversim {

NotificationBehaviour::NotificationBehaviour(BehaviourHost& sim, const vessar::db::ConnectionParams& database)
    : m_sim(sim), m_db(database)
{
    Behaviour b;
    // The handler captures this, so it must not outlive the object. It is registered in the
    // constructor's body, when every member already exists, because a command can arrive at once.
    b.commands = {{QStringLiteral("updatesms"), QStringLiteral("testsms")},
                  [this](const QString& c, const QJsonObject& r) { return handle(c, r); }};
    m_registration = m_sim.registerBehaviour(std::move(b));
}

NotificationBehaviour::~NotificationBehaviour()
{
    m_sim.unregisterBehaviour(m_registration);
}

void NotificationBehaviour::setMailServer(const QString& host, quint16 port, const QString& from)
{
    QMutexLocker l(&m_lock);
    m_mailHost = host;
    m_mailPort = port;
    m_mailFrom = from;
}

void NotificationBehaviour::refuseNextReload(const QString& error)
{
    QMutexLocker l(&m_lock);
    // Refusals queue up: two calls make the next two reloads fail, each with its own text.
    m_refusals << error;
}

QStringList NotificationBehaviour::loadedRules() const
{
    QMutexLocker l(&m_lock);
    return m_rules;
}

int NotificationBehaviour::reloads() const
{
    QMutexLocker l(&m_lock);
    return m_reloads;
}

QList<SentSms> NotificationBehaviour::sms() const
{
    QMutexLocker l(&m_lock);
    return m_sms;
}

QString NotificationBehaviour::DecodeParam(const QString& base64)
{
    return vessar::text::fromCp1251(vessar::text::Base64Decode(base64));
}

QStringList NotificationBehaviour::SplitRecipients(const QString& text)
{
    // A run of separators counts as a single cut, so "100, 200;;300" gives three entries; leading
    // or trailing separators give no empty one.
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

Reply NotificationBehaviour::handle(const QString& command, const QJsonObject& request)
{
    if (command == QLatin1String("updatesms"))
        return reload();
    return testMessage(request);
}

Reply NotificationBehaviour::reload()
{
    {
        QMutexLocker l(&m_lock);
        if (!m_refusals.isEmpty())
            return Reply::fail(m_refusals.takeFirst());
    }
    QStringList ids;
    const bool ok = m_db.run([&](vessar::db::Session& db) {
        ids.clear();
        const auto r = db.query(QStringLiteral("SELECT id FROM fb_ntf ORDER BY id"));
        for (int i = 0; i < r.size(); ++i)
            ids << r.value(i, 0).toString();
    });
    if (!ok)
        return Reply::fail(QStringLiteral("database error"));
    // Taken only after the query, so readers of the old rules do not wait on the database; list
    // and counter change together.
    QMutexLocker l(&m_lock);
    m_rules = ids;
    ++m_reloads;
    return Reply::ok(QStringLiteral("ok"));
}

Reply NotificationBehaviour::testMessage(const QJsonObject& request)
{
    const QStringList recipients = SplitRecipients(DecodeParam(request.value(QLatin1String("param1")).toString()));
    const QString text = DecodeParam(request.value(QLatin1String("param2")).toString());
    if (recipients.isEmpty())
        return Reply::fail(QStringLiteral("no recipients"));
    for (const QString& to : recipients) {
        if (to.contains(QLatin1Char('@'))) {
            const QString error = sendMail(to, text);
            // The first mail error ends the loop: text messages logged for earlier recipients
            // stay, and later recipients get nothing.
            if (!error.isEmpty())
                return Reply::fail(error);
        } else {
            QMutexLocker l(&m_lock);
            m_sms << SentSms{to, text};
        }
    }
    return Reply::ok(QStringLiteral("ok"));
}

namespace {
struct Payload {
    QByteArray data;
    qsizetype at = 0;
};
size_t readPayload(char* buffer, size_t size, size_t count, void* user)
{
    auto* p = static_cast<Payload*>(user);
    // Hands over what is left, at most what fits: 100 bytes with a 64-byte buffer go out as 64,
    // then 36, then 0, and 0 tells libcurl the message is complete.
    const size_t n = qMin(size * count, size_t(p->data.size() - p->at));
    std::memcpy(buffer, p->data.constData() + p->at, n);
    p->at += qsizetype(n);
    return n;
}
} // namespace

QString NotificationBehaviour::sendMail(const QString& to, const QString& text)
{
    QString host, from;
    quint16 port = 0;
    {
        QMutexLocker l(&m_lock);
        host = m_mailHost;
        port = m_mailPort;
        from = m_mailFrom;
    }
    if (port == 0)
        return QStringLiteral("smtp server not configured");
    // Mail headers are ASCII, so the Cyrillic subject travels as a Base64 encoded word.
    const QByteArray subject = QByteArray("=?UTF-8?B?") + QStringLiteral("Пробное уведомление").toUtf8().toBase64() + "?=";
    Payload payload;
    payload.data = "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n" +
                   "From: <" + from.toUtf8() + ">\r\nTo: <" + to.toUtf8() + ">\r\nSubject: " + subject +
                   "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                   "Content-Transfer-Encoding: 8bit\r\n\r\n" +
                   text.toUtf8() + "\r\n";
    CURL* curl = curl_easy_init();
    if (!curl)
        return QStringLiteral("smtp: no client");
    const QByteArray url = QStringLiteral("smtp://%1:%2").arg(host).arg(port).toUtf8();
    const QByteArray fromAddr = "<" + from.toUtf8() + ">";
    const QByteArray toAddr = "<" + to.toUtf8() + ">";
    // libcurl does not copy this list, so it is freed only after the transfer.
    curl_slist* rcpt = curl_slist_append(nullptr, toAddr.constData());
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, fromAddr.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readPayload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &payload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Limits the whole transfer to 4 seconds, because the thread that handles commands waits here.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 4000L);
    // Keeps libcurl from using signals for timeouts, which do not suit a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    return rc == CURLE_OK ? QString() : QStringLiteral("smtp error: ") + QString::fromUtf8(curl_easy_strerror(rc));
}

} // namespace serversim
