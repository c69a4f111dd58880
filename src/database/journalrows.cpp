#include "database/journalrows.h"

#include "database/archivecolumnsfetch.h"
#include "database/archiverecord.h"

#include <soci/soci.h>
#include <soci/firebird/soci-firebird.h>

#include <ctime>

namespace vessar::database {

using vessar::db::Result;
using vessar::db::Session;

QHash<QByteArray, int> JournalRecordCounts(Session& session, const QDateTime& first, const QDateTime& last)
{
    QHash<QByteArray, int> held;
    const Result journal = session.query(
        QStringLiteral("SELECT ") + ArchiveEventColumns() + QStringLiteral(" FROM fb_evn WHERE dt>=:dt1 AND dt<:dt2"),
        {{QStringLiteral("dt1"), first}, {QStringLiteral("dt2"), last.addSecs(1)}});
    for (const auto& row : journal.rows)
        ++held[EncodeArchiveRecord(ArchiveEventFromRow(row))];
    return held;
}

bool TakeHeldRecord(QHash<QByteArray, int>& held, const QByteArray& record)
{
    auto it = held.find(record);
    if (it == held.end() || it.value() <= 0)
        return false;
    --it.value();
    return true;
}

std::vector<KeyedRecord> ReadKeyedRecords(Session& session, const QString& table, const QDateTime& before)
{
    std::vector<KeyedRecord> out;
    try {
        std::string key;
        soci::indicator keyInd = soci::i_ok;
        ArchiveColumnsFetch columns;
        std::tm beforeTm{}, earliestTm{};
        std::string text = "SELECT RDB$DB_KEY, " + ArchiveEventColumns().toStdString() + " FROM " + table.toStdString();
        soci::statement st(session.raw());
        vessar::db::StatementRelease release(st);
        if (before.isValid()) {
            beforeTm = vessar::db::toTm(before);
            earliestTm = vessar::db::toTm(ArchiveEarliestTime());
            text += " WHERE dt<:dt AND dt>=:dt0";
            st.exchange(soci::use(beforeTm, "dt"));
            st.exchange(soci::use(earliestTm, "dt0"));
        }
        st.exchange(soci::into(key, keyInd));
        columns.bindInto(st);
        st.alloc();
        st.prepare(text);
        st.define_and_bind();
        st.execute();
        while (st.fetch()) {
            const ArchiveEvent e = columns.event();
            out.push_back({key, EncodeArchiveRecord(e), e.dt});
        }
    } catch (const soci::soci_error& e) {
        throw vessar::db::toDbError(e);
    }
    return out;
}

} // namespace vessar::database
