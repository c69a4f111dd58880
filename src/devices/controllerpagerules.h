#pragma once
// The rules of the controller property pages: which passage-point types a controller offers, what
// each type switches on, off or forces on the pages, the door-sensor rule, and the data the pages
// read when they load a controller (its row, the fire-alarm link candidates, the partner point of a
// two-point controller). The page widgets only carry the results out.
#include "devices/controllers.h"
#include "devices/controllerdeletion.h" // PartnerPointId

#include <QString>
#include <QVector>

#include <optional>

namespace vessar::devices {

// The list values of "Тип точки прохода:" (vtype = value + 1), in list order.
QVector<int> PassagePointTypeValues(int modelClass, int tpn);
// The list index whose value + 1 is vtype, else 0.
int SelectComboByObject(const QVector<int>& values, int vtype);

// What the rules of one passage-point type do to the pages. A forced value is a list position.
struct TypeRuleEffects {
    bool orientationOn = true, exitButtonOn = true, doorSensorOn = true, repeatPassOn = true, peopleOn = true;
    bool impulseOn = true, openWaitOn = true, closeWaitOn = true, passesOpenOn = true;
    std::optional<int> orientation, exitButton, doorSensor, repeatPass, passesOpen;
    // Times switched off are also set to 0 (at load, for the auxiliary types).
    bool zeroTimesOff = false;
    // Tabs: shown or hidden when set, untouched otherwise.
    std::optional<bool> extraTab, confirmTab, fireTab, readersTab, extra2Tab, thermoTab;
};

struct TypeRuleInput {
    int listValue = 0;
    QString id;            // the controller (model and class)
    int doorSensor = 0;    // the entry now shown: 0 none, 1 normally closed, 2 normally open
    int storedFlag2 = 0;
    bool atLoad = false;
};
TypeRuleEffects PassagePointTypeRules(const TypeRuleInput& in);

// What a change of "Геркон:" does; t is the type list value + 1.
struct DoorSensorEffects {
    int doorSensor = 0;
    std::optional<bool> closeWaitOn;
    std::optional<bool> passesOpenOn;
    std::optional<int> passesOpen;
};
DoorSensorEffects DoorSensorRule(int t, int doorSensor, int storedFlag2, bool model3C);

// The door-sensor entry of the stored columns and back.
int DoorSensorEntry(int vgk, int flag2);

// The UDP request of a reader as the page shows it.
struct UdpPortView {
    int port = 7714;
    bool ticked = false;
    bool enabled = false;
};
UdpPortView UdpPortFromColumn(int stored, int modelClass);
inline int UdpPortColumn(int port, bool ticked) { return ticked ? port : -port; }

// ---- what the pages read ------------------------------------------------------------------

// The row with the owner columns that are null read as 255 (mode off, all users).
DvsRow LoadControllerForPages(vessar::db::Session& session, const QString& id);

struct FireAlarmCandidate {
    QString name;
    QString id;
};
// The controllers the edited one may notify of a fire alarm, by name (empty for model 3A).
QVector<FireAlarmCandidate> FireAlarmCandidates(vessar::db::Session& session, const QString& id);

struct PartnerPoint {
    bool found = false;
    QString id, name, rfid;
    int vtype = 0;
};
PartnerPoint LoadPartnerPoint(vessar::db::Session& session, const QString& id, int tpn);

// A type change of a two-point point that the partner's readers refuse: the message, else empty.
QString PartnerRefusal(int storedVtype, int newListValue, const PartnerPoint& partner);

} // namespace vessar::devices
