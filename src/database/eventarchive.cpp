#include "database/eventarchive.h"

#include "database/journalrows.h"
#include "database/log.h"

#include "session/servercommands.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <soci/soci.h>
#include <soci/firebird/soci-firebird.h>
#include <ibase.h>

#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>

using namespace vessar::session;

namespace vessar::database {

using vessar::db::DbError;
using vessar::db::Params;
using vessar::db::Result;
using vessar::db::Session;

// ---- Load -----------------------------------------------------------------------------------

namespace {

// Records of the file are taken this many at a time: a chunk, the journal rows of its time span
// and what earlier chunks took are all the load holds, whatever the size of the file.
constexpr int kLoadChunkRecords = 4096;

// The event records of an archive file, read one chunk at a time.
class ArchiveFileReader {
public:
    explicit ArchiveFileReader(const QString& fileName) : m_file(fileName), m_name(fileName) {}

    // Opens the file; false when it cannot be an archive file (too short, size not whole
    // records, wrong header). Throws ArchiveError when it cannot be opened.
    bool open()
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw ArchiveError(QStringLiteral("Не удалось открыть файл ") + m_name + QStringLiteral(": ") + m_file.errorString());
        const qint64 size = m_file.size();
        if (size % kArchiveRecordSize != 0 || size < 2 * kArchiveRecordSize)
            return false;
        m_records = static_cast<int>(size / kArchiveRecordSize) - 1;
        return readRecord() == ArchiveHeaderRecord();
    }

    int records() const { return m_records; }

    // Back to the first event record.
    void rewind()
    {
        if (!m_file.seek(kArchiveRecordSize))
            throw readError();
    }

    // The next event record, or nothing at the end. Throws ArchiveError when reading fails.
    std::optional<QByteArray> next()
    {
        if (m_file.atEnd())
            return std::nullopt;
        return readRecord();
    }

private:
    QByteArray readRecord()
    {
        const QByteArray rec = m_file.read(kArchiveRecordSize);
        if (rec.size() != kArchiveRecordSize)
            throw readError();
        return rec;
    }

    ArchiveError readError() const
    {
        return ArchiveError(QStringLiteral("Ошибка чтения файла ") + m_name + QStringLiteral(": ") + m_file.errorString());
    }

    QFile m_file;
    QString m_name;
    int m_records = 0;
};

struct LoadChunk {
    QVector<ArchiveEvent> events;
    QVector<QByteArray> records; // as this program writes them (a foreign file may hold stray bytes)
    QDateTime first, last;
};

// Reads up to kLoadChunkRecords records; false when one does not decode.
bool readChunk(ArchiveFileReader& file, LoadChunk& chunk)
{
    chunk = {};
    while (chunk.events.size() < kLoadChunkRecords) {
        const std::optional<QByteArray> raw = file.next();
        if (!raw)
            break;
        const std::optional<ArchiveEvent> e = DecodeArchiveRecord(*raw);
        if (!e)
            return false;
        chunk.records.push_back(EncodeArchiveRecord(*e));
        chunk.events.push_back(*e);
        if (!chunk.first.isValid() || e->dt < chunk.first)
            chunk.first = e->dt;
        if (!chunk.last.isValid() || e->dt > chunk.last)
            chunk.last = e->dt;
    }
    return true;
}

} // namespace

