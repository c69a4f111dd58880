#include "platform/db/instancepath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace vessar::db {

QString GetFirebirdInstancePath()
{
    // $FIREBIRD is the server's own way of naming its root folder; otherwise the usual install
    // places of the Debian package and of the upstream installer.
    QStringList candidates;
    const QString env = qEnvironmentVariable("FIREBIRD");
    if (!env.isEmpty())
        candidates << env;
    candidates << QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0") << QStringLiteral("/opt/firebird");
    for (const QString& dir : candidates)
        if (QFileInfo(dir).isDir())
            return QDir::cleanPath(dir);
    return {};
}

} // namespace vessar::db
