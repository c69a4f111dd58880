#pragma once
// Where the local Firebird server is installed.
#include <QString>

namespace vessar::db {

// Folder of the installed Firebird server: $FIREBIRD when it names a folder, else the first
// existing one of /usr/lib/x86_64-linux-gnu/firebird/3.0 (Debian) and /opt/firebird; empty when
// none exists.
QString GetFirebirdInstancePath();

} // namespace vessar::db
