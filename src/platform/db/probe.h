#pragma once
// A bounded connection test: attach to a database with a connect time-out and detach again.
#include "platform/db/db.h"

namespace vessar::db {

// Attaches to the database of the parameters (user, password, character set) with the given
// connect time-out in seconds (at least 1) and detaches at once. Throws DbError with the server's
// status vector when the attach fails or does not complete within the time-out.
void probeConnect(const ConnectionParams& params, int timeoutSec);

} // namespace vessar::db
