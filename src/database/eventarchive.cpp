#include "database/eventarchive.h"

#include "session/servercommands.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <soci/soci.h>
#include <soci/firebird/soci-firebird.h>
#include <ibase.h>

#include <ctime>
#include <string>

using namespace vessar::session;

using vessar::db::DbError;
using vessar::db::Params;
using vessar::db::Result;
using vessar::db::Session;

namespace {

const char kHeaderHex[] =
    "14B9BB659000000000000127A144470000000000297376CB1FFFFFFD0000297376CB1FB433E90000D9C4D000000007DA";

constexpr quint64 kMask48 = (quint64(1) << 48) - 1;

void put48(char* p, qint64 value)
{
    const quint64 v = static_cast<quint64>(value) & kMask48;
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
    if (!hex) {
        std::fill(p, p + 6, '\0');
        return;
    }
    const QByteArray bytes = QByteArray::fromHex(t.rightJustified(12, QLatin1Char('0')).toLatin1());
    std::copy(bytes.constBegin(), bytes.constBegin() + 6, p);
}

QString getHex6(const uchar* p)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(p), 6).toHex().toUpper());
}

QDateTime fromTm(const std::tm& t)
{
    return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec));
}

ArchiveEvent eventFromRow(const vessar::db::Row& r)
{
    ArchiveEvent e;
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

const QString kEventColumns = QStringLiteral("id,dt,dvs,evn,evnh,uid,idh,usr");

QString fileErrorText(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Не удалось записать файл ") + fileName + QStringLiteral(": ") + reason;
}

} // namespace

// ---- Records --------------------------------------------------------------------------------

QByteArray ArchiveHeaderRecord() { return QByteArray::fromHex(kHeaderHex); }

QDateTime ArchiveEarliestTime() { return QDateTime(QDate(2000, 1, 1), QTime(0, 0)); }

QByteArray EncodeArchiveRecord(const ArchiveEvent& e)
{
    QByteArray rec(kArchiveRecordSize, '\0');
    char* p = rec.data();
    put48(p, e.id);
    const QDate d = e.dt.date();
    const QTime t = e.dt.time();
    p[6] = static_cast<char>(d.day());
    p[7] = static_cast<char>(d.month());
    p[8] = static_cast<char>(d.year() - 2000);
    p[9] = static_cast<char>(t.hour());
    p[10] = static_cast<char>(t.minute());
    p[11] = static_cast<char>(t.second());
    putHex6(p + 12, e.dvs);
    p[18] = static_cast<char>(e.evn & 0xFF);
    p[19] = static_cast<char>(e.evnh & 0xFF);
    putHex6(p + 20, e.uid);
    put48(p + 26, e.idh);
    put48(p + 32, e.usr);
    return rec;
}

