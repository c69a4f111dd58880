#pragma once
// mReport8, the layout of the detailed report (detailedreport.h): A4 landscape, ten columns, a
// person band, a day band, the interval rows and the breaks between two intervals of a day, the
// day's and the person's presence and break totals, and the footnote on " *" days once at the
// end. A break's work part follows the day's report time mode on a " *" day (its code looked up
// in `modes`, id2 in decimal -> fork; "00" or a code without a loaded mode: no work time), the
// range of TForm26 on any other day. "Показывать только итого" leaves out interval and break rows
// (the break totals still count every break).
#include "platform/report/reportmodel.h"
#include "reports/reportoptions.h"
#include "reports/reportselection.h"
#include "reports/resultgrid.h"

#include <QHash>
#include <QTime>

#include <optional>

namespace vessar::reports {

vessar::report::Report DetailedLayout(const ResultGrid& matrix, const ReportSelection& selection,
                                      const DetailedOptions& options, const QHash<QString, QString>& modes,
                                      const QString& periodLine);
// "Период c dd.mm.yyyy hh:mm по dd.mm.yyyy hh:mm", Memo2.
QString DetailedPeriodLine(const ReportSelection& selection);

// Seconds as hours with four decimals and a comma ("8,2500").
QString HoursWithFourDecimals(qint64 seconds);

// A break from an exit to the next entry split into work and non-work time, each shown or empty:
// by the day's time mode when `code` is set, else by the range rangeStart..rangeEnd (seconds of
// the day).
struct BreakSplit {
    qint64 length = 0;
    std::optional<qint64> work;
    std::optional<qint64> nonWork;
};
BreakSplit SplitBreak(const QString& code, const QHash<QString, QString>& modes, const QTime& previousExit,
                      const QTime& entry, qint64 rangeStart, qint64 rangeEnd);

// "Рабочее время c 9:00:00 по 18:00:00" (+ " + графики для отчетов." in mode 1), Memo65.
QString DetailedRangeLine(const DetailedOptions& options);

} // namespace vessar::reports
