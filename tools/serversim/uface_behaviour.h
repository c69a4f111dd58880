#pragma once
// The server's Uface terminal side for the simulator: the "uface" command (getdvsstatus,
// clearall, clearuser, adduser, addface, fullsync, restart), each answered "task" and carried out
// behind gettask with Base64 answers; a failure reads "uface_error: ...". Terminals are found by
// their IP alone (only getdvsstatus carries a port) and check the password alone. fullsync reads
// the databases on a thread of its own as the server does (people with non-guest keys through the
// controller, their keys, their UFACE_FACES photos marked for access) and reports the counters of
// persons, keys and photos; a photo above the terminal's limit fails to load. Installed through
// BehaviourHost::registerBehaviour.
#include "serversim/simtypes.h"
#include "serversim/terminaltasks.h"

#include "platform/db/db.h"

#include <QString>

#include <memory>
#include <optional>

namespace serversim {

// What a Uface terminal holds.
using UfaceStores = FaceUserStores;

// Scripts and pacing (setScript, setShortTaskPolls, setFullSyncPace, ...) as every family's.
class UfaceBehaviour : public TerminalFamilyBehaviour {
public:
    UfaceBehaviour(BehaviourHost& sim, const std::optional<vessar::db::ConnectionParams>& mainDb = std::nullopt,
                   const std::optional<vessar::db::ConnectionParams>& imageDb = std::nullopt);

    static QString familyCommand() { return QStringLiteral("uface"); }

    // A terminal (its login is not used); maxFaceBytes: photos above it fail to load (0: any size).
    void addTerminal(const SimTerminal& terminal, int maxFaceBytes = 0);
    // The demo's terminal 192.168.1.120, port 8090, password 12345.
    void addDemoTerminals();
    void setReachable(const QString& ip, bool on);
    UfaceStores stores(const QString& ip) const;
    void setStores(const QString& ip, const UfaceStores& stores);

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace serversim
