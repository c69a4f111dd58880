#pragma once
// Steps of the event journal shared by the cases that open windows from a journal row.
#include <QDateTime>

namespace wholeprogram {

// The row of the event journal's grid (AdvStringGrid8) that shows the event `eventId`; 0 when none.
int journalRowOf(qint64 eventId);

// Sets the journal's period to the whole day `day`: the search finds a pass of that day whatever
// the date is when it runs.
void showJournalDay(const QDate& day);

// Chooses the row as a click does and shows the information panel with its buttons.
void pickJournalRowWithInfo(int row);

} // namespace wholeprogram
