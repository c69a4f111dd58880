#pragma once
// The IP cameras the installation stores for plain viewing: fb_cms for the video monitor and
// fb_ipc for the nine stream buttons that start the VLC media player.
#include "platform/db/db.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace vessar::video {

struct MonitorCamera {
    QString caption;  // "Камера " + cam
    QString url;
};
// Cameras of fb_cms with a stream address, by camera number.
QVector<MonitorCamera> LoadMonitorCameras(vessar::db::Session& main);

// The stream address of stream button `tag` (1..9); empty when its row is gone or has none.
QString LoadStreamButtonUrl(vessar::db::Session& main, int tag);
// The tags (1..9) that have a row in fb_ipc.
QVector<int> LoadStreamButtonTags(vessar::db::Session& main);

// The VLC media player's arguments for a stream: the address stays one argument.
QStringList VlcArguments(const QString& url);

} // namespace vessar::video
