#pragma once
// What the Tank terminals need beyond the common terminal runner: the capacity a terminal reports
// (its face database size), the single block of load counters, and the per-person
// synchronisation, which visits every Tank terminal: the person is removed from each and added
// back, with his key, only where one of his keys opens the terminal's controller.
#include "biometrics/terminalfamily.h"
#include "biometrics/terminalsync.h"

#include "platform/db/db.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vessar::biometrics {

// The decimal text between the opening tag `<MaxFaceDatabaseNumber type="uint32">` (matched as
// exactly these characters: other spacing or another attribute is not the tag) and
// "</MaxFaceDatabaseNumber>"; 0 when it is not a number, std::nullopt when either tag is missing.
std::optional<int> TankFaceCapacity(const QString& capabilityXml);

// The Tank load reports one block: exactly 12 hexadecimal digits (total, loaded, failed).
std::optional<LoadCounters> TankLoadCounters(const QString& params);

// One Tank terminal as the per-person synchronisation visits it.
struct TankTerminalEntry {
    QString controllerId;
    QString ip;
    QString port;
    QString controllerName;
    QString flag1;
    QString terminalName;
    QString keyNumber; // empty: the person is only removed from this terminal
};

// Every Tank terminal whose controller exists, in controller id order (the order of two
// terminals of one controller is the database's). Nothing when the terminal table was never made.
QList<TankTerminalEntry> ReadTankTerminalEntries(db::Session& mainDb);

// Gives each entry the first key number of its controller among the person's controllers. Every
// terminal of a controller gets it: a controller may be served by two terminals, and a terminal
// left without the key would lose the person for good after its clearuser.
void GiveTankKeys(QList<TankTerminalEntry>& entries, const QList<KontKey>& controllers);

// The runner's seven-field lines: IP, key number (may be empty), controller name, person id,
// FLAG1, terminal name, port.
QStringList TankTaskLines(const QList<TankTerminalEntry>& entries, const QString& personId);

// The per-person synchronisation of the card's "Tank" tab.
struct TankPersonSyncInput {
    QString personId;
    bool moduleOn = false;
    bool unsaved = false;        // the photo or "Использовать фотографию для доступа" differs from the stored
    bool photoForAccess = false; // a stored photo whose stored ACT is 1
};
struct TankPersonSyncPlan {
    bool run = false;        // false: nothing to do (module off) or refused with `message`
    QString message;
    QString caption;
    QStringList taskLines;
};
// Reads the terminals (and the person's keys only when his photo is used for access). Throws DbError.
TankPersonSyncPlan PlanTankPersonSync(db::Session& mainDb, const TankPersonSyncInput& input);

} // namespace vessar::biometrics
