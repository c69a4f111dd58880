#pragma once
// The change queue fb_upd that the installation's server works off, the pending-load state of
// the controllers (the bar warn_panel2 with its button and the warning flags), the background
// controller check (WarningCheckThread), and the two full-load requests.
#include "platform/db/db.h"

#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

namespace vessar::devices {

// One change waiting to be queued.
struct upd {
    quint8 type_upd = 0;
    QString id_upd;
    quint8 flag_upd = 0;
};

// type_upd: what changed.
enum UpdType : int {
    UpdTimeMode = 1,    // id_upd: fb_trg.id2
    UpdSchedule = 2,    // fb_gra.id2
    UpdKey = 3,         // key number as text
    UpdZones = 4,       // always "100"
    UpdController = 5,  // controller id
    UpdRoomOwners = 6,  // controller id
};
// flag_upd
enum UpdFlag : int { UpdAddedOrChanged = 1, UpdDeleted = 2 };

// Queues one change on the session: with replace, first "DELETE FROM fb_upd WHERE type_upd=:v1
// AND id_upd=:v2", then "INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) VALUES
// (:v1,:v2,:v3,'now')". Both run in the session's open transaction, or in one transaction of
// their own, so a failed insert never leaves the old entry deleted. Throws DbError.
void QueueServerChangeOn(vessar::db::Session& session, int type_upd, const QString& id_upd, int flag_upd, bool replace);

// A run's changes of one type queued without a delete per change (the queue has no index on the
// queued id, so each delete reads the whole queue): the waiting entries of the run's ids deleted
// first, a hundred ids per statement, then the new entries written in order, up to a thousand per
// statement; `everyHundred` runs once for every hundred written. Which ids have an entry waiting:
// `waitingIds` when given (a run over many blocks reads them once with WaitingQueueIds before its
// first block and passes the set to every block, which keeps it current: the ids deleted go out,
// the ids queued come in), else for a hundred ids or fewer every id (one delete naming them), else
// one read of the queue. The rows are those QueueServerChangeOn with replace leaves for each change in turn: an id
// listed twice keeps its last flag, queued at its last place. Runs in the session's open
// transaction; throws DbError.
struct QueuedChange {
    QString id;
    int flag = UpdAddedOrChanged;
};
void QueueServerChangesOn(vessar::db::Session& session, int type_upd, const QVector<QueuedChange>& changes,
                          const std::function<void()>& everyHundred = {}, QSet<QString>* waitingIds = nullptr);
// The same for changes of several types, in their order (each type and id at its last place;
// the waiting entries of a type named, or found by one read of the queue for more than a hundred).
void QueueServerChangesOn(vessar::db::Session& session, const QVector<upd>& changes);
// The ids of the entries of the type waiting in the queue.
QSet<QString> WaitingQueueIds(vessar::db::Session& session, int type_upd);
// "WITH RECURSIVE ... " naming the rows r (n) of the numbers 0..1023 in order, for a statement that
// writes a block of rows cut from texts passed as parameters (cut to the block's rows by
// "r.n < count"). The parameter `countParam` (the block's count once more) keeps a small block's
// rows few: 10 rows are cut from 100 numbers, not from 1 024.
QString BlockRowNumbers(const QString& countParam);
// The waiting entries of the type with these ids deleted, a hundred ids per statement.
void DeleteWaitingEntries(vessar::db::Session& session, int type_upd, const QStringList& ids);
// The same on the main connection, then waitupdate() while the pending-load bar is hidden.
void QueueServerChange(int type_upd, const QString& id_upd, int flag_upd, bool replace);
// What QueueServerChange does after queuing, for writers that queued inside their own
// transaction: waitupdate() unless the pending-load bar is shown (then the next background check
// refreshes the state).
void RefreshPendingLoadAfterQueue();

// ---- Pending-load state ---------------------------------------------------------------------

struct PendingLoadState {
    bool pending = false;         // some active controller waits for a load or has stale data
    bool fullLoadNeeded = false;  // the lowest pending rel is 1
    bool operator==(const PendingLoadState&) const = default;
};

// The pending-load test on the session (controllers whose id has "FC" at characters 5-6 never
// count). Throws DbError.
PendingLoadState PendingLoadTest(vessar::db::Session& session);

// Recomputes the state on the main connection, stores WarnPendingUpdates and WarnFullLoadNeeded
// together and shows the bar (with the button only while a full load is needed) or hides
// it (the button then keeps its state). Throws DbError.
PendingLoadState waitupdate();

// ---- The background check -------------------------------------------------------------------

// One check on a connection of its own (opened under DbConnectLock): WarnHasWarnings when the
// warnings list (WarningsListText: controllers in no access scheme, controllers with stale data)
// has a line, then the pending-load test; the three flags are written together. Any failure leaves them as they were
// and gives false. Does not touch WarnCheckRunning.
bool RunWarningCheck(const vessar::db::ConnectionParams& params);

// Starts a WarningCheckThread with the parameters of the main connection unless a check is running
// (WarnCheckRunning is set here, before the thread starts, so two ticks never start two checks).
// Returns false when one was running.
bool StartWarningCheck();
bool StartWarningCheck(const vessar::db::ConnectionParams& params);
// Makes the warning tick of the main window start the check (SetWarningCheckStarter).
void RegisterWarningCheck();

// ---- Full loads -----------------------------------------------------------------------------

// True when the operator may request full loads (not an observer or type 4, not a type 2 whose
// first right says no); otherwise "Недостаточно прав для полной загрузки данных в контроллеры"
// (caption "Ограничение") is shown and the result is false. Every road to a full load asks it.
bool CheckFullLoadRight();

// "Начать полную загрузку данных" (the button AdvGlowButton57): refused while the server is
// offline or for an operator without the right; after the operator's Yes, "UPDATE fb_dvs SET
// rel=2 WHERE rel=1", WarnFullLoadNeeded cleared and the button hidden. Returns true when the
// update ran. Throws DbError.
bool RequestFullLoad();

// The full load of one controller after its key capacity test; ask shows the confirmation.
// Returns true when the load was requested ("UPDATE fb_dvs SET rel=2 WHERE id=:id", then
// waitupdate()). Throws DbError.
bool fullupdatedvs(const QString& id, bool ask);

} // namespace vessar::devices
