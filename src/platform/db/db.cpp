#include "platform/db/db.h"
#include "platform/db/clientshutdown.h"

#include "platform/log.h"

#include <soci/soci.h>
#include <soci/firebird/soci-firebird.h>
#include <ibase.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cctype>
#include <deque>
#include <mutex>
#include <utility>
#include <atomic>

namespace vessar::db {

using vessar::platform::lcPlatform;

QString ConnectionParams::databasePath() const
{
    if (file.isEmpty())
        return location;
    QString loc = location;
    const QChar sep = slash ? QLatin1Char('/') : QLatin1Char('\\');
    if (!loc.endsWith(QLatin1Char('/')) && !loc.endsWith(QLatin1Char('\\')) && !loc.endsWith(QLatin1Char(':')))
        loc += sep;
    return loc + file;
}

DbError::DbError(const QString& message, std::vector<long> status, int sqlcode)
    : std::runtime_error(message.toStdString()), m_message(message), m_status(std::move(status)), m_sqlcode(sqlcode)
{
}

bool DbError::hasCode(long code) const
{
    for (long c : m_status)
        if (c == code)
            return true;
    return false;
}

bool DbError::lostLink() const { return isLostLinkStatus(m_status, m_sqlcode); }

namespace {
// Marks an error of a connection that is not open; no Firebird status code has this value.
constexpr long kNotConnectedCode = -1;
} // namespace

DbError DbError::notConnectedError(const QString& detail)
{
    return DbError(QStringLiteral("Нет соединения с базой данных") + (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail),
                   {kNotConnectedCode});
}

bool DbError::notConnected() const { return hasCode(kNotConnectedCode); }

bool isLostLinkStatus(const std::vector<long>& status, int sqlcode)
{
    bool unavailable = false;
    for (long c : status) {
        if (c == 335544528 || (c >= 335544722 && c <= 335544727) || c == 335544741 || c == 335544856)
            return true;
        if (c == 335544721)
            unavailable = true;
    }
    return unavailable && sqlcode == -902;
}

Params::Params(std::initializer_list<std::pair<QString, QVariant>> list)
{
    for (const auto& p : list)
        m_items.push_back(p);
}

Params& Params::set(const QString& name, const QVariant& value)
{
    for (auto& p : m_items)
        if (p.first == name) { p.second = value; return *this; }
    m_items.push_back({name, value});
    return *this;
}

int Result::column(const QString& name) const
{
    return static_cast<int>(columns.indexOf(name.toUpper()));
}

QVariant Result::value(int row, const QString& name) const
{
    const int c = column(name);
    return c < 0 ? QVariant() : value(row, c);
}

namespace {

std::mutex g_observerLock;
ErrorObserver g_observer;

[[noreturn]] void raise(const DbError& err)
{
    ErrorObserver obs;
    {
        std::lock_guard<std::mutex> l(g_observerLock);
        obs = g_observer;
    }
    if (obs)
        obs(err);
    throw err;
}

// One value of the client library's "key=value key=value" connection string. Values are always
// double-quoted: a path or password holding a space would otherwise end early, and the rest
// ("x user=SYSDBA") would be read as further settings. The reader knows no escape inside quotes,
// so a value with a double quote can only travel unquoted, which it cannot when it also holds
// white space or starts with the quote: such a value is refused rather than cut.
std::string connectValue(const QString& value)
{
    const std::string v = value.toStdString();
    if (v.find('"') == std::string::npos)
        return '"' + v + '"';
    const bool blank = std::any_of(v.begin(), v.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    if (!blank && v.front() != '"')
        return v;
    throw DbError(QStringLiteral("Параметр соединения с базой данных содержит кавычку и пробел"));
}

// The status vector and SQLCODE of a SOCI error (the error codes, not the arguments).
DbError fromSociError(const soci::soci_error& e)
{
    std::vector<long> codes;
    int sqlcode = 0;
    if (auto fe = dynamic_cast<const soci::firebird_soci_error*>(&e)) {
        const auto& sv = fe->status_;
        if (!sv.empty()) {
            std::vector<ISC_STATUS> copy(sv.begin(), sv.end());
            copy.resize(std::max<size_t>(copy.size(), 20), 0);
            sqlcode = static_cast<int>(isc_sqlcode(copy.data()));
            // Walk the clusters: isc_arg_gds <code>, isc_arg_string <ptr>, ... isc_arg_end.
            for (size_t i = 0; i + 1 < sv.size() && sv[i] != isc_arg_end;) {
                const ISC_STATUS kind = sv[i];
                if (kind == isc_arg_gds)
                    codes.push_back(static_cast<long>(sv[i + 1]));
                if (kind == isc_arg_cstring)
                    i += 3;
                else
                    i += 2;
            }
        }
    }
    return DbError(QString::fromUtf8(e.get_error_message().c_str()), std::move(codes), sqlcode);
}

// The :name parameters of a statement in order of appearance (outside quoted literals), as the
// server numbers its input parameters.
std::vector<QString> parameterOrder(const QString& sql)
{
    std::vector<QString> out;
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            out.push_back(sql.mid(i + 1, j - i - 1));
            i = j - 1;
        }
    }
    return out;
}

bool isStampType(short type) { return type == SQL_TIMESTAMP || type == SQL_TYPE_TIME; }

// A CHAR or VARCHAR of the binary character set OCTETS (such as RDB$DB_KEY).
bool isOctetsText(const XSQLVAR& var)
{
    constexpr short kOctetsCharset = 1;
    const short type = var.sqltype & ~1;
    return (type == SQL_TEXT || type == SQL_VARYING) && (var.sqlsubtype & 0xFF) == kOctetsCharset;
}

// The server's own text of a stamp with its fraction: "yyyy-mm-dd hh:mm:ss.zzz0" for a TIMESTAMP,
// the time part alone for a TIME.
QString stampText(const QDateTime& at, short type)
{
    const QString time = at.time().toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char('0');
    return type == SQL_TYPE_TIME ? time : at.date().toString(QStringLiteral("yyyy-MM-dd ")) + time;
}

// Describes a date-time parameter as text of the given length: the server converts it to the
// parameter's own type when the statement runs.
void sendAsText(XSQLVAR& var, std::size_t length)
{
    var.sqltype = static_cast<short>(SQL_TEXT | (var.sqltype & 1));
    var.sqllen = static_cast<short>(length);
    var.sqlsubtype = 0;
    var.sqlscale = 0;
}

// The fraction of a second (in milliseconds) that a fetched TIMESTAMP or TIME column holds beyond
// the calendar record SOCI decodes; the server keeps 1/10 000 s.
int fetchedMilliseconds(const XSQLVAR& var)
{
    if (!var.sqldata)
        return 0;
    ISC_TIME t = 0;
    if ((var.sqltype & ~1) == SQL_TIMESTAMP)
        std::memcpy(&t, var.sqldata + offsetof(ISC_TIMESTAMP, timestamp_time), sizeof t);
    else
        std::memcpy(&t, var.sqldata, sizeof t);
    return static_cast<int>((t % 10000) / 10);
}

// Keeps the bound values alive (SOCI binds by reference) until the statement has run.
struct Binder {
    ~Binder()
    {
        for (auto& b : blobs)
            releaseBlob(*b);
    }

