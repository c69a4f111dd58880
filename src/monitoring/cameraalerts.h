#pragma once
// The camera bindings of the controllers (linia_cdv, trassir_cdv): which camera each reader and
// the break-in alarm show, and how long. A controller may have several rows; the newest wins.
#include "platform/db/db.h"

#include <QHash>
#include <QString>

namespace vessar::monitoring {

struct CameraAlert {
    QString dvs;
    QString rd1, rd1w, rd2, rd2w, alr, alrw; // camera ids and their wait texts, as stored
    int cwtc1 = 0, cwtc2 = 0, cwtca = 0;
};

enum class VideoSystem { Linia, Trassir };

// "SELECT dvs,rd1,rd1w,rd2,rd2w,alr,alrw,cwtc1,cwtc2,cwtca FROM <linia|trassir>_cdv ORDER by
// chge DESC", one record per controller from its newest row. Throws DbError.
QHash<QString, CameraAlert> LoadCameraAlerts(vessar::db::Session& main, VideoSystem system);

} // namespace vessar::monitoring
