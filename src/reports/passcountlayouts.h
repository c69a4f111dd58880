#pragma once
// The layouts of the pass-count reports (passcounts.h), A4 landscape, from StringGrid2:
//   mReport17 (Отчет "количество проходов"): heads "Подразделение", "ФИО", the four property
//     captions (Memo13, Memo9, Memo18, Memo19: the configured captions, not the stored titles),
//     "Вход", "Выход", "Итого" (42, 58, 4 x 32, 3 x 16 mm); one band MasterData1 per person
//     (department, name, properties, entries, exits, their sum) and the total band MasterData3
//     "ИТОГО:"; the empty-people option leaves out people without a pass (the totals stay);
//   mReport18 (Отчет "количество проходов (с разбивкой на дни)"): the same with the person's
//     numbers in bold, each person followed by a band MasterData2 per day line (the date, the
//     day's entries, exits and their sum); lines of another shape are skipped.
#include "platform/report/reportmodel.h"
#include "reports/reportselection.h"
#include "reports/resultgrid.h"

#include <QStringList>

namespace vessar::reports {

class PassCountLayouts {
public:
    // byDays: mReport18. propertyCaptions: PropCaption1 .. PropCaption4.
    static vessar::report::Report make(const ResultGrid& matrix, const ReportSelection& selection, bool byDays,
                                       const QStringList& propertyCaptions);
};

} // namespace vessar::reports
