#pragma once
// The monitoring filter as the live-event handler reads it. Switched on and off by "Применить
// фильтр" (vessar::session::state().workstation().MonitoringFilterOn, off at start-up); while it is off only the operator's
// rights drop events. The filter panel of the monitoring section keeps this state equal to its
// controls; the handler reads it afresh for every frame, so a change applies to the next frame.
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace vessar::db { class Session; }

namespace vessar::monitoring {

// Code list modes, in the order of the mode box ComboBox120.
enum class CodeListMode {
    Hide = 0, // "не показывать": the listed codes are hidden
    Show = 1, // "показывать": only the listed codes are shown
};

struct FilterCondition {
    bool ticked = false; // chb_usl1 .. chb_usl8
    QString text;        // Edit2, Edit27, Edit33, Edit34, Edit35, Edit40, Edit41, Edit42
};

struct MonitoringFilterState {
    // Edit28: four-character codes (qualifier, code; "*" for any digit) separated by ",".
    QString codeList;
    CodeListMode codeMode = CodeListMode::Hide;
    // The controllers whose events are shown: empty = all, "[none]" = none, otherwise
    // "[" + 12-hex id + "]" per controller.
    QString FilterDeviceSet;
    // CheckListBox1: "Вход" and "Выход".
    bool entryTicked = true;
    bool exitTicked = true;
    // In the order tabnum, lname, fname, sname, dop1, dop2, dop3, dop4: a ticked condition
    // requires the holder's field to equal the text exactly.
    std::array<FilterCondition, 8> conditions{};
};

// The one filter state of the process (user-interface thread only).
MonitoringFilterState& MonitoringFilter();
// Back to the start-up state (a new main window, or a test).
void ResetMonitoringFilter();

// ---- the filter editor's rules ------------------------------------------------------------------

// The items of the filter's controller list CheckListBoxFilter1 (name + " (" + id with colons +
// ")") with their ticks.
struct FilterListItem {
    QString text;
    bool ticked = true;
};
// The controller id of an item: the 17 characters before its closing ")", colons removed.
QString FilterItemDeviceId(const QString& itemText);

// The code list with every blank removed.
QString NormalizeCodeList(const QString& text);
// An empty list, or parts (split at ",") of exactly 4 characters each.
bool CodeListFormatOk(const QString& normalized);
inline constexpr char kCodeListFormatError[] = "Неверный формат событий.";
// The key filter of the code list: 0-9, A-F, "*", "," and backspace pass, a-f become A-F, any
// other key is swallowed (nothing).
std::optional<QChar> FilterCodeKey(QChar key);

// name + " (" + FormatMac(id) + ")".
QString FilterItemText(const QString& name, const QString& id);
// Whether the device set shows the controller ("" = all, "[none]" = none).
bool DeviceSetShows(const QString& deviceSet, const QString& id);
// "[" + id + "]" per ticked item in list order; "" when every item is ticked or the list is empty;
// "[none]" when none is.
QString DeviceSetFromItems(const QList<FilterListItem>& items);
// The controllers of fb_dvs ("SELECT id,name FROM fb_dvs ORDER by name") the operator may see
// (AllowedDevices; for an observer not entry 0 of ObserverDeviceLists), ticked by the device set.
// Throws DbError.
QList<FilterListItem> LoadFilterControllerList(vessar::db::Session& db, const QString& deviceSet,
                                               quint16 operatorType);
// Line 2 of the saved layout: the last 6 hexadecimal digits of each unticked item's id.
QString ExcludedControllersText(const QList<FilterListItem>& items);
// Unticks, for each 6-digit part, the first item whose id ends with it.
void UntickExcluded(QList<FilterListItem>& items, const QStringList& parts);

} // namespace vessar::monitoring
