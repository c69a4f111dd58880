#pragma once
// mReport1, the layout of "Время присутствия": A4 portrait, margins 10 mm. The title band shows
// Memo9 ("Отчет "время присутствия"") and the period line Memo2; the framed grey column heads
// ("Табельный №", "ФИО", "Время (ч:мм)") repeat on every page; MasterData1 prints one person per
// StringGrid1 row (Memo3 tab number, Memo5 name, Memo4 time); the page footer has the print time
// and "Страница n из m". The build is manual (mReport1ManualBuild): it shows the title itself.
#include "platform/report/reportmodel.h"
#include "reports/reportselection.h"
#include "reports/resultgrid.h"

namespace vessar::reports {

class PresenceTimeLayout {
public:
    // list: StringGrid1 of BuildPresenceTime. The selection gives the period line and the options
    // "Не выводить в отчет пользователей с пустыми значениями" (rows of "0:00" left out) and
    // "Не разбивать отчет на страницы" (one endless page).
    static vessar::report::Report make(const ResultGrid& list, const ReportSelection& selection);
};

} // namespace vessar::reports