    std::deque<long long> ints;
    std::deque<double> doubles;
    std::deque<std::string> strings;
    std::deque<std::tm> times;
    std::deque<std::unique_ptr<soci::blob>> blobs;
    std::deque<soci::indicator> inds;

    void bind(soci::session& sql, soci::statement& st, const Params& params, const QString& sqlText)
    {
        // Texts bound to BLOB parameters go as blobs.
        auto* be = static_cast<soci::firebird_statement_backend*>(st.get_backend());
        const std::vector<QString> order = parameterOrder(sqlText);
        auto paramVar = [&](const QString& name) -> XSQLVAR* {
            if (!be || !be->sqlda2p_)
                return nullptr;
            for (std::size_t i = 0; i < order.size() && static_cast<int>(i) < be->sqlda2p_->sqld; ++i)
                if (order[i] == name)
                    return &be->sqlda2p_->sqlvar[i];
            return nullptr;
        };
        auto isBlobParam = [&](const QString& name) {
            const XSQLVAR* var = paramVar(name);
            return var && (var->sqltype & ~1) == SQL_BLOB;
        };
        // A whole number that does not fit the parameter's column is refused, never wrapped.
        auto checkIntegerRange = [&](const QString& name, long long value) {
            const XSQLVAR* var = paramVar(name);
            if (!var || var->sqlscale != 0)
                return;
            const short type = var->sqltype & ~1;
            const bool fits = type == SQL_SHORT ? (value >= -32768 && value <= 32767)
                : type == SQL_LONG             ? (value >= INT32_MIN && value <= INT32_MAX)
                                               : true;
            if (!fits)
                throw DbError(QStringLiteral("Значение %1 вне допустимого диапазона (параметр %2)")
                                  .arg(value)
                                  .arg(name));
        };
        for (const auto& [name, v0] : params.items()) {
            QVariant v = v0;
            if ((v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar) && isBlobParam(name))
                v = v.toString().toUtf8();
            const std::string n = name.toStdString();
            inds.push_back(v.isNull() ? soci::i_null : soci::i_ok);
            soci::indicator& ind = inds.back();
            switch (v.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
                doubles.push_back(v.toDouble());
                st.exchange(soci::use(doubles.back(), ind, n));
                break;
            case QMetaType::QString:
            case QMetaType::QChar:
                strings.push_back(v.toString().toStdString());
                st.exchange(soci::use(strings.back(), ind, n));
                break;
            case QMetaType::QByteArray: {
                // Bytes for a parameter of a binary text type (a row's RDB$DB_KEY) go as they are.
                if (const XSQLVAR* var = paramVar(name); var && isOctetsText(*var)) {
                    const QByteArray data = v.toByteArray();
                    strings.emplace_back(data.constData(), static_cast<std::size_t>(data.size()));
                    st.exchange(soci::use(strings.back(), ind, n));
                    break;
                }
                auto b = std::make_unique<soci::blob>(sql);
                const QByteArray data = v.toByteArray();
                if (!data.isEmpty())
                    b->write(0, data.constData(), static_cast<std::size_t>(data.size()));
                blobs.push_back(std::move(b));
                st.exchange(soci::use(*blobs.back(), ind, n));
                break;
            }
            case QMetaType::QDate:
                times.push_back(toTm(QDateTime(v.toDate(), QTime(0, 0))));
                st.exchange(soci::use(times.back(), ind, n));
                break;
            case QMetaType::QDateTime:
            case QMetaType::QTime: {
                const QDateTime at = v.typeId() == QMetaType::QTime ? QDateTime(QDate(1900, 1, 1), v.toTime())
                                                                    : v.toDateTime();
                // A calendar record carries whole seconds only: a stamp with a fraction goes to the
                // server as its text, which the server reads back to its own 1/10 000 s.
                if (!v.isNull() && at.time().msec() != 0)
                    if (XSQLVAR* var = paramVar(name); var && isStampType(var->sqltype & ~1)) {
                        strings.push_back(stampText(at, var->sqltype & ~1).toStdString());
                        sendAsText(*var, strings.back().size());
                        st.exchange(soci::use(strings.back(), ind, n));
                        break;
                    }
                times.push_back(toTm(at));
                st.exchange(soci::use(times.back(), ind, n));
                break;
            }
            case QMetaType::UnknownType:
            case QMetaType::Nullptr:
                strings.emplace_back();
                st.exchange(soci::use(strings.back(), ind, n));
                break;
            default: // integers and bool
                if (!v.isNull())
                    checkIntegerRange(name, v.toLongLong());
                ints.push_back(v.toLongLong());
                st.exchange(soci::use(ints.back(), ind, n));
                break;
            }
        }
    }
};

// The Firebird type of each result column (sqltype without the null flag, and the BLOB subtype).
struct ColumnKind {
    short type = 0;
    short subtype = 0;
};

// Typed targets for one result row, chosen from the columns the server described.
struct RowBuffer {
    ~RowBuffer()
    {
        for (auto& b : blobs)
            releaseBlob(*b);
    }

