/*
 * Reads the camera table of the chosen video system once and returns a hash from controller id to
 * its camera settings.
 */
#include "monitoring/cameraalerts.h"

namespace vessar::monitoring {

QHash<QString, CameraAlert> LoadCameraAlerts(vessar::db::Session& main, VideoSystem system)
{
    // The table name is spliced into the SQL because a name cannot be a bound parameter; it comes
    // from two fixed literals.
    const QString table = system == VideoSystem::Linia ? QStringLiteral("linia_cdv") : QStringLiteral("trassir_cdv");
    const vessar::db::Result r = main.query(
        QStringLiteral("SELECT dvs,rd1,rd1w,rd2,rd2w,alr,alrw,cwtc1,cwtc2,cwtca FROM %1 ORDER by chge DESC").arg(table));
    QHash<QString, CameraAlert> out;
    for (const vessar::db::Row& row : r.rows) {
        const QString dvs = row.value(0).toString().trimmed();
        // Rows arrive in descending chge order, so the first one met for a trimmed id is kept;
        // without this test insert would overwrite it with an older row.
        if (out.contains(dvs))
            continue; // an older binding of a controller already seen
        CameraAlert a;
        a.dvs = dvs;
        a.rd1 = row.value(1).toString();
        a.rd1w = row.value(2).toString();
        a.rd2 = row.value(3).toString();
        a.rd2w = row.value(4).toString();
        a.alr = row.value(5).toString();
        a.alrw = row.value(6).toString();
        a.cwtc1 = row.value(7).toInt();
        a.cwtc2 = row.value(8).toInt();
        a.cwtca = row.value(9).toInt();
        out.insert(dvs, a);
    }
    return out;
}

} // namespace vessar::monitoring
