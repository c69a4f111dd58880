#pragma once
// One journal event as a record of the event archive file (".dbs").
//
// The file: 48-byte records without other framing. Record 0 is the fixed header,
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
#include <QDateTime>
#include <QString>

#include <optional>

namespace vessar::database {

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
// The year must lie in 2000..2255 (see ArchiveEarliestTime).
QByteArray EncodeArchiveRecord(const ArchiveEvent& e);
// Decodes an event record; std::nullopt when its date or time is impossible.
std::optional<ArchiveEvent> DecodeArchiveRecord(const QByteArray& record);
// Earliest moment an archive record can hold (2000-01-01 00:00:00).
QDateTime ArchiveEarliestTime();

// The fb_evn columns of a record, in record order ("id,dt,dvs,evn,evnh,uid,idh,usr").
QString ArchiveEventColumns();
// The event of a journal row read with ArchiveEventColumns().
ArchiveEvent ArchiveEventFromRow(const vessar::db::Row& row);

} // namespace vessar::database
