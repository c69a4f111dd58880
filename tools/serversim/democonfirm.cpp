#include "serversim/democonfirm.h"

#include "platform/db/db.h"

namespace serversim {

QVector<DemoConfirmPoint> LoadDemoConfirmPoints(vessar::db::Session& db)
{
    QVector<DemoConfirmPoint> out;
    const vessar::db::Result r =
        db.query(QStringLiteral("SELECT id, cfr_t1, cfr_t2 FROM fb_dvs WHERE cfr_t1>0 OR cfr_t2>0 ORDER BY id"));
    for (int i = 0; i < r.size(); ++i) {
        const QString dvs = r.value(i, 0).toString().trimmed();
        for (int reader : {1, 2}) {
            const int wait = r.value(i, reader).toInt();
            if (wait > 0)
                out.push_back({dvs, reader, wait});
        }
    }
    return out;
}

ConfirmFrameFields DemoConfirmRequest(const DemoConfirmPoint& point, const QString& key, qint64 cid,
                                      const QDateTime& now)
{
    ConfirmFrameFields c;
    c.time = now;
    c.dvs = point.dvs;
    c.wait = point.waitSeconds;
    c.oldwait = point.waitSeconds * 10;
    c.key = key;
    c.reader = point.reader;
    c.direction = point.reader == 1 ? 1 : 0;
    c.cid = QString::number(cid);
    return c;
}

} // namespace serversim
