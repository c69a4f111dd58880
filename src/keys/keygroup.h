#pragma once
// Group processing of keys: the keys ticked in the key table (SelectedKeys, at most 10 000), the
// keys an action takes from them, and the action's run over them with one transaction per block
// of 100 keys, each key journalled and, where the controllers must learn of it, queued.
#include "keys/keytablequery.h"
#include "platform/db/db.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

namespace vessar::keys {

// A key as it was when ticked.
struct SelectedKey {
    qint64 key = 0;
    quint8 guest = 0;
    quint8 system = 0;   // the system action, 0 = not a system key
    quint8 blocked = 0;
    quint8 dated = 0;    // has a validity date
    quint8 limit = 255;  // 255 = no limit
    quint8 issued = 0;   // has a holder
    quint8 repeat = 0;
};

// The entry of a key-table row (empty texts read as the table shows them).
SelectedKey SelectedKeyOf(const KeyListRow& row);

// The ticked keys in ticking order, each once.
class SelectedKeys {
public:
    static constexpr int kMax = 10000;
    enum class Added { Added, Present, Full };

    Added add(const SelectedKey& key);
    // The last entry takes the removed one's place.
    bool remove(qint64 key);
    bool contains(qint64 key) const { return m_index.contains(key); }
    int size() const { return static_cast<int>(m_list.size()); }
    bool isEmpty() const { return m_list.isEmpty(); }
    void clear();
    const QVector<SelectedKey>& entries() const { return m_list; }

private:
    QVector<SelectedKey> m_list;
    QHash<qint64, int> m_index;
};

// "Допускается выбор не более 10 000 ключей за один раз."
QString SelectionLimitText();

// Every key the table's current filter matches, in the order the database gives them (tick-all),
// and only their numbers (untick-all).
QVector<SelectedKey> ReadFilterSelection(vessar::db::Session& db, const KeyCondition& condition);
QVector<qint64> ReadFilterKeyIds(vessar::db::Session& db, const KeyCondition& condition);

// The actions of the list, in its order.
enum class GroupAction { None = -1, Delete = 0, Validity = 1, Blocked = 2, Limit = 3, Repeat = 4 };
const QStringList& GroupActionItems();

// The new value as the action's box gives it.
struct GroupValue {
    bool noExpiry = true;   // "Бессрочный ключ"
    QDate date;
    int hour = 23;
    int minute = 59;
    bool blocked = false;   // "Ключ заблокирован"
    bool unlimited = true;  // "Безлимитный ключ"
    int limit = 1;
    bool repeat = true;     // "Всегда разрешать повторный проход"
};

// The keys the action takes from the selection, in selection order.
QVector<qint64> TakeKeysForAction(const SelectedKeys& selection, GroupAction action, const GroupValue& value);
// The notice shown before a change (actions 1-4; empty for the others).
QString GroupActionNotice(GroupAction action);

struct GroupRunResult {
    int done = 0;            // keys processed in committed blocks
    QVector<qint64> doneKeys; // those keys (they leave the selection)
    QString error;           // the database's text when a block failed
    bool ok() const { return error.isEmpty(); }
};

// Runs the action key by key on the session, committing every 100 keys. Each key is read again
// first: a key deleted meanwhile is passed over, a key issued since its tick is not deleted, and
// the queue flag follows the row as it is now (a blocked key is queued for removal). A database
// error rolls back the open block and ends the run; the committed blocks stand. `progress` gets
// the number of keys passed so far.
// What a group action that a database error ended did not finish (the keys of committed blocks
// stay processed).
QString GroupRunStoppedText();
GroupRunResult RunGroupAction(vessar::db::Session& db, GroupAction action, const GroupValue& value,
                              const QVector<qint64>& keys, const std::function<void(int)>& progress = {});

} // namespace vessar::keys
