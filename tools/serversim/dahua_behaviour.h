#pragma once
// The server's Dahua terminal side for the simulator: the "dahua" command (initlib,
// getdvsstatus, gettime, settime, restart, clearall, clearuser, adduser, addcard, addface,
// fullsync), each answered "task" and carried out behind gettask with Base64 answers. fullsync
// reads the databases on a thread of its own per task (people with access through the
// controller, their keys, their face photos marked for access), reports the counters of people,
// keys and photos, and writes one dahua_logs row per failed item (a photo larger than the
// terminal takes, a person scripted to fail). The queue reader applies the dahua_autosync rows
// above each terminal's LAST_UPD_ID to that simulated terminal and advances the column, as the
// server does. Registered with the server (BehaviourHost::registerBehaviour).
#include "serversim/simtypes.h"
#include "serversim/terminaltasks.h"

#include "platform/db/db.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace serversim {

// What a Dahua terminal holds.
struct DahuaStores {
    QSet<QString> users;                 // person ids
    QMap<QString, QString> cards;        // key number -> person id
    QMap<QString, QByteArray> faces;     // person id -> JPEG
    int restarts = 0;
    int clears = 0;
};

// Scripts and pacing (setScript, setShortTaskPolls, setFullSyncPace, ...) as every family's.
class DahuaBehaviour : public TerminalFamilyBehaviour {
public:
    DahuaBehaviour(BehaviourHost& sim, const std::optional<vessar::db::ConnectionParams>& mainDb = std::nullopt,
                   const std::optional<vessar::db::ConnectionParams>& imageDb = std::nullopt);
    ~DahuaBehaviour();

    static QString familyCommand() { return QStringLiteral("dahua"); }

    // A terminal; maxFaceBytes: photos above it fail to load (0: any size).
    void addTerminal(const SimTerminal& terminal, int maxFaceBytes = 0);
    // The demo's two terminals 192.168.1.110 and 192.168.1.111, port 37777, admin / 12345.
    void addDemoTerminals();
    void setReachable(const QString& ip, int port, bool on);
    DahuaStores stores(const QString& ip, int port) const;
    void setStores(const QString& ip, int port, const DahuaStores& stores);
    // The person's user record fails to load in every fullsync (a dahua_logs row 1000).
    void setFailingPerson(qint64 personId);

    // One pass of the server's queue reader: for every DAHUA_BIO_DVS row with LAST_UPD_ID that
    // names a simulated terminal, applies the queued changes above that id and stores the newest
    // id applied. Returns the number of changes applied. Without the queue or the column: 0.
    int applyQueue();
    // The reader every intervalMs on a thread of its own until this object goes (demo).
    void startQueueReader(int intervalMs);

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace serversim
