#pragma once
// The server's terminal side for the simulator: the "hikvision" command with every terminal
// operation, each answered "task" and carried out behind gettask, whose answers are Base64 ("ok",
// "process" with progress counters, or the failure word "lib_error" with the reason). Behind it
// stand simulated terminals keyed by IP and port, each with its identity lines, credentials,
// recognition kind, card capacity, clock and its stores of cards, faces and fingerprints. No
// terminal protocol is spoken: only the server reaches terminals, so the stores are what a test
// reads afterwards.
//
// fullsync reads the databases as the server does (the people with access through the
// controller, their keys, their faces and fingerprints marked for access) on a thread of its own
// and fills the terminal; its counters either move a fixed number of items per poll (tests) or
// follow the real work (benchmark, demo). Registered with the server (BehaviourHost::registerBehaviour).
#include "serversim/simtypes.h"
#include "serversim/terminaltasks.h"

#include "platform/db/db.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace serversim {

// What a terminal holds.
struct TerminalStores {
    QMap<QString, QString> cards;                     // key number -> person id
    QMap<QString, QByteArray> faces;                  // person id -> JPEG
    QMap<QString, QMap<int, QByteArray>> fingers;     // person id -> finger number -> template
    int restarts = 0;
};

// Scripts and pacing (setScript, setShortTaskPolls, setFullSyncPace, fullSyncsDone) as every
// family's.
class TerminalBehaviour : public TerminalFamilyBehaviour {
public:
    // Without databases fullsync, addface and addfinger find nothing to load.
    TerminalBehaviour(BehaviourHost& sim, const std::optional<vessar::db::ConnectionParams>& mainDb = std::nullopt,
                      const std::optional<vessar::db::ConnectionParams>& imageDb = std::nullopt);

    static QString familyCommand() { return QStringLiteral("hikvision"); }

    // ---- terminals
    void addTerminal(const SimTerminal& terminal);
    // The demo's two terminals, both with login admin and password 12345: 192.168.1.100 port 80
    // (face and fingerprint) and 192.168.1.101 port 80 (face only); the full load moves a few
    // items per poll so its counters are seen moving.
    void addDemoTerminals();
    void setReachable(const QString& ip, int port, bool on);
    std::optional<SimTerminal> terminal(const QString& ip, int port) const;
    TerminalStores stores(const QString& ip, int port) const;
    void setStores(const QString& ip, int port, const TerminalStores& stores);
    // What the terminal's camera and reader give to getface and getfinger (defaults: a real JPEG
    // portrait and a 512-byte template).
    void setCameraJpeg(const QString& ip, int port, const QByteArray& jpeg);
    void setReaderTemplate(const QString& ip, int port, const QByteArray& templ);

    // ---- the vendor library of the server
    void setLibraryAvailable(bool on); // off: initlib fails with lib_error
    bool libraryLoaded() const;

    // A real JPEG portrait (colour gradient with a face-like oval), width x height.
    static QByteArray DemoJpeg(int width = 480, int height = 640);
    // The text getface sends: 8 hexadecimal digits (the byte count) + the bytes in hexadecimal.
    static QString PhotoText(const QByteArray& jpeg);

private:
    struct Impl;
    // Shared with the tasks the simulator keeps, which may be polled after this object is gone.
    std::shared_ptr<Impl> d;
};

} // namespace serversim
