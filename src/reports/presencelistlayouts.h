#pragma once
// The layouts of the presence lists, in the list look (listlook.h), each numbering its rows 1, 2,
// 3 in the order it prints them and printing nothing for a grid of one row with an empty name:
//   mReport9 (Отчет "кто пришел", period Memo2): "№ п/п" Memo1, "Таб. номер" Memo5, "ФИО" Memo4,
//     "Время прихода" Memo9; the rows sorted by the time, earliest first, equal times in the
//     builder's order;
//   mReport6 (Отчет "кто не пришел", period Memo2): "№ п/п" Memo1, "Табельный номер" Memo5,
//     "ФИО" Memo4;
//   mReport10 (Отчет "кто внутри", no period): "№ п/п" Memo4, "Таб. номер" Memo5, "ФИО" Memo6,
//     "Контроллер" Memo9, "Время прохода" Memo10.
#include "platform/report/reportmodel.h"
#include "reports/reportselection.h"
#include "reports/resultgrid.h"

namespace vessar::reports {

class PresenceListLayouts {
public:
    static vessar::report::Report whoCame(const ResultGrid& list, const ReportSelection& selection);
    static vessar::report::Report whoDidNotCome(const ResultGrid& list, const ReportSelection& selection);
    static vessar::report::Report whoIsInside(const ResultGrid& list, const ReportSelection& selection);
};

} // namespace vessar::reports
