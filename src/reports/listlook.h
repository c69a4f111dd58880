#pragma once
// The shared look of the list reports (events, who came, who did not come, who is inside): A4
// portrait, margins 10 mm; a title band with the green bold title and, where the report has one,
// the period line Memo2; framed bold heads in the face colour repeated on every page; one row band
// of framed literal memos per list row; a page footer with the print time on the left and
// "Страница n из m" on the right.
#include "platform/report/reportmodel.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportobjects.h"

#include <QList>
#include <QString>

namespace vessar::reports {

struct ListColumn {
    const char* head;     // the head's text
    const char* headMemo; // objectName of the head memo
    const char* rowMemo;  // objectName of the row band's memo
    double width;         // mm
    vessar::report::HAlign align = vessar::report::HAlign::Left;
};

// Adds Page1 with its title band ReportTitle1 (the title memo named titleMemo; Memo2 with the
// period line unless periodLine is null), the heads band PageHeader1 (on every page, below the title on the first) and the page footer.
// noPageBreaks: one endless page. landscape: A4 landscape, the title and footer across its width.
vessar::report::ReportPage& AddListPage(vessar::report::Report& report, const char* titleMemo, const QString& title,
                                        const QString* periodLine, const QList<ListColumn>& columns,
                                        bool noPageBreaks, bool landscape = false);
// Adds a stretching row band of framed literal memos under the columns' heads.
vessar::report::Band& AddListRowBand(vessar::report::ReportPage& page, const char* bandName,
                                     const QList<ListColumn>& columns);
// A literal memo of the look (13 px, centred vertically) in the band.
vessar::report::Memo& AddListMemo(vessar::report::Band& band, const char* name, QRectF rect, const QString& text,
                                  bool bold);
// Shows a row band with every framed memo as tall as the tallest text of the row needs, so the
// row's frames stay even when one cell wraps.
void ShowListRow(vessar::report::ReportEngine& engine, const QString& bandName);
void ShowListRow(vessar::report::ReportEngine& engine, vessar::report::Band& band);
// Sets a memo of the report found by name.
void SetMemoText(vessar::report::Report& report, const char* memoName, const QString& text);

} // namespace vessar::reports
