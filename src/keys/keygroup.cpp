/*
 * Gathers many keys and applies one change to them. Keys enter as compact entries, from a table
 * row or from a whole filter; SelectedKeys holds them without duplicates, and TakeKeysForAction
 * picks those the action would alter. RunGroupAction then works through the picked keys with
 * RunInBlocks: GroupStatements reads the rows of a block, processKey decides key by key, and the
 * collected changes are written with set statements before the block's commit. A selection may be
 * outdated by then, so existence, holder and blocked state are taken from the rows just read.
 */
#include "keys/keygroup.h"

#include "devices/changequeue.h"
#include "keys/keyblockrun.h"
#include "keys/keychanges.h"
#include "keys/keyrunlog.h"
#include "keys/keymodel.h"
#include "platform/text/keynumbers.h"
#include "session/dbconnections.h"
#include "session/journal.h"
#include "session/linkmonitor.h"
#include "platform/db/operatorerror.h"

#include <optional>

namespace vessar::keys {

using vessar::db::Params;
using vessar::db::Result;
using vessar::db::Session;
using vessar::session::DbExec;
using vessar::session::DbQuery;

namespace {

// The range check comes before the narrowing: "300" gives 0, where a bare cast to quint8 would
// give 44. Empty and unreadable texts give 0 too.
quint8 smallNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= 0 && n <= 255 ? quint8(n) : 0;
}

// 255 stands for unlimited and is also the answer for text that is empty, unreadable or out of
// range: "250" gives 250, while "255", "" and "-1" give 255.
quint8 limitOf(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= 0 && n < 255 ? quint8(n) : 255;
}

QString selectionColumns(const KeyCondition& condition)
{
    // The count statement of the table with its counted expression replaced.
    QString sql = CountStatement(condition);
    // Returns everything from the first " FROM " on, leading space included, so a caller can put
    // its own select list directly in front. This relies on CountStatement writing the word in
    // capitals between spaces and naming the key table `a`, the alias the callers use.
    const int from = sql.indexOf(QStringLiteral(" FROM "));
    return sql.mid(from);
}

// The statements of one action over the keys of a block: the block's rows read with one
// statement, the action's change written with one statement for the keys it takes, and the
// journal and queue rows through KeyRunLog.
class GroupStatements {
public:
    // Only prepares: the texts keep their %1 for the ids of each block, and the values are the
    // same for the whole run. Nothing of the action is executed until endBlock().
    GroupStatements(Session& db, GroupAction action, const GroupValue& value) : m_db(db), m_log(db), m_action(action)
    {
        switch (action) {
        case GroupAction::Delete:
            // endBlock() runs the statements in list order, so a key's scheme rows go before the
            // key row itself.
            m_change = {QStringLiteral("DELETE FROM FB_GKEY_ODO WHERE keyid IN (%1)"),
                        QStringLiteral("DELETE FROM fb_KEY WHERE id IN (%1)")};
            break;
        case GroupAction::Validity:
            m_change = {QStringLiteral("UPDATE fb_KEY SET expd=:v1,expt=:v9 WHERE id IN (%1)")};
            // Date and minutes are set as a pair: an expiry at 18:30 stores its date and 18 * 60 +
            // 30 = 1110, no expiry stores NoDate() and -1. This is the same encoding that KeyTerms
            // gives for a single key.
            m_values.set(QStringLiteral("v1"), (value.noExpiry ? NoDate() : value.date).startOfDay())
                .set(QStringLiteral("v9"), value.noExpiry ? -1 : value.hour * 60 + value.minute);
            break;
        case GroupAction::Blocked:
            m_change = {QStringLiteral("UPDATE fb_KEY SET fblock=:v3 WHERE id IN (%1)")};
            m_values.set(QStringLiteral("v3"), value.blocked ? 1 : 0);
            break;
        case GroupAction::Limit:
            m_change = {QStringLiteral("UPDATE fb_KEY SET flag1=:v4 WHERE id IN (%1)")};
            m_values.set(QStringLiteral("v4"), value.unlimited ? 255 : value.limit);
            break;
        case GroupAction::Repeat:
            m_change = {QStringLiteral("UPDATE fb_KEY SET flag4=:v3 WHERE id IN (%1)")};
            m_values.set(QStringLiteral("v3"), value.repeat ? 1 : 0);
            break;
        case GroupAction::None:
            break;
        }
    }

