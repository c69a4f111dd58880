/*
 * Reads stored stream addresses from two tables and builds the player's arguments; each loader
 * runs one query and keeps no state.
 */
#include "video/ipcameras.h"

#include "session/dbconnections.h"

namespace vessar::video {

QVector<MonitorCamera> LoadMonitorCameras(vessar::db::Session& main)
{
    QVector<MonitorCamera> out;
    const auto r = vessar::session::DbQuery(main, QStringLiteral("SELECT cam,dvs,url FROM fb_cms ORDER BY cam"));
    for (int i = 0; i < r.size(); ++i) {
        const QString url = r.value(i, 2).toString();
        // A row without an address is skipped, so the list can be shorter than the table.
        if (!url.isEmpty())
            out << MonitorCamera{QStringLiteral("Камера ") + r.value(i, 0).toString(), url};
    }
    return out;
}

QString LoadStreamButtonUrl(vessar::db::Session& main, int tag)
{
    const auto r = vessar::session::DbQuery(main, QStringLiteral("SELECT * FROM fb_ipc WHERE id=:id"),
                                            vessar::db::Params{{QStringLiteral("id"), tag}});
    // The column is found by name because SELECT * fixes no order; a missing column gives an empty
    // address, as a missing row does.
    const int col = r.column(QStringLiteral("url"));
    return r.isEmpty() || col < 0 ? QString() : r.value(0, col).toString();
}

QVector<int> LoadStreamButtonTags(vessar::db::Session& main)
{
    QVector<int> tags;
    const auto r = vessar::session::DbQuery(main, QStringLiteral("SELECT * FROM fb_ipc ORDER BY id"));
    const int col = r.column(QStringLiteral("id"));
    // A negative column index ends the loop before it starts.
    for (int i = 0; col >= 0 && i < r.size(); ++i) {
        const int id = r.value(i, col).toInt();
        if (id >= 1 && id <= 9)
            tags << id;
    }
    return tags;
}

QStringList VlcArguments(const QString& url)
{
    return {url, QStringLiteral("--qt-minimal-view"), QStringLiteral("--video-on-top")};
}

} // namespace vessar::video
