#pragma once
// What differs for Uface terminals: a terminal is addressed by its IP alone, holds persons
// (added with one key number) and faces, and has a fixed capacity. Here: the per-person task
// lines of six fields, the terminals a person's synchronisation goes over, the capacity check of
// a full load, the identity request with the password alone and the device information text.
// The dialog's checks are the common CheckTerminalDraft in the family's form.
#include "biometrics/hikvisionterminals.h"
#include "biometrics/terminalsync.h"

#include "platform/db/db.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vessar::biometrics {

// A Uface terminal holds at most this many persons; no request asks it.
inline constexpr int kUfaceCapacity = 100000;

// One line of the per-person synchronisation: IP, key number, controller name, person id, FLAG1,
// terminal name, separated by TAB. An empty key number marks a terminal of a controller the
// person no longer reaches: the person is only removed from it.
struct UfaceTaskLine {
    QString ip;
    QString keyNumber;
    QString controllerName;
    QString personId;
    QString flag1;
    QString terminalName;
    QString text() const;
    bool removeOnly() const { return keyNumber.isEmpty(); }
};
// Exactly six fields (a trailing empty field not counted), else nothing.
std::optional<UfaceTaskLine> ParseUfaceTaskLine(const QString& line);

// A Uface terminal whose controller exists, as the per-person synchronisation reads it.
struct UfaceSyncTerminal {
    QString controllerId;
    QString ip;
    QString controllerName;
    int flag1 = 0;
    QString name;
};
// Every Uface terminal of an existing controller, in controller id order; nothing while the
// terminal table was never made. Throws DbError.
QList<UfaceSyncTerminal> ReadUfaceSyncTerminals(db::Session& mainDb);

// The person's task lines: a terminal of one of the person's controllers gets that controller's
// first key number; every other terminal gets a removal-only line, so access withdrawn from the
// person does not stay on a terminal. Empty only when there is no terminal at all.
QStringList UfacePersonTaskLines(const QList<UfaceSyncTerminal>& terminals, const QList<KontKey>& controllers,
                                 const QString& personId);

// The refusal of a full load above the capacity; empty when the load fits.
QString UfaceCapacityRefusal(int loadCount);

// getdvsstatus of a Uface terminal: "ip", "port" and the Base64 of the trimmed password; no login.
QString UfaceStatusRequest(const QString& ip, const QString& port, const QString& password, const QString& accessKey);

// The dialog's identity request in the family's form (the login is not sent).
QString UfaceDialogStatusRequest(const QString& ip, const QString& port, const QString& login, const QString& password,
                                 const QString& accessKey);

// "Информация об устройстве": five lines from the stored identity of a page row, joined by CR LF.
QString UfaceInfoText(const QStringList& row);

} // namespace vessar::biometrics