    std::vector<ColumnKind> kinds;
    std::vector<const XSQLVAR*> vars; // the described columns, whose buffers hold each fetched row
    std::deque<long long> ints;
    std::deque<double> doubles;
    std::deque<std::string> strings;
    std::deque<std::tm> times;
    std::deque<std::unique_ptr<soci::blob>> blobs;
    std::vector<soci::indicator> inds;
    struct Target { int kind; std::size_t index; }; // 0 int, 1 double, 2 string, 3 time, 4 blob, 5 bytes
    std::vector<Target> targets;
    QStringList names;

    void bind(soci::session& sql, soci::statement& st)
    {
        auto* be = static_cast<soci::firebird_statement_backend*>(st.get_backend());
        const int n = be && be->sqldap_ ? be->sqldap_->sqld : 0;
        inds.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const XSQLVAR& v = be->sqldap_->sqlvar[i];
            const ColumnKind k{static_cast<short>(v.sqltype & ~1), v.sqlsubtype};
            kinds.push_back(k);
            vars.push_back(&v);
            names << QString::fromUtf8(v.aliasname, v.aliasname_length).toUpper();
            soci::indicator& ind = inds[static_cast<std::size_t>(i)];
            switch (k.type) {
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                if (v.sqlscale < 0)
                    addTarget(st, doubles, 1, ind);
                else
                    addTarget(st, ints, 0, ind);
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                addTarget(st, doubles, 1, ind);
                break;
            case SQL_TIMESTAMP:
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME:
                addTarget(st, times, 3, ind);
                break;
            case SQL_BLOB:
                blobs.push_back(std::make_unique<soci::blob>(sql));
                targets.push_back({4, blobs.size() - 1});
                st.exchange(soci::into(*blobs.back(), ind));
                break;
            default:
                addTarget(st, strings, isOctetsText(v) ? 5 : 2, ind);
                break;
            }
        }
    }

