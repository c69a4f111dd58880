#include "keys/keygroup.h"

#include "devices/changequeue.h"
#include "keys/keyblockrun.h"
#include "keys/keychanges.h"
#include "keys/keyrunlog.h"
#include "keys/keymodel.h"
#include "platform/text/keynumbers.h"
#include "session/dbconnections.h"
#include "session/journal.h"
#include "platform/db/operatorerror.h"

#include <soci/soci.h>

#include <optional>

namespace vessar::keys {

using vessar::db::Result;
using vessar::db::Session;
using vessar::session::DbExec;
using vessar::session::DbQuery;

namespace {

quint8 smallNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= 0 && n <= 255 ? quint8(n) : 0;
}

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
    const int from = sql.indexOf(QStringLiteral(" FROM "));
    return sql.mid(from);
}

// The statements of one action, prepared once for the whole run (see KeyRunLog).
class GroupStatements {
public:
    GroupStatements(Session& db, GroupAction action, const GroupValue& value) : m_log(db)
    {
        soci::session& sql = db.raw();
        try {
            m_read.emplace((sql.prepare << "SELECT flag3,guid,fblock FROM fb_key WHERE id=:id", soci::into(m_flag3, m_flag3Null),
                            soci::into(m_guid, m_guidNull), soci::into(m_fblock, m_fblockNull), soci::use(m_id, "id")));
            switch (action) {
            case GroupAction::Delete:
                m_change.emplace((sql.prepare << "DELETE FROM FB_GKEY_ODO WHERE keyid=:id", soci::use(m_id, "id")));
                m_second.emplace((sql.prepare << "DELETE FROM fb_KEY WHERE id=:id", soci::use(m_id, "id")));
                break;
            case GroupAction::Validity:
                m_date = db::toTm((value.noExpiry ? NoDate() : value.date).startOfDay());
                m_number = value.noExpiry ? -1 : value.hour * 60 + value.minute;
                m_change.emplace((sql.prepare << "UPDATE fb_KEY SET expd=:v1,expt=:v9 WHERE id=:id", soci::use(m_date, "v1"),
                                  soci::use(m_number, "v9"), soci::use(m_id, "id")));
                break;
            case GroupAction::Blocked:
                m_number = value.blocked ? 1 : 0;
                m_change.emplace((sql.prepare << "UPDATE fb_KEY SET fblock=:v3 WHERE id=:id", soci::use(m_number, "v3"),
                                  soci::use(m_id, "id")));
                break;
            case GroupAction::Limit:
                m_number = value.unlimited ? 255 : value.limit;
                m_change.emplace((sql.prepare << "UPDATE fb_KEY SET flag1=:v4 WHERE id=:id", soci::use(m_number, "v4"),
                                  soci::use(m_id, "id")));
                break;
            case GroupAction::Repeat:
                m_number = value.repeat ? 1 : 0;
                m_change.emplace((sql.prepare << "UPDATE fb_KEY SET flag4=:v3 WHERE id=:id", soci::use(m_number, "v3"),
                                  soci::use(m_id, "id")));
                break;
            case GroupAction::None:
                break;
            }
        } catch (const soci::soci_error& e) {
            release();
            throw db::toDbError(e);
        }
    }
    ~GroupStatements() { release(); }
    GroupStatements(const GroupStatements&) = delete;
    GroupStatements& operator=(const GroupStatements&) = delete;

    // The key's row as it is now; exists false when it was deleted meanwhile.
    struct KeyState {
        bool exists = false;
        bool guest = false;
        bool issued = false;
        bool blocked = false;
    };
    KeyState read(qint64 id)
    {
        m_id = id;
        bool found = false;
        try {
            found = m_read->execute(true);
        } catch (const soci::soci_error& e) {
            throw db::toDbError(e);
        }
        KeyState s;
        if (!found)
            return s;
        s.exists = true;
        s.guest = m_flag3Null == soci::i_ok && m_flag3 == 1;
        s.issued = m_guidNull == soci::i_ok && m_guid != 0;
        s.blocked = m_fblockNull == soci::i_ok && m_fblock == 1;
        return s;
    }
    // The action's statements on the key last read.
    void change()
    {
        if (m_change)
            KeyRunLog::run(*m_change);
        if (m_second)
            KeyRunLog::run(*m_second);
    }
    KeyRunLog& log() { return m_log; }

private:
    void release()
    {
        for (auto* st : {&m_read, &m_change, &m_second})
            if (*st)
                db::releaseStatement(**st);
    }

