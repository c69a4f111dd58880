#include "people/userspagereader.h"

#include "people/userstablequeries.h"
#include "platform/db/db.h"
#include "platform/threadhandover.h"
#include "session/connectionthread.h"
#include "session/dbconnections.h"

#include <algorithm>

namespace vessar::people {

namespace {
// How long a page read ahead stays good (ms): an operator paging on gets pages read moments
// before; one who comes back later gets them read anew.
constexpr int kFreshMs = 30000;
} // namespace

UsersPageReader::UsersPageReader(QObject* parent)
    : QObject(parent)
    , m_reader(std::make_unique<vessar::session::ConnectionThread>(&vessar::session::MainConnectionParams,
                                                                    QStringLiteral("userspages")))
{
}

// The thread goes first and waits for the reads queued: none answers a reader that is gone.
UsersPageReader::~UsersPageReader()
{
    m_current->fetch_add(1);
    m_reader.reset();
}

QString UsersPageReader::queryOf(const SqlConditions& cond, const UserSortList& sort)
{
    QStringList parts{cond.where, sort.orderBy()};
    for (const auto& [name, value] : cond.params.items())
        parts << name << QString::fromLatin1(value.typeName()) << value.toString();
    return parts.join(QChar(0x1F));
}

namespace {
QString readingKey(const QString& query, int first, int last)
{
    return query + QChar(0x1E) + QString::number(first) + QLatin1Char('-') + QString::number(last);
}
} // namespace

void UsersPageReader::readAhead(const SqlConditions& cond, const UserSortList& sort, int first, int last)
{
    if (first < 1 || last < first)
        return;
    // Blocks nobody took in time go.
    m_held.erase(std::remove_if(m_held.begin(), m_held.end(), [](const Held& h) { return h.age.elapsed() >= kFreshMs; }),
                 m_held.end());
    const QString query = queryOf(cond, sort);
    const QString key = readingKey(query, first, last);
    if (m_reading.contains(key))
        return;
    for (const Held& h : std::as_const(m_held))
        if (h.query == query && h.first <= first && last <= h.last)
            return;
    m_reading.insert(key);
    UsersPageReader* target = this;
    const quint64 generation = m_generation;
    std::shared_ptr<std::atomic<quint64>> current = m_current;
    m_reader->post([target, current, generation, query, cond, sort, first, last](vessar::db::Session& db) {
        std::optional<Page> page;
        // The conditions and the sort ride back with the answer, so that the last copy sharing
        // their lists goes on the table's thread: the table changes those lists in place once
        // they are unshared, and Qt's check of that does not order the change after this
        // thread's reads.
        auto answer = [&] {
            vessar::platform::RunQueuedOn(target, [target, generation, query, first, last, page, cond, sort] {
                target->arrived(generation, query, first, last, page);
            });
        };
        if (current->load() != generation) {
            answer(); // the conditions changed, or the table goes: nothing to read
            return;
        }
        try {
            Page p;
            p.total = CountUsers(db, cond);
            p.rows = LoadUsersPage(db, cond, sort, first, last);
            page = std::move(p);
        } catch (const vessar::db::DbError&) {
            answer(); // nothing read ahead; the page is read when it is asked for
            throw;
        }
        answer();
    });
}

void UsersPageReader::arrived(quint64 generation, const QString& query, int first, int last, const std::optional<Page>& page)
{
    // A read of an older generation is dropped; the same block may be on its way again.
    if (generation != m_generation)
        return;
    m_reading.remove(readingKey(query, first, last));
    if (!page)
        return;
    Held h;
    h.query = query;
    h.first = first;
    h.last = last;
    h.page = *page;
    h.age.start();
    m_held.push_back(std::move(h));
    emit pageRead();
}

std::optional<UsersPageReader::Page> UsersPageReader::take(const SqlConditions& cond, const UserSortList& sort, int first,
                                                           int last)
{
    const QString query = queryOf(cond, sort);
    for (qsizetype i = 0; i < m_held.size(); ++i) {
        const Held& h = m_held[i];
        if (h.query != query || first < h.first || last > h.last)
            continue;
        std::optional<Page> out;
        if (h.age.elapsed() < kFreshMs) {
            // The block's rows from `first` on, as many as the page asks for (fewer where the list ends).
            Page p;
            p.total = h.page.total;
            const qsizetype from = first - h.first;
            const qsizetype count = std::min<qsizetype>(last - first + 1, std::max<qsizetype>(0, h.page.rows.size() - from));
            p.rows = h.page.rows.mid(from, count);
            out = std::move(p);
            ++m_served;
        }
        m_held.removeAt(i);
        return out;
    }
    return std::nullopt;
}

void UsersPageReader::clear()
{
    ++m_generation;
    m_current->store(m_generation);
    m_held.clear();
    m_reading.clear();
}

} // namespace vessar::people
