#pragma once
// The export of old journal events into an archive file (".dbs"), with the optional deletion of
// exactly the exported rows.
#include "platform/db/db.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>

namespace vessar::database {

// The export of every event before a moment, on a connection of its own. The events are read in
// one transaction that ends before run() returns, so nothing is held open while the operator
// decides about the deletion. deleteExported() then removes, in a transaction of its own, exactly
// the rows that were written to the file (each judged by its record and the fraction of its
// second, which the file itself does not keep), never an event stored meanwhile.
// Events dated before 2000 cannot be held by the file format; they are neither exported nor
// deleted.
class EventExport {
public:
    explicit EventExport(const vessar::db::ConnectionParams& params);
    // On an open connection of its own (e.g. a worker thread's); not shared with anything else.
    explicit EventExport(std::unique_ptr<vessar::db::Session> session);
    ~EventExport(); // rolls back a read that did not finish
    EventExport(const EventExport&) = delete;
    EventExport& operator=(const EventExport&) = delete;

    // Reads "fb_evn" rows with dt < before in dt order and writes them with the header into the
    // file (an existing file is replaced only once every record has been written). No file is
    // written when no row matches. Returns the number of exported events. Throws ArchiveError
    // (file) or DbError (database); after a failure nothing may be deleted.
    int run(const QDateTime& before, const QString& fileName);

    int exportedCount() const { return m_count; }
    // True when run() wrote a file holding at least one event.
    bool canDelete() const { return m_written && m_count > 0; }

    // Deletes the exported rows and commits. Returns the number of rows deleted. Throws
    // ArchiveError when there is nothing to delete or an exported event is no longer in the
    // journal (nothing is deleted then), DbError on a database failure (nothing is deleted).
    long long deleteExported();
    // Rolls back a read left open; the export stays deletable.
    void finish();

private:
    std::unique_ptr<vessar::db::Session> m_session;
    QDateTime m_before;
    int m_count = 0;
    bool m_written = false;
    bool m_open = false;
    QHash<QByteArray, int> m_exported; // ExactRecord() of each row written, with their number
};

} // namespace vessar::database
