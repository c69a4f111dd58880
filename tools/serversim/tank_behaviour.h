#pragma once
// The server's Tank terminal side for the simulator: the "tank" command (getdvsstatus with the
// login under "user", getdvsability answering the face database size as
// <MaxFaceDatabaseNumber type="uint32">, gettime, restart, clearall, clearuser, adduser with the
// person first and the key number second, fullsync), each answered "task" and carried out behind
// gettask; failures carry "tank_error". A terminal holds persons, each with one key number and
// his face photo. fullsync reads the databases as the server does (the people with a key that is
// not a guest key and access through the controller, their first key, their Tank photo marked
// for access) and reports one block of counters (12 digits); a photo larger than the terminal
// takes fails its person, and so does a person beyond the face database size.
#include "serversim/simtypes.h"
#include "serversim/terminaltasks.h"

#include "platform/db/db.h"

#include <QString>

#include <memory>
#include <optional>

namespace serversim {

using TankStores = FaceUserStores;

// Scripts and pacing (setScript, setShortTaskPolls, setFullSyncPace, ...) as every family's.
class TankBehaviour : public TerminalFamilyBehaviour {
public:
    TankBehaviour(BehaviourHost& sim, const std::optional<vessar::db::ConnectionParams>& mainDb = std::nullopt,
                  const std::optional<vessar::db::ConnectionParams>& imageDb = std::nullopt);

    static QString familyCommand() { return QStringLiteral("tank"); }

    // A terminal: maxCardNumber is its face database size; maxFaceBytes: photos above it fail
    // (0: any size). The login may be empty.
    void addTerminal(const SimTerminal& terminal, int maxFaceBytes = 0);
    // The demo's terminal 192.168.1.130 port 80, empty login, password 12345.
    void addDemoTerminal();
    void setReachable(const QString& ip, int port, bool on);
    TankStores stores(const QString& ip, int port) const;
    void setStores(const QString& ip, int port, const TankStores& stores);

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace serversim
