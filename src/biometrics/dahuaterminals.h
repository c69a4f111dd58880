#pragma once
// The Dahua terminal register's own part of the page save: a new terminal starts as holding every
// change queued so far (its people reach it by a full synchronisation).
#include <QtGlobal>

namespace vessar::db { class Session; }

namespace vessar::biometrics {

// "max(id)" of DAHUA_AUTOSYNC read as a 64-bit number; 0 for an empty queue or when the read fails
// (logged).
qint64 DahuaNewTerminalMark(vessar::db::Session& mainDb);

} // namespace vessar::biometrics
