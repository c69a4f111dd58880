#pragma once
// What the main window does with the session state while it is created: the captions of the extra
// person properties, the device section table, the further person columns, the optional tables,
// the operator's limits, the module switches, the workstation's option flags, the reminders. Each
// routine works on an open main-database session and fills vessar::session::WorkstationState (mainwindow_state.h);
// RunCreationSteps runs them in their order. The window only shows the result.
#include "mainwindow/creationerror.h"
#include "session/sessionstate.h"

#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <utility>

namespace vessar::db { class Session; }

namespace vessar::mainwindow {

// ---- captions of the extra person properties -------------------------------------------
// "SELECT * FROM fb_inm": rows sv1..sv4 with a non-empty val become vessar::session::state().propCaption1()..4.
void ReadPropCaptions(vessar::db::Session& db);

// ---- device section table ----------------------------------------------------------------
// Creates FB_DVS_TREE and its index when the table is missing; true when it was created.
bool EnsureDeviceTreeTable(vessar::db::Session& db);

// ---- further person columns ----------------------------------------------------------------
// Numbers n > 4 of the FB_USR columns DOP<n>, in column order (names that are not DOP + a number
// are skipped).
QVector<int> ReadDopColumnNumbers(vessar::db::Session& db);
// "DOP5,DOP6,..."
QString DopColumnsText(const QVector<int>& numbers);
// Places of the i-th (0-based) further property on the card: columns of five, 228 pixels apart.
QPoint DopLabelPos(int i); // left, top of "dopsvvolabel<n>"
QPoint DopEditPos(int i);  // left, top of "dopsvvoedit<n>"

// ---- optional tables -----------------------------------------------------------------------
bool TableExists(vessar::db::Session& db, const QString& upperName);

// ---- operator limits -----------------------------------------------------------------------
// Deletion mode of a type-2 operator from the first "|" part of OperatorSet3 (0..3), else 0.
quint8 DeleteArchiveModeFrom(int operatorType, const QString& set3);
// Observer rights (u_dvsr as upper-case hex text): six entries "B," + "<id>," for every
// controller whose bit i of the flag word is clear; empty when the text has 15 characters or fewer.
QStringList ObserverListsFromHex(const QString& hex);
// Keeps the ids of `existingIds` (in their order) that occur in `allowed`, each followed by ",".
QString FilterAllowedDevices(const QStringList& existingIds, const QString& allowed);
// Schemes (ob, kont rows ordered by ob) with at least one controller outside `allowed`: the first
// 13 characters of each such scheme id followed by ",".
QString RestrictedSchemesFrom(const QVector<std::pair<QString, QString>>& schemeDevices, const QString& allowed);
// Reads u_dvsr or u_dlist of the operator and derives AllowedDevices, ObserverDeviceLists and
// RestrictedSchemes into the state.
void ReadDeviceLimits(vessar::db::Session& db, const QString& login, int operatorType, vessar::session::WorkstationState& s);

// ---- departments ---------------------------------------------------------------------------
// The department id followed by the ids of all departments below it, depth first, joined by ",".
// A department met twice (a loop in the parent links) is not followed again.
QString DepartmentSubtreeIds(vessar::db::Session& db, qint64 departmentId);
// Department ids of a comma list: every part that reads as a non-zero 64-bit integer.
QVector<qint64> DepartmentIdsOf(const QString& list);
// DepartmentFilter of an operator: empty unless the type is 2 or 4; then the subtrees of the
// account's departments (accountList = OperatorSet2). The [reports] sdo setting (sdoList) may only
// narrow that set: its subtrees are intersected with the account's (an account without departments
// sees everyone, so there the setting alone applies); a setting that would leave nothing, or
// names no department, is ignored.
QString DepartmentFilterFor(vessar::db::Session& db, int operatorType, const QString& accountList,
                            const QString& sdoList);

// ---- module switches and options --------------------------------------------------------------
// fb_min rows with act = 1, in the documented order, plus [linia] observer, [dahua] es_host and
// es_port (into the session state) between the linia and the trassir query.
void ReadModuleSwitches(vessar::db::Session& db, vessar::session::WorkstationState& s);
// [setup] photosize: a number, 1 when missing or not a number or below 1, at most 3.
quint8 PhotoSizeFactorFrom(const QString& text);
// The option flags of settings.ini (each on when exactly "1"), [videoserver] ip and [setup]
// photosize into the session state.
void ReadOptionFlags(vessar::session::WorkstationState& s);

// ---- reminders -------------------------------------------------------------------------------
// The reminder bar text: a backup reminder when the last backup lies more than a whole month
// (30.4375 days) back, else in December the schedule reminder, else empty. Nothing while `notice`
// (the [setup] notice setting) is not empty.
QString ReminderText(const std::optional<QDateTime>& lastBackup, const QDateTime& now, const QString& notice);
// DateTimeToStr of the system: "dd.MM.yyyy H:mm:ss", the time left out at midnight.
QString DateTimeText(const QDateTime& t);
// Reads "select lastr from fb_bkp" and applies ReminderText.
QString ReadReminder(vessar::db::Session& db, const QDateTime& now);

// ---- the whole sequence ------------------------------------------------------------------------
// Runs every database step of the creation in order on the open main connection, fills `s` and
// the captions of the session state and sets s.Created. Any database error stops the sequence with a
// CreationError naming the step; nothing is left half-set that the caller might use (the caller
// ends the program). The journal entry "Вход в систему" is not written here: the window writes it
// with JournalLogin once it is complete (its panels and the modules' part built).
struct CreationInput {
    QString login;
    int operatorType = 0;
    QString set2;                 // OperatorSet2
    QString set3;                 // OperatorSet3
    QDateTime now;                // the reminders' "today"
};
void RunCreationSteps(vessar::db::Session& db, const CreationInput& in, vessar::session::WorkstationState& s);
// "Вход в систему" into the operator journal (sync 1); a database error is a CreationError.
void JournalLogin(vessar::db::Session& db);

} // namespace vessar::mainwindow
