/*
 * Holds one process-wide hook each for printing and for people; each static is built on first use,
 * so a module may register even during static initialisation.
 */
#include "access/schedulehooks.h"

namespace vessar::access {

namespace {
ScheduleHook& printHook()
{
    static ScheduleHook h;
    return h;
}
ScheduleHook& peopleHook()
{
    static ScheduleHook h;
    return h;
}
} // namespace

void SetSchedulePrintHook(ScheduleHook hook) { printHook() = std::move(hook); }
const ScheduleHook& SchedulePrintHook() { return printHook(); }
void SetSchedulePeopleHook(ScheduleHook hook) { peopleHook() = std::move(hook); }
const ScheduleHook& SchedulePeopleHook() { return peopleHook(); }

} // namespace vessar::access
