#pragma once
// The users table's pages read ahead: while the operator looks at a page, the pages his next
// move would load (one page down, one page up, the last page) are read on a thread of their own
// with its own connection, so paging through a large register shows them at once. A page read
// ahead serves only the same conditions, sort and rows, and only for a short while: the count
// and rows of others' changes come in at the next read (or after half a minute at the latest).
#include "people/userfilters.h"
#include "people/usersortlist.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <memory>
#include <optional>

namespace vessar::session { class ConnectionThread; }

namespace vessar::people {

class UsersPageReader : public QObject {
    Q_OBJECT
public:
    struct Page {
        int total = 0;
        QVector<QStringList> rows;
    };

    explicit UsersPageReader(QObject* parent = nullptr);
    ~UsersPageReader() override;

    // Reads the rows first .. last ahead (nothing when they are held or on their way). A block
    // wider than a page serves every page inside it.
    void readAhead(const SqlConditions& cond, const UserSortList& sort, int first, int last);
    // The rows first .. last, cut from a block read ahead under the same conditions and sort
    // that holds them (the block is used up); nothing when there is none or it is too old.
    std::optional<Page> take(const SqlConditions& cond, const UserSortList& sort, int first, int last);
    // Every page read ahead is forgotten (the conditions, the sort or the data changed); pages on
    // their way are dropped when they arrive.
    void clear();
    // Pages on their way.
    int reading() const { return int(m_reading.size()); }
    // Pages handed out by take() so far.
    int served() const { return m_served; }

signals:
    // A page read ahead arrived.
    void pageRead();

private:
    struct Held {
        QString query; // the conditions and the sort
        int first = 0;
        int last = 0;
        Page page;
        QElapsedTimer age;
    };
    static QString queryOf(const SqlConditions& cond, const UserSortList& sort);
    void arrived(quint64 generation, const QString& query, int first, int last, const std::optional<Page>& page);

    std::unique_ptr<vessar::session::ConnectionThread> m_reader;
    QVector<Held> m_held;
    QSet<QString> m_reading;
    quint64 m_generation = 0;
    // The generation as the reading thread sees it: reads of an older one are passed over.
    std::shared_ptr<std::atomic<quint64>> m_current = std::make_shared<std::atomic<quint64>>(0);
    int m_served = 0;
};

} // namespace vessar::people
