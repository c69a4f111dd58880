/*
 * Decides what the controller property pages offer, enable and force for a passage-point type, and
 * reads the database rows the pages need. The rule functions touch neither widgets nor database:
 * they take shown or stored values and return effects, with an optional left empty where nothing
 * is forced. List values count from 0 and stored vtype from 1, and both numberings occur here, so
 * check which one a parameter uses. The loading functions run on the session passed in and return
 * an empty or default result when nothing is found.
 */
#include "devices/controllerpagerules.h"

#include "devices/controllersettingscodec.h"
#include "devices/readersettings.h"
#include "platform/text/network.h"
#include "session/dbconnections.h"
#include "platform/text/russiancompare.h"

#include <algorithm>

namespace vessar::devices {

QVector<int> PassagePointTypeValues(int modelClass, int tpn)
{
    switch (modelClass) {
    case 2:
    case 4:
        return tpn == 0 ? QVector<int>{0, 1, 6, 2, 5, 9, 13, 4, 3, 7, 10, 11, 12} : QVector<int>{0, 1, 6, 2, 10, 11, 12};
    case 3: return tpn == 0 ? QVector<int>{0, 1, 6, 2, 10, 11, 12} : QVector<int>{0, 1, 6, 10, 11, 12};
    case 1: return {0, 1, 6, 2, 5, 4, 3, 7};
    default: return {};
    }
}

// With the class 1 list, vtype 3 looks for value 2 and gets index 3; a vtype the list lacks falls
// back to the first entry.
int SelectComboByObject(const QVector<int>& values, int vtype)
{
    const int i = static_cast<int>(values.indexOf(vtype - 1));
    return i < 0 ? 0 : i;
}

int DoorSensorEntry(int vgk, int flag2)
{
    if (vgk == 0)
        return 0;
    return flag2 == 1 ? 2 : 1;
}

// Starts with every editor enabled and nothing forced, and the switch takes away what the type
// rules out. The lock block after it has the last word on closeWaitOn for locks and settles
// passesOpenOn for every type.
TypeRuleEffects PassagePointTypeRules(const TypeRuleInput& in)
{
    TypeRuleEffects e;
    const int v = in.listValue;
    const bool model3C = IsModel3C(in.id);
    const int modelClass = ControllerModelClass(in.id);
    const int sensorFromFlag2 = in.storedFlag2 == 1 ? 2 : 1;
    // At load the stored flag2 wins over the shown entry. On a type change an entry already chosen
    // is kept and only 0 is replaced, by 2 when flag2 is 1 and by 1 otherwise.
    const auto barrierSensor = [&] {
        if (in.atLoad)
            e.doorSensor = sensorFromFlag2;
        else if (in.doorSensor == 0)
            e.doorSensor = sensorFromFlag2;
    };
    int sensor = in.doorSensor;
    switch (v) {
    case 2: // turnstile
        if (!in.atLoad && in.doorSensor == 0)
            e.doorSensor = 1;
        e.openWaitOn = e.closeWaitOn = false;
        if (in.atLoad ? modelClass != 1 : !model3C) {
            e.exitButton = 0;
            e.exitButtonOn = false;
        }
        break;
    case 5: case 9: case 13: // barriers
        barrierSensor();
        if (v == 13) {
            e.exitButton = 0;
            e.exitButtonOn = false;
        }
        break;
    case 3: case 4: // airlocks
        e.orientation = 0;
        e.orientationOn = false;
        e.exitButton = 1;
        e.exitButtonOn = false;
        barrierSensor();
        e.repeatPass = 0;
        e.repeatPassOn = false;
        e.impulseOn = v == 4;
        e.openWaitOn = v == 3;
        e.closeWaitOn = false;
        e.peopleOn = false;
        break;
    case 7: // extension board
        e.orientation = e.exitButton = e.doorSensor = 0;
        e.orientationOn = e.exitButtonOn = e.doorSensorOn = false;
        e.repeatPassOn = e.peopleOn = false;
        if (!in.atLoad)
            e.repeatPass = 0;
        e.impulseOn = e.openWaitOn = e.closeWaitOn = false;
        e.fireTab = true;
        e.extra2Tab = e.thermoTab = false;
        e.zeroTimesOff = in.atLoad;
        break;
    case 10: case 11: case 12: // counter, hotel reader, thermo sensor
        e.orientation = e.exitButton = 0;
        e.orientationOn = e.exitButtonOn = false;
        e.doorSensor = v == 10 ? 1 : 0;
        e.doorSensorOn = v == 10;
        e.repeatPassOn = e.peopleOn = false;
        if (!in.atLoad)
            e.repeatPass = 0;
        e.impulseOn = e.openWaitOn = false;
        e.closeWaitOn = v == 11;
        e.extraTab = e.confirmTab = e.fireTab = e.readersTab = e.extra2Tab = false;
        e.thermoTab = v == 12;
        e.zeroTimesOff = in.atLoad;
        break;
    case 0:
        e.openWaitOn = false;
        break;
    case 1: case 6:
        e.impulseOn = false;
        break;
    default: break;
    }
    if (e.doorSensor)
        sensor = *e.doorSensor;
    // For these types the close wait is open to editing only without a door sensor. With sensor 0
    // at load, class 1 gets passesOpen switched off and forced to 0, while the other classes keep
    // it on.
    const bool lock = v == 0 || v == 1 || v == 6;
    if (lock) {
        e.closeWaitOn = sensor == 0;
        if (in.atLoad)
            e.passesOpenOn = modelClass != 1 || sensor != 0;
        else
            e.passesOpenOn = !(sensor == 0 && model3C);
        if (!e.passesOpenOn)
            e.passesOpen = 0;
    } else {
        e.passesOpen = 0;
        e.passesOpenOn = false;
    }
    return e;
}

DoorSensorEffects DoorSensorRule(int t, int doorSensor, int storedFlag2, bool model3C)
{
    DoorSensorEffects e;
    e.doorSensor = doorSensor;
    // True for t 4, 5, 8, 9 and from 11 up. Entry 0 is replaced for them before the test below, so
    // they take its else branch; t 6 and 10 are corrected inside the first branch instead, and
    // there to 1 whatever flag2 holds.
    const bool alwaysSensor = t > 3 && t != 6 && t != 7 && t != 10;
    if (alwaysSensor && e.doorSensor == 0)
        e.doorSensor = storedFlag2 == 1 ? 2 : 1;
    const bool lock = t == 1 || t == 2 || t == 7;
    if (e.doorSensor == 0) {
        if (t == 6 || t == 10)
            e.doorSensor = 1;
        e.closeWaitOn = t != 3;
        e.passesOpenOn = lock && !model3C;
        if (!*e.passesOpenOn)
            e.passesOpen = 0;
    } else {
        e.closeWaitOn = t == 6 || t == 10;
        if (lock)
            e.passesOpenOn = true;
    }
    return e;
}

// The sign of the column holds the tick: 9000 shows port 9000 ticked, -9000 the same port unticked
// and disabled, and 0 the default 7714 unticked. Class 1 ignores the column.
UdpPortView UdpPortFromColumn(int stored, int modelClass)
{
    if (modelClass == 1)
        return {7714, false, false};
    const int value = stored == 0 ? -7714 : stored;
    return {qAbs(value), value > 0, value > 0};
}

DvsRow LoadControllerForPages(vessar::db::Session& session, const QString& id)
{
    const vessar::db::Result r = vessar::session::DbQuery(session, QStringLiteral("SELECT * FROM fb_dvs WHERE id=:id"), {{"id", id}});
    if (r.isEmpty())
        return {};
    DvsRow row = DvsRowFromResult(r, 0);
    // Null is looked for in the query result, because a plain number in the row could not tell it
    // from a stored value.
    if (r.value(0, QStringLiteral("HST_O")).isNull())
        row.hst_o = 255;
    if (r.value(0, QStringLiteral("HST_U")).isNull())
        row.hst_u = 255;
    return row;
}

QVector<FireAlarmCandidate> FireAlarmCandidates(vessar::db::Session& session, const QString& id)
{
    QVector<FireAlarmCandidate> out;
    const QString model = id.mid(4, 2).toUpper();
    const bool edited3C = model == QLatin1String("3C");
    const bool editedBD = model == QLatin1String("3B") || model == QLatin1String("3D");
    if (!edited3C && !editedBD)
        return out;
    // Read unsorted and put in the Russian order here: the server's collation sort of every
    // controller's name costs more than the rest of the pages' load.
    session.queryEach(QStringLiteral("select name,id,vtype from fb_dvs where id<>:v0 and tpn<>2"),
                      {{"v0", id}}, [&](const vessar::db::Row& row) {
                          const QString other = row.value(1).toString();
                          const QString m = other.mid(4, 2).toUpper();
                          const int vtype = row.value(2).toInt();
                          // A 3C takes only other 3C controllers; a 3B or 3D takes 3B, 3A and 3D
                          // except those of vtype 9 or 11. Second points never get here, as the
                          // query leaves out tpn 2.
                          const bool take = edited3C ? m == QLatin1String("3C")
                                                     : (m == QLatin1String("3B") || m == QLatin1String("3A")
                                                        || m == QLatin1String("3D"))
                                                           && vtype != 9 && vtype != 11;
                          if (take)
                              out.append({row.value(0).toString(), other});
                          return true;
                      });
    vessar::text::SortInRussianOrder(out, [](const FireAlarmCandidate& c) -> const QString& { return c.name; });
    return out;
}

// An empty id in the result means there is no partner point; an id with found still false means
// the partner has no row.
PartnerPoint LoadPartnerPoint(vessar::db::Session& session, const QString& id, int tpn)
{
    PartnerPoint p;
    p.id = PartnerPointId(id, tpn);
    if (p.id.isEmpty())
        return p;
    const vessar::db::Result r =
        session.query(QStringLiteral("SELECT name, vtype, rfid FROM fb_dvs WHERE id=:id"), {{"id", p.id}});
    if (r.isEmpty())
        return p;
    p.found = true;
    p.name = r.value(0, 0).toString();
    p.vtype = r.value(0, 1).toInt();
    p.rfid = r.value(0, 2).toString();
    return p;
}

// storedVtype counts from 1 and newListValue from 0, so the second test stands for vtypes 9, 11
// and 12. With a partner on Wiegand readers, stored vtype 11 changed to value 0 is refused, while
// value 10 leaves it at 11 and passes.
QString PartnerRefusal(int storedVtype, int newListValue, const PartnerPoint& partner)
{
    const bool auxiliary = storedVtype == 8 || storedVtype == 9 || storedVtype == 11 || storedVtype == 12;
    const bool staysAuxiliary = newListValue == 8 || newListValue == 10 || newListValue == 11;
    if (!auxiliary || staysAuxiliary || !partner.found || !PartnerUsesWiegandReaders(partner.rfid))
        return {};
    return QStringLiteral("Необходимо сменить тип считывателей на контроллере\r\n") + partner.name + QStringLiteral(" (MAC=")
        + vessar::text::FormatMac(partner.id) + QLatin1Char(')');
}

} // namespace vessar::devices
