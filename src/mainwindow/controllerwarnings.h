#pragma once
// The warnings list of the status bar: what the operator should know about the controllers.
#include <QString>

namespace vessar::db { class Session; }

namespace vessar::mainwindow {

// One line per controller in no access scheme, then one per controller that may hold stale data,
// each ending with CRLF. Throws DbError.
QString WarningsListText(vessar::db::Session& db);

} // namespace vessar::mainwindow
