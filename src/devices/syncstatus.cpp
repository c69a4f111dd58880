/*
 * Builds the rows of the synchronisation status view. SyncStatusControllers supplies an id-to-name
 * map, and ParseSyncroStat splits the server's answer and looks names up in it. Both apply
 * ControllerVisible, so the map serves for names only and does not decide which rows appear.
 */
#include "devices/syncstatus.h"

#include "devices/devicetable.h"
#include "platform/text/network.h"
#include "session/dbconnections.h"

using vessar::db::Result;
using vessar::db::Session;

namespace vessar::devices {

QHash<QString, QString> SyncStatusControllers(Session& session)
{
    const Result r = vessar::session::DbQuery(session,
        QStringLiteral("SELECT id,name FROM fb_dvs WHERE SUBSTRING(id FROM 5 FOR 2)<>'FC'"));
    QHash<QString, QString> out;
    for (int i = 0; i < r.size(); ++i) {
        const QString id = r.value(i, 0).toString();
        if (ControllerVisible(id))
            out.insert(id, r.value(i, 1).toString());
    }
    return out;
}

QVector<SyncStatusRow> ParseSyncroStat(const QString& answer, const QHash<QString, QString>& visible)
{
    QVector<SyncStatusRow> rows;
    for (const QString& record : answer.split(QLatin1Char(';'))) {
        const QStringList f = record.split(QLatin1Char(','));
        // The empty piece after a closing ";" has one field and is dropped here too.
        if (f.size() != 6)
            continue;
        const QString id = f.at(0).trimmed();
        if (!ControllerVisible(id))
            continue;
        SyncStatusRow row;
        row.mac = vessar::text::FormatMac(id);
        row.name = visible.value(id);
        row.events = f.at(1);
        row.changes = f.at(2);
        // Only "1" means a pending full load. A record "id,3,0,1,12,text" gives events 3, changes
        // 0, "да" and the error "[12]text".
        row.fullLoad = f.at(3) == QLatin1String("1") ? QStringLiteral("да") : QStringLiteral("нет");
        if (!f.at(5).isEmpty())
            row.error = QLatin1Char('[') + f.at(4) + QLatin1Char(']') + f.at(5);
        rows << row;
    }
    return rows;
}

} // namespace vessar::devices
