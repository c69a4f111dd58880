#include "database/eventexport.h"

#include "database/archivecolumnsfetch.h"
#include "database/archiveerror.h"
#include "database/archiverecord.h"
#include "database/journalrows.h"
#include "database/log.h"

#include <QSaveFile>

#include <soci/soci.h>
#include <soci/firebird/soci-firebird.h>

#include <ctime>
#include <string>

namespace vessar::database {

using vessar::db::DbError;
using vessar::db::Session;

namespace {

QString fileErrorText(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Не удалось записать файл ") + fileName + QStringLiteral(": ") + reason;
}

} // namespace

EventExport::EventExport(const vessar::db::ConnectionParams& params) : m_session(std::make_unique<Session>())
{
    m_session->open(params);
}

EventExport::EventExport(std::unique_ptr<Session> session) : m_session(std::move(session))
{
    if (!m_session || !m_session->isOpen())
        throw DbError::notConnectedError();
}

EventExport::~EventExport() { finish(); }

int EventExport::run(const QDateTime& before, const QString& fileName)
{
    finish();
    m_before = before;
    m_count = 0;
    m_written = false;
    m_exported.clear();
    // One transaction for the read, ended before the operator is asked about the deletion.
    m_session->begin();
    m_open = true;

    QSaveFile file(fileName);
    bool fileOpen = false;
    int count = 0;
    try {
        std::tm beforeTm = vessar::db::toTm(before);
        std::tm earliestTm = vessar::db::toTm(ArchiveEarliestTime());
        ArchiveColumnsFetch columns;
        soci::statement st(m_session->raw());
        vessar::db::StatementRelease release(st);
        st.exchange(soci::use(beforeTm, "dt"));
        st.exchange(soci::use(earliestTm, "dt0"));
        columns.bindInto(st);
        st.alloc();
        st.prepare("SELECT " + ArchiveEventColumns().toStdString() + " FROM fb_evn where dt<:dt and dt>=:dt0 ORDER BY dt");
        st.define_and_bind();
        st.execute();
        while (st.fetch()) {
            if (!fileOpen) {
                if (!file.open(QIODevice::WriteOnly))
                    throw ArchiveError(fileErrorText(fileName, file.errorString()));
                fileOpen = true;
                if (file.write(ArchiveHeaderRecord()) != kArchiveRecordSize)
                    throw ArchiveError(fileErrorText(fileName, file.errorString()));
            }
            const QByteArray record = EncodeArchiveRecord(columns.event());
            if (file.write(record) != kArchiveRecordSize)
                throw ArchiveError(fileErrorText(fileName, file.errorString()));
            ++m_exported[record];
            ++count;
        }
    } catch (const soci::soci_error& e) {
        file.cancelWriting();
        finish();
        throw vessar::db::toDbError(e);
    } catch (...) {
        // Whatever ends the export (the file, the memory), the half-written file and the
        // read transaction must go before the caller sees the failure; it is rethrown unchanged.
        qCWarning(lcDatabase) << "event export into" << fileName << "failed";
        file.cancelWriting();
        finish();
        throw;
    }
    finish();
    if (fileOpen && !file.commit()) {
        m_exported.clear();
        throw ArchiveError(fileErrorText(fileName, file.errorString()));
    }
    m_count = count;
    m_written = fileOpen;
    return count;
}

long long EventExport::deleteExported()
{
    if (!canDelete())
        throw ArchiveError(QStringLiteral("Нет выгруженных событий для удаления."));
    vessar::db::Transaction tr(*m_session);
    // The rows now in the exported span, matched against the file's records: a row the file holds
    // goes, one stored meanwhile (a late event dated before the moment) stays.
    QHash<QByteArray, int> exported = m_exported;
    std::vector<std::string> keys;
    for (const KeyedRecord& r : ReadKeyedRecords(*m_session, QStringLiteral("fb_evn"), m_before))
        if (TakeHeldRecord(exported, r.record))
            keys.push_back(r.dbKey);
    if (static_cast<long long>(keys.size()) != m_count)
        throw ArchiveError(QStringLiteral("Выгруженные события не совпадают с событиями в базе данных. "
                                          "События не удалены."));
    long long deleted = 0;
    try {
        std::string key;
        soci::statement st = (m_session->raw().prepare << "delete from fb_evn where RDB$DB_KEY=:k", soci::use(key, "k"));
        vessar::db::StatementRelease release(st);
        for (const std::string& k : keys) {
            key = k;
            st.execute(true);
            deleted += st.get_affected_rows();
        }
    } catch (const soci::soci_error& e) {
        throw vessar::db::toDbError(e);
    }
    tr.commit();
    m_written = false;
    m_exported.clear();
    return deleted;
}

void EventExport::finish()
{
    if (m_open && m_session)
        m_session->rollback();
    m_open = false;
}

} // namespace vessar::database
