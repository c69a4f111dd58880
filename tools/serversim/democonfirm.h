#pragma once
// The demo's passage confirmation requests: now and then a person stands at a reader whose
// controller is set to wait for the operator's answer (cfr_t1 for reader 1, cfr_t2 for reader 2,
// in seconds), and the server asks the observers to allow or deny the passage.
#include "serversim/eventlink.h"

#include <QStringList>
#include <QVector>

namespace vessar::db { class Session; }

namespace serversim {

struct DemoConfirmPoint {
    QString dvs;
    int reader = 1;
    int waitSeconds = 0;
};

// The readers of fb_dvs that ask for confirmation. Throws DbError.
QVector<DemoConfirmPoint> LoadDemoConfirmPoints(vessar::db::Session& db);

// A request at the point for the key (an entry at reader 1, an exit at reader 2), numbered cid.
ConfirmFrameFields DemoConfirmRequest(const DemoConfirmPoint& point, const QString& key, qint64 cid,
                                      const QDateTime& now);

// One request in this many demo events.
inline constexpr int kDemoConfirmEvery = 12;

} // namespace serversim
