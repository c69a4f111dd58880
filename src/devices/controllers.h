#pragma once
// The controller model: the fb_dvs row, the rules on controller ids, the state and type texts,
// which controllers an operator sees, the key capacity of a controller and the overfull check.
#include "platform/db/db.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

namespace vessar::devices {

// One row of fb_dvs (one passage point). Integer columns that are null read as 0, texts as "".
struct DvsRow {
    QString id;
    QString name;
    int stat = 0;
    int ctr = 0;
    int vtype = 0;
    int vor = 0;
    int vgk = 0, flag2 = 0, vbk = 0, vti = 0, vto = 0, vtc = 0, vbt = 0, vsd = 0, wint = 0;
    int flag1 = 0, flag3 = 0, flag5 = 0, flag6 = 0, flag7 = 0, flag8 = 0, flag9 = 0;
    int vot = 0, falarm = 0;
    int cfr_t = 0, cfr_b = 0, cfr_T1 = 0, cfr_A1 = 0, cfr_td = 0, cfr_port = 0;
    int cfr_b2 = 0, cfr_T2 = 0, cfr_A2 = 0, cfr_td2 = 0, cfr_port2 = 0;
    QString rfid;
    int hst_o = 0, hst_c = 0, hst_u = 0;
    int thr = 0, tdf = 0;
    QString temp_sens;
    QString asec;
    int mmacoff = 0;
    QString ip;
    int port = 0, nmode = 0, remote = 0, tpn = 0, kcap = 0, rel = 0;
    qint64 last_upd_id = 0, last_evn_id = 0, group_id = 0;
};

// The row at index i of a result read by column name ("SELECT * FROM fb_dvs ..."); columns the
// result lacks keep their defaults.
DvsRow DvsRowFromResult(const vessar::db::Result& r, int i);
// Every row of such a result, in order.
QVector<DvsRow> DvsRowsFromResult(const vessar::db::Result& r);
// The controller's row, or an empty id when there is none.
DvsRow LoadDvsRow(vessar::db::Session& session, const QString& id);
// "SELECT name FROM fb_dvs WHERE id=:id": the controller's name, or nothing when there is no such
// controller. Throws DbError.
std::optional<QString> ControllerName(vessar::db::Session& session, const QString& id);

// ---- Controller ids (characters counted from 1) ---------------------------------------------

// 12 upper-case hexadecimal digits.
bool IsValidControllerId(const QString& id);
// Characters 3-4 "CA".
bool IsCanController(const QString& id);
// Characters 3-6 "0BFC".
bool IsVirtualController(const QString& id);
// Characters 5-6 "FC": left out of every load-state query.
bool IsLeftOutOfLoadState(const QString& id);
// The model code: "3BF0" or "3DF0" (characters 5-8), else "3A", "3B", "3C", "3D" (characters
// 5-6), else empty.
QString ControllerModelCode(const QString& id);
// The id of the second passage point of a two-point controller: the id plus one, as a 12-digit
// upper-case hexadecimal number (00113A00000A -> 00113A00000B, 00113A0000FF -> 00113A000100).
// Empty when `id` is no controller id or is the last one (FFFFFFFFFFFF).
QString SecondPointId(const QString& id);

// ---- Texts ----------------------------------------------------------------------------------

// 0 "контроль", 1 "открыт", 2 "закрыт", 3 "отключен", 4 "геркон разомкнут", 5 "включен";
// empty for any other value.
QString ControllerStateText(int stat);
// The passage-point type text of vtype 1..14 (9, the control board, is "Плата контроля");
// empty for any other value.
QString PassagePointTypeText(int vtype);
// The texts of the type list offered to the operator: vtype 1..14 without 9, in vtype order.
QStringList PassagePointTypeListTexts();
// Types 9 and 11 are no access points.
bool IsAccessPointType(int vtype);
// Active for the load state: stat below 3 or 5.
bool IsActiveForLoadState(int stat);

// The labels of the active inputs of ctr (bits 7 to 3, bit 7 first), e.g. "[ВХ1][ВХ3]", with the
// brask1507 labels when that switch is on; nothing for stat 3 (ctr is not read then).
QString ControllerInputLabels(int stat, int ctr, bool brask1507);
// Bit 0 of ctr: guard on.
bool ControllerGuardOn(int ctr);
// Any of bits 7 to 3 of ctr.
bool ControllerAlarm(int ctr);

// ---- Key capacity ---------------------------------------------------------------------------

// Record dvskey: a controller id and a number (its key count or its capacity).
struct dvskey {
    QString id;
    qint64 value = 0;
};

// The number of keys the controller can hold: kcap when not 0; with the CAN step 15000 for a CAN
// id; else by the model code (3C 10000; 3BF0 and 3DF0 10000, halved for tpn > 0; 3B and 3D 2000,
// halved; 3A 500, halved); 10000 for any other id.
int ControllerKeyCapacity(const QString& id, int kcap, int tpn, bool canStep);

// The controllers of the given access schemes (comma list of fb_odo ids) that would hold more
// keys than their capacity after extraKeys more keys, joined by ", " in the order of the
// controller query; empty when all fit or the list is empty. A controller's key count is every
// key it must hold: each non-guest key whose access number equals that of an access row of its
// holder on a scheme holding the controller (fb_tdg.flag1 = fb_key.dn), plus the guest-key rows
// of those schemes. Throws DbError, also for a scheme id that is not a whole number.
QString FindOverfullControllers(vessar::db::Session& session, const QString& schemeList, int extraKeys);

// The key count of one controller as FindOverfullControllers counts it.
qint64 ControllerKeyCount(vessar::db::Session& session, const QString& id);

// ---- Temperature ----------------------------------------------------------------------------

// Up to 4 hexadecimal digits, padded on the left with "0": characters 2-3 as a number, minus 256
// when the first character is "F" ("0190" 25, "FEC0" -20). Unreadable digits count as 0.
int HexToTemperature(const QString& text);

} // namespace vessar::devices
