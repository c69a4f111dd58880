/*
 * Cuts a Trassir answer into JSON objects and picks the channels not yet known from such objects;
 * the first function's result is the second's input.
 */
#include "video/trassirchannels.h"

#include "video/log.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace vessar::video {

QVector<QJsonObject> ParseTrassirObjects(const QString& body)
{
    QVector<QJsonObject> out;
    bool open = false;
    QString text;
    for (QString line : body.split(QLatin1Char('\n'))) {
        line = line.trimmed().remove(QLatin1Char('\t'));
        // A lone brace restarts the text even while an object is open, so an unfinished object is
        // dropped.
        if (line == QLatin1String("{")) {
            open = true;
            text = line;
            continue;
        }
        if (!open)
            continue;
        // Only a bare brace is appended, not the line itself, so a trailing comma cannot spoil the
        // JSON.
        if (line.contains(QLatin1Char('}'))) {
            open = false;
            QJsonParseError err{};
            const QJsonDocument doc = QJsonDocument::fromJson((text + QLatin1Char('}')).toUtf8(), &err);
            if (err.error != QJsonParseError::NoError || !doc.isObject()) {
                qCWarning(lcVideo) << "Trassir object skipped, not JSON:" << err.errorString();
                continue;
            }
            out << doc.object();
            continue;
        }
        text += line;
    }
    return out;
}

QVector<TrassirChannel> NewTrassirChannels(const QVector<QJsonObject>& objects, const QSet<QString>& known)
{
    QVector<TrassirChannel> out;
    for (const QJsonObject& o : objects) {
        // A missing key reads as an empty string, so an object without a class is skipped.
        if (o.value(QStringLiteral("class")).toString() != QLatin1String("Channel"))
            continue;
        const QString guid = o.value(QStringLiteral("guid")).toString();
        if (known.contains(guid))
            continue;
        out << TrassirChannel{o.value(QStringLiteral("name")).toString(), guid};
    }
    return out;
}

} // namespace vessar::video
