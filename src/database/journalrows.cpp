/*
 * Compares journal-shaped rows through their encoded archive records. JournalRecordCounts() builds
 * a multiset of the records in a time span, and TakeHeldRecord() uses it up one match at a time.
 * ReadKeyedRecords() pairs each record with its row key, and ExactRecord() adds the milliseconds
 * where whole seconds are too coarse.
 */
#include "database/journalrows.h"

#include "database/archiverecord.h"

namespace vessar::database {

using vessar::db::Result;
using vessar::db::Session;

QHash<QByteArray, int> JournalRecordCounts(Session& session, const QDateTime& first, const QDateTime& last)
{
    QHash<QByteArray, int> held;
    // The records keep whole seconds: the span runs from the start of first's second to the end
    // of last's, whatever fractions the two carry.
    const auto secondOf = [](const QDateTime& at) { return at.addMSecs(-at.time().msec()); };
    // With first at 10:00:05.700 and last at 10:00:07.200 the query covers 10:00:05.000 up to, but
    // not including, 10:00:08.000.
    const Result journal = session.query(
        QStringLiteral("SELECT ") + ArchiveEventColumns() + QStringLiteral(" FROM fb_evn WHERE dt>=:dt1 AND dt<:dt2"),
        {{QStringLiteral("dt1"), secondOf(first)}, {QStringLiteral("dt2"), secondOf(last).addSecs(1)}});
    for (const auto& row : journal.rows)
        ++held[EncodeArchiveRecord(ArchiveEventFromRow(row))];
    return held;
}

bool TakeHeldRecord(QHash<QByteArray, int>& held, const QByteArray& record)
{
    auto it = held.find(record);
    // A used-up record stays in the hash with the count 0, so finding the key is not enough.
    if (it == held.end() || it.value() <= 0)
        return false;
    --it.value();
    return true;
}

QByteArray ExactRecord(const QByteArray& record, const QDateTime& dt)
{
    // The -1 keeps a NULL dt apart from a time exactly on the second, which gives 0.
    return record + QByteArray::number(dt.isValid() ? dt.time().msec() : -1);
}

std::vector<KeyedRecord> ReadKeyedRecords(Session& session, const QString& table, const QDateTime& before)
{
    std::vector<KeyedRecord> out;
    QString text = QStringLiteral("SELECT RDB$DB_KEY, ") + ArchiveEventColumns() + QStringLiteral(" FROM ") + table;
    vessar::db::Params params;
    if (before.isValid()) {
        text += QStringLiteral(" WHERE dt<:dt AND dt>=:dt0");
        params.set(QStringLiteral("dt"), before).set(QStringLiteral("dt0"), ArchiveEarliestTime());
    }
    session.queryEach(text, params, [&out](const vessar::db::Row& row) {
        const QByteArray key = row.value(0).toByteArray();
        // The key takes column 0, so it is cut off to restore the column order the decoder
        // expects.
        const ArchiveEvent e = ArchiveEventFromRow(row.mid(1));
        out.push_back({std::string(key.constData(), static_cast<std::size_t>(key.size())), EncodeArchiveRecord(e), e.dt});
        return true;
    });
    return out;
}

} // namespace vessar::database