ArchiveLoadResult LoadArchiveFile(Session& session, const QString& fileName)
{
    ArchiveLoadResult out;
    ArchiveFileReader file(fileName);
    if (!file.open())
        return out; // BadFormat

    // First pass: every record must decode before anything is written, and for each chunk the
    // earliest moment of it and all chunks after it (what earlier chunks took is forgotten once
    // no later record can reach back to its second).
    QVector<QDateTime> earliestFrom;
    LoadChunk chunk;
    for (;;) {
        if (!readChunk(file, chunk))
            return out; // BadFormat
        if (chunk.events.isEmpty())
            break;
        earliestFrom.push_back(chunk.first);
    }
    for (qsizetype i = earliestFrom.size() - 2; i >= 0; --i)
        earliestFrom[i] = std::min(earliestFrom[i], earliestFrom[i + 1]);
    out.records = file.records();

    // Second pass: each chunk against the journal rows of its own span. A row counts for one file
    // event only: the rows earlier chunks took (held ones, and the ones they inserted) are kept by
    // their second and taken off the counts of a later chunk whose span reaches them.
    vessar::db::Transaction tr(session);
    std::map<QDateTime, QHash<QByteArray, int>> taken;
    long long id = 0, evn = 0, evnh = 0, idh = 0, usr = 0;
    std::tm dt{};
    std::string dvs, uid;
    vessar::db::ReleasingStatementPtr insert;
    int inserted = 0;
    file.rewind();
    try {
        for (qsizetype c = 0; c < earliestFrom.size(); ++c) {
            if (!readChunk(file, chunk))
                return out; // the file changed under the load: nothing is committed
            QHash<QByteArray, int> held = JournalRecordCounts(session, chunk.first, chunk.last);
            for (auto it = taken.lower_bound(chunk.first); it != taken.end() && it->first <= chunk.last; ++it)
                for (auto t = it->second.cbegin(); t != it->second.cend(); ++t)
                    if (held.contains(t.key()))
                        held[t.key()] -= t.value();
            for (qsizetype i = 0; i < chunk.events.size(); ++i) {
                const QByteArray& record = chunk.records[i];
                ++taken[chunk.events[i].dt][record];
                if (TakeHeldRecord(held, record))
                    continue;
                if (!insert) {
                    insert.reset(new soci::statement(
                        (session.raw().prepare << "insert into FB_EVN (id,dt,dvs,evn,evnh,uid,idh,usr) VALUES "
                                                  "(:id,:dt,:dvs,:evn,:evnh,:uid,:idh,:usr)",
                         soci::use(id, "id"), soci::use(dt, "dt"), soci::use(dvs, "dvs"), soci::use(evn, "evn"),
                         soci::use(evnh, "evnh"), soci::use(uid, "uid"), soci::use(idh, "idh"), soci::use(usr, "usr"))));
                }
                const ArchiveEvent& e = chunk.events[i];
                id = e.id;
                dt = vessar::db::toTm(e.dt);
                dvs = e.dvs.toStdString();
                evn = e.evn;
                evnh = e.evnh;
                uid = e.uid.toStdString();
                idh = e.idh;
                usr = e.usr;
                insert->execute(true);
                ++inserted;
            }
            if (c + 1 < earliestFrom.size())
                taken.erase(taken.begin(), taken.lower_bound(earliestFrom[c + 1]));
        }
    } catch (const soci::soci_error& e) {
        throw vessar::db::toDbError(e);
    }
    insert.reset();
    if (inserted == 0) {
        out.status = ArchiveLoadResult::Status::AlreadyPresent;
        return out;
    }
    tr.commit();
    out.inserted = inserted;
    out.status = ArchiveLoadResult::Status::Loaded;
    return out;
}

// ---- Transfer -------------------------------------------------------------------------------

QString ArchiveTransferDateCode(const QDate& date)
{
    return QString::asprintf("%02X%02X%02X000000", (date.year() - 2000) & 0xFF, date.month(), date.day());
}

QString SendServerCommand(const QString& command)
{
    jsonansw answ;
    if (ExecServerCommand(command, false, QString(), answ, 0) != ExecResult::Sent || !answ.error.isEmpty())
        return QString();
    return answ.answer;
}

TransferStart StartEventTransfer(Session& session, const QDate& before, const ServerCommandSender& send)
{
    if (!session.query(QStringLiteral("select TABLENAME from FB_EVN_ARCH where compleate<>1")).isEmpty())
        return TransferStart::AlreadyRunning;
    if (session.query(QStringLiteral("select first 1 dt from fb_evn where dt<:dt"),
                      {{QStringLiteral("dt"), QDateTime(before, QTime(0, 0))}})
            .isEmpty())
        return TransferStart::NoEvents;
    const QString answer = send(QStringLiteral("startevnarch|") + ArchiveTransferDateCode(before));
    return answer == QLatin1String("ok") ? TransferStart::Accepted : TransferStart::Refused;
}

// ---- Registry -------------------------------------------------------------------------------

QString QuotedArchiveTableName(const QString& name)
{
    const QString quoted = vessar::session::QuotedArchiveTable(name.toUpper());
    if (quoted.isEmpty())
        throw ArchiveError(QStringLiteral("Недопустимое имя архивной таблицы: ") + name);
    return quoted;
}

QString ArchiveFileNameWithExtension(const QString& fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName.endsWith(QLatin1Char('.')) ? fileName + QStringLiteral("dbs") : fileName + QStringLiteral(".dbs");
}

QString ArchiveDateTimeText(const QDateTime& dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy H:mm:ss")) : QString();
}

QString ArchiveStatusText(qint64 compleate)
{
    if (compleate == 1)
        return QStringLiteral("выполнено");
    const QString base = QStringLiteral("идет перенос событий");
    if (compleate <= 0 || compleate > 0xFFFFFF)
        return base;
    const QDate d(2000 + static_cast<int>((compleate >> 16) & 0xFF), static_cast<int>((compleate >> 8) & 0xFF),
                  static_cast<int>(compleate & 0xFF));
    if (!d.isValid())
        return base;
    return base + QStringLiteral(" (") + d.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(")");
}

