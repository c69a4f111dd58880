#pragma once
// The server's side of the database page for the simulator: what the installation's server does
// after it has answered backup_now and startevnarch. A backup that ends well writes fb_bkp.lastr;
// a transfer creates the archive table ARCH_FB_EVN_<YYYYMMDDhhmmss>, registers it in
// FB_EVN_ARCH and moves every event before the requested date into it.
//
// The simulator answers backup_now itself (a task) and this behaviour answers startevnarch ("ok"
// or a refusal); it sees every request as it arrives and does the database work for them, either when process() is
// called or, while watching, on a timer of the thread that owns it (so it also runs while a
// modal window waits for the task). Work that meets the database down is dropped, as the server
// drops a job it cannot do; the next request finds the database again once it is back.
#include "serversim/databaselink.h"
#include "serversim/simtypes.h"

#include "platform/db/db.h"

#include <QDate>
#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace serversim {

class ArchiveBehaviour : public QObject {
    Q_OBJECT
public:
    ArchiveBehaviour(BehaviourHost& sim, const vessar::db::ConnectionParams& database, QObject* parent = nullptr);
    ~ArchiveBehaviour() override;

    // How far a transfer gets before the server stops working on it.
    enum class TransferStage {
        Complete,    // events moved, COMPLEATE 1 with counts and times
        Started,     // table created and registered with COMPLEATE 0, nothing moved
        InProgress,  // as Started, COMPLEATE set to the day reached (progressDay)
    };
    void setTransferStage(TransferStage stage, const QDate& progressDay = {});

    // The next startevnarch is answered with this reply instead of "ok", and no transfer runs.
    // (Refusals scripted on the simulator directly would not be known here.)
    void refuseNextTransfer(const Reply& reply);

    // How the next backups end: the simulator's task script and whether lastr is written.
    enum class BackupEnd { Done, Failed, Never };
    void setBackupEnd(BackupEnd end, const QString& failureCode = QStringLiteral("0A"));

    // Handles the requests that arrived since the last call. Returns how many it handled.
    int process();
    void startWatching(int intervalMs = 5);
    void stopWatching();

    // Archive tables created so far, in order.
    QStringList createdTables() const { return m_tables; }
    // Moment used for the next table name (default: now); tests fix it.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

private:
    void transfer(const QString& dateCode);
    void transferInto(vessar::db::Session& db, const QString& name, const QDateTime& before, const QDate& day);
    void backupDone();

    BehaviourHost& m_sim;
    DatabaseLink m_db;
    QTimer m_timer;
    int m_registration = 0;
    QMutex m_lock; // the fields below are filled on the server thread
    QList<Request> m_arrived; // startevnarch and backup_now requests not yet handled
    QList<Reply> m_refusals;  // the next startevnarch replies
    int m_refusing = 0;       // refused startevnarch requests that run no transfer
    TransferStage m_stage = TransferStage::Complete;
    QDate m_progressDay;
    BackupEnd m_backupEnd = BackupEnd::Done;
    QStringList m_tables;
    std::function<QDateTime()> m_clock;
};

} // namespace serversim
