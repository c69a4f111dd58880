#pragma once
// The monitoring filter as the live-event handler reads it. Switched on and off by "Применить
// фильтр" (vessar::session::state().workstation().MonitoringFilterOn, off at start-up); while it is off only the operator's
// rights drop events. The filter panel of the monitoring section keeps this state equal to its
// controls; the handler reads it afresh for every frame, so a change applies to the next frame.
#include <QString>

#include <array>

namespace monitoring {

// Code list modes (ComboBox120).
inline constexpr int kCodeModeHide = 0; // "не показывать": the listed codes are hidden
inline constexpr int kCodeModeShow = 1; // "показывать": only the listed codes are shown

struct FilterCondition {
    bool ticked = false; // chb_usl1 .. chb_usl8
    QString text;        // Edit2, Edit27, Edit33, Edit34, Edit35, Edit40, Edit41, Edit42
};

struct MonitoringFilterState {
    // Edit28: four-character codes (qualifier, code; "*" for any digit) separated by ",".
    QString codeList;
    int codeMode = kCodeModeHide;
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

} // namespace monitoring
