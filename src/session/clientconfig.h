#pragma once
// The client's own configuration (client.conf beside the program): values the installation's
// server must agree with, and defaults for a fresh installation. Nothing here is shown or logged.
#include <QString>

namespace vessar::session {

struct ClientConfig {
    QString clientIdent = QStringLiteral("5A3C9E1F0B7D4E2A8C6F1D3B9E0A7C42");
    QString dbPassKey = QStringLiteral("KEY12345678DBP");        // key string of the database password
    QString loginKey = QStringLiteral("KEY12345678AUTOLOGIN");    // key string of the saved login
    QString defaultDbPassword = QStringLiteral("masterkey");
    QString defaultAdminLogin = QStringLiteral("admin");
    QString defaultAdminPassword = QStringLiteral("admin");
    QString recoveryPublicKey;                                    // maker's Ed25519 key, hex
    QString cameraPassKey = QStringLiteral("CAM20481632PWD");     // key string of stored camera passwords
    // Fingerprint readers: the provider library (absolute, or relative to the program's folder);
    // empty: no provider installed.
    QString readerProvider;
};

// The configuration in force (defaults until LoadClientConfig has read a file).
ClientConfig& clientConfig();
// Reads [client] of the file; missing keys keep their defaults. Sets vessar::session::state().clientIdent() and
// vessar::session::state().dbPassword(). Returns false when the file does not exist.
bool LoadClientConfig(const QString& path);
// client.conf beside the program.
QString DefaultClientConfigPath();

} // namespace vessar::session
