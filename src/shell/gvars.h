#pragma once
// The session state shared by every window: where the server is, the session's access key, who
// the operator is, where the databases are. The login window fills it; afterwards only the access
// key changes, always under LinkStateLock.
#include <QString>

#include <array>
#include <mutex>

namespace gvars {

extern QString ServerHost;          // "localhost"
extern quint16 ServerPort;          // 7713, command channel
extern quint16 EventPort;           // 7712, event and key-capture links
extern QString SessionUniqueId;     // 32 hex digits, sent as "uniqueid"
extern QString ClientIdent;         // from the client configuration
extern QString OperatorLogin;
extern QString OperatorPassHash;    // MD5 of the typed password, 32 upper-case hex digits
extern quint16 OperatorType;
extern QString OperatorSet;
extern QString OperatorSet2;
extern QString OperatorSet3;
extern QString DbLocation;          // server host ":" database folder
extern bool DbPathSlash;
extern QString DbPassword;          // default: the configured default database password
extern std::array<quint16, 5> ServerVersion;
extern QString SettingsDir;
extern bool NoStartProgress;
extern quint8 PhotoSizeFactor;
extern QString PropCaption1, PropCaption2, PropCaption3, PropCaption4;
extern QString VideoServerHost;
extern QString EventImageHost, EventImagePort;

// Guards ServerAccessKey and the link flags ServerOffline and DbLost.
std::mutex& LinkStateLock();

QString ServerAccessKey();
void SetServerAccessKey(const QString& key);
bool ServerOffline();
void SetServerOffline(bool on);
bool DbLost();
void SetDbLost(bool on);

// A fresh identifier of this client session: MD5 (hex) of a process-unique number, a random
// number in 0..65534 and the current minute, written as decimal texts without separators.
QString MakeSessionUniqueId();

// Back to the values before login (the configured defaults are applied by LoadClientConfig).
void ResetSessionState();

} // namespace gvars