QVector<ArchiveTableRow> ListArchiveTables(Session& session)
{
    QVector<ArchiveTableRow> out;
    const Result r = session.query(QStringLiteral(
        "select TABLENAME, STARTTIME, FINISHTIME, EVNCOUNT, COMPLEATE from FB_EVN_ARCH ORDER BY TABLENAME"));
    for (int i = 0; i < r.size(); ++i) {
        const QString name = r.value(i, 0).toString();
        if (!IsArchiveTableName(name.toUpper()))
            continue;
        ArchiveTableRow row;
        row.tableName = name;
        row.created = QDateTime::fromString(name.right(14), QStringLiteral("yyyyMMddHHmmss"));
        row.createdText = ArchiveDateTimeText(row.created);
        row.compleate = static_cast<int>(r.value(i, 4).toLongLong());
        row.countText = row.compleate == 1 ? r.value(i, 3).toString() : QStringLiteral("???");
        row.startText = ArchiveDateTimeText(r.value(i, 1).toDateTime());
        row.finishText = ArchiveDateTimeText(r.value(i, 2).toDateTime());
        row.statusText = ArchiveStatusText(r.value(i, 4).toLongLong());
        out.push_back(row);
    }
    return out;
}

namespace {

void requireRegistered(Session& session, const QString& tableName)
{
    if (session.scalar(QStringLiteral("select count(*) from FB_EVN_ARCH where tablename=:tn"),
                       {{QStringLiteral("tn"), tableName}}, 0)
            .toLongLong()
        < 1)
        throw ArchiveError(QStringLiteral("Архивная таблица ") + tableName
                           + QStringLiteral(" не зарегистрирована в базе данных."));
}

// A DDL statement inside the caller's transaction (it takes effect with the commit).
void execDdl(Session& session, const QString& sql)
{
    session.exec(sql);
}

bool tableExists(Session& session, const QString& tableName)
{
    return session.scalar(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME=:n"),
                          {{QStringLiteral("n"), tableName.toUpper()}}, 0)
               .toLongLong()
        > 0;
}

// Copies into fb_evn the rows of the archive table that the journal does not hold yet, by the
// rule of the file load: after a ".dbs" file of the same period was loaded, or a restore was
// interrupted after its copy, the events are not doubled. The rows go over whole (every column,
// the fraction of a second), each picked by its key.
void copyMissingEvents(Session& session, const QString& quotedTable)
{
    const std::vector<KeyedRecord> archived = ReadKeyedRecords(session, quotedTable);
    QDateTime first, last;
    for (const KeyedRecord& r : archived) {
        if (!r.dt.isValid())
            continue;
        if (!first.isValid() || r.dt < first)
            first = r.dt;
        if (!last.isValid() || r.dt > last)
            last = r.dt;
    }
    QHash<QByteArray, int> held;
    if (first.isValid())
        held = JournalRecordCounts(session, first, last);
    try {
        std::string key;
        soci::statement st = (session.raw().prepare << ("insert into FB_EVN select * from " + quotedTable.toStdString()
                                                        + " where RDB$DB_KEY=:k"),
                              soci::use(key, "k"));
        vessar::db::StatementRelease release(st);
        for (const KeyedRecord& r : archived) {
            if (TakeHeldRecord(held, r.record))
                continue;
            key = r.dbKey;
            st.execute(true);
        }
    } catch (const soci::soci_error& e) {
        throw vessar::db::toDbError(e);
    }
}

} // namespace

void DeleteArchiveTable(Session& session, const QString& tableName)
{
    const QString quoted = QuotedArchiveTableName(tableName);
    vessar::db::Transaction tr(session);
    requireRegistered(session, tableName);
    if (tableExists(session, tableName))
        execDdl(session, QStringLiteral("drop table ") + quoted);
    session.exec(QStringLiteral("delete from FB_EVN_ARCH where tablename=:tn"), {{QStringLiteral("tn"), tableName}});
    tr.commit();
}

void RestoreArchiveTable(Session& session, const QString& tableName)
{
    const QString quoted = QuotedArchiveTableName(tableName);
    vessar::db::Transaction tr(session);
    requireRegistered(session, tableName);
    if (!tableExists(session, tableName))
        throw ArchiveError(QStringLiteral("Архивная таблица ") + tableName
                           + QStringLiteral(" отсутствует в базе данных."));
    copyMissingEvents(session, quoted);
    execDdl(session, QStringLiteral("drop table ") + quoted);
    session.exec(QStringLiteral("delete from FB_EVN_ARCH where tablename=:tn"), {{QStringLiteral("tn"), tableName}});
    tr.commit();
}

// ---- Statistics -----------------------------------------------------------------------------

JournalStatistics ReadJournalStatistics(Session& session)
{
    JournalStatistics st;
    auto dateText = [](const QVariant& v) {
        return v.isNull() ? QStringLiteral("-") : ArchiveDateTimeText(v.toDateTime());
    };
    try {
        st.count = session.scalar(QStringLiteral("SELECT count(id) FROM fb_evn")).toString();
        st.first = dateText(session.scalar(QStringLiteral("SELECT min(dt) FROM fb_evn")));
        st.last = dateText(session.scalar(QStringLiteral("SELECT max(dt) FROM fb_evn")));
    } catch (const DbError& e) {
        // The statistics are only shown: what could not be read keeps its placeholder.
        qCWarning(lcDatabase) << "journal statistics:" << e.message();
    }
    return st;
}

} // namespace vessar::database
