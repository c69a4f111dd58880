/*
 * Writes journal events older than a given moment into an archive file and, as a separate later
 * step, deletes those same rows. run() streams the rows through the record encoder into the file
 * and counts every record in m_exported. deleteExported() reads the span again, matches it against
 * those counts and deletes the matches by RDB$DB_KEY. No transaction stays open between the two;
 * only the moment and the counts are carried over.
 */
#include "database/eventexport.h"

#include "database/archiveerror.h"
#include "database/archiverecord.h"
#include "database/journalrows.h"
#include "database/log.h"

#include <QSaveFile>

#include <soci/soci.h>
#include <soci/firebird/soci-firebird.h>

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
    // The state of an earlier run is cleared before anything below can throw, so a failed run
    // leaves canDelete() false.
    m_before = before;
    m_count = 0;
    m_written = false;
    m_exported.clear();
    // One transaction for the read, ended before the operator is asked about the deletion.
    m_session->begin();
    // Set only once begin() has succeeded, so finish() does not roll back a transaction that was
    // not started.
    m_open = true;

    QSaveFile file(fileName);
    bool fileOpen = false;
    int count = 0;
    const auto write = [&](const QByteArray& bytes) {
        // The header is as long as an event record, so one size check serves both; a short write
        // counts as a failure.
        if (file.write(bytes) != kArchiveRecordSize)
            throw ArchiveError(fileErrorText(fileName, file.errorString()));
    };
    try {
        m_session->queryEach(
            QStringLiteral("SELECT ") + ArchiveEventColumns() + QStringLiteral(" FROM fb_evn where dt<:dt and dt>=:dt0 ORDER BY dt"),
            {{QStringLiteral("dt"), before}, {QStringLiteral("dt0"), ArchiveEarliestTime()}},
            [&](const vessar::db::Row& row) {
                // Opened on the first row only: an empty result creates no file and leaves an
                // existing one alone.
                if (!fileOpen) {
                    if (!file.open(QIODevice::WriteOnly))
                        throw ArchiveError(fileErrorText(fileName, file.errorString()));
                    fileOpen = true;
                    write(ArchiveHeaderRecord());
                }
                const ArchiveEvent e = ArchiveEventFromRow(row);
                const QByteArray record = EncodeArchiveRecord(e);
                write(record);
                // Two rows equal to the millisecond share one key with the count 2, so both can be
                // matched at deletion.
                ++m_exported[ExactRecord(record, e.dt)];
                ++count;
                return true;
            });
    } catch (...) {
        // Whatever ends the export (the database, the file, the memory), the half-written file
        // and the read transaction must go before the caller sees the failure; it is rethrown
        // unchanged.
        qCWarning(lcDatabase) << "event export into" << fileName << "failed";
        file.cancelWriting();
        m_exported.clear();
        finish();
        throw;
    }
    finish();
    // QSaveFile puts the file under its final name only here, so m_written must not be set
    // earlier.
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
        if (TakeHeldRecord(exported, ExactRecord(r.record, r.dt)))
            keys.push_back(r.dbKey);
    // All or nothing: with 5 events exported and 4 found again, this throws before the first
    // delete.
    if (static_cast<long long>(keys.size()) != m_count)
        throw ArchiveError(QStringLiteral("Выгруженные события не совпадают с событиями в базе данных. "
                                          "События не удалены."));
    long long deleted = 0;
    try {
        std::string key;
        // The statement is prepared once and bound to the variable key, which is why the loop
        // assigns key before each execute().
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
    // Makes a second call fail in canDelete() instead of searching for rows already gone.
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
