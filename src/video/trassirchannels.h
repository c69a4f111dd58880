#pragma once
// The channel list of a Trassir server ("/objects/"): the answer is a text of JSON objects, one
// key per line, which is read line by line rather than as one JSON document.
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QVector>

namespace vessar::video {

// The objects of the answer in their order. Lines are trimmed and lose their tabs; "{" opens an
// object, a line holding "}" closes it ("}," too). An object whose text is not valid JSON is left
// out (and logged), the listing goes on.
QVector<QJsonObject> ParseTrassirObjects(const QString& body);

struct TrassirChannel {
    QString name;
    QString guid;
};
// The objects of class "Channel" whose guid is not among `known` (the register's rows, whatever
// their state), in answer order.
QVector<TrassirChannel> NewTrassirChannels(const QVector<QJsonObject>& objects, const QSet<QString>& known);

} // namespace vessar::video
