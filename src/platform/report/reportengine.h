#pragma once
// Lays a Report out into pages. An automatic build shows the title, every MasterData band over
// its row count, and the summary; a manual build hook calls showBand itself, between the title
// (shown first, above the page header of the first page) and the summary (shown last) that the
// engine shows in both builds. Page headers and footers, repeated headers, band moves to the next
// page, totals and the page count are the engine's.
//
// A header band marked reprintOnNewPage ("repeat") is shown again at the top of every page that
// its group continues on: a Header until the next Header, a GroupHeader until the next
// GroupHeader or a GroupFooter, both until the summary.
#include "platform/report/crosstab.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportmodel.h"

#include <QHash>

namespace vessar::report {

class ReportEngine {
public:
    explicit ReportEngine(Report& report);

    // Builds every visible page of the report afresh.
    PreparedReport prepare();

    // Build calls for the manual build hook.
    // Shows a copy of the band (found by name on the page being built, then on any page) with the
    // texts as they are now. Unknown names are logged and ignored; the title and the summary show
    // once per page design, so a hook that still shows them itself changes nothing.
    void showBand(const QString& bandName);
    void showBand(const Band& band);
    void newPage();
    // The record (1-based) of the MasterData band in an automatic build.
    int row() const { return m_row; }
    Report& report() { return m_report; }
    ReportPage& designPage() { return *m_design; }

private:
    struct Placed {
        std::vector<PlacedObject> objects;
        double height = 0;
    };
    struct Total {
        double sum = 0;
        int count = 0;
    };
    Placed layOut(const Band& band);
    void place(Placed& placed, double y, PlacedRole role = PlacedRole::Body);
    void startPage();
    void finishPage();
    double contentTop() const;
    void showCrossTab(const CrossTabObject& object, double bandTop);
    void track(const PlacedObject& p);
    void showTitle();
    // The shared copy for a memo placed with this look and size (mm; its left edge on the page):
    // one seen before for `design` (a memo of the design, or a cross-tab column) when the same, else
    // a new one.
    const Memo* lookOf(const void* design, const Memo& memo, const QRectF& rect);

    Report& m_report;
    ReportPage* m_design = nullptr;
    PreparedReport m_out;
    bool m_open = false;
    bool m_titleShown = false, m_summaryShown = false;
    int m_pagesOfDesign = 0;
    double m_y = 0;
    double m_bottom = 0;
    double m_pageTop = 0; // where bands start after the page header
    int m_row = 0;
    int m_tables = 0;     // cross-tabs shown so far
    // Headers shown again on every new page of their group, as they were shown first.
    std::vector<std::shared_ptr<const Band>> m_repeat;
    QHash<QString, Total> m_pageTotals, m_reportTotals, m_groupTotals;
    QHash<QString, int> m_totalNames; // memos whose numbers some total adds up
    // The shared copies of memos met lately, per memo of the design (or cross-tab column): a build
    // hook that turns a fill on and off goes back to the copy it had before.
    QHash<const void*, std::vector<const Memo*>> m_looks;
    Memo m_scratch; // the copy a beforePrint hook changes
};

// Convenience: builds the report and returns the pages.
PreparedReport PrepareReport(Report& report);

} // namespace vessar::report
