#include "database/eventexport.h"

#include "database/archiveerror.h"
#include "database/archiverecord.h"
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

QDateTime fromTm(const std::tm& t)
{
    return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec));
}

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
        throw DbError(QStringLiteral("Нет соединения с базой данных"));
}

EventExport::~EventExport() { finish(); }

int EventExport::run(const QDateTime& before, const QString& fileName)
{
    finish();
    m_before = before;
    m_count = 0;
    m_written = false;
    m_session->begin(); // a snapshot: the deletion later sees exactly these rows
    m_open = true;

    QSaveFile file(fileName);
    bool fileOpen = false;
    int count = 0;
    try {
        soci::session& sql = m_session->raw();
        std::tm beforeTm = vessar::db::toTm(before);
        std::tm earliestTm = vessar::db::toTm(ArchiveEarliestTime());
        long long id = 0, evn = 0, evnh = 0, idh = 0, usr = 0;
        std::tm dt{};
        std::string dvs, uid;
        soci::indicator iid, idt, idvs, ievn, ievnh, iuid, iidh, iusr;
        soci::statement st = (sql.prepare << ("SELECT " + ArchiveEventColumns().toStdString()
                                              + " FROM fb_evn where dt<:dt and dt>=:dt0 ORDER BY dt"),
                              soci::use(beforeTm, "dt"), soci::use(earliestTm, "dt0"), soci::into(id, iid),
                              soci::into(dt, idt), soci::into(dvs, idvs), soci::into(evn, ievn),
                              soci::into(evnh, ievnh), soci::into(uid, iuid), soci::into(idh, iidh),
                              soci::into(usr, iusr));
        st.execute();
        while (st.fetch()) {
            if (!fileOpen) {
                if (!file.open(QIODevice::WriteOnly))
                    throw ArchiveError(fileErrorText(fileName, file.errorString()));
                fileOpen = true;
                if (file.write(ArchiveHeaderRecord()) != kArchiveRecordSize)
                    throw ArchiveError(fileErrorText(fileName, file.errorString()));
            }
            ArchiveEvent e;
            e.id = iid == soci::i_null ? 0 : id;
            e.dt = fromTm(dt);
            e.dvs = idvs == soci::i_null ? QString() : QString::fromUtf8(dvs.c_str());
            e.evn = ievn == soci::i_null ? 0 : static_cast<int>(evn);
            e.evnh = ievnh == soci::i_null ? 0 : static_cast<int>(evnh);
            e.uid = iuid == soci::i_null ? QString() : QString::fromUtf8(uid.c_str());
            e.idh = iidh == soci::i_null ? 0 : idh;
            e.usr = iusr == soci::i_null ? 0 : usr;
            if (file.write(EncodeArchiveRecord(e)) != kArchiveRecordSize)
                throw ArchiveError(fileErrorText(fileName, file.errorString()));
            ++count;
        }
    } catch (const soci::soci_error& e) {
        file.cancelWriting();
        finish();
        throw vessar::db::toDbError(e);
    } catch (...) {
        // Whatever ends the export (the file, the memory), the half-written file and the
        // snapshot must go before the caller sees the failure; it is rethrown unchanged.
        qCWarning(lcDatabase) << "event export into" << fileName << "failed";
        file.cancelWriting();
        finish();
        throw;
    }
    if (fileOpen && !file.commit()) {
        const QString reason = file.errorString();
        finish();
        throw ArchiveError(fileErrorText(fileName, reason));
    }
    m_count = count;
    m_written = fileOpen;
    return count;
}

long long EventExport::deleteExported()
{
    if (!m_open || !canDelete())
        throw ArchiveError(QStringLiteral("Нет выгруженных событий для удаления."));
    long long deleted = 0;
    try {
        deleted = m_session->exec(QStringLiteral("delete from fb_evn where dt<:dt and dt>=:dt0"),
                                  {{QStringLiteral("dt"), m_before}, {QStringLiteral("dt0"), ArchiveEarliestTime()}});
        if (deleted != m_count) {
            finish();
            throw ArchiveError(QStringLiteral("Выгруженные события не совпадают с событиями в базе данных. "
                                              "События не удалены."));
        }
        m_session->commit();
    } catch (const DbError&) {
        finish();
        throw;
    }
    m_open = false;
    m_written = false;
    return deleted;
}

void EventExport::finish()
{
    if (m_open && m_session)
        m_session->rollback();
    m_open = false;
}

} // namespace vessar::database
