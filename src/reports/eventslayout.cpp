/*
 * Lays out the events list and prints it row by row. make() builds the page, a person band and an
 * event band, then stores a manualBuild function that walks the grid, puts the texts of the
 * current row into the shared memos and shows the matching band. Texts must therefore be set
 * before each showBand call. Skipping of empty people and thinning of pass bursts happen in that
 * walk; the grid itself is not changed.
 */
#include "reports/eventslayout.h"

#include "platform/report/reportengine.h"
#include "reports/eventsreport.h"
#include "reports/listlook.h"
#include "session/settings.h"

#include <optional>

namespace vessar::reports {

using namespace vessar::report;

namespace {

// In the order of the grid's columns, which rowMemos in make() repeats. The widths add up to 190,
// the width of the person memo.
const QList<ListColumn> kColumns = {
    {"Дата Время", "Memo11", "Memo3", 40},
    {"Событие", "Memo12", "Memo5", 65},
    {"Считыватель", "Memo13", "Memo4", 30},
    {"Контроллер", "Memo14", "Memo10", 55},
};

// Reads back the text made by ReportDateTimeText, which leaves out the time at midnight:
// "05.03.2024" fails the first format and becomes 0:00 of that day.
QDateTime timeOf(const QString& text)
{
    QDateTime t = QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy H:mm:ss"));
    return t.isValid() ? t : QDateTime(QDate::fromString(text, QStringLiteral("dd.MM.yyyy")), QTime(0, 0));
}

} // namespace

bool EventsLayout::passesOnlySetting()
{
    return vessar::session::Settings::text(vessar::session::SettingKey::EventsPassesOnly) == QLatin1String("1");
}

Report EventsLayout::make(const ResultGrid& list, const ReportSelection& selection, bool passesOnly)
{
    Report r;
    const QString period = selection.periodLine();
    ReportPage& p = AddListPage(r, "Memo7", QStringLiteral("Отчет \"события\""), &period, kColumns,
                                selection.options.noPageBreaks);
    Band& personBand = p.addBand(BandType::MasterData, QStringLiteral("MasterData2"), 7);
    personBand.stretch = true;
    Memo& person = personBand.add<Memo>(QStringLiteral("Memo6"), {0, 0, 190, 7});
    person.literal = true;
    person.stretch = true;
    person.font = Memo::defaultFont(13, true);
    person.hAlign = HAlign::Center;
    person.vAlign = VAlign::Center;
    person.fill = QColor(0xFF, 0xEB, 0x9B);
    person.frame = Frame::all();
    AddListRowBand(p, "MasterData1", kColumns);
    // Looked up after the row band is added and used without a null check, so the name must stay
    // in kColumns.
    r.findAs<Memo>(QStringLiteral("Memo10"))->wordWrap = false;
    // MasterData bands print only by hand, after the layout's own title.
    const bool skipEmpty = selection.options.skipEmpty;
    // The grid and the flags are captured by value because the function is stored in the report
    // and runs after make() has returned.
    r.manualBuild = [list, skipEmpty, passesOnly](ReportEngine& e) {
        Report& rep = e.report();
        // The memos of the bands, found once: they get new texts on every row.
        Memo* const personMemo = rep.findAs<Memo>(QStringLiteral("Memo6"));
        Memo* const rowMemos[4] = {rep.findAs<Memo>(QStringLiteral("Memo3")), rep.findAs<Memo>(QStringLiteral("Memo5")),
                                   rep.findAs<Memo>(QStringLiteral("Memo4")), rep.findAs<Memo>(QStringLiteral("Memo10"))};
        const auto setText = [](Memo* m, const QString& text) {
            if (m)
                m->text = text;
        };
        const auto isPerson = [&](int row) { return list.cell(2, row) == QLatin1String(kPersonRowMark); };
        std::optional<QDateTime> lastPass;
        for (int row = 0; row < list.rowCount(); ++row) {
            const bool hasNext = row + 1 < list.rowCount();
            if (isPerson(row)) {
                // Bursts are judged within one person; the previous person's last pass must not
                // count.
                lastPass.reset();
                // A person row followed by another person row, or by the end of the grid, has no
                // events.
                if (skipEmpty && !(hasNext && !isPerson(row + 1)))
                    continue;
                setText(personMemo, list.cell(1, row) + QStringLiteral(" (таб.№") + list.cell(0, row) + QLatin1Char(')'));
                e.showBand(QStringLiteral("MasterData2"));
                continue;
            }
            if (passesOnly) {
                if (list.cell(1, row) != QStringLiteral("проход"))
                    continue;
                const QDateTime t = timeOf(list.cell(0, row));
                // Example: passes at 10:00:00, 10:00:30, 10:01:10 and 10:02:30. The second is
                // dropped (30 s before it, 40 s after it), the third is kept because the next
                // comes 80 s later. The last row of a person is never dropped.
                const bool burst = lastPass && lastPass->secsTo(t) < 60 && hasNext && !isPerson(row + 1)
                    && t.secsTo(timeOf(list.cell(0, row + 1))) < 60;
                // Set before the skip, so a dropped pass also counts as the previous one for the
                // next row.
                lastPass = t;
                if (burst)
                    continue;
            }
            const QStringList& cells = list.row(row);
            for (int c = 0; c < 4; ++c)
                setText(rowMemos[c], cells.value(c));
            e.showBand(QStringLiteral("MasterData1"));
        }
    };
    return r;
}

} // namespace vessar::reports
