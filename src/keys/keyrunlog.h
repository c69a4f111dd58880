#pragma once
// The journal and change-queue rows of a run over many keys (group processing, batch
// registration): the rows WriteJournalRow and QueueServerChangeOn write, kept for the block and
// written by flush() with a few set statements (session::WriteJournalRows,
// devices::QueueServerChangesOn) in the run's open transaction. A run is thousands of keys, and
// a statement per row costs more than the block's own change.
#include "platform/db/db.h"

#include <QString>

#include <memory>

namespace vessar::keys {

class KeyRunLog {
public:
    explicit KeyRunLog(vessar::db::Session& db);
    ~KeyRunLog();
    KeyRunLog(const KeyRunLog&) = delete;
    KeyRunLog& operator=(const KeyRunLog&) = delete;

    // A journal row of the session's operator; sync 0 or 1 (anything else counts as 1), written
    // by the next flush().
    void journal(const QString& text, int sync);
    // A key's queue entry (type 3, the key as signed decimal text) in place of any entry the key
    // has waiting, written by the next flush().
    void queueKey(qint64 id, int flag);
    // Writes the journal rows and queue entries kept since the last flush (run it before the
    // block commits; throws DbError).
    void flush();

private:
    struct Pending;
    std::unique_ptr<Pending> m;
};

} // namespace vessar::keys
