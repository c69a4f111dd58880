#pragma once
// What the workstation found when the main window was made, read by several modules: the
// installation's module switches, the workstation's option flags from settings.ini, the
// operator's limits and the few schema facts. Part of the session state (sessionstate.h); filled
// once while the main window is made (mainwindowcreation.h) and read afterwards; only the
// user-interface thread writes it.
#include <QString>
#include <QStringList>
#include <QVector>

namespace vessar::session {

struct WorkstationState {
    // --- module switches (fb_min rows with act = 1) -------------------------------------
    bool ModuleAbbyy = false;
    bool ModulePassVis = false;
    bool ModuleSmartec = false;
    bool ModuleHikvision = false;
    bool ModuleDahua = false;
    bool ModuleUface = false;
    bool ModuleTank = false;
    bool ModuleLinia = false;
    bool ModuleTrassir = false;
    bool ModuleUnitronik = false;

    // --- optional server tables -----------------------------------------------------------
    bool DahuaEventsExists = false;
    bool DahuaAutoSyncExists = false;

    // --- option flags of the workstation (settings.ini, "1" = on) ------------------------
    bool WiegandKeyView = false;        // [dops] keyview3b
    bool TimeCheatEnabled = false;      // [trespass] timecheater
    bool NullKeyColumn = false;         // [dops] nullkey
    bool ConfirmShortText = false;      // [dops] dops7218
    bool DepartmentRequired = false;    // [dops] dops7620
    bool Brask1507Mode = false;         // [dops] brask1507
    bool ForcedLoadPanel = false;       // [dops] dops8756: the panel yanpanel is shown
    bool Velmo500Mode = false;          // [dops] velmo500controlkey
    bool VirtualSchemesEnabled = false; // [dops] dalmarsk
    bool HoneywellKeyMode = false;      // [dops] honeywellkey (no effect)
    bool TarvelpromMode = false;        // [dops] tarvelprom
    QString LiniaObserverPath;          // [linia] observer

    // --- operator limits ------------------------------------------------------------------
    // Comma-terminated 12-hex controller ids the operator may see; empty = all.
    QString AllowedDevices;
    // Comma-terminated 13-character ids of access schemes that hold a controller outside
    // AllowedDevices.
    QString RestrictedSchemes;
    // Observer (type 3) only: six entries "B," + comma-terminated controller ids denied for
    // right 0..5; empty list for everyone else.
    QStringList ObserverDeviceLists;
    // Types 2 and 4: comma list of department ids (with their subtrees); empty = all people.
    QString DepartmentFilter;
    // 1 = always archive deleted people, 2 = never, 0 = ask (type 2 only; 0 for others).
    quint8 DeleteArchiveMode = 0;

    // --- further person columns (FB_USR.DOP5, DOP6, ...) --------------------------------
    QString UserDopColumns;            // "DOP5,DOP6,..."
    QVector<int> UserDopNumbers;       // 5, 6, ... in column order
    QStringList UserDopEdits;          // "dopsvvoedit5", ... (names of the read-only edits)

    // --- miscellaneous state created with the window --------------------------------------
    QString BackupReminder;            // text of the reminder bar warn_panel; empty = hidden
    bool VideoMonitorAvailable = false; // a camera row of fb_cms has a URL
    bool MonitoringFilterOn = false;
    QStringList SchemeClipboard;
    QString MonitorIconIds;            // "[<12-hex id>]" per live plan icon
    QStringList PlanIconLeft;          // "<icon id>=<left>"
    QStringList PlanIconTop;           // "<icon id>=<top>"
    bool Created = false;              // every creation step has run
};

// True when the controller id (12 hex digits) may be seen under AllowedDevices (empty = all).
bool DeviceAllowed(const QString& deviceId);
// True when an observer's entry `right` (0..5) of ObserverDeviceLists denies the controller.
bool ObserverDenied(int right, const QString& deviceId);
// The same rules on copies of the lists (worker threads, which may not read the state).
bool DeviceAllowedIn(const QString& allowedDevices, const QString& deviceId);
bool ObserverDeniedIn(const QStringList& observerDeviceLists, int right, const QString& deviceId);

} // namespace vessar::session
