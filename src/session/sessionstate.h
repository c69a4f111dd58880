#pragma once
// The state of this client session: where the server is, the session's access key, who the
// operator is, where the databases are, and the workstation's switches found when the main
// window is made. The application owns one SessionState (see install()); every module reads it
// through state().
//
// Worker threads read the session values (login, password digest, server key, offline flag and
// the rest), so each of them is read and written under one lock and handed out as a copy. The
// workstation part is filled on the user-interface thread while the main window is made and only
// read afterwards; it is not for worker threads.
#include "session/workstationstate.h"

#include <QString>
#include <QStringList>

#include <array>
#include <utility>
#include <mutex>

namespace vessar::session {

using ServerVersionNumbers = std::array<quint16, 5>;

class SessionState {
public:
    SessionState();
    QString serverHost() const;  // installation server host
    void setServerHost(const QString& value);
    quint16 serverPort() const;  // command channel
    void setServerPort(quint16 value);
    quint16 eventPort() const;  // event and key-capture links
    void setEventPort(quint16 value);
    QString sessionUniqueId() const;  // 32 hex digits, sent as "uniqueid"
    void setSessionUniqueId(const QString& value);
    QString clientIdent() const;  // from the client configuration
    void setClientIdent(const QString& value);
    QString operatorLogin() const;
    void setOperatorLogin(const QString& value);
    QString operatorPassHash() const;  // MD5 of the typed password, 32 upper-case hex digits
    void setOperatorPassHash(const QString& value);
    quint16 operatorType() const;
    void setOperatorType(quint16 value);
    QString operatorSet() const;
    void setOperatorSet(const QString& value);
    QString operatorSet2() const;
    void setOperatorSet2(const QString& value);
    QString operatorSet3() const;
    void setOperatorSet3(const QString& value);
    QString dbLocation() const;  // server host ":" database folder
    void setDbLocation(const QString& value);
    bool dbPathSlash() const;
    void setDbPathSlash(bool value);
    QString dbPassword() const;  // default: the configured default database password
    void setDbPassword(const QString& value);
    ServerVersionNumbers serverVersion() const;
    void setServerVersion(const ServerVersionNumbers& value);
    QString settingsDir() const;
    void setSettingsDir(const QString& value);
    bool noStartProgress() const;
    void setNoStartProgress(bool value);
    quint8 photoSizeFactor() const;
    void setPhotoSizeFactor(quint8 value);
    QString propCaption1() const;  // captions of the four person properties
    void setPropCaption1(const QString& value);
    QString propCaption2() const;
    void setPropCaption2(const QString& value);
    QString propCaption3() const;
    void setPropCaption3(const QString& value);
    QString propCaption4() const;
    // The four captions in order, read under one lock.
    QStringList propCaptions() const;
    void setPropCaption4(const QString& value);
    QString videoServerHost() const;
    void setVideoServerHost(const QString& value);
    QString eventImageHost() const;
    void setEventImageHost(const QString& value);
    QString eventImagePort() const;
    void setEventImagePort(const QString& value);
    QString serverAccessKey() const;  // the session's access key; changes on every re-login
    void setServerAccessKey(const QString& value);
    bool serverOffline() const;  // the server did not answer; the keep-alive logs in again
    void setServerOffline(bool value);
    bool dbLost() const;  // the database link is lost; the link monitor reconnects
    void setDbLost(bool value);
    bool eventClientConnected() const;  // the event link is open
    void setEventClientConnected(bool value);
    bool captureKeyClientConnected() const;  // the key-capture link is open
    void setCaptureKeyClientConnected(bool value);

    // The workstation's switches, options and the operator's limits (user-interface thread).
    WorkstationState& workstation() { return m_workstation; }
    const WorkstationState& workstation() const { return m_workstation; }

    // The operator's login and password digest together, so that a worker that logs in again
    // never reads the new login with the old digest (or the other way round).
    void setOperatorCredentials(const QString& login, const QString& passHash);
    std::pair<QString, QString> operatorCredentials() const;

    // Back to the values before login (the configured defaults are applied by LoadClientConfig);
    // the settings folder and the client identifier stay.
    void reset();

    // Makes `state` the one state() returns (the application's own object); nullptr goes back to
    // the process-wide default object.
    static void install(SessionState* state);

private:
    mutable std::mutex m_lock;
    QString m_serverHost;
    quint16 m_serverPort;
    quint16 m_eventPort;
    QString m_sessionUniqueId;
    QString m_clientIdent;
    QString m_operatorLogin;
    QString m_operatorPassHash;
    quint16 m_operatorType;
    QString m_operatorSet;
    QString m_operatorSet2;
    QString m_operatorSet3;
    QString m_dbLocation;
    bool m_dbPathSlash;
    QString m_dbPassword;
    ServerVersionNumbers m_serverVersion;
    QString m_settingsDir;
    bool m_noStartProgress;
    quint8 m_photoSizeFactor;
    QString m_propCaption1;
    QString m_propCaption2;
    QString m_propCaption3;
    QString m_propCaption4;
    QString m_videoServerHost;
    QString m_eventImageHost;
    QString m_eventImagePort;
    QString m_serverAccessKey;
    bool m_serverOffline;
    bool m_dbLost;
    bool m_eventClientConnected;
    bool m_captureKeyClientConnected;
    WorkstationState m_workstation;
};

// The session state the application installed (a process-wide default until then).
SessionState& state();

// A fresh identifier of this client session: MD5 (hex) of a process-unique number, a random
// number in 0..65534 and the current minute, written as decimal texts without separators.
QString MakeSessionUniqueId();

} // namespace vessar::session
