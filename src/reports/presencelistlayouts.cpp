/*
 * Builds the three printed lists of people: who came, who did not come and who is inside. Each
 * method supplies a title, the columns and a table saying which grid column goes into which memo,
 * and numberedList makes the report from them. Printing happens later, in the callback stored in
 * the report, which fills the memos of one row band and shows that band again for each person. The
 * list of arrivals is sorted by time first; the other two keep the order of their grid.
 */
#include "reports/presencelistlayouts.h"

#include "platform/report/reportengine.h"
#include "reports/listlook.h"
#include "reports/memoindex.h"

#include <QDateTime>

#include <algorithm>
#include <numeric>

namespace vessar::reports {

using namespace vessar::report;

namespace {

constexpr HAlign R = HAlign::Right;
constexpr HAlign C = HAlign::Center;
constexpr HAlign L = HAlign::Left;

// A memo of the row band and what it prints: the number (col -1) or a column, with blanks.
struct Fill {
    const char* memo;
    int col;
    bool blankBefore = false;
    bool blankAfter = false;
};

QDateTime timeOf(const QString& text)
{
    // A text holding just a date fails the first format and counts as 00:00 of that day.
    QDateTime t = QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy H:mm:ss"));
    return t.isValid() ? t : QDateTime(QDate::fromString(text, QStringLiteral("dd.MM.yyyy")), QTime(0, 0));
}

Report numberedList(const char* titleMemo, const QString& title, const QString* period, const QList<ListColumn>& columns,
                    const ResultGrid& rows, const ReportSelection& selection, QList<Fill> fills)
{
    Report r;
    ReportPage& p = AddListPage(r, titleMemo, title, period, columns, selection.options.noPageBreaks);
    AddListRowBand(p, "MasterData1", columns);
    // The grid and the fills are captured by value, since the callback runs from the finished
    // report, after this function's arguments are gone.
    r.manualBuild = [rows, fills](ReportEngine& e) {
        // A lone row without a name stands for an empty list, so no row is printed.
        if (rows.rowCount() == 1 && rows.cell(1, 0).isEmpty())
            return;
        MemoIndex memos(e.report());
        int number = 0;
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (rows.cell(1, row).isEmpty())
                continue;
            // Counted after the skip, so the numbers have no gaps: names in rows 0 and 2 print as
            // 1 and 2.
            ++number;
            for (const Fill& f : fills) {
                const QString text = f.col < 0 ? QString::number(number) : rows.cell(f.col, row);
                memos.set(f.memo, (f.blankBefore ? QStringLiteral(" ") : QString()) + text
                                      + (f.blankAfter ? QStringLiteral(" ") : QString()));
            }
            // Shown after all its memos are set, because the same band serves each row and would
            // otherwise carry texts of the previous one.
            if (Band* band = memos.band("MasterData1"))
                ShowListRow(e, *band);
        }
    };
    return r;
}

} // namespace

Report PresenceListLayouts::whoCame(const ResultGrid& list, const ReportSelection& selection)
{
    // The rows by the time of the first entry; equal times keep the builder's order.
    // Each row's time is read once: reading it in every comparison cost more than the whole list.
    QVector<QDateTime> times(list.rowCount());
    for (int row = 0; row < list.rowCount(); ++row)
        times[row] = timeOf(list.cell(2, row));
    QVector<int> order(list.rowCount());
    std::iota(order.begin(), order.end(), 0);
    // Row numbers are sorted instead of rows: times 09:00, 08:00, 09:00 give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return times[a] < times[b]; });
    ResultGrid sorted;
    for (int row : order)
        sorted.addRow(list.row(row));
    const QString period = selection.periodLine();
    // The fills name the same row memos as the third entry of each column, so the two lists must
    // be changed together.
    return numberedList("Memo3", QStringLiteral("Отчет \"кто пришел\""), &period,
                        {{"№ п/п", "Memo11", "Memo1", 20, R}, {"Таб. номер", "Memo12", "Memo5", 30, R},
                         {"ФИО", "Memo13", "Memo4", 95, L}, {"Время прихода", "Memo14", "Memo9", 45, R}},
                        sorted, selection,
                        {{"Memo1", -1, false, true}, {"Memo5", 0, false, true}, {"Memo4", 1, true}, {"Memo9", 2}});
}

Report PresenceListLayouts::whoDidNotCome(const ResultGrid& list, const ReportSelection& selection)
{
    const QString period = selection.periodLine();
    return numberedList("Memo3", QStringLiteral("Отчет \"кто не пришел\""), &period,
                        {{"№ п/п", "Memo11", "Memo1", 20, R}, {"Табельный номер", "Memo12", "Memo5", 40, R},
                         {"ФИО", "Memo13", "Memo4", 130, L}},
                        list, selection, {{"Memo1", -1, false, true}, {"Memo5", 0, false, true}, {"Memo4", 1, true}});
}

Report PresenceListLayouts::whoIsInside(const ResultGrid& list, const ReportSelection& selection)
{
    // No period is passed for this list. The fill numbers are grid columns, not printed positions:
    // the controller is grid column 3 but is printed before the time, column 2.
    return numberedList("Memo3", QStringLiteral("Отчет \"кто внутри\""), nullptr,
                        {{"№ п/п", "Memo11", "Memo4", 15, R}, {"Таб. номер", "Memo12", "Memo5", 25, C},
                         {"ФИО", "Memo13", "Memo6", 70, L}, {"Контроллер", "Memo14", "Memo9", 40, L},
                         {"Время прохода", "Memo15", "Memo10", 40, C}},
                        list, selection,
                        {{"Memo4", -1, false, true}, {"Memo5", 0, false, true}, {"Memo6", 1, true}, {"Memo9", 3},
                         {"Memo10", 2}});
}

} // namespace vessar::reports