    KeyRunLog m_log;
    long long m_id = 0;
    int m_flag3 = 0, m_fblock = 0, m_number = 0;
    long long m_guid = 0;
    soci::indicator m_flag3Null = soci::i_ok, m_guidNull = soci::i_ok, m_fblockNull = soci::i_ok;
    std::tm m_date {};
    std::optional<soci::statement> m_read, m_change, m_second;
};

// One key of the action; false when it was passed over.
bool processKey(GroupStatements& st, GroupAction action, const GroupValue& value, qint64 id)
{
    const GroupStatements::KeyState state = st.read(id);
    if (!state.exists)
        return false;
    const QString decimal = text::UidToText(id);
    if (action == GroupAction::Delete) {
        // A key issued since it was ticked keeps its holder: the group delete takes
        // free keys only.
        if (state.issued)
            return false;
        st.change();
        st.log().journal(DeletedKeyText(decimal), 0);
        if (state.guest)
            st.log().queueKey(id, devices::UpdDeleted);
        return true;
    }

    std::optional<int> journalLimit;
    bool blockedAfter = state.blocked;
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
    default:
        return false;
    }
    st.change();
    st.log().journal(ChangedKeyText(decimal, journalLimit), 1);
    // A blocked key must stay out of the controllers whatever else changed about
    // it.
    if (queueIt)
        st.log().queueKey(id, blockedAfter ? devices::UpdDeleted : devices::UpdAddedOrChanged);
    return true;
}

} // namespace

SelectedKey SelectedKeyOf(const KeyListRow& row)
{
    SelectedKey k;
    k.key = row.id;
    k.guest = row.flag3.trimmed() == QLatin1String("1") ? 1 : 0;
    k.system = smallNumber(row.flag2);
    k.blocked = row.fblock == 1 ? 1 : 0;
    k.dated = row.expd.isValid() && row.expd != NoDate() ? 1 : 0;
    k.limit = limitOf(row.flag1);
    const QString guid = row.guid.trimmed();
    k.issued = !guid.isEmpty() && guid != QLatin1String("0") ? 1 : 0;
    k.repeat = smallNumber(row.flag4);
    return k;
}

SelectedKeys::Added SelectedKeys::add(const SelectedKey& key)
{
    if (m_index.contains(key.key))
        return Added::Present;
    if (m_list.size() >= kMax)
        return Added::Full;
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
    const Result r = DbQuery(db,
        QStringLiteral("SELECT a.id, a.flag3, a.flag2, a.fblock, a.expd, "
                       "a.flag1, a.guid, a.odo, a.flag4")
            + selectionColumns(condition),
        condition.params);
    QVector<SelectedKey> out;
    out.reserve(r.size());
    for (const auto& v : r.rows) {
        SelectedKey k;
        k.key = v.value(0).toLongLong();
        k.guest = v.value(1).toInt() == 1 ? 1 : 0;
        k.system = smallNumber(v.value(2).toString());
        k.blocked = v.value(3).toInt() == 1 ? 1 : 0;
        const QDate expd = v.value(4).toDate();
        k.dated = expd.isValid() && expd != NoDate() ? 1 : 0;
        k.limit = v.value(5).isNull() ? 255 : limitOf(v.value(5).toString());
        k.issued = v.value(6).toLongLong() != 0 ? 1 : 0;
        k.repeat = smallNumber(v.value(8).toString());
        out.append(k);
    }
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
        const bool normal = !k.guest && !k.system;
        bool take = false;
        switch (action) {
        case GroupAction::Delete:
            take = !k.issued;
            break;
        case GroupAction::Validity:
            take = normal && (!value.noExpiry || k.dated);
            break;
        case GroupAction::Blocked:
            take = normal && bool(k.blocked) != value.blocked;
            break;
        case GroupAction::Limit:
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
    default:
        return {};
    }
    return QString::fromUtf8("Поле \"") + QString::fromUtf8(field)
        + QString::fromUtf8("\" доступно для изменения только для ключей с "
                            "типом \"Обычный ключ\"");
}

GroupRunResult RunGroupAction(Session& db, GroupAction action, const GroupValue& value, const QVector<qint64>& keys,
    const std::function<void(int)>& progress)
{
    GroupRunResult result;
    std::optional<GroupStatements> statements;
    try {
        statements.emplace(db, action, value);
    } catch (const db::DbError& e) {
        result.error = vessar::db::OperatorDbErrorText(e);
        return result;
    }
    const BlockRun run = RunInBlocks(
        db, static_cast<int>(keys.size()), [&](int i) { return processKey(*statements, action, value, keys[i]); },
        progress);
    for (const int i : run.done)
        result.doneKeys.append(keys[i]);
    result.done = static_cast<int>(result.doneKeys.size());
    result.error = run.error;
    return result;
}

} // namespace vessar::keys
