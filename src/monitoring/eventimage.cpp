/*
 * Fetches an event's picture over HTTP and sorts the reply into a kind, which EventImageMessage
 * turns into the operator's text.
 */
#include "monitoring/eventimage.h"

#include "platform/net/httpget.h"

#include <QUrl>

namespace vessar::monitoring {

EventImage FetchEventImage(const QString& host, const QString& port, const QString& eventId, int timeoutMs)
{
    EventImage out;
    // The id is percent-encoded so that characters such as "&" or "#" stay part of the img value.
    const vessar::net::HttpReply r = vessar::net::HttpGet(
        QStringLiteral("http://%1:%2/?img=%3").arg(host, port, QString::fromLatin1(QUrl::toPercentEncoding(eventId))), timeoutMs);
    // The kind is still its initial NoAnswer here.
    if (!r.answered)
        return out;
    out.status = r.status;
    if (r.status == 200) {
        // Lower-casing makes the match independent of the server's spelling; any other type with
        // status 200 counts as a bad format and its body is not kept.
        if (r.headers.toLower().contains("image/jpeg")) {
            out.kind = EventImage::Kind::Picture;
            out.jpeg = r.body;
        } else {
            out.kind = EventImage::Kind::BadFormat;
        }
    } else {
        out.kind = r.status == 404 ? EventImage::Kind::NotFound : EventImage::Kind::HttpError;
    }
    return out;
}

QString EventImageMessage(const EventImage& image)
{
    switch (image.kind) {
    case EventImage::Kind::BadFormat: return QStringLiteral("Ошибка: Неверный формат файла.");
    case EventImage::Kind::NotFound: return QStringLiteral("Ошибка: Фото события не найдено.");
    case EventImage::Kind::HttpError: return QStringLiteral("Ошибка HTTP. Код: ") + QString::number(image.status);
    case EventImage::Kind::NoAnswer: return QString::fromUtf8(kEventImageUnreachableText);
    case EventImage::Kind::Picture: break;
    }
    return {};
}

} // namespace vessar::monitoring
