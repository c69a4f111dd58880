/*
 * Folds three independent bans into one code from 0 to 7; combinations are tested first, because a
 * single-ban test would match them too.
 */
#include "reports/reportoptions.h"

namespace vessar::reports {

int OvertimeRule(bool morning, bool evening, bool breaks)
{
    if (morning && evening && breaks)
        return 4;
    if (morning && evening)
        return 5;
    if (morning && breaks)
        return 6;
    if (evening && breaks)
        return 7;
    if (morning)
        return 1;
    if (evening)
        return 2;
    if (breaks)
        return 3;
    return 0;
}

} // namespace vessar::reports
