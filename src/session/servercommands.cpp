#include "session/servercommands.h"

#include "platform/net/httpget.h"

#include "platform/db/db.h"
#include "platform/threadhandover.h"
#include "platform/text/cp1251.h"
#include "platform/text/timeidsource.h"
#include "session/pendingcommandwait.h"
#include "session/log.h"
#include "session/workerwait.h"
#include "session/sessionstate.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <curl/curl.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <string>

using vessar::text::MakeTimeId;
namespace vessar::session {

// ---- JSON request texts ---------------------------------------------------------------------

namespace {

void appendJsonString(QString& out, const QString& s)
{
    static const char hex[] = "0123456789abcdef";
    out += QLatin1Char('"');
    for (const QChar ch : s) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\b': out += QLatin1String("\\b"); break;
        case u'\f': out += QLatin1String("\\f"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                out += QLatin1String("\\u");
                out += QLatin1Char(hex[(c >> 12) & 0xF]);
                out += QLatin1Char(hex[(c >> 8) & 0xF]);
                out += QLatin1Char(hex[(c >> 4) & 0xF]);
                out += QLatin1Char(hex[c & 0xF]);
            } else {
                out += ch;
            }
        }
    }
    out += QLatin1Char('"');
}

} // namespace

QString MakeJsonObjectText(const JsonMembers& members)
{
    QString out = QStringLiteral("{");
    bool first = true;
    for (const auto& [name, value] : members) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        appendJsonString(out, name);
        out += QLatin1Char(':');
        appendJsonString(out, value);
    }
    out += QLatin1Char('}');
    return out;
}

// ---- Reply parsing --------------------------------------------------------------------------

namespace {

// An element of "params" as text: strings as they are, numbers in decimal, the rest as JSON.
QString jsonValueText(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const QVariant var = v.toVariant();
        if (var.typeId() == QMetaType::LongLong)
            return QString::number(var.toLongLong());
        const double d = v.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default: return {};
    }
}

} // namespace

void ParseJsonReply(const QString& text, jsonansw& answ, bool raw)
{
    // Parsed inside an array so that a scalar reply counts as JSON that is not an object.
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArrayLiteral("[") + text.toUtf8() + QByteArrayLiteral("]"), &perr);
    if (perr.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        answ.error = QString::fromLatin1(kNotJsonError);
        return;
    }
    const QJsonValue top = doc.array().at(0);
    if (!top.isObject()) {
        answ.error = QString::fromLatin1(kNotObjectError);
        return;
    }
    const QJsonObject obj = top.toObject();

    double success = 0;
    const QJsonValue sv = obj.value(QLatin1String("success"));
    if (sv.isDouble())
        success = sv.toDouble();

    if (success == 0) {
        // A failure must never read as success: without an error text of its own it gets one.
        const QJsonValue ev = obj.value(QLatin1String("error"));
        QString err = ev.isString() ? ev.toString() : ev.isDouble() ? jsonValueText(ev) : QString();
        if (err.trimmed().isEmpty())
            err = QString::fromUtf8(kUnnamedServerError);
        answ.error = err;
        return;
    }
    if (success != 1) {
        answ.error = QString::fromLatin1(kBadSuccessError);
        return;
    }
    if (raw) {
        answ.answer = text;
        return;
    }
    const QJsonValue av = obj.value(QLatin1String("answer"));
    answ.answer = av.isString() ? av.toString() : QString();
    if (!text.contains(QLatin1String("params")))
        return;
    const QJsonValue pv = obj.value(QLatin1String("params"));
    if (!pv.isArray())
        return;
    const QJsonArray arr = pv.toArray();
    QString joined;
    for (qsizetype i = 0; i < arr.size(); ++i) {
        if (i > 0)
            joined += QLatin1Char('|');
        joined += jsonValueText(arr.at(i)).trimmed();
    }
    answ.params = joined;
}

// ---- jsonrequest ----------------------------------------------------------------------------