    // The key's row as it is now; exists false when it was deleted meanwhile.
    struct KeyState {
        bool exists = false;
        bool guest = false;
        bool issued = false;
        bool blocked = false;
    };
    // Reads the rows of the keys of a block, before its first key is taken.
    void readBlock(const QVector<qint64>& ids)
    {
        // The rows of the block before are dropped, so an old state cannot answer for a key of
        // this one.
        m_states.clear();
        m_changed.clear();
        Params p;
        const QString list = idList(ids, p);
        m_db.queryEach(QStringLiteral("SELECT id,flag3,guid,fblock FROM fb_key WHERE id IN (%1)").arg(list), p,
                       [&](const db::Row& r) {
                           KeyState s;
                           s.exists = true;
                           // The columns may be NULL, which counts as no for each of the three
                           // flags.
                           s.guest = !r.value(1).isNull() && r.value(1).toInt() == 1;
                           s.issued = !r.value(2).isNull() && r.value(2).toLongLong() != 0;
                           s.blocked = !r.value(3).isNull() && r.value(3).toInt() == 1;
                           m_states.insert(r.value(0).toLongLong(), s);
                           return true;
                       });
    }
    // An id that the block's read did not find yields a default KeyState, whose exists is false;
    // that is how processKey notices a deleted key.
    KeyState state(qint64 id) const { return m_states.value(id); }
    // The action's change for the key, written by endBlock().
    void change(qint64 id)
    {
        m_changed.append(id);
        if (m_action == GroupAction::Delete)
            m_states.remove(id); // taken again within the block, it is gone
    }
    // The block's changes, then its queue entries.
    void endBlock()
    {
        // When every key of the block was passed over, the list would produce "IN ()", which is
        // not valid SQL.
        if (!m_changed.isEmpty()) {
            for (const QString& sql : m_change) {
                // A fresh copy for each statement, because idList adds the block's ids to it.
                // Adding them to m_values would carry ids over into the next block, where a
                // shorter list may not use them all.
                Params p = m_values;
                m_db.exec(sql.arg(idList(m_changed, p)), p);
            }
            m_changed.clear();
        }
        // Still inside the open transaction: RunInBlocks calls endBlock() before it commits, so
        // the log rows stand or fall with the key changes.
        m_log.flush();
    }
    KeyRunLog& log() { return m_log; }

private:
    // Three ids give ":k0,:k1,:k2" and bind k0 to k2 in `p`. The ids stay bound values, and only
    // the placeholder names enter the statement's text.
    static QString idList(const QVector<qint64>& ids, Params& p)
    {
        QStringList names;
        for (int i = 0; i < ids.size(); ++i) {
            names << QStringLiteral(":k%1").arg(i);
            p.set(QStringLiteral("k%1").arg(i), ids[i]);
        }
        return names.join(QLatin1Char(','));
    }

    Session& m_db;
    KeyRunLog m_log;
    GroupAction m_action;
    QStringList m_change;
    Params m_values;
    // Holds the current block only, so memory does not grow with the length of the run.
    QHash<qint64, KeyState> m_states;
    QVector<qint64> m_changed;
};

// One key of the action; false when it was passed over.
bool processKey(GroupStatements& st, GroupAction action, const GroupValue& value, qint64 id)
{
    const GroupStatements::KeyState state = st.state(id);
    if (!state.exists)
        return false;
    const QString decimal = text::UidToText(id);
    if (action == GroupAction::Delete) {
        // A key issued since it was ticked keeps its holder: the group delete takes
        // free keys only.
        if (state.issued)
            return false;
        st.change(id);
        st.log().journal(DeletedKeyText(decimal), 0);
        // Keys with a holder were turned away above, so of the remaining free keys only guest keys
        // are announced to the controllers.
        if (state.guest)
            st.log().queueKey(id, devices::UpdDeleted);
        return true;
    }

    std::optional<int> journalLimit;
    // Starts from the stored flag and is replaced only by the Blocked action. A new limit on an
    // issued, blocked key is therefore queued as a deletion, not as a change.
    bool blockedAfter = state.blocked;
    // A free key is normally changed in the database alone; Validity overrides this below.
    bool queueIt = state.issued;
    switch (action) {
    case GroupAction::Validity:
        queueIt = true; // every key, issued or free
        break;
    case GroupAction::Blocked:
        blockedAfter = value.blocked;
        break;
    case GroupAction::Limit:
        if (!value.unlimited)
            journalLimit = value.limit;
        break;
    case GroupAction::Repeat:
        break;
    // Leaves before change() and the log are reached, so an action without a case here writes
    // nothing for the key.
    default:
        return false;
    }
    st.change(id);
    st.log().journal(ChangedKeyText(decimal, journalLimit), 1);
    // A blocked key must stay out of the controllers whatever else changed about
    // it.
    if (queueIt)
        st.log().queueKey(id, blockedAfter ? devices::UpdDeleted : devices::UpdAddedOrChanged);
    return true;
}

} // namespace

