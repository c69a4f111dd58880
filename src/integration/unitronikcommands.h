#pragma once
// The fire panel's share of the client: the request lines, the reading of the panel's answers,
// the device a fire-extinguishing start addresses, and the save of the Unitronik page.
#include "integration/modulepages.h"
#include "monitoring/planplacement.h"

#include <QString>
#include <QVector>

namespace vessar::db { class Session; }

namespace vessar::integration {

inline constexpr char kUnitronikFetchLine[] = "unitronik|getdvs|70000";
inline constexpr char kUnitronikResetLine[] = "unitronik|010002000E|5000";

// "unitronik|0100040009" + the device id as four upper-case hexadecimal digits + "|5000".
QString UnitronikLaunchLine(int deviceId);

// What the reset shows: "Успешно" for an answer that begins with "@", is longer than 13 characters
// and has "00" at characters 12-13; "Timeout" for none; any other answer unchanged.
QString UnitronikResetVerdict(const QString& answer);

// The device a fire-extinguishing start in an icon's object addresses: the object itself, or for a
// sensor (hint beginning with "[") the device it belongs to. `refusal` says why no command may go
// out: an id that is no positive number, an unknown sensor, a sensor without a device, an id
// beyond four hexadecimal digits.
struct UnitronikLaunchTarget {
    int device = 0;
    QString refusal;
};
UnitronikLaunchTarget LaunchTargetOf(const QString& objectId, const QString& hint,
                                     const QVector<vessar::monitoring::UnitronikObject>& objects);

// The name of the object with that id, or "???" when there is none.
QString UnitronikObjectName(const QVector<vessar::monitoring::UnitronikObject>& objects, int id);

// True for an observer whose operator set begins with "1": no commands to the controllers, and
// none to the fire panel either.
bool PanelCommandsDenied();

// The page's save in one transaction: the switch row of "unitronik496" and, when `records` is
// given, the table UNITRONIK replaced by them (every object off the plans). Throws DbError; a
// failure leaves both as they were.
void SaveUnitronikPage(vessar::db::Session& db, bool on, const QVector<UnitronikRecord>* records);

} // namespace vessar::integration