namespace {

std::atomic<int> g_timeoutMs{5000};

// Replies larger than this are cut off (the exchange counts as broken).
constexpr size_t kMaxReplyBytes = 64u * 1024u * 1024u;

size_t collectBody(char* data, size_t size, size_t count, void* userp)
{
    auto* body = static_cast<std::string*>(userp);
    const size_t n = size * count;
    if (body->size() + n > kMaxReplyBytes)
        return 0; // makes curl stop with a write error
    body->append(data, n);
    return n;
}

// Failures in which no reply came at all; anything else broke an exchange under way.
bool isNoExchange(CURLcode rc)
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
        return true;
    default:
        return false;
    }
}

QString decodeReply(const std::string& body)
{
    const QByteArray bytes(body.data(), static_cast<qsizetype>(body.size()));
    if (vessar::text::isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return vessar::text::fromCp1251(bytes);
}

} // namespace

int JsonRequestTimeoutMs() { return g_timeoutMs.load(); }

void SetJsonRequestTimeoutMs(int ms) { g_timeoutMs.store(ms > 0 ? ms : 5000); }

void jsonrequest(const QString& host, quint16 port, const QString& json, jsonansw& answ, bool raw)
{
    answ = jsonansw{};
    try {
        vessar::net::InitCurlOnce();
        CURL* curl = curl_easy_init();
        if (!curl) {
            answ.error = QString::fromLatin1(kExchangeFailedError);
            return;
        }
        const std::string url = "http://" + host.toStdString() + ":" + std::to_string(port);
        const QByteArray body = json.toUtf8();
        std::string reply;
        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, "Content-Type: application/json");
        headers = curl_slist_append(headers, "Expect:");
        const long timeout = JsonRequestTimeoutMs();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        const CURLcode rc = curl_easy_perform(curl);
        long status = 0;
        if (rc == CURLE_OK)
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        if (rc != CURLE_OK) {
            answ.error = QString::fromLatin1(isNoExchange(rc) ? kNoExchangeError : kExchangeFailedError);
            return;
        }
        ParseJsonReply(decodeReply(reply).trimmed(), answ, raw);
        if (status != 200) {
            // A failing server may still write a success body: the status decides. Its own error
            // text, when the body carries one, says more than the status.
            qCWarning(lcSession) << "the server answered HTTP status" << status;
            const QString serverError = answ.error;
            answ = jsonansw{};
            const bool ownText = !serverError.isEmpty() && serverError != QLatin1String(kNotJsonError)
                && serverError != QLatin1String(kNotObjectError) && serverError != QLatin1String(kBadSuccessError)
                && serverError != QString::fromUtf8(kUnnamedServerError);
            answ.error = ownText ? serverError : QString::fromLatin1(kHttpStatusError) + QString::number(status);
        }
    } catch (const std::exception& e) {
        // Runs on any thread and must hand back a record: a failure inside the exchange (out of
        // memory, a text that cannot be converted) counts as a broken exchange.
        qCWarning(lcSession) << "request failed:" << e.what();
        answ = jsonansw{};
        answ.error = QString::fromLatin1(kExchangeFailedError);
    } catch (...) {
        // Same as above, for anything that is not a standard exception.
        qCWarning(lcSession) << "request failed with an unknown exception";
        answ = jsonansw{};
        answ.error = QString::fromLatin1(kExchangeFailedError);
    }
}

namespace {

// The relays of the requests made here that are not deleted yet.
std::mutex g_asyncRelayLock;
QSet<QObject*> g_asyncRelays;

// A request may still run, or its answer wait in the queue, when the application object goes:
// nobody wants that answer any more, and its relay would outlive the application (and the request
// would post to a thread whose event data is gone). The pool is drained first, so that no request
// touches a relay once it is deleted here.
void finishAsyncRequestsAtExit();

QThreadPool& requestPool()
{
    static QThreadPool pool;
    static const bool atExit = [] {
        qAddPostRoutine(finishAsyncRequestsAtExit);
        return true;
    }();
    Q_UNUSED(atExit);
    return pool;
}

void finishAsyncRequestsAtExit()
{
    requestPool().waitForDone();
    QList<QObject*> mine;
    {
        std::lock_guard<std::mutex> l(g_asyncRelayLock);
        for (auto it = g_asyncRelays.begin(); it != g_asyncRelays.end();) {
            // A relay made on a thread that has ended since has no thread left to delete it.
            if ((*it)->thread() == QThread::currentThread() || !(*it)->thread()) {
                mine << *it;
                it = g_asyncRelays.erase(it);
            } else {
                ++it;
            }
        }
    }
    qDeleteAll(mine); // with them go their queued answers, undelivered
}

} // namespace

