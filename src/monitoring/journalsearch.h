#pragma once
// One run of the event journal's search, meant for a worker thread with its own connection:
// lists the archive tables when asked, counts (for the progress), reads the rows newest first,
// skips the rows of controllers the operator may not see, decodes the rest and hands them on in
// batches, stopping after the row cap.
#include "monitoring/journalquery.h"
#include "monitoring/journalrowdecoder.h"

#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace vessar::monitoring {

struct JournalSearchRequest {
    std::optional<JournalFilter> filter; // set while the filter state is on
    bool archives = false;               // "Показывать события из архивных таблиц"
    bool terminal = false;               // "Показывать события с терминала DAHUA" (shown and ticked)
    JournalBounds bounds;
    JournalDecodeOptions decode;
    int batchSize = 500;
};

struct JournalSearchOutcome {
    int shown = 0;      // rows handed on
    int skipped = 0;    // rows of controllers the operator may not see
    bool cut = false;   // more rows than the cap matched
    int historyReads = 0;
};

struct JournalSearchCallbacks {
    std::function<void(int count)> counted;           // the count of matching rows (progress maximum)
    std::function<void(const QList<QStringList>& rows)> rows; // a batch of decoded rows
    const std::atomic_bool* cancel = nullptr;         // set: the search stops after the current row
};

// Runs the search on the connection. Throws DbError.
JournalSearchOutcome RunJournalSearch(vessar::db::Session& db, const JournalSearchRequest& request,
                                      const JournalSearchCallbacks& callbacks);

// The closing message: the cut warning, or the number of rows found.
struct JournalSearchMessage {
    QString text;
    QString caption;
};
JournalSearchMessage JournalOutcomeMessage(const JournalSearchOutcome& outcome);

} // namespace vessar::monitoring
