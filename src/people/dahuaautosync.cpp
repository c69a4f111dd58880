/*
 * Appends one row per call to dahua_autosync, stamped with the database server's time; the shorter
 * overload takes the table's presence from the workstation state and hands the rest on unchanged.
 */
#include "people/dahuaautosync.h"

#include "session/sessionstate.h"

namespace vessar::people {

void QueueDahuaAutosync(vessar::db::Session& main, bool tableExists, int utype, int flag1, qint64 uid)
{
    if (!tableExists || uid == 0)
        return;
    main.exec(QStringLiteral("INSERT INTO dahua_autosync (dt,uid,utype,flag1) VALUES (CURRENT_TIMESTAMP,:v2,:v3,:v4)"),
              vessar::db::Params{{QStringLiteral("v2"), uid}, {QStringLiteral("v3"), utype}, {QStringLiteral("v4"), flag1}});
}

void QueueDahuaAutosync(vessar::db::Session& main, int utype, int flag1, qint64 uid)
{
    QueueDahuaAutosync(main, vessar::session::state().workstation().DahuaAutoSyncExists, utype, flag1, uid);
}

} // namespace vessar::people
