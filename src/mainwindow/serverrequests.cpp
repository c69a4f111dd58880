/*
 * Builds the JSON texts of the getserverinfo and bye requests and turns the reply to the former
 * into a message for display. Nothing is sent here: the caller passes in the session's keys and
 * the reply it received.
 */
#include "mainwindow/serverrequests.h"

#include "session/keepalivethread.h"
#include "session/servercommands.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace vessar::session;

namespace vessar::mainwindow {

QString ServerInfoRequestText(const QString& accessKey)
{
    return MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("getserverinfo")},
                               {QStringLiteral("accesskey"), accessKey}});
}

std::optional<QString> ServerInfoText(const jsonansw& reply, const QString& clientVersion, const QString& cuid)
{
    // An answer of nothing but whitespace counts as empty.
    if (!reply.error.isEmpty() || reply.answer.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.answer.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // Accepts a version sent as a string or as a number. A missing field or one of another type
    // gives an empty text, so the message keeps its line with no value instead of being dropped as
    // a whole.
    auto field = [&](const char* name) {
        const QJsonValue v = o.value(QLatin1String(name));
        return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble()) : QString();
    };
    // Lines are separated by CR LF, with no line break after the last one.
    return QStringLiteral("Версия клиента: ") + clientVersion + QStringLiteral("\r\nВерсия сервера: ")
        + field("server_version") + QStringLiteral("\r\nВерсия Firebird: ") + field("fb_version")
        + QStringLiteral("\r\nCUID: ") + cuid;
}

QString ByeRequestText(const QString& uniqueId, const QString& accessKey)
{
    return MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("bye")},
                               {QStringLiteral("uniqueid"), uniqueId},
                               {QStringLiteral("accesskey"), accessKey}});
}

QString ClientVersionText()
{
    return GetFileVersionText();
}

} // namespace vessar::mainwindow
