/*
 * Converts journal events to and from fixed 48-byte records, and builds events from database rows.
 * Encoding and decoding use the same byte offsets, so a change to one needs the same change in the
 * other. Decoding ignores the tail bytes and encoding writes them as zeros, so decoding and
 * re-encoding a record brings it to one normal form that can be compared byte by byte.
 */
#include "database/archiverecord.h"

#include <algorithm>

namespace vessar::database {
namespace {

const char kHeaderHex[] =
    "14B9BB659000000000000127A144470000000000297376CB1FFFFFFD0000297376CB1FB433E90000D9C4D000000007DA";

constexpr quint64 kMask48 = (quint64(1) << 48) - 1;

void put48(char* p, qint64 value)
{
    // A negative value wraps: -1 is stored as six FF bytes and get48 returns it as
    // 281474976710655.
    const quint64 v = static_cast<quint64>(value) & kMask48;
    // The first byte takes bits 40 to 47, so 258 (0x0102) ends in the bytes 01 02.
    for (int i = 0; i < 6; ++i)
        p[i] = static_cast<char>((v >> (8 * (5 - i))) & 0xFF);
}

qint64 get48(const uchar* p)
{
    quint64 v = 0;
    for (int i = 0; i < 6; ++i)
        v = (v << 8) | p[i];
    return static_cast<qint64>(v);
}

// 1 to 12 hexadecimal digits, padded with leading zeros to 6 bytes; anything else as zeros.
void putHex6(char* p, const QString& text)
{
    const QString t = text.trimmed();
    bool hex = !t.isEmpty() && t.size() <= 12;
    for (QChar c : t) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            hex = false;
    }
    // This check must come before fromHex, which skips characters that are not hexadecimal: the
    // result could then be shorter than the 6 bytes copied below.
    if (!hex) {
        std::fill(p, p + 6, '\0');
        return;
    }
    // "1A2B" becomes "000000001A2B", hence the bytes 00 00 00 00 1A 2B.
    const QByteArray bytes = QByteArray::fromHex(t.rightJustified(12, QLatin1Char('0')).toLatin1());
    std::copy(bytes.constBegin(), bytes.constBegin() + 6, p);
}

QString getHex6(const uchar* p)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(p), 6).toHex().toUpper());
}

} // namespace

QByteArray ArchiveHeaderRecord() { return QByteArray::fromHex(kHeaderHex); }

QDateTime ArchiveEarliestTime() { return QDateTime(QDate(2000, 1, 1), QTime(0, 0)); }

QByteArray EncodeArchiveRecord(const ArchiveEvent& e)
{
    QByteArray rec(kArchiveRecordSize, '\0');
    char* p = rec.data();
    put48(p, e.id);
    const QDate d = e.dt.date();
    const QTime t = e.dt.time();
    // An invalid dt gives day 0 and month 0 here, which DecodeArchiveRecord rejects.
    p[6] = static_cast<char>(d.day());
    p[7] = static_cast<char>(d.month());
    // One byte holds the year: 2024 is stored as 24, while 2256 would wrap to 0 and read back as
    // 2000.
    p[8] = static_cast<char>(d.year() - 2000);
    p[9] = static_cast<char>(t.hour());
    p[10] = static_cast<char>(t.minute());
    p[11] = static_cast<char>(t.second());
    putHex6(p + 12, e.dvs);
    // Only the low byte survives: 300 is stored as 44.
    p[18] = static_cast<char>(e.evn & 0xFF);
    p[19] = static_cast<char>(e.evnh & 0xFF);
    putHex6(p + 20, e.uid);
    put48(p + 26, e.idh);
    put48(p + 32, e.usr);
    return rec;
}

std::optional<ArchiveEvent> DecodeArchiveRecord(const QByteArray& record)
{
    // The fixed offsets below rely on this length.
    if (record.size() != kArchiveRecordSize)
        return std::nullopt;
    // Read as unsigned, so that a year byte of 200 means 2200 and not a negative offset.
    const auto* p = reinterpret_cast<const uchar*>(record.constData());
    const QDate d(2000 + p[8], p[7], p[6]);
    const QTime t(p[9], p[10], p[11]);
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    ArchiveEvent e;
    e.id = get48(p);
    e.dt = QDateTime(d, t);
    e.dvs = getHex6(p + 12);
    e.evn = p[18];
    e.evnh = p[19];
    e.uid = getHex6(p + 20);
    e.idh = get48(p + 26);
    e.usr = get48(p + 32);
    return e;
}

QString ArchiveEventColumns() { return QStringLiteral("id,dt,dvs,evn,evnh,uid,idh,usr"); }

ArchiveEvent ArchiveEventFromRow(const vessar::db::Row& r)
{
    ArchiveEvent e;
    // The indexes follow the order of ArchiveEventColumns; change both together.
    e.id = r.value(0).toLongLong();
    e.dt = r.value(1).toDateTime();
    e.dvs = r.value(2).toString();
    e.evn = r.value(3).toInt();
    e.evnh = r.value(4).toInt();
    e.uid = r.value(5).toString();
    e.idh = r.value(6).toLongLong();
    e.usr = r.value(7).toLongLong();
    return e;
}

} // namespace vessar::database
