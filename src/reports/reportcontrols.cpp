/*
 * Maps a report's list position to the page controls it uses, starting from everything enabled and
 * switching off what the report has no use for.
 */
#include "reports/reportcontrols.h"

namespace vessar::reports {

ReportControls ControlsForReport(int position, bool plugin)
{
    ReportControls c;
    // Comes before the switch, as a plug-in's position says nothing about the built-in reports.
    if (plugin) {
        c.openPeriods = false;
        return c;
    }
    switch (position) {
    case 0: case 1: case 2: case 3:
        break;
    case 4: case 5: case 9: case 10: case 12:
        c.openPeriods = false;
        c.skipEmptyForced = true;
        break;
    case 7: case 8:
        c.startTime = c.endTime = false;
        c.openPeriods = false;
        break;
    // Only the start date is left of the period fields; 16 below does the same.
    case 11:
        c.endDate = c.startTime = c.endTime = false;
        break;
    case 13:
        c.startDate = c.endDate = c.startTime = c.endTime = false;
        c.openPeriods = false;
        c.skipEmptyForced = true;
        break;
    case 14:
        c.startTime = c.endTime = false;
        c.openPeriods = false;
        c.skipEmptyForced = true;
        break;
    case 16:
        c.endDate = c.startTime = c.endTime = false;
        c.openPeriods = false;
        c.skipEmptyForced = true;
        break;
    // Also takes any position outside the list.
    default: // 6, 15, 17, 18, 19
        c.openPeriods = false;
        break;
    }
    return c;
}

} // namespace vessar::reports