    // One more value target of the given kind, bound to the statement's next column.
    template <typename T>
    void addTarget(soci::statement& st, std::deque<T>& store, int kind, soci::indicator& ind)
    {
        store.emplace_back();
        targets.push_back({kind, store.size() - 1});
        st.exchange(soci::into(store.back(), ind));
    }

    Row take()
    {
        Row row;
        row.reserve(static_cast<int>(targets.size()));
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (inds[i] == soci::i_null) {
                row.push_back(QVariant());
                continue;
            }
            const Target& sl = targets[i];
            switch (sl.kind) {
            case 0:
                row.push_back(static_cast<qlonglong>(ints[sl.index]));
                break;
            case 1:
                row.push_back(doubles[sl.index]);
                break;
            case 2: {
                const std::string& s = strings[sl.index];
                // CHAR columns come padded with blanks; VARCHAR keeps trailing blanks.
                row.push_back(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
                break;
            }
            case 5: {
                const std::string& s = strings[sl.index];
                row.push_back(QByteArray(s.data(), static_cast<qsizetype>(s.size())));
                break;
            }
            case 3: {
                const std::tm& t = times[sl.index];
                const QDate d(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
                const int ms = vars[i] && kinds[i].type != SQL_TYPE_DATE ? fetchedMilliseconds(*vars[i]) : 0;
                const QTime tm(t.tm_hour, t.tm_min, t.tm_sec, ms);
                if (kinds[i].type == SQL_TYPE_DATE)
                    row.push_back(d);
                else if (kinds[i].type == SQL_TYPE_TIME)
                    row.push_back(tm);
                else
                    row.push_back(QDateTime(d, tm));
                break;
            }
            case 4: {
                soci::blob& b = *blobs[sl.index];
                QByteArray out(static_cast<qsizetype>(b.get_len()), '\0');
                if (!out.isEmpty())
                    b.read(0, out.data(), static_cast<std::size_t>(out.size()));
                if (kinds[i].subtype == 1)
                    row.push_back(QString::fromUtf8(out));
                else
                    row.push_back(out);
                break;
            }
            }
        }
        return row;
    }
};

} // namespace

