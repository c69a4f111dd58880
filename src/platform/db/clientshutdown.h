#pragma once
// The Firebird client library answers SIGTERM and SIGINT with handlers of its own that shut the
// library down from a thread of its own, ending every attachment of the process at once. A
// program whose own handler closes its connections would then meet ended attachments, and a
// detach failing in SOCI's destructor ends the process.

namespace vessar::db {

// While on, the library's shut-down on a signal is refused (its shut-down at exit is not): the
// program's close sequence detaches the connections itself. Thread-safe.
void LeaveTerminationSignalsToTheProgram(bool leave);
// How many signal shut-downs of the client library have been refused so far.
int RefusedSignalShutdowns();

} // namespace vessar::db
