#pragma once
// Deleting a controller: its fb_dvs row and every row of other tables that names it, for a CAN
// device, a single passage point, or both points of a two-point controller; the controllers whose
// fire alarm notified it are queued for a load, the server is told with "deldvs", and the plans
// are read again when the controller had icons on them.
#include "platform/db/db.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace vessar::devices {

enum class DeletionKind {
    Can,      // its scheme membership and its row only
    Single,   // every table but the notification rules
    TwoPoint, // every table, both points
};
DeletionKind DeletionKindOf(const QString& id, int tpn);

// The other point of a two-point controller: for tpn 1 the id plus one, for tpn 2 or more the id
// minus one, as 12 upper-case hexadecimal digits. Empty for tpn 0 or an id out of range.
QString PartnerPointId(const QString& id, int tpn);

// The key of the plan rows of a controller's sub-devices: a control board (id beginning 000B3C)
// stores them under the last six digits of its id, "_" and the number; any other id under itself.
QString SubDevicePlanKeyPrefix(const QString& id);

// The statements that remove one point, in order (each binds :uid).
QStringList DeletionStatements(DeletionKind kind);

// Removes one point's rows on the session, inside the transaction the caller holds, and journals
// "Удален контроллер "<display id>"" there too. A point whose fb_dvs row is gone (deleted on
// another workstation) is left alone and said to be gone; otherwise tells whether plan icons were
// among the rows. Throws DbError.
struct PointDeletion {
    bool gone = false;
    bool plans = false;
};
PointDeletion DeletePointRows(vessar::db::Session& session, const QString& id, DeletionKind kind);

// What the deletion asks of the program around it.
struct DeletionContext {
    std::function<vessar::db::Session&()> database;  // default: the main connection
    std::function<void()> refresh;                    // the devices table or tree, read again
    QWidget* window = nullptr;                        // whose plans are rebuilt
};

// "Удалить" on the page " Изменить / удалить выбранный контроллер " for the selected controller
// (its display id and its tpn cell as the table holds them). Asks, deletes each point in one
// transaction (the load requests of the controllers its fire alarm notified are written with the
// first point, after the operator's Yes), tells the server and the operator. Returns true when the
// rows were deleted.
bool DeleteController(const QString& macText, const QString& tpnText, const DeletionContext& ctx);

} // namespace vessar::devices
