#pragma once
// The journal and change-queue rows of a run over many keys (group processing, batch
// registration), written by statements prepared once for the whole run on its session: a run is
// thousands of keys, and preparing each statement again costs more than running it. The rows are
// those WriteJournalRow and QueueServerChangeOn write, in the run's open transaction.
// A block's queue entries are kept until flushQueue() writes them with a few set statements
// (devices::QueueServerChangesOn).
#include "platform/db/db.h"

#include <QString>

#include <memory>

namespace vessar::keys {

class KeyRunLog {
public:
    // Prepares the statements on the session; throws DbError.
    explicit KeyRunLog(vessar::db::Session& db);
    ~KeyRunLog();
    KeyRunLog(const KeyRunLog&) = delete;
    KeyRunLog& operator=(const KeyRunLog&) = delete;

    // A journal row of the session's operator; sync 0 or 1 (anything else counts as 1).
    void journal(const QString& text, int sync);
    // A key's queue entry (type 3, the key as signed decimal text) in place of any entry the key
    // has waiting, written by the next flushQueue().
    void queueKey(qint64 id, int flag);
    // Writes the entries queued since the last flush (run it before the block commits).
    void flushQueue();

    // The session's open statements run through this too (throws DbError).
    static void run(soci::statement& st);

private:
    struct Statements;
    std::unique_ptr<Statements> m;
};

} // namespace vessar::keys
