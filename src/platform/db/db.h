#pragma once
// Firebird access for the whole program: one Session per connection, statements with :name
// parameters, rows as QVariant lists, error kinds from the Firebird status vector.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace soci { class session; class soci_error; class statement; class blob; }

namespace vessar::db {

struct ConnectionParams {
    QString location;           // "host:folder" (the server's folder of the databases)
    QString file;               // "CBASE.FDB" / "GBASE.FDB"; empty when location names the file itself
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString charset = QStringLiteral("UTF8");
    bool slash = true;          // folder written with "/" (else "\\")
    int connectTimeoutSec = 0;  // 0 = client default

    QString databasePath() const;
};

// A database error: the server's message with the status vector and SQLCODE.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, std::vector<long> status = {}, int sqlcode = 0);
    QString message() const { return m_message; }
    const std::vector<long>& status() const { return m_status; }
    int sqlcode() const { return m_sqlcode; }
    bool hasCode(long code) const;
    // The connection to the database server is gone (network, server shut down, database shut down).
    bool lostLink() const;
    // A statement on a connection that is not open (closed after a lost link, or never opened):
    // for the operator a lost link too, though it starts no recovery of its own.
    static DbError notConnectedError(const QString& detail = {});
    bool notConnected() const;

private:
    QString m_message;
    std::vector<long> m_status;
    int m_sqlcode;
};

// The codes that mean a lost link: 335544528 (database shutdown), 335544722..335544727
// (network errors), 335544741 (lost connection), 335544856 (attachment ended by a database
// shutdown), or 335544721 (unavailable) with SQLCODE -902.
bool isLostLinkStatus(const std::vector<long>& status, int sqlcode);

// Named parameters for a statement. A null QVariant binds SQL NULL. Supported value types:
// integers (bound as BIGINT), double, bool (as 0/1), QString, QByteArray (BLOB, or the bytes themselves
// for a parameter of the character set OCTETS such as RDB$DB_KEY), QDate, QDateTime, QTime; date-times
// keep their milliseconds.
class Params {
public:
    Params() = default;
    Params(std::initializer_list<std::pair<QString, QVariant>> list);
    Params& set(const QString& name, const QVariant& value);
    const QVector<std::pair<QString, QVariant>>& items() const { return m_items; }

private:
    QVector<std::pair<QString, QVariant>> m_items;
};

using Row = QVector<QVariant>;

// The rows of a query; columns by upper-case name. Text blobs come as QString, binary blobs and
// texts of the character set OCTETS (RDB$DB_KEY) as QByteArray, BIGINT as qlonglong, TIMESTAMP as
// QDateTime, DATE as QDate, TIME as QTime (both with their milliseconds).
class Result {
public:
    QStringList columns;
    QVector<Row> rows;