namespace {

std::atomic<bool> g_programTakesTerminationSignals{false};
std::atomic<int> g_refusedSignalShutdowns{0};
std::atomic<bool> g_clientLibraryShutDown{false};
// The answers a shut-down callback gives.
constexpr int kShutdownGoesOn = 0;
constexpr int kShutdownRefused = 1;

// Asked by the client library before it shuts down (a non-zero answer keeps it running), and
// told when it goes ahead: from then on every call on an attachment fails.
extern "C" int onClientShutdown(const int reason, const int mask, void*)
{
    if (mask & fb_shut_confirmation) {
        if (reason == fb_shutrsn_signal && g_programTakesTerminationSignals.load()) {
            g_refusedSignalShutdowns.fetch_add(1);
            return kShutdownRefused;
        }
        return kShutdownGoesOn;
    }
    g_clientLibraryShutDown.store(true);
    return kShutdownGoesOn;
}

// A connection object whose detach would throw (or that the shut-down client library would refuse)
// is let go without destroying it. It is kept here, never freed, so that what the process holds
// for it stays in sight (a few hundred bytes each) and the leak check does not take it for
// memory nobody meant to keep.
void letGo(std::unique_ptr<soci::session>& sql) noexcept
{
    static std::mutex lock;
    static auto* kept = new std::vector<soci::session*>();
    std::lock_guard<std::mutex> l(lock);
    try {
        kept->push_back(sql.get());
    } catch (...) {
    }
    (void)sql.release();
}

void watchClientShutdown()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        ISC_STATUS_ARRAY status{};
        if (fb_shutdown_callback(status, onClientShutdown, fb_shut_confirmation | fb_shut_preproviders,
                                 nullptr)
            != 0)
            qCWarning(lcPlatform) << "no watch on the client library's shut-down, error" << status[1];
    });
}

} // namespace

Session::Session() = default;
Session::~Session() { close(); }

void Session::open(const ConnectionParams& params)
{
    close();
    watchClientShutdown();
    m_params = params;
    std::string cs;
    try {
        cs = "service=" + connectValue(params.databasePath()) + " user=" + connectValue(params.user)
            + " password=" + connectValue(params.password) + " charset=" + connectValue(params.charset);
        m_sql = std::make_unique<soci::session>(*soci::factory_firebird(), cs);
        static std::atomic<quint64> lastConnectionId{0};
        m_connectionId = ++lastConnectionId;
    } catch (const soci::soci_error& e) {
        m_sql.reset();
        throw fromSociError(e);
    }
}

void Session::close() noexcept
{
    if (!m_sql)
        return;
    runCloseHandlers();
    // SOCI's destructor commits a transaction still open and then detaches, and either step
    // throws - ending the process - when the connection is broken. So the transaction is ended
    // here first: once the client library has seen the link fail it gives the transaction up
    // (a shut-down database answers the first calls with an error, the next ones not), and the
    // detach of a broken link then succeeds. A unit of work still open is rolled back, never
    // committed by the close.
    constexpr int kEndAttempts = 8;
    bool ended = false;
    bool commitImplicit = !m_inTransaction;
    for (int attempt = 0; attempt < kEndAttempts && !ended; ++attempt) {
        try {
            if (commitImplicit)
                m_sql->commit();
            else
                m_sql->rollback();
            ended = true;
        } catch (const soci::soci_error& e) {
            commitImplicit = false;
            qCWarning(lcPlatform) << "ending the transaction of a closing database connection failed:"
                                  << QString::fromUtf8(e.get_error_message().c_str());
        }
    }
    if (ended && g_clientLibraryShutDown.load()) {
        // The client library has shut down (at exit, or on a signal nobody else answers) and
        // refuses every call, the detach too: the attachment is already gone with it.
        letGo(m_sql);
    } else if (ended) {
        m_sql.reset();
    } else {
        // The transaction handle could not be given up, so SOCI's destructor would throw: the
        // connection object is abandoned instead (a few hundred bytes) rather than the process.
        qCWarning(lcPlatform) << "a broken database connection is abandoned without being detached";
        letGo(m_sql);
    }
    m_inTransaction = false;
    m_connectionId = 0;
}

