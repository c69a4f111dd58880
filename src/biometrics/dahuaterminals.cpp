#include "biometrics/dahuaterminals.h"

#include "biometrics/log.h"
#include "platform/db/db.h"
#include "session/dbconnections.h"

namespace vessar::biometrics {

qint64 DahuaNewTerminalMark(vessar::db::Session& mainDb)
{
    try {
        const vessar::db::Result r = vessar::session::DbQuery(mainDb, QStringLiteral("SELECT max(id) FROM DAHUA_AUTOSYNC"));
        if (r.isEmpty())
            return 0;
        bool ok = false;
        const qint64 v = r.value(0, 0).toString().toLongLong(&ok);
        return ok ? v : 0;
    } catch (const vessar::db::DbError& e) {
        // The mark only spares a full synchronisation's work; a new terminal still gets its rows.
        qCWarning(lcBiometrics) << "newest queued Dahua change not read, new terminals start at 0:" << e.message();
        return 0;
    }
}

} // namespace vessar::biometrics
