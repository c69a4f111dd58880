#include "people/userspagereader.h"

#include "people/userstablequeries.h"
#include "platform/db/db.h"
#include "platform/threadhandover.h"
#include "session/connectionthread.h"
#include "session/dbconnections.h"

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

QString UsersPageReader::keyOf(const SqlConditions& cond, const UserSortList& sort, int first, int last)
{
    QStringList parts{cond.where, sort.orderBy(), QString::number(first), QString::number(last)};
    for (const auto& [name, value] : cond.params.items())
        parts << name << QString::fromLatin1(value.typeName()) << value.toString();
    return parts.join(QChar(0x1F));
}

void UsersPageReader::readAhead(const SqlConditions& cond, const UserSortList& sort, int first, int last)
{
    if (first < 1 || last < first)
        return;
    // Pages nobody took in time go.
    for (auto it = m_held.begin(); it != m_held.end();)
        it = it->age.elapsed() < kFreshMs ? std::next(it) : m_held.erase(it);
    const QString key = keyOf(cond, sort, first, last);
    if (m_reading.contains(key))
        return;
    if (auto held = m_held.constFind(key); held != m_held.constEnd() && held->age.elapsed() < kFreshMs)
        return;
    m_reading.insert(key);
    UsersPageReader* target = this;
    const quint64 generation = m_generation;
    std::shared_ptr<std::atomic<quint64>> current = m_current;
    m_reader->post([target, current, generation, key, cond, sort, first, last](vessar::db::Session& db) {
        std::optional<Page> page;
        auto answer = [&] {
            vessar::platform::RunQueuedOn(target, [target, generation, key, page] { target->arrived(generation, key, page); });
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

void UsersPageReader::arrived(quint64 generation, const QString& key, const std::optional<Page>& page)
{
    m_reading.remove(key);
    if (generation != m_generation || !page)
        return;
    Held& h = m_held[key];
    h.page = *page;
    h.age.start();
    emit pageRead();
}

std::optional<UsersPageReader::Page> UsersPageReader::take(const SqlConditions& cond, const UserSortList& sort, int first,
                                                           int last)
{
    const auto held = m_held.find(keyOf(cond, sort, first, last));
    if (held == m_held.end())
        return std::nullopt;
    std::optional<Page> out;
    if (held->age.elapsed() < kFreshMs) {
        out = std::move(held->page);
        ++m_served;
    }
    m_held.erase(held);
    return out;
}

void UsersPageReader::clear()
{
    ++m_generation;
    m_current->store(m_generation);
    m_held.clear();
    m_reading.clear();
}

} // namespace vessar::people
