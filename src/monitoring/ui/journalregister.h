#pragma once

namespace vessar::monitoring {

// The event journal section ("Журнал событий", section 14) and its start-up effects.
void RegisterJournalSection();

} // namespace vessar::monitoring
