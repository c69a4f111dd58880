#pragma once
// The writes of the key directory: registering a key, saving and deleting it on the key card and
// saving it from the key edit dialog. Each runs in one transaction on the given session together
// with its journal row (fb_SYL) and its change-queue entry (fb_upd); a database error rolls all of
// it back and reaches the caller as DbError. Checks that refuse answer with the operator's message
// and leave the database untouched. None of them shows anything.
#include "keys/keymodel.h"
#include "platform/db/db.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace vessar::keys {

// Expiry and limit as the card's boxes give them.
struct KeyTerms {
    bool noExpiry = true;     // "Бессрочный ключ"
    QDate date;               // with the hour and minute below, when noExpiry is off
    int hour = 23;
    int minute = 59;
    bool unlimited = true;    // "Безлимитный ключ"
    int limit = 1;            // 0-250 when unlimited is off
    bool blocked = false;
    bool repeatPass = false;  // "Всегда разрешать повторный проход"

    QDate expd() const;       // 01.01.1900 when without expiry
    int expt() const;         // -1 when without expiry
    int flag1() const;        // 255 when unlimited
};

// A key to register (the number already read by ReadTypedKey).
struct NewKey {
    KeyType type = KeyType::Normal;
    qint64 id = 0;
    QString uid;              // the facility-card text while that view is on
    KeyTerms terms;           // normal keys only; the other types have fixed terms
    QString comment;
    int extcode = 0;          // normal and guest keys
    int systemAction = 1;     // 1-11, system keys
    QList<qint64> schemes;    // guest keys: ticked scheme ids in list order
};

// Who holds a key: the person's id (0 = free) and the name as the key table shows it ("Фамилия Имя").
struct KeyHolder {
    qint64 id = 0;
    QString name;
    bool operator==(const KeyHolder&) const = default;
};

// A refusal, or empty when the write was done.
struct KeyWriteResult {
    QString refusal;
    bool queued = false;      // a change-queue entry was written (the caller refreshes the pending-load state)
    // A delete refused because the key's holder is not the one the operator confirmed: who holds it now.
    std::optional<KeyHolder> holderNow;
    bool ok() const { return refusal.isEmpty(); }
};

// The journal texts: "Добавлен новый ключ "N"" / "Изменен ключ "N"" (each with " [LIMIT:n]" when
// a limit is given) and "Удален ключ "N"".
QString RegisteredKeyText(const QString& decimal, std::optional<int> limit);
QString ChangedKeyText(const QString& decimal, std::optional<int> limit);
QString DeletedKeyText(const QString& decimal);

// Registration: refuses a key already in the directory, a guest key without schemes and a guest key
// whose schemes' controllers have no room; otherwise writes the key row, the guest key's scheme
// rows, the journal row (sync 0) and, for a guest key, the queue entry (flag 1, replacing).
KeyWriteResult RegisterKey(vessar::db::Session& db, const NewKey& key);

// A key saved on the key card.
struct KeyEdit {
    KeyType type = KeyType::Normal;
    qint64 id = 0;
    QString holder;           // column 11 of the table row (the holder's id text)
    KeyTerms terms;
    QString comment;
    int extcode = 0;
    QString extcodeText;      // the field's text as typed (compared with the loaded text)
    QString loadedExtcodeText;
    int systemAction = 1;
    QList<qint64> schemes;    // guest: ticked ids in list order
    QList<qint64> loadedSchemes;
};
// Refuses a guest key without schemes and the repeat-passage flag for a holder who owns a room;
// answers with the key's absence when no row was changed (it was deleted meanwhile).
KeyWriteResult SaveKey(vessar::db::Session& db, const KeyEdit& key);

// The key's holder as stored now; nothing when the key is not in the directory. Throws DbError.
std::optional<KeyHolder> ReadKeyHolder(vessar::db::Session& db, qint64 id);

// Deleting a key whose holder the operator confirmed (0 = free): the holder is read again inside
// the transaction, and when it is another one nothing is deleted and holderNow tells who holds the
// key now. Otherwise the history row (usr 0) when the key has a holder, the scheme rows, the key
// row, the journal row (sync 0) and the queue entry (flag 2, replacing).
KeyWriteResult DeleteKey(vessar::db::Session& db, qint64 id, qint64 confirmedHolder);
// "Ключ ... за это время закреплен за пользователем: ..." / "... освобожден ..."
QString KeyHolderChangedText(const QString& decimal, const KeyHolder& now);

// The key edit dialog's save: expiry, comment, blocked flag and limit only.
KeyWriteResult SaveKeyTerms(vessar::db::Session& db, qint64 id, const KeyTerms& terms, const QString& comment);

// After a write that queued a change: the pending-load state of the controllers is read afresh
// (the bar under the menu). The write stands whatever happens here; a failure is logged.
void RefreshPendingLoad(const KeyWriteResult& result);

// The refusal of a save or delete whose key is no longer in the directory.
QString KeyGoneText(const QString& decimal);

} // namespace vessar::keys
