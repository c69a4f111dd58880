/*
 * Lays out the pass counts per person, optionally with a line per day, and a closing total. The
 * make method creates the page and its bands up front and stores a manualBuild function that later
 * walks the matrix, refills the same few memos for each row and shows the matching band. Memo
 * names are therefore the link between the two halves: a name changed in a band has to change in
 * the build function as well. The column numbers and the day-line format must match what
 * BuildPassCounts writes.
 */
#include "reports/passcountlayouts.h"

#include "platform/report/reportengine.h"
#include "reports/listlook.h"
#include "reports/memoindex.h"
#include "reports/wholedaypasses.h"

namespace vessar::reports {

using namespace vessar::report;

namespace {

// 0 for a text that is not a number.
int countOf(const QString& text)
{
    // The count cells of a person without passes are empty; they fail the conversion and so count
    // as 0.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// A band of the nine columns (memos named by `memos`), or of a text across the first six and the
// last three numbers.
Band& addCountBand(ReportPage& p, const char* band, const QList<ListColumn>& columns, const char* const (&memos)[9],
                   bool bold, bool wide)
{
    Band& b = p.addBand(BandType::MasterData, QLatin1String(band), 6);
    b.stretch = true;
    double x = 0;
    for (int i = 0; i < 9; ++i) {
        // 228 is the width of the first six columns, 42 + 58 + 4 * 32, so the three numbers of a
        // wide band start at the same x as under the heads. The five columns it covers are skipped
        // without advancing x.
        const double w = wide && i == 0 ? 228 : columns[i].width;
        if (wide && i > 0 && i < 6)
            continue;
        // In a wide band bold applies to every memo, in a person band only to the three numbers,
        // so names and properties stay in normal weight.
        Memo& m = AddListMemo(b, memos[i], {x, 0, w, 6}, {}, bold && (wide || i >= 6));
        m.frame = Frame::all();
        m.hAlign = wide && i == 0 ? HAlign::Right : columns[i].align;
        m.stretch = true;
        x += w;
    }
    return b;
}

} // namespace

Report PassCountLayouts::make(const ResultGrid& matrix, const ReportSelection& selection, bool byDays,
                              const QStringList& propertyCaptions)
{
    Report r;
    const QString period = WholeDaysPeriodLine(selection);
    const QList<ListColumn> columns = {
        {"Подразделение", "Memo11", "Memo20", 42, HAlign::Left}, {"ФИО", "Memo12", "Memo21", 58, HAlign::Left},
        {"", "Memo13", "Memo22", 32, HAlign::Left},              {"", "Memo9", "Memo23", 32, HAlign::Left},
        {"", "Memo18", "Memo24", 32, HAlign::Left},              {"", "Memo19", "Memo25", 32, HAlign::Left},
        {"Вход", "Memo14", "Memo26", 16, HAlign::Right},          {"Выход", "Memo15", "Memo27", 16, HAlign::Right},
        {"Итого", "Memo16", "Memo28", 16, HAlign::Right}};
    ReportPage& p = AddListPage(r, "Memo3",
                                byDays ? QStringLiteral("Отчет \"количество проходов (с разбивкой на дни)\"")
                                       : QStringLiteral("Отчет \"количество проходов\""),
                                &period, columns, selection.options.noPageBreaks, true);
    SetMemoText(r, "Memo13", propertyCaptions.value(0));
    SetMemoText(r, "Memo9", propertyCaptions.value(1));
    SetMemoText(r, "Memo18", propertyCaptions.value(2));
    SetMemoText(r, "Memo19", propertyCaptions.value(3));
    static const char* const person[9] = {"Memo20", "Memo21", "Memo22", "Memo23", "Memo24",
                                          "Memo25", "Memo26", "Memo27", "Memo28"};
    // The empty names only keep the indexes in step with the columns; addCountBand skips positions
    // 1 to 5 of a wide band before reading them.
    static const char* const day[9] = {"Memo30", "", "", "", "", "", "Memo31", "Memo32", "Memo33"};
    static const char* const total[9] = {"Memo40", "", "", "", "", "", "Memo41", "Memo42", "Memo43"};
    addCountBand(p, "MasterData1", columns, person, byDays, false);
    if (byDays)
        addCountBand(p, "MasterData2", columns, day, false, true);
    addCountBand(p, "MasterData3", columns, total, true, true);
    SetMemoText(r, "Memo40", QStringLiteral("ИТОГО:"));

    const bool skipEmpty = selection.options.skipEmpty;
    // The function is kept in the report and outlives this call, so it holds its own copies of the
    // matrix and flags. The array person is static and needs no capture.
    r.manualBuild = [matrix, skipEmpty, byDays](ReportEngine& e) {
        MemoIndex memos(e.report());
        qint64 entries = 0, exits = 0;
        // Row 0 is the empty row that BuildPassCounts puts first; people start at row 1.
        for (int row = 1; row < matrix.rowCount(); ++row) {
            const int in = countOf(matrix.cell(8, row)), out = countOf(matrix.cell(9, row));
            entries += in;
            exits += out;
            if (skipEmpty && in == 0 && out == 0)
                continue;
            // Matrix columns in the order of the printed ones: department (3), full name (1), then
            // the four properties (4 to 7). Tab number (0) and position (2) are not printed.
            const int columnsOfPerson[6] = {3, 1, 4, 5, 6, 7};
            for (int i = 0; i < 6; ++i)
                memos.set(person[i], matrix.cell(columnsOfPerson[i], row));
            memos.set("Memo26", QString::number(in));
            memos.set("Memo27", QString::number(out));
            memos.set("Memo28", QString::number(in + out));
            // Goes through ShowListRow because a long department or name may wrap, and the other
            // cells of the row then have to grow with it.
            if (Band* band = memos.band("MasterData1"))
                ShowListRow(e, *band);
            if (!byDays)
                continue;
            // The text of days starts with a line break, so the first piece is empty and is
            // skipped. A piece "D|2|1" prints D, 2, 1 and the sum 3.
            for (const QString& line : matrix.cell(10, row).split(QStringLiteral("\r\n"))) {
                const QStringList parts = line.split(QLatin1Char('|'));
                if (line.isEmpty() || parts.size() != 3)
                    continue;
                memos.set("Memo30", parts[0]);
                memos.set("Memo31", parts[1]);
                memos.set("Memo32", parts[2]);
                memos.set("Memo33", QString::number(countOf(parts[1]) + countOf(parts[2])));
                memos.showBand(e, "MasterData2");
            }
        }
        // The totals are complete only after the loop, so their memos are filled here, just before
        // the last band is shown.
        memos.set("Memo41", QString::number(entries));
        memos.set("Memo42", QString::number(exits));
        memos.set("Memo43", QString::number(entries + exits));
        memos.showBand(e, "MasterData3");
    };
    return r;
}

} // namespace vessar::reports
