#pragma once
// The yearly schedule print (the hidden print window of the schedule editor): reads the interval
// texts of every time mode and opens the year in the preview window.
#include "printing/schedulereport.h"

class QWidget;

namespace vessar::report {
class PreviewWindow;
}

namespace vessar::printing {

class SchedulePrint {
public:
    // The title is the schedule's name; the codes are what the editor holds now; the intervals
    // come from the access or the report time modes.
    static vessar::report::PreviewWindow* printYear(const QString& title, const YearSchedule& schedule,
                                                       QWidget* parent = nullptr,
                                                       IntervalTables tables = IntervalTables::Access);
};

} // namespace vessar::printing
