/*
 * Builds a landscape page with a title, a cross table of the given rows and a page-number footer.
 * The layout is fixed when the report is made, but the cells come later: beforePrint fills the
 * table from its own copy of the rows. Columns are keyed by number and onCell swaps each number
 * for its caption, so PeopleListHeaders and PeopleListColumns must stay parallel, entry for entry.
 */
#include "printing/peoplelistreport.h"

#include "platform/report/crosstab.h"
#include "session/sessionstate.h"

namespace vessar::printing {

using namespace vessar::report;

QStringList PeopleListHeaders() {
    const auto& s = vessar::session::state();
    return {QStringLiteral("Табельный №"), QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Отчество"),
            QStringLiteral("Должность"), QStringLiteral("Подразделение"), s.propCaption1(), s.propCaption2(),
            s.propCaption3(), s.propCaption4()};
}

// Grid columns 0, 6 and 8 are left out, so printed column 5, counted from 0, reads grid column 7
// and printed column 6 reads grid column 9.
QList<int> PeopleListColumns() { return {1, 2, 3, 4, 5, 7, 9, 10, 11, 12}; }

Report PeopleListReport(const QList<QStringList>& tableRows) {
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"), {210, 297}, true);
    Memo& title = p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 10).add<Memo>(QStringLiteral("Memo1"), {0, 0, 277, 9});
    title.text = QStringLiteral("Список пользователей");
    title.literal = true;
    title.font = Memo::defaultFont(16, true);
    title.hAlign = HAlign::Center;
    Band& data = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 1);
    // The band prints once; the people are rows inside the cross table, not rows of the band.
    data.rowCount = 1;
    auto& cross = data.add<CrossTabObject>(QStringLiteral("DBCross1"), {0, 0, 277, 1});
    Memo& footer = p.addBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 7).add<Memo>(QStringLiteral("Memo2"), {0, 1, 277, 6});
    // Not literal, unlike the title, so that the bracketed names are replaced by the page numbers.
    footer.text = QStringLiteral("Страница [Page#] из [TotalPages#]");
    footer.hAlign = HAlign::Right;

    CrossTab& ct = *cross.crossTab;
    ct.aggregate = Aggregate::None;
    ct.showRowHeader = false;
    ct.rowOrder = {KeyOrder::Ascending};
    ct.colOrder = {KeyOrder::Appearance};
    ct.cellFont = Memo::defaultFont(13);
    ct.headerFont = Memo::defaultFont(13, true);
    ct.headerFill = QColor(255, 207, 106);
    ct.cellAlign = HAlign::Left;
    ct.headerAlign = HAlign::Center;
    ct.vAlign = VAlign::Center;
    ct.maxColumnWidth = 120;
    // Columns are keyed by their place, so two equal (or empty) captions stay two columns.
    const QStringList headers = PeopleListHeaders();
    ct.onCell = [headers](CrossTabCellInfo& c) {
        if (c.kind == CellKind::ColumnHeader && !c.colKeys.isEmpty()) c.text = headers.value(c.colKeys.first().toInt());
    };
    // Rows keyed by their grid row keep the table's order and sort.
    r.beforePrint = [tableRows](ReportObject& o) {
        // The static_cast below relies on this check.
        if (o.kind != ObjectKind::CrossTab) return;
        CrossTab& t = *static_cast<CrossTabObject&>(o).crossTab;
        // Clearing first keeps a repeated run from adding the rows to those already there.
        t.clear();
        const QList<int> columns = PeopleListColumns();
        // A row with too few cells gives empty texts, because QStringList::value accepts an index
        // past the end.
        for (int row = 0; row < tableRows.size(); ++row)
            for (int c = 0; c < columns.size(); ++c) t.addValue(row + 1, c, tableRows[row].value(columns[c]));
    };
    return r;
}

} // namespace vessar::printing
