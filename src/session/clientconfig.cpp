/*
 * Holds one configuration object for the process, overlays it with an ini file and copies two of
 * its values to the session state, where the standard connection parameters find the password.
 */
#include "session/clientconfig.h"

#include "platform/text/inifile.h"
#include "session/sessionstate.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace vessar::session {

ClientConfig& clientConfig()
{
    static ClientConfig c;
    return c;
}

bool LoadClientConfig(const QString& path)
{
    ClientConfig& c = clientConfig();
    const bool exists = QFileInfo::exists(path);
    auto rd = [&](const char* key, QString& v) {
        // The present value is the fallback, so a second load builds on the first one's values.
        v = vessar::text::iniRead(path, QStringLiteral("client"), QString::fromLatin1(key), v);
    };
    rd("ClientIdent", c.clientIdent);
    rd("DbPassKey", c.dbPassKey);
    rd("LoginKey", c.loginKey);
    rd("DefaultDbPassword", c.defaultDbPassword);
    rd("DefaultAdminLogin", c.defaultAdminLogin);
    rd("DefaultAdminPassword", c.defaultAdminPassword);
    rd("RecoveryPublicKey", c.recoveryPublicKey);
    rd("CameraPassKey", c.cameraPassKey);
    // fingerprint readers
    rd("ReaderProvider", c.readerProvider);
    // Done without a file too, so that the defaults reach the session state.
    vessar::session::state().setClientIdent(c.clientIdent);
    vessar::session::state().setDbPassword(c.defaultDbPassword);
    return exists;
}

QString DefaultClientConfigPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/client.conf");
}

} // namespace vessar::session
