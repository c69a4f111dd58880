/*
 * Keeps a document's start, end and inclusive day count in step when one of them changes, and
 * converts between hours with minutes and a plain minute count.
 */
#include "reports/deviationdocrules.h"

#include <algorithm>

namespace vessar::reports {

int PeriodDays(const QDate& start, const QDate& end)
{
    return int(start.daysTo(end)) + 1;
}

DocumentPeriod PeriodAfterDateChange(const QDate& start, const QDate& end)
{
    DocumentPeriod p{start, end, 1};
    if (p.start > p.end)
        p.end = p.start;
    p.days = PeriodDays(p.start, p.end);
    if (p.days > kMaxDocumentDays) {
        // The start is day one, so 2300 days end at start + 2299.
        p.end = p.start.addDays(kMaxDocumentDays - 1);
        p.days = kMaxDocumentDays;
    }
    return p;
}

DocumentPeriod PeriodAfterDaysChange(const QDate& start, int days)
{
    const int d = std::clamp(days, 1, kMaxDocumentDays);
    return {start, start.addDays(d - 1), d};
}

int NewDocumentDays(const QDate& start, const QDate& end)
{
    return start == end ? 1 : PeriodDays(start, end);
}

int DocumentMinutes(bool bySchedule, int hours, int minutes)
{
    if (bySchedule)
        return 0;
    return std::min(hours * 60 + minutes, kMaxDocumentMinutes);
}

HoursMinutes SplitDocumentMinutes(int minutes)
{
    // 135 gives h = 2 and 135 - 120 = 15 minutes; the maximum of 1440 gives 24 and 0.
    const int h = minutes / 60;
    return {h, minutes - 60 * h};
}

} // namespace vessar::reports
