#pragma once
// The event archive: export of old journal events (fb_evn) into a ".dbs" file and their optional
// deletion, the load of such a file back into the journal, the transfer of old events into an
// archive table by the server (startevnarch), the registry of archive tables (FB_EVN_ARCH) with
// restore and delete, and the journal statistics.
//
// The file format is in archiverecord.h, the export in eventexport.h.
#include "database/archiveerror.h"
#include "database/archiverecord.h"
#include "platform/db/db.h"
#include "session/archivetables.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

namespace vessar::database {

// ---- Load from a file -----------------------------------------------------------------------

struct ArchiveLoadResult {
    enum class Status {
        Loaded,          // the events missing from the journal were inserted
        AlreadyPresent,  // every event of the file is in the journal; nothing inserted
        BadFormat,       // not an archive file (too short, wrong header, size, impossible date)
    };
    Status status = Status::BadFormat;
    int records = 0;   // event records in the file
    int inserted = 0;  // rows inserted into fb_evn
};

// Reads the file and loads into fb_evn, in one transaction, every event of it that the journal
// does not hold yet. An event counts as held when the journal has a row that encodes to the same
// record (id, time to the second, dvs, evn, evnh, uid, idh, usr; empty or NULL values compare as
// the file writes them); a file event that occurs k times needs k such rows. The file is streamed
// (checked whole first, then loaded chunk by chunk against the journal rows of each chunk's time
// span), so neither it nor the journal is held in memory. Throws ArchiveError when the file cannot
// be read, DbError on a database failure (then nothing is inserted).
ArchiveLoadResult LoadArchiveFile(vessar::db::Session& session, const QString& fileName);

// ---- Transfer into an archive table ---------------------------------------------------------

// The date parameter of startevnarch: year - 2000, month and day as two hexadecimal digits each,
// then "000000".
QString ArchiveTransferDateCode(const QDate& date);

enum class TransferStart {
    Accepted,        // the server took the transfer
    AlreadyRunning,  // a registry row with compleate <> 1 exists
    NoEvents,        // no event before the date
    Refused,         // the server did not answer "ok"
};

// Sends a command of the form command|p1|... to the server and returns its answer, or an empty
// text when the command failed.
using ServerCommandSender = std::function<QString(const QString& command)>;
// The sender through ExecServerCommand (UI thread).
QString SendServerCommand(const QString& command);

// Asks the server to move every event before the date into a new archive table.
TransferStart StartEventTransfer(vessar::db::Session& session, const QDate& before,
                                 const ServerCommandSender& send = SendServerCommand);

// ---- Registry of archive tables -------------------------------------------------------------

// Archive table names: the one rule of the program (session/archivetables.h), "ARCH_FB_EVN_" and
// its creation time as 14 digits. The registry's names are compared in upper case.
using vessar::session::IsArchiveTableName;
// The name as a quoted identifier (upper case, as the server created it); throws ArchiveError
// for a name not of the form above.
QString QuotedArchiveTableName(const QString& name);

struct ArchiveTableRow {
    QString tableName;
    QDateTime created;
    QString createdText;   // "Дата создания"
    QString countText;     // "Всего записей"
    QString startText;     // "Самая ранняя запись"
    QString finishText;    // "Самая поздняя запись"
    QString statusText;    // status column
    int compleate = 0;
};

// The status text of a registry row's COMPLEATE value.
QString ArchiveStatusText(qint64 compleate);
// The registry rows whose TABLENAME has the archive form, ordered by name.
QVector<ArchiveTableRow> ListArchiveTables(vessar::db::Session& session);

// Drops the archive table (when it still exists) and removes its registry row, in one
// transaction. Throws ArchiveError for a name not of the form or not registered, DbError when the
// drop fails (then the table and its row stay).
void DeleteArchiveTable(vessar::db::Session& session, const QString& tableName);
// Copies the archive table's events that the journal does not hold yet into fb_evn (judged as
// LoadArchiveFile judges the events of a file; the copied rows keep every column), drops the
// table and removes its registry row, in one transaction. Throws ArchiveError for a name not of the form, not registered or without
// its table, DbError when a step fails (then nothing has changed).
void RestoreArchiveTable(vessar::db::Session& session, const QString& tableName);

// ---- Statistics -----------------------------------------------------------------------------

struct JournalStatistics {
    QString count = {};                         // "Всего событий:" (empty until read)
    QString first = QStringLiteral("-");        // "Первое событие:"
    QString last = QStringLiteral("-");         // "Последнее событие:"
};
// Reads count, min(dt) and max(dt) of fb_evn; a failure stops the remaining queries silently.
JournalStatistics ReadJournalStatistics(vessar::db::Session& session);

// ---- Texts ----------------------------------------------------------------------------------

// The name the export writes to: the chosen name with ".dbs" appended when its file name has no
// extension ("archive" and "archive." become "archive.dbs"); a name with an extension stays.
QString ArchiveFileNameWithExtension(const QString& fileName);

// "dd.MM.yyyy H:mm:ss"; empty for an invalid moment.
QString ArchiveDateTimeText(const QDateTime& dt);

} // namespace vessar::database
