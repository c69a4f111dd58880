/*
 * Drives the event journal of the running program: sets its period, finds an event's row and
 * chooses a row as the operator would. The grid is looked up again for each step, so g_program
 * must already have its main window. A row of 0 means not found and must not be passed on to
 * pickJournalRowWithInfo.
 */
#include "journalsteps.h"

#include "programfixture.h"

#include "monitoring/journalrowdecoder.h"
#include "monitoring/ui/journalpanel.h"
#include "platform/ui/grid.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>

namespace wholeprogram {

namespace {
vessar::ui::StringGrid* journalGrid()
{
    return sectionPanel(Section::EventJournal)->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid8"));
}
} // namespace

int journalRowOf(qint64 eventId)
{
    vessar::ui::StringGrid* grid = journalGrid();
    if (!grid)
        return 0;
    // Data rows count from 1, which leaves 0 free to mean "none".
    for (int r = 1; r <= grid->DataRowCount(); ++r)
        if (grid->Cells(vessar::monitoring::kJcEventId, r) == QString::number(eventId))
            return r;
    return 0;
}

void showJournalDay(const QDate& day)
{
    auto* journal = g_program->panel<vessar::monitoring::JournalPanel>(Section::EventJournal);
    ASSERT_NE(journal, nullptr);
    journal->startDate->setDate(day);
    journal->endDate->setDate(day);
    journal->startHour->setText(QStringLiteral("0"));
    journal->startMinute->setText(QStringLiteral("00"));
    journal->endHour->setText(QStringLiteral("23"));
    journal->endMinute->setText(QStringLiteral("59"));
}

void pickJournalRowWithInfo(int row)
{
    vessar::ui::StringGrid* grid = journalGrid();
    ASSERT_NE(grid, nullptr);
    grid->SetRow(row);
    // The click is emitted as well, so that whatever listens for it runs too.
    emit grid->cellClicked(1, row);
    auto* info = find<QToolButton>(QStringLiteral("AdvToolBarButton98"));
    ASSERT_NE(info, nullptr);
    // The button keeps its state, so a click while it is checked would switch the panel off again.
    if (!info->isChecked())
        clickButton(QStringLiteral("AdvToolBarButton98"));
}

} // namespace wholeprogram
