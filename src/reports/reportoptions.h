#pragma once
// The typed options of the report options dialog TForm26, one struct per panel; the dialog puts
// the one of the chosen report into ReportSelection::builderOptions.
namespace vessar::reports {

// Panel5, "Время присутствия (с разбивкой на дни)": 0 "математический (2,75)", 2 "классический (2:45)".
struct PresenceByDaysOptions {
    int numberFormat = 0;
};

// Panel2, "Табель Т-13".
struct TimesheetOptions {
    bool excludeOffSchedule = false; // CheckBox2
    bool noOvertime = false;         // CheckBox3: one of the three bans ticked
    int addedMinutes = 0;            // SpinEdit1
    int addedPer = 0;                // ComboBox1: 0 per worked day, 1 per worked hour
    bool firstEntryLastExit = false; // CheckBox4
    int overtimeRule = 0;            // OvertimeRule of the three bans
};

// Panel1, "Детализированный".
struct DetailedOptions {
    int mode = 2;       // 1 report schedules and the range, 2 the range only
    int left = 108;     // slider positions, 5 minutes each (position x 5 = minutes after midnight)
    int right = 216;
    bool totalsOnly = false; // CheckBox1
};

// The overtime rule of the bans: morning, evening, breaks -> 0..7 (all three 4, morning and
// evening 5, morning and breaks 6, evening and breaks 7, one alone 1, 2, 3, none 0).
int OvertimeRule(bool morning, bool evening, bool breaks);

} // namespace vessar::reports