void jsonrequestWaiting(const QString& host, quint16 port, const QString& json, jsonansw& answ, bool raw)
{
    jsonansw result;
    RunOnWorkerAndWait([&] { jsonrequest(host, port, json, result, raw); });
    answ = result;
}

void jsonrequestAsync(QObject* context, const QString& host, quint16 port, const QString& json, bool raw,
                      std::function<void(const jsonansw&)> done)
{
    // The relay lives on the caller's thread and carries the result back to it.
    auto* relay = new QObject;
    {
        std::lock_guard<std::mutex> l(g_asyncRelayLock);
        g_asyncRelays.insert(relay);
    }
    // Until it is gone: a delivered answer's relay may still wait for its deferred delete.
    QObject::connect(relay, &QObject::destroyed, [](QObject* gone) {
        std::lock_guard<std::mutex> l(g_asyncRelayLock);
        g_asyncRelays.remove(gone);
    });
    QPointer<QObject> ctx(context);
    requestPool().start(vessar::platform::HandedOver([relay, ctx, host, port, json, raw, done = std::move(done)]() {
        jsonansw a;
        jsonrequest(host, port, json, a, raw);
        vessar::platform::RunQueuedOn(relay, [relay, ctx, a, done]() {
            if (ctx)
                done(a);
            relay->deleteLater();
        });
    }));
}

// ---- ExecServerCommand ----------------------------------------------------------------------

namespace {

bool g_commandBusy = false;
std::function<vessar::db::Session*()> g_commandDb;
std::mutex g_timingLock;
ControllerWaitTiming g_waitTiming;
std::function<bool(qint64)> g_controllerWaiter;

// Clears CommandBusy on every way out.
struct BusyGuard {
    BusyGuard() { g_commandBusy = true; }
    ~BusyGuard() { release(); }
    void release() { g_commandBusy = false; }
};

void noteDbError(const vessar::db::DbError& e)
{
    if (e.lostLink())
        vessar::session::state().setDbLost(true);
}

void deletePendingRow(qint64 id)
{
    vessar::db::Session* db = CommandDatabase();
    if (!db)
        return;
    try {
        db->exec(QStringLiteral("DELETE FROM fb_wtt WHERE id=:id"), {{QStringLiteral("id"), id}});
    } catch (const vessar::db::DbError& e) {
        // The row stays behind; the server ignores rows of commands it never took.
        qCWarning(lcSession) << "pending row" << id << "not removed:" << e.message();
        noteDbError(e);
    }
}

} // namespace

bool CommandBusy() { return g_commandBusy; }

void SetCommandDatabase(std::function<vessar::db::Session*()> provider) { g_commandDb = std::move(provider); }

vessar::db::Session* CommandDatabase() { return g_commandDb ? g_commandDb() : nullptr; }

void SetControllerWaiter(std::function<bool(qint64 pendingId)> waiter) { g_controllerWaiter = std::move(waiter); }

ControllerWaitTiming controllerWaitTiming()
{
    std::lock_guard<std::mutex> l(g_timingLock);
    return g_waitTiming;
}

void SetControllerWaitTiming(const ControllerWaitTiming& timing)
{
    std::lock_guard<std::mutex> l(g_timingLock);
    g_waitTiming = timing;
}

JsonMembers SplitServerCommand(const QString& command)
{
    JsonMembers members;
    if (command.isEmpty())
        return members;
    QStringList fields = command.split(QLatin1Char('|'));
    if (fields.size() > 1 && fields.last().isEmpty())
        fields.removeLast();
    constexpr int kMaxParams = 255;
    members.push_back({QStringLiteral("command"), fields.at(0)});
    for (qsizetype i = 1; i < fields.size() && i <= kMaxParams; ++i)
        members.push_back({QStringLiteral("param") + QString::number(i), fields.at(i)});
    return members;
}

