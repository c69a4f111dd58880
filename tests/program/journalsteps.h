#pragma once
// Steps of the event journal shared by the cases that open windows from a journal row.
#include <QtGlobal>

namespace wholeprogram {

// The row of the event journal's grid (AdvStringGrid8) that shows the event `eventId`; 0 when none.
int journalRowOf(qint64 eventId);

// Chooses the row as a click does and shows the information panel with its buttons.
void pickJournalRowWithInfo(int row);

} // namespace wholeprogram
