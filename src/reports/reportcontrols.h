#pragma once
// Which controls of the report page a report uses: chosen with the report list (ComboBox9Select).
// A disabled control keeps its value.
namespace vessar::reports {

struct ReportControls {
    bool startDate = true;
    bool endDate = true;
    bool startTime = true;   // AdvEdit1, AdvEdit2 and their labels
    bool endTime = true;     // AdvEdit3, AdvEdit4
    bool openPeriods = true; // CheckBox7 enabled
    bool skipEmptyForced = false; // CheckBox18 ticked and disabled (otherwise enabled, tick kept)
};

// position: 0..19 for the built-in reports; plugin: an item "[*] ...".
ReportControls ControlsForReport(int position, bool plugin);

} // namespace vessar::reports