void Session::abandon() noexcept
{
    if (!m_sql)
        return;
    runCloseHandlers();
    qCWarning(lcPlatform) << "a database connection with a lost link is let go without ending its transaction";
    letGo(m_sql);
    m_inTransaction = false;
    m_connectionId = 0;
}

void Session::runCloseHandlers() noexcept
{
    // Taken out first: a handler may add or remove handlers, and the next connection starts
    // without them.
    const auto handlers = std::exchange(m_closeHandlers, {});
    for (const auto& h : handlers) {
        try {
            h.second();
        } catch (const std::exception& e) {
            // The connection closes whatever a handler met; what it held goes with the attachment.
            qCWarning(lcPlatform) << "close handler of a database connection failed:" << e.what();
        }
    }
}

int Session::addCloseHandler(std::function<void()> handler)
{
    const int id = m_nextHandlerId++;
    m_closeHandlers.push_back({id, std::move(handler)});
    return id;
}

void Session::removeCloseHandler(int id)
{
    m_closeHandlers.removeIf([id](const auto& h) { return h.first == id; });
}

bool Session::isOpen() const { return m_sql != nullptr; }

soci::session& Session::raw()
{
    if (!m_sql)
        throw DbError::notConnectedError();
    return *m_sql;
}

void Session::finishStatement(bool ok)
{
    if (m_inTransaction || !m_sql)
        return;
    try {
        if (ok)
            m_sql->commit();
        else
            m_sql->rollback();
    } catch (const soci::soci_error& e) {
        if (ok)
            raise(fromSociError(e));
    }
}

Result Session::query(const QString& sqlText, const Params& params)
{
    Result res;
    queryEach(sqlText, params, [&res](const Row& row) {
        res.rows.push_back(row);
        return true;
    }, &res.columns);
    return res;
}

void Session::queryEach(const QString& sqlText, const Params& params, const std::function<bool(const Row&)>& onRow,
                        QStringList* columns)
{
    soci::session& sql = raw();
    try {
        Binder binder;
        RowBuffer buf;
        soci::statement st(sql);
        StatementRelease release(st);
        st.alloc();
        st.prepare(sqlText.toStdString());
        buf.bind(sql, st);
        binder.bind(sql, st, params, sqlText);
        st.define_and_bind();
        if (columns)
            *columns = buf.names;
        bool have = st.execute(true);
        while (have) {
            if (!onRow(buf.take()))
                break;
            have = st.fetch();
        }
    } catch (const soci::soci_error& e) {
        DbError err = fromSociError(e);
        if (!err.lostLink())
            finishStatement(false);
        raise(err);
    } catch (...) {
        // An error of the row handler ends the statement like a database error would.
        finishStatement(false);
        throw;
    }
    finishStatement(true);
}

long long Session::exec(const QString& sqlText, const Params& params)
{
    soci::session& sql = raw();
    long long affected = 0;
    try {
        Binder binder;
        soci::statement st(sql);
        StatementRelease release(st);
        st.alloc();
        st.prepare(sqlText.toStdString());
        binder.bind(sql, st, params, sqlText);
        st.define_and_bind();
        st.execute(true);
        try {
            affected = st.get_affected_rows();
        } catch (const soci::soci_error&) {
            affected = -1; // statements without a row count (DDL)
        }
    } catch (const soci::soci_error& e) {
        DbError err = fromSociError(e);
        if (!err.lostLink())
            finishStatement(false);
        raise(err);
    }
    finishStatement(true);
    return affected;
}

QVariant Session::scalar(const QString& sqlText, const Params& params, const QVariant& def)
{
    Result r = query(sqlText, params);
    if (r.isEmpty() || r.rows[0].isEmpty())
        return def;
    return r.rows[0][0];
}