    int size() const { return static_cast<int>(rows.size()); }
    bool isEmpty() const { return rows.isEmpty(); }
    int column(const QString& name) const; // -1 when missing
    QVariant value(int row, const QString& name) const;
    QVariant value(int row, int col) const { return rows.value(row).value(col); }
};

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void open(const ConnectionParams& params); // throws DbError
    // Ends the connection without throwing, also when it is broken (database shut down, link
    // reset): the close handlers run first, an open transaction is ended (an explicit one rolled
    // back, an implicit one committed as the client library would), then it is detached.
    void close() noexcept;
    // Lets a connection whose link is known to be lost go without another call to the server: a
    // call on a connection the server has shut down may wait for minutes (a rollback on a database
    // taken down by "gfix -shut" was seen waiting that long). The close handlers run first; the
    // server ends the open transaction and drops the attachment itself, and the client's handle is
    // let go (a few hundred bytes). For work that must end within the connection time-outs.
    void abandon() noexcept;
    bool isOpen() const;
    // A number of the current connection, never given to another one in the process (a reopened
    // session gets a new one); 0 while closed.
    quint64 connectionId() const { return m_connectionId; }
    // Runs before the current connection closes (close(), a reopen, the destructor), for what is
    // kept prepared on it and must be freed first; then it is forgotten. Returns an id for
    // removeCloseHandler(). A handler must not throw (it is caught and logged).
    int addCloseHandler(std::function<void()> handler);
    void removeCloseHandler(int id);
    const ConnectionParams& params() const { return m_params; }

    // One statement; outside an explicit transaction each call commits on its own.
    Result query(const QString& sql, const Params& params = {});
    // The same, handing each row to onRow as it is fetched (nothing is kept); onRow returns false
    // to stop fetching. columns, when given, receives the column names before the first row.
    void queryEach(const QString& sql, const Params& params, const std::function<bool(const Row&)>& onRow,
                   QStringList* columns = nullptr);
    long long exec(const QString& sql, const Params& params = {}); // affected rows
    // First column of the first row, or the default when there is no row.
    QVariant scalar(const QString& sql, const Params& params = {}, const QVariant& def = {});

    void begin();
    void commit();
    void rollback() noexcept;
    bool inTransaction() const { return m_inTransaction; }

    soci::session& raw();

private:
    void finishStatement(bool ok);
    void runCloseHandlers() noexcept;
    std::unique_ptr<soci::session> m_sql;
    quint64 m_connectionId = 0;
    QVector<std::pair<int, std::function<void()>>> m_closeHandlers;
    int m_nextHandlerId = 1;
    ConnectionParams m_params;
    bool m_inTransaction = false;
};

// Runs a unit of work in one transaction: commit() makes it stand; leaving the scope without
// commit() rolls it back.
class Transaction {
public:
    explicit Transaction(Session& s) : m_s(s) { m_s.begin(); }
    ~Transaction() { if (!m_done) m_s.rollback(); }
    void commit() { m_s.commit(); m_done = true; }

private:
    Session& m_s;
    bool m_done = false;
};

// Frees the statement's handle on the server without throwing, so that SOCI's own clean-up, run
// from the statement's destructor, has nothing left to free: on a broken connection that free
// fails and a throw from a destructor ends the process. A handle the connection can no longer
// free is let go (the server drops it with the attachment). For code that works on
// Session::raw() directly; the statement itself stays usable only for destruction.
void releaseStatement(soci::statement& st) noexcept;
// The same for a blob's open handle.
void releaseBlob(soci::blob& b) noexcept;

// Releases the statement when the scope ends, before the statement itself is destroyed:
// declare it right after the statement.
class StatementRelease {
public:
    explicit StatementRelease(soci::statement& st) : m_st(st) {}
    ~StatementRelease() { releaseStatement(m_st); }
    StatementRelease(const StatementRelease&) = delete;
    StatementRelease& operator=(const StatementRelease&) = delete;

private:
    soci::statement& m_st;
};

// A statement made on the heap when first needed, released (as above) before it is deleted.
struct StatementReleaseDelete {
    void operator()(soci::statement* st) const noexcept;
};
using ReleasingStatementPtr = std::unique_ptr<soci::statement, StatementReleaseDelete>;

// The DbError of an error raised by SOCI (with the Firebird status codes), for code that works on
// Session::raw() directly.
DbError toDbError(const soci::soci_error& e);

// A date and time as the std::tm SOCI binds (calendar fields only), for code that works on
// Session::raw() directly.
std::tm toTm(const QDateTime& dt);

// Process-wide observer of database errors met by statements and commits of any Session (on
// whichever thread met them); it runs before the error is thrown to the caller. Opening a
// connection does not report to it.
using ErrorObserver = std::function<void(const DbError&)>;
void SetErrorObserver(ErrorObserver observer);

// Version of the Firebird client library ("3.0.11" style), empty when it cannot be loaded.
QString clientLibraryVersion();

// A column's text, empty for NULL.
inline QString NullableText(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace vessar::db
