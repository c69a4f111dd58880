#pragma once
// The event archive: export of old journal events (fb_evn) into a ".dbs" file and their optional
// deletion, the load of such a file back into the journal, the transfer of old events into an
// archive table by the server (startevnarch), the registry of archive tables (FB_EVN_ARCH) with
// restore and delete, and the journal statistics.
//
// Archive file (".dbs"): 48-byte records without other framing. Record 0 is the fixed header,
// then one record per event in ascending time order:
//   0  6  id, unsigned 48-bit, most significant byte first
//   6  6  day, month, year - 2000, hour, minute, second of dt (no fraction of a second)
//  12  6  dvs: its 12 hexadecimal digits as 6 bytes in text order
//  18  1  evn        19  1  evnh
//  20  6  uid: as dvs
//  26  6  idh        32  6  usr  (unsigned 48-bit, most significant byte first)
//  38 10  zero
#include "platform/db/db.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// A failure of an archive operation with a text for the operator.
class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// ---- Records --------------------------------------------------------------------------------

inline constexpr int kArchiveRecordSize = 48;

// One journal event as the archive file holds it.
struct ArchiveEvent {
    qint64 id = 0;
    QDateTime dt;        // whole seconds
    QString dvs;         // 12 upper-case hexadecimal digits
    int evn = 0;
    int evnh = 0;
    QString uid;         // 12 upper-case hexadecimal digits
    qint64 idh = 0;
    qint64 usr = 0;

    bool operator==(const ArchiveEvent&) const = default;
};

// The 48 bytes of the header record (the file signature).
QByteArray ArchiveHeaderRecord();
// Encodes an event. Numbers keep their low 48 bits (evn, evnh their low 8); a dvs or uid that is
// not 1 to 12 hexadecimal digits is written as zeros, a shorter one is padded with leading zeros.
// The year must lie in 2000..2255 (see ArchiveYearRepresentable).
QByteArray EncodeArchiveRecord(const ArchiveEvent& e);
// Decodes an event record; std::nullopt when its date or time is impossible.
std::optional<ArchiveEvent> DecodeArchiveRecord(const QByteArray& record);
// Earliest moment an archive record can hold (2000-01-01 00:00:00).
QDateTime ArchiveEarliestTime();

// ---- Export to a file -----------------------------------------------------------------------

// The export of every event before a moment, on a connection of its own. The events are read in
// one snapshot transaction that stays open until deleteExported() or finish(): the deletion then
// removes exactly the rows that were written to the file, never an event stored meanwhile.
// Events dated before 2000 cannot be held by the file format; they are neither exported nor
// deleted.
class EventExport {
public:
    explicit EventExport(const vessar::db::ConnectionParams& params);
    // On an open connection of its own (e.g. a worker thread's); not shared with anything else.
    explicit EventExport(std::unique_ptr<vessar::db::Session> session);
    ~EventExport(); // rolls back what was not finished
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
    // ArchiveError when there is nothing to delete or the rows no longer match the export
    // (nothing is deleted then), DbError on a database failure (nothing is deleted).
    long long deleteExported();
    // Ends the snapshot without deleting.
    void finish();

private:
    std::unique_ptr<vessar::db::Session> m_session;
    QDateTime m_before;
    int m_count = 0;
    bool m_written = false;
    bool m_open = false;
};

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
// the file writes them); a file event that occurs k times needs k such rows. Throws ArchiveError
// when the file cannot be read, DbError on a database failure (then nothing is inserted).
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

// True for a name of the form the server gives its archive tables: 26 characters, a 12-character
// identifier prefix (letters, digits, "_", starting with a letter) and its creation time as 14
// digits YYYYMMDDhhmmss.
bool IsArchiveTableName(const QString& name);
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
// Copies the archive table's events into fb_evn, drops the table and removes its registry row,
// in one transaction. Throws ArchiveError for a name not of the form, not registered or without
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

// "dd.MM.yyyy H:mm:ss"; empty for an invalid moment.
QString ArchiveDateTimeText(const QDateTime& dt);