void Session::begin()
{
    soci::session& sql = raw();
    if (m_inTransaction)
        return;
    try {
        sql.commit(); // end the implicit transaction, if any
    } catch (const soci::soci_error&) {
    }
    m_inTransaction = true;
}

void Session::commit()
{
    soci::session& sql = raw();
    m_inTransaction = false;
    try {
        sql.commit();
    } catch (const soci::soci_error& e) {
        const DbError error = fromSociError(e);
        // Over a lost link no rollback is tried: the server ends the transaction with the
        // attachment, and a call on a connection it shut down may wait for minutes.
        if (!error.lostLink()) {
            try {
                sql.rollback();
            } catch (...) {
                // The failed commit is what the caller must see; a rollback that fails as well
                // adds nothing to it.
                qCWarning(lcPlatform) << "rollback after a failed commit failed";
            }
        }
        raise(error);
    }
}

void Session::rollback() noexcept
{
    m_inTransaction = false;
    if (!m_sql)
        return;
    try {
        m_sql->rollback();
    } catch (...) {
        // rollback() is called from destructors and error paths and must not throw; the server
        // ends the transaction when the connection goes.
        qCWarning(lcPlatform) << "rollback failed";
    }
}

void releaseStatement(soci::statement& st) noexcept
{
    auto* be = static_cast<soci::firebird_statement_backend*>(st.get_backend());
    if (!be || !be->stmtp_)
        return;
    ISC_STATUS status[soci::stat_size] = {};
    if (isc_dsql_free_statement(status, &be->stmtp_, DSQL_drop) != 0) {
        // A broken connection: the server drops the statement with the attachment.
        qCDebug(lcPlatform) << "statement handle let go, the connection could not free it:" << status[1];
    }
    be->stmtp_ = 0;
}

void StatementReleaseDelete::operator()(soci::statement* st) const noexcept
{
    releaseStatement(*st);
    delete st;
}

void releaseBlob(soci::blob& b) noexcept
{
    auto* be = static_cast<soci::firebird_blob_backend*>(b.get_backend());
    if (!be || !be->bhp_)
        return;
    ISC_STATUS status[soci::stat_size] = {};
    if (isc_cancel_blob(status, &be->bhp_) != 0) {
        // As for statements: the handle goes with the attachment.
        qCDebug(lcPlatform) << "blob handle let go, the connection could not close it:" << status[1];
    }
    be->bhp_ = 0;
}

DbError toDbError(const soci::soci_error& e) { return fromSociError(e); }

std::tm toTm(const QDateTime& dt)
{
    std::tm t{};
    t.tm_year = dt.date().year() - 1900;
    t.tm_mon = dt.date().month() - 1;
    t.tm_mday = dt.date().day();
    t.tm_hour = dt.time().hour();
    t.tm_min = dt.time().minute();
    t.tm_sec = dt.time().second();
    return t;
}

void SetErrorObserver(ErrorObserver observer)
{
    std::lock_guard<std::mutex> l(g_observerLock);
    g_observer = std::move(observer);
}

void LeaveTerminationSignalsToTheProgram(bool leave)
{
    g_programTakesTerminationSignals.store(leave);
    if (leave)
        watchClientShutdown();
}

int RefusedSignalShutdowns() { return g_refusedSignalShutdowns.load(); }

QString clientLibraryVersion()
{
    char buf[128] = {};
    isc_get_client_version(buf);
    // "LI-V6.3.11.33637 Firebird 3.0": the product version follows "Firebird", the patch level is
    // the third number of the implementation version.
    const QString s = QString::fromLatin1(buf);
    const int fb = s.indexOf(QStringLiteral("Firebird "));
    const int v = s.indexOf(QLatin1Char('V'));
    if (fb < 0 || v < 0)
        return s;
    const QString product = s.mid(fb + 9).trimmed();
    const QStringList impl = s.mid(v + 1).section(QLatin1Char(' '), 0, 0).split(QLatin1Char('.'));
    return impl.size() >= 3 ? product + QLatin1Char('.') + impl[2] : product;
}

} // namespace vessar::db