namespace {

// The command with the access key, and once more after a new login when the server has forgotten
// the key. Any thread.
jsonansw ExchangeServerCommand(const JsonMembers& members)
{
    auto send = [&members](jsonansw& reply) {
        JsonMembers m = members;
        m.push_back({QStringLiteral("accesskey"), vessar::session::state().serverAccessKey()});
        jsonrequest(vessar::session::state().serverHost(), vessar::session::state().serverPort(), MakeJsonObjectText(m), reply);
    };

    jsonansw result;
    send(result);
    if (result.error.contains(QLatin1String("unknown accesskey"))) {
        // The server has forgotten this session: log in again once and resend.
        const auto [user, passHash] = vessar::session::state().operatorCredentials();
        const QString login = MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("login")},
                                                  {QStringLiteral("user"), user},
                                                  {QStringLiteral("password"), passHash},
                                                  {QStringLiteral("uniqueid"), vessar::session::state().sessionUniqueId()},
                                                  {QStringLiteral("client"), vessar::session::state().clientIdent()}});
        jsonansw relogin;
        jsonrequest(vessar::session::state().serverHost(), vessar::session::state().serverPort(), login, relogin);
        if (relogin.error.isEmpty()) {
            vessar::session::state().setServerAccessKey(relogin.answer);
            send(result);
        } else {
            result = relogin;
        }
    }

    return result;
}

} // namespace

ExecResult ExecServerCommand(const QString& command, bool wait, const QString& deviceId, jsonansw& answ,
                             int commandCode)
{
    if (g_commandBusy)
        return ExecResult::Busy;
    if (vessar::session::state().serverOffline())
        return ExecResult::Offline;
    const JsonMembers members = SplitServerCommand(command);
    if (members.isEmpty())
        return ExecResult::NoCommand;

    BusyGuard busy;

    // The pending row for a command the controller must confirm.
    qint64 pendingId = 0;
    if (wait && !deviceId.isEmpty() && commandCode != 0) {
        vessar::db::Session* db = CommandDatabase();
        if (!db) {
            answ.error = QStringLiteral("Нет соединения с базой данных: команда не отправлена");
            return ExecResult::DbFailed;
        }
        const qint64 id = MakeTimeId().toLongLong();
        try {
            db->exec(QStringLiteral("INSERT INTO fb_wtt (id,dev,comm,tm,st) VALUES (:v1,:v2,:v3,'now',0)"),
                     {{QStringLiteral("v1"), id}, {QStringLiteral("v2"), deviceId}, {QStringLiteral("v3"), commandCode}});
        } catch (const vessar::db::DbError& e) {
            noteDbError(e);
            answ.error = QStringLiteral("Ошибка записи в базу данных: команда не отправлена\n") + e.message();
            return ExecResult::DbFailed;
        }
        pendingId = id;
    }

    // The exchange (with a re-login) may take the request time-out two or three times over: it
    // runs on a worker while the window keeps painting and the event link's frames are handled.
    jsonansw result;
    RunOnWorkerAndWait([&members, &result] { result = ExchangeServerCommand(members); });

    if (result.error == QLatin1String(kExchangeFailedError)) {
        vessar::session::state().setServerOffline(true);
        busy.release();
        if (pendingId != 0)
            deletePendingRow(pendingId);
        answ.error = result.error;
        return ExecResult::Sent;
    }

    answ = result;
    busy.release();

    if (pendingId != 0) {
        if (!result.error.isEmpty() || result.answer == QLatin1String("error")) {
            // The server did not take the command: nothing to wait for.
            deletePendingRow(pendingId);
        } else {
            answ.error.clear();
            const bool done =
                g_controllerWaiter ? g_controllerWaiter(pendingId) : PendingCommandWait::waitFor(pendingId);
            answ.answer = done ? QStringLiteral("01") : QStringLiteral("00");
        }
    }
    return ExecResult::Sent;
}

} // namespace vessar::session
