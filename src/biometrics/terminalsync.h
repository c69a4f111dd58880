#pragma once
// What the synchronisations of face and fingerprint terminals read from the database: the number
// of persons a full load of a terminal brings (its capacity check), and for one person the
// controllers the person may pass with the key each uses, the terminals serving them and the
// runner's task lines. The server reads the persons, keys, faces and fingerprints itself; the
// client only decides which terminals and which key number.
#include "biometrics/terminalfamily.h"

#include "platform/db/db.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vessar::biometrics {

// The controller id of a page grid's controller text "[00:11:22:33:44:55] name": the 17
// characters after the opening bracket without colons (shorter texts give a shorter id).
QString ControllerIdOfCell(const QString& controllerText);

// Persons with a key that is not a guest key and access through a scheme containing the
// controller, each counted once. One query.
int CountFullSyncPersons(db::Session& mainDb, const QString& controllerId);

// One controller of the person with the person's first key (by key number) that reaches it.
struct KontKey {
    QString controllerId;
    QString keyNumber;
};
// In controller id order; rows without a controller are passed over. Guest keys count.
QList<KontKey> PersonControllers(db::Session& mainDb, const QString& personId);

// One terminal to update for the person.
struct Zagr {
    QString ip;
    QString port;
    QString controllerName;
    QString keyNumber;
    int kind = 0;
    QString terminalName;
};
// The family's terminals whose controller exists and is one of the person's, in controller id
// order. Nothing when the terminal table was never made.
QList<Zagr> PersonTerminals(db::Session& mainDb, const TerminalFamily& family, const QList<KontKey>& controllers);

// The runner's task lines: IP, key number, controller name, person id, kind, terminal name, port.
QStringList PersonTaskLines(const QList<Zagr>& terminals, const QString& personId);

} // namespace vessar::biometrics
