#pragma once
// Journal-shaped rows (fb_evn and its archive tables) compared by their archive records, the way
// the load of a ".dbs" file decides which events the journal already holds, and read together
// with their RDB$DB_KEY so that exactly the chosen rows are copied or deleted afterwards.
#include "platform/db/db.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>

#include <string>
#include <vector>

namespace vessar::database {

// How many rows of each archive record the journal holds with dt in [first, last + 1 s): a stored
// time with a fraction of a second belongs to the second it starts. Throws DbError.
QHash<QByteArray, int> JournalRecordCounts(vessar::db::Session& session, const QDateTime& first,
                                           const QDateTime& last);

// Takes one of `record` from the counts: true when the journal held one more of it.
bool TakeHeldRecord(QHash<QByteArray, int>& held, const QByteArray& record);

// A row with its key; valid for the rest of the transaction it was read in.
struct KeyedRecord {
    std::string dbKey;   // RDB$DB_KEY, 8 bytes
    QByteArray record;   // the row as an archive record
    QDateTime dt;        // with its milliseconds; invalid for a NULL dt
};

// The record followed by the milliseconds of dt: equal only for rows equal in every archive
// column and in the fraction of their second (the record itself keeps whole seconds).
QByteArray ExactRecord(const QByteArray& record, const QDateTime& dt);

// Every row of the table (an already quoted or plain identifier), or with `before` valid only
// those with ArchiveEarliestTime() <= dt < before. Throws DbError.
std::vector<KeyedRecord> ReadKeyedRecords(vessar::db::Session& session, const QString& table,
                                          const QDateTime& before = {});

} // namespace vessar::database
