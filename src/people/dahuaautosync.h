#pragma once
// The queue of people the server pushes to the Dahua terminals (dahua_autosync, made by the
// server; DahuaAutoSyncExists of the workstation state says whether it was there at start-up).
// The client only appends: the server applies each row to every terminal whose LAST_UPD_ID is
// below it.
#include "platform/db/db.h"

namespace vessar::people {

enum DahuaSyncType : int { DahuaPersonChanged = 1, DahuaPersonDeleted = 2 };

// "INSERT INTO dahua_autosync (dt,uid,utype,flag1) VALUES (CURRENT_TIMESTAMP,:v2,:v3,:v4)" when
// the table exists; nothing for person id 0. Runs in the session's open transaction, if any; a
// database error goes to the caller.
void QueueDahuaAutosync(vessar::db::Session& main, bool tableExists, int utype, int flag1, qint64 uid);
// The same with the table's presence as found when the main window was made.
void QueueDahuaAutosync(vessar::db::Session& main, int utype, int flag1, qint64 uid);

} // namespace vessar::people