// Reads the table's texts into the same entry that ReadFilterSelection builds from database
// values. TakeKeysForAction cannot tell the two sources apart, so their rules for empty and odd
// values have to stay alike.
SelectedKey SelectedKeyOf(const KeyListRow& row)
{
    SelectedKey k;
    k.key = row.id;
    k.guest = row.flag3.trimmed() == QLatin1String("1") ? 1 : 0;
    k.system = smallNumber(row.flag2);
    k.blocked = row.fblock == 1 ? 1 : 0;
    // NoDate() is how a key without expiry is stored, so that date counts as undated.
    k.dated = row.expd.isValid() && row.expd != NoDate() ? 1 : 0;
    k.limit = limitOf(row.flag1);
    const QString guid = row.guid.trimmed();
    k.issued = !guid.isEmpty() && guid != QLatin1String("0") ? 1 : 0;
    k.repeat = smallNumber(row.flag4);
    return k;
}

SelectedKeys::Added SelectedKeys::add(const SelectedKey& key)
{
    // Asked before the limit, so a full selection still answers Present for a key it already
    // holds.
    if (m_index.contains(key.key))
        return Added::Present;
    if (m_list.size() >= kMax)
        return Added::Full;
    if (m_list.isEmpty()) {
        // Room for a whole tick-all at once: the index is not grown step by step.
        m_list.reserve(kMax);
        m_index.reserve(kMax);
    }
    // The size before the append is the position the key is about to take; inserting after the
    // append would point one place too far.
    m_index.insert(key.key, static_cast<int>(m_list.size()));
    m_list.append(key);
    return Added::Added;
}

bool SelectedKeys::remove(qint64 key)
{
    const auto it = m_index.find(key);
    if (it == m_index.end())
        return false;
    const int at = it.value();
    m_index.erase(it);
    const int last = static_cast<int>(m_list.size()) - 1;
    // The last entry fills the gap, so a removal does not shift the whole list. Removing A from A,
    // B, C leaves C, B, with C's index corrected from 2 to 0. The order of the entries is
    // therefore not the order of ticking once something was removed.
    if (at != last) {
        m_list[at] = m_list[last];
        m_index[m_list[at].key] = at;
    }
    m_list.removeLast();
    return true;
}

void SelectedKeys::clear()
{
    m_list.clear();
    m_index.clear();
}

QString SelectionLimitText()
{
    return QString::fromUtf8("Допускается выбор не более 10 000 ключей за один раз.");
}

QVector<SelectedKey> ReadFilterSelection(Session& db, const KeyCondition& condition)
{
    // Streamed: each row becomes its entry as it is fetched, the small numbers read as numbers.
    const auto small = [](const QVariant& v, quint8 otherwise, int below) {
        // NULL, unreadable and out-of-range values give `otherwise`: with 255 as both fallback and
        // bound, a limit of 250 stays 250, and NULL and 255 both come out as unlimited.
        bool ok = false;
        const int n = v.isNull() ? -1 : v.toInt(&ok);
        return ok && n >= 0 && n < below ? quint8(n) : otherwise;
    };
    QVector<SelectedKey> out;
    out.reserve(SelectedKeys::kMax);
    vessar::session::WithLinkHook([&] {
        db.queryEach(QStringLiteral("SELECT a.id, a.flag3, a.flag2, a.fblock, a.expd, "
                                    "a.flag1, a.guid, a.odo, a.flag4")
                         + selectionColumns(condition),
            condition.params, [&](const vessar::db::Row& v) {
                SelectedKey k;
                k.key = v.at(0).toLongLong();
                k.guest = v.at(1).toInt() == 1 ? 1 : 0;
                k.system = small(v.at(2), 0, 256);
                k.blocked = v.at(3).toInt() == 1 ? 1 : 0;
                const QDate expd = v.at(4).toDate();
                k.dated = expd.isValid() && expd != NoDate() ? 1 : 0;
                k.limit = small(v.at(5), 255, 255);
                k.issued = v.at(6).toLongLong() != 0 ? 1 : 0;
                k.repeat = small(v.at(8), 0, 256);
                out.append(k);
                return true;
            });
    });
    return out;
}

