#pragma once
// The face picture of a terminal event from the event-image server: GET
// "http://<host>:<port>/?img=<event id>", a JPEG with status 200, 404 when the server has none.
#include <QByteArray>
#include <QString>

namespace vessar::monitoring {

struct EventImage {
    enum class Kind { Picture, NoAnswer, BadFormat, NotFound, HttpError };
    Kind kind = Kind::NoAnswer;
    long status = 0;
    QByteArray jpeg;
};

// Blocking (run it off the user-interface thread).
EventImage FetchEventImage(const QString& host, const QString& port, const QString& eventId, int timeoutMs = 5000);
// The operator's message for every kind but Picture (and NoAnswer, which asks for the server).
QString EventImageMessage(const EventImage& image);

inline constexpr char kEventImageUnreachableText[] = "Не удалось подключиться к серверу событий.";

} // namespace vessar::monitoring
