#pragma once
// mReport2, the layout of "События": the list look (title Memo7 Отчет "события", period Memo2,
// heads "Дата Время", "Событие", "Считыватель", "Контроллер"); MasterData2 prints a person row
// (Memo6: name " (таб.№" tab number ")", bold, centred, #FFEB9B, the full width), MasterData1 an
// event row (Memo3 time, Memo5 event, Memo4 direction, Memo10 controller without word wrap), all
// printed literally.
//
// mReport2ManualBuild: with the empty-people option a person row prints only when an event row
// follows it. Passes-only mode ([dops] sp2am "1") keeps only the "проход" rows and drops the
// middle of a burst: a pass under 60 s after the last kept or dropped pass is dropped when the
// next row is an event under 60 s after it.
#include "platform/report/reportmodel.h"
#include "reports/reportselection.h"
#include "reports/resultgrid.h"

namespace vessar::reports {

class EventsLayout {
public:
    static vessar::report::Report make(const ResultGrid& list, const ReportSelection& selection, bool passesOnly);
    // [dops] sp2am is "1".
    static bool passesOnlySetting();
};

} // namespace vessar::reports