std::optional<ArchiveEvent> DecodeArchiveRecord(const QByteArray& record)
{
    if (record.size() != kArchiveRecordSize)
        return std::nullopt;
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

// ---- Export ---------------------------------------------------------------------------------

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
        soci::statement st = (sql.prepare << ("SELECT " + kEventColumns.toStdString()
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

// ---- Load -----------------------------------------------------------------------------------

ArchiveLoadResult LoadArchiveFile(Session& session, const QString& fileName)
{
    ArchiveLoadResult out;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ArchiveError(QStringLiteral("Не удалось открыть файл ") + fileName + QStringLiteral(": ") + f.errorString());
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw ArchiveError(QStringLiteral("Ошибка чтения файла ") + fileName + QStringLiteral(": ") + f.errorString());
    f.close();

    if (data.size() % kArchiveRecordSize != 0 || data.size() < 2 * kArchiveRecordSize
        || data.left(kArchiveRecordSize) != ArchiveHeaderRecord())
        return out; // BadFormat

    const int n = static_cast<int>(data.size() / kArchiveRecordSize) - 1;
    QVector<QByteArray> records;
    QVector<ArchiveEvent> events;
    records.reserve(n);
    events.reserve(n);
    QDateTime first, last;
    for (int i = 1; i <= n; ++i) {
        const QByteArray rec = data.mid(static_cast<qsizetype>(i) * kArchiveRecordSize, kArchiveRecordSize);
        const auto e = DecodeArchiveRecord(rec);
        if (!e)
            return out; // BadFormat
        // The record as this program writes it (a foreign file may hold stray bytes in the tail).
        records.push_back(EncodeArchiveRecord(*e));
        events.push_back(*e);
        if (!first.isValid() || e->dt < first)
            first = e->dt;
        if (!last.isValid() || e->dt > last)
            last = e->dt;
    }
    out.records = n;

    vessar::db::Transaction tr(session);
    // The journal's events over the file's span, as records. A stored time with a fraction of a
    // second belongs to the second it starts.
    QHash<QByteArray, int> held;
    const Result journal = session.query(
        QStringLiteral("SELECT ") + kEventColumns + QStringLiteral(" FROM fb_evn WHERE dt>=:dt1 AND dt<:dt2"),
        {{QStringLiteral("dt1"), first}, {QStringLiteral("dt2"), last.addSecs(1)}});
    for (const auto& row : journal.rows)
        ++held[EncodeArchiveRecord(eventFromRow(row))];

    QVector<int> missing;
    for (int i = 0; i < n; ++i) {
        auto it = held.find(records[i]);
        if (it != held.end() && it.value() > 0)
            --it.value();
        else
            missing.push_back(i);
    }
    if (missing.isEmpty()) {
        out.status = ArchiveLoadResult::Status::AlreadyPresent;
        return out;
    }

    try {
        soci::session& sql = session.raw();
        long long id = 0, evn = 0, evnh = 0, idh = 0, usr = 0;
        std::tm dt{};
        std::string dvs, uid;
        soci::statement st = (sql.prepare << "insert into FB_EVN (id,dt,dvs,evn,evnh,uid,idh,usr) VALUES "
                                             "(:id,:dt,:dvs,:evn,:evnh,:uid,:idh,:usr)",
                              soci::use(id, "id"), soci::use(dt, "dt"), soci::use(dvs, "dvs"), soci::use(evn, "evn"),
                              soci::use(evnh, "evnh"), soci::use(uid, "uid"), soci::use(idh, "idh"),
                              soci::use(usr, "usr"));
        for (int i : missing) {
            const ArchiveEvent& e = events[i];
            id = e.id;
            dt = vessar::db::toTm(e.dt);
            dvs = e.dvs.toStdString();
            evn = e.evn;
            evnh = e.evnh;
            uid = e.uid.toStdString();
            idh = e.idh;
            usr = e.usr;
            st.execute(true);
        }
    } catch (const soci::soci_error& e) {
        throw vessar::db::toDbError(e);
    }
    tr.commit();
    out.inserted = static_cast<int>(missing.size());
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

bool IsArchiveTableName(const QString& name)
{
    if (name.size() != 26)
        return false;
    for (int i = 0; i < 12; ++i) {
        const QChar c = name[i];
        const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (i == 0 ? !letter : !(letter || digit || c == QLatin1Char('_')))
            return false;
    }
    const QString stamp = name.right(14);
    for (QChar c : stamp)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return QDateTime::fromString(stamp, QStringLiteral("yyyyMMddHHmmss")).isValid();
}

QString QuotedArchiveTableName(const QString& name)
{
    if (!IsArchiveTableName(name))
        throw ArchiveError(QStringLiteral("Недопустимое имя архивной таблицы: ") + name);
    return QLatin1Char('"') + name.toUpper() + QLatin1Char('"');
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
        if (!IsArchiveTableName(name))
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
    try {
        session.raw() << sql.toStdString();
    } catch (const soci::soci_error& e) {
        throw vessar::db::toDbError(e);
    }
}

bool tableExists(Session& session, const QString& tableName)
{
    return session.scalar(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME=:n"),
                          {{QStringLiteral("n"), tableName.toUpper()}}, 0)
               .toLongLong()
        > 0;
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
    session.exec(QStringLiteral("insert into FB_EVN Select * from ") + quoted);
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
    } catch (const DbError&) {
    }
    return st;
}