QVector<qint64> ReadFilterKeyIds(Session& db, const KeyCondition& condition)
{
    const Result r = DbQuery(db, QStringLiteral("SELECT a.id") + selectionColumns(condition), condition.params);
    QVector<qint64> out;
    out.reserve(r.size());
    for (const auto& v : r.rows)
        out.append(v.value(0).toLongLong());
    return out;
}

const QStringList& GroupActionItems()
{
    static const QStringList items {
        QString::fromUtf8("Удалить выбранные ключи"),
        QString::fromUtf8("Изменить значение \"Действителен до\""),
        QString::fromUtf8("Изменить значение \"Ключ заблокирован\""),
        QString::fromUtf8("Изменить значение \"Лимит проходов\""),
        QString::fromUtf8("Изменить значение \"Всегда разрешать повторный проход\""),
    };
    return items;
}

QVector<qint64> TakeKeysForAction(const SelectedKeys& selection, GroupAction action, const GroupValue& value)
{
    QVector<qint64> out;
    for (const SelectedKey& k : selection.entries()) {
        // Guest and system keys have fixed terms, so the four changes take normal keys only;
        // deleting takes free keys of any type.
        const bool normal = !k.guest && !k.system;
        bool take = false;
        switch (action) {
        case GroupAction::Delete:
            take = !k.issued;
            break;
        case GroupAction::Validity:
            // Removing the expiry skips keys that have none. Setting one takes every normal key,
            // because the entry does not hold the present date and cannot show that it is equal
            // already.
            take = normal && (!value.noExpiry || k.dated);
            break;
        case GroupAction::Blocked:
            // Blocking takes just the unblocked keys and unblocking just the blocked ones, so no
            // journal row is written for a key that would stay as it is.
            take = normal && bool(k.blocked) != value.blocked;
            break;
        case GroupAction::Limit:
            // Lifting the limit skips keys that are unlimited already; setting a limit takes all
            // normal keys, even those that have the same number.
            take = normal && (!value.unlimited || k.limit != 255);
            break;
        case GroupAction::Repeat:
            take = normal && bool(k.repeat) != value.repeat;
            break;
        case GroupAction::None:
            break;
        }
        if (take)
            out.append(k.key);
    }
    return out;
}

QString GroupActionNotice(GroupAction action)
{
    const char* field = nullptr;
    switch (action) {
    case GroupAction::Validity:
        field = "Действителен до";
        break;
    case GroupAction::Blocked:
        field = "Ключ заблокирован";
        break;
    case GroupAction::Limit:
        field = "Лимит проходов";
        break;
    case GroupAction::Repeat:
        field = "Всегда разрешать повторный проход";
        break;
    // Deletion is not confined to normal keys, so it needs no notice and gets an empty text.
    default:
        return {};
    }
    return QString::fromUtf8("Поле \"") + QString::fromUtf8(field)
        + QString::fromUtf8("\" доступно для изменения только для ключей с "
                            "типом \"Обычный ключ\"");
}

QString GroupRunStoppedText()
{
    return QString::fromUtf8("Обработка ключей прервана");
}

GroupRunResult RunGroupAction(Session& db, GroupAction action, const GroupValue& value, const QVector<qint64>& keys,
    const std::function<void(int)>& progress)
{
    GroupRunResult result;
    // The optional allows the construction to stand inside the try while the object lives on for
    // the whole run. A DbError at this point is reported before any block has begun.
    std::optional<GroupStatements> statements;
    try {
        statements.emplace(db, action, value);
    } catch (const db::DbError& e) {
        result.error = vessar::db::OperatorDbErrorText(e, GroupRunStoppedText());
        return result;
    }
    const BlockRun run = RunInBlocks(
        db, GroupRunStoppedText(), static_cast<int>(keys.size()),
        [&](int i) {
            // The read happens in the first step of a block, when RunInBlocks has already opened
            // its transaction. Both sides have to count by kKeyBlock: 250 keys are read at indices
            // 0, 100 and 200, and the last read takes the remaining 50.
            if (i % kKeyBlock == 0)
                statements->readBlock(keys.mid(i, kKeyBlock));
            return processKey(*statements, action, value, keys[i]);
        },
        progress, [&] { statements->endBlock(); });
    // The run reports indices, which are turned back into key numbers here. Keys passed over and
    // keys of a rolled-back block are missing from them, so `done` can be smaller than the number
    // of keys given even without an error.
    for (const int i : run.done)
        result.doneKeys.append(keys[i]);
    result.done = static_cast<int>(result.doneKeys.size());
    result.error = run.error;
    return result;
}

} // namespace vessar::keys
