#pragma once
// The server's side of the change queue for the simulator: as the installation's server does, it
// works off fb_upd entry by entry in the order of their ids, records every change it has taken,
// brings each controller's fb_dvs.last_upd_id up to the newest entry taken, and ends requested
// full loads (rel 2 becomes 0). A key change (type 3, added or changed) whose number is no key
// of fb_key is taken and flagged, as the server reports such an entry.
//
// It works when process() is called or, while watching, on a timer of the thread that owns it.
// Work that meets the database down is dropped and done on a later round.
#include "serversim/databaselink.h"

#include "platform/db/db.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

namespace serversim {

struct TakenChange {
    qint64 id = 0;
    int type = 0;     // type_upd
    QString idUpd;    // id_upd
    int flag = 0;     // flag_upd
    bool unknownKey = false;
    bool operator==(const TakenChange&) const = default;
    // "type/id/flag", the form tests compare.
    QString text() const { return QStringLiteral("%1/%2/%3").arg(type).arg(idUpd).arg(flag); }
};

class ChangeQueueWorker : public QObject {
    Q_OBJECT
public:
    explicit ChangeQueueWorker(const vessar::db::ConnectionParams& database, QObject* parent = nullptr);
    ~ChangeQueueWorker() override;

    // Takes every entry newer than the last one taken. Returns how many it took.
    int process();
    void startWatching(int intervalMs = 5);
    void stopWatching();

    // Whether requested full loads end (rel 2 -> 0) when the queue is worked off; default yes.
    void setFinishFullLoads(bool on) { m_finishFullLoads = on; }

    QList<TakenChange> taken() const { return m_taken; }
    QStringList takenTexts() const;
    void clearTaken() { m_taken.clear(); }
    qint64 lastTakenId() const { return m_lastId; }

signals:
    void changesTaken(int count);

private:
    DatabaseLink m_db;
    QTimer m_timer;
    QList<TakenChange> m_taken;
    qint64 m_lastId = 0;
    bool m_finishFullLoads = true;
};

} // namespace serversim
