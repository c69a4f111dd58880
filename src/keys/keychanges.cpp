/*
 * Registers, edits and deletes single keys of the directory. A write checks for refusals, changes
 * the key row inside a transaction, adds the journal row and, where the controllers are concerned,
 * a queue entry, and commits last. A return before that commit carries a refusal, and whatever was
 * written up to there does not stand. Guest keys also have one row per access scheme, which is
 * written and removed together with the key. The result tells whether an entry was queued;
 * RefreshPendingLoad takes it once the write has committed.
 */
#include "keys/keychanges.h"
#include "platform/text/storabletext.h"
#include "keys/keymodel.h"

#include "devices/changequeue.h"
#include "devices/controllers.h"
#include "keys/keytablequery.h"
#include "keys/log.h"
#include "platform/text/keynumbers.h"
#include "session/dbconnections.h"
#include "session/journal.h"

#include <QSet>

#include <limits>

namespace vessar::keys {

using vessar::db::Params;
using vessar::db::Session;
using vessar::db::Transaction;
using vessar::session::DbExec;
using vessar::session::DbQuery;

namespace {

const QString kNoSchemes = QString::fromUtf8("Укажите как минимум одну схему доступа для гостевого ключа.");

// The optional is tested, not the number: a limit of 0 gives " [LIMIT:0]", and only an absent
// limit gives an empty text. The leading space belongs to the part, so callers append it directly
// after the closing quote.
QString limitPart(std::optional<int> limit)
{
    return limit ? QStringLiteral(" [LIMIT:%1]").arg(*limit) : QString();
}

// Only inserts. A caller saving an existing key has to delete the old rows first, as SaveKey does,
// or unticked schemes would stay and kept ones would be written again.
void writeGuestSchemes(Session& db, qint64 id, const QList<qint64>& schemes)
{
    for (const qint64 scheme : schemes)
        DbExec(db, QStringLiteral("INSERT INTO fb_gkey_odo (odo,keyid) VALUES (:v1,:v2)"),
               {{QStringLiteral("v1"), qlonglong(scheme)}, {QStringLiteral("v2"), qlonglong(id)}});
}

// Runs on the caller's session, inside its open transaction, so the entry is committed together
// with the key change it announces.
void queueKey(Session& db, qint64 id, int flag, bool replace)
{
    // The server takes the key as the database renders the stored column: signed decimal.
    devices::QueueServerChangeOn(db, devices::UpdKey, QString::number(id), flag, replace);
}

} // namespace

QDate KeyTerms::expd() const { return noExpiry ? NoDate() : date; }
// Minutes since midnight: 23:59 gives 23 * 60 + 59 = 1439. The -1 cannot clash with a time of day,
// the earliest of which is 0.
int KeyTerms::expt() const { return noExpiry ? -1 : hour * 60 + minute; }
int KeyTerms::flag1() const { return unlimited ? 255 : limit; }

QString RegisteredKeyText(const QString& decimal, std::optional<int> limit)
{
    return QString::fromUtf8("Добавлен новый ключ \"") + decimal + QLatin1Char('"') + limitPart(limit);
}

// LimitHistory searches the journal for texts that begin like this one, up to the quote after the
// number. A change to the wording here has to be made there too; the limit part comes after that
// prefix and does not affect the search.
QString ChangedKeyText(const QString& decimal, std::optional<int> limit)
{
    return QString::fromUtf8("Изменен ключ \"") + decimal + QLatin1Char('"') + limitPart(limit);
}

QString DeletedKeyText(const QString& decimal)
{
    return QString::fromUtf8("Удален ключ \"") + decimal + QLatin1Char('"');
}

QString KeyGoneText(const QString& decimal)
{
    return QString::fromUtf8("Ключ \"") + decimal
        + QString::fromUtf8("\" не найден в базе данных: его удалили. Изменения не сохранены.");
}

// All refusals are settled before the transaction opens. The comment is checked first because that
// needs no session, and the controllers' room last, for guest keys only.
KeyWriteResult RegisterKey(Session& db, const NewKey& key)
{
    KeyWriteResult result;
    // The comment column holds 512 characters of code page 1251.
    result.refusal = vessar::text::StorableTextError(key.comment, QString::fromUtf8("Комментарий"), kKeyCommentLength);
    if (!result.refusal.isEmpty())
        return result;
    if (KeyExists(db, key.id)) {
        result.refusal = QString::fromUtf8("Ключ с таким UID уже есть в списке.");
        return result;
    }
    if (key.type == KeyType::Guest) {
        if (key.schemes.isEmpty()) {
            result.refusal = kNoSchemes;
            return result;
        }
        // Asks whether the controllers of the ticked schemes can take one more key. The answer is
        // a text naming those that cannot, so an empty one means there is room everywhere.
        const QString full = devices::FindOverfullControllers(db, JoinIds(key.schemes), 1);
        if (!full.isEmpty()) {
            result.refusal = QString::fromUtf8("В следующих контроллерах не хватает места для добавления ключей:\n") + full;
            return result;
        }
    }

    // Fixed terms of guest and system keys: no expiry, no limit, not blocked, repeat passage.
    KeyTerms terms;
    terms.repeatPass = true;
    int extcode = 0;
    int flag2 = 0;
    int flag3 = 0;
    qint64 odo = 0;
    // Normal keys replace the fixed terms completely, including the repeat passage set above. For
    // guest and system keys the terms in the request are ignored.
    switch (key.type) {
    case KeyType::Normal:
        terms = key.terms;
        extcode = key.extcode;
        break;
    case KeyType::Guest:
        extcode = key.extcode;
        // This flag marks the row as a guest key; the group actions recognise guest keys by it.
        flag3 = 1;
        // The key row holds the first ticked scheme only, the full list goes to fb_gkey_odo.
        // front() relies on the check for an empty list above.
        odo = key.schemes.front();
        break;
    case KeyType::System:
        flag2 = key.systemAction;
        break;
    }

    const QString decimal = text::UidToText(key.id);
    Transaction tx(db);
    // guid is written as 0, so a new key starts without a holder.
    DbExec(db,
           QStringLiteral("INSERT INTO fb_KEY (id,uid,expd,descr,fblock,gdate,tip,guid,inhex,flag1,expt,flag2,flag3,flag4,"
                          "odo,extcode,cid) VALUES (:v1,:v22,:v2,:v3,:v4,:v5,:v6,0,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,0)"),
           {{QStringLiteral("v1"), qlonglong(key.id)},
            {QStringLiteral("v22"), key.uid},
            {QStringLiteral("v2"), terms.expd()},
            {QStringLiteral("v3"), key.comment},
            {QStringLiteral("v4"), terms.blocked ? 1 : 0},
            {QStringLiteral("v5"), NoDate()},
            {QStringLiteral("v6"), 1},
            {QStringLiteral("v7"), KeyInHex(key.id)},
            {QStringLiteral("v8"), terms.flag1()},
            {QStringLiteral("v9"), terms.expt()},
            {QStringLiteral("v10"), flag2},
            {QStringLiteral("v11"), flag3},
            {QStringLiteral("v12"), terms.repeatPass ? 1 : 0},
            {QStringLiteral("v13"), qlonglong(odo)},
            {QStringLiteral("v14"), extcode}});
    if (key.type == KeyType::Guest)
        writeGuestSchemes(db, key.id, key.schemes);
    // The limit is mentioned only where the terms of the request were really stored; a guest or
    // system key is journaled without one even if its request carries a limit.
    const bool limited = key.type == KeyType::Normal && !key.terms.unlimited;
    session::WriteJournalRow(db, RegisteredKeyText(decimal, limited ? std::optional<int>(key.terms.limit) : std::nullopt), 0);
    // A new normal key has no holder yet, and SaveKey and SaveKeyTerms likewise queue a normal key
    // only when its guid is above 0. A guest key works through its schemes without being issued,
    // so it is queued at once.
    if (key.type == KeyType::Guest) {
        queueKey(db, key.id, devices::UpdAddedOrChanged, true);
        result.queued = true;
    }
    tx.commit();
    return result;
}

KeyWriteResult SaveKey(Session& db, const KeyEdit& key)
{
    KeyWriteResult result;
    // The comment column holds 512 characters of code page 1251.
    result.refusal = vessar::text::StorableTextError(key.comment, QString::fromUtf8("Комментарий"), kKeyCommentLength);
    if (!result.refusal.isEmpty())
        return result;
    if (key.type == KeyType::Guest && key.schemes.isEmpty()) {
        result.refusal = kNoSchemes;
        return result;
    }
    // This check concerns normal keys with a holder text of exactly 13 characters. A text that
    // does not read as a number skips the query, and the save goes on.
    if (key.type == KeyType::Normal && key.holder.size() == 13 && key.terms.repeatPass) {
        bool ok = false;
        const qlonglong holder = key.holder.toLongLong(&ok);
        if (ok && !DbQuery(db, QStringLiteral("SELECT dvs FROM fb_hst WHERE usr=:uid"), {{QStringLiteral("uid"), holder}})
                       .isEmpty()) {
            result.refusal = QString::fromUtf8(
                "Опция \"Всегда разрешать повторный проход\" не может быть включена для хозяина помещения.");
            return result;
        }
    }

    const QString decimal = text::UidToText(key.id);
    Transaction tx(db);
    const long long changed = DbExec(
        db,
        QStringLiteral("UPDATE fb_KEY SET expd=:v1,descr=:v2,fblock=:v3,flag1=:v4,flag2=:v10,expt=:v9,flag4=:v11,odo=:v12,"
                       "extcode=:v13 WHERE id=:id"),
        {{QStringLiteral("v1"), key.terms.expd()},
         {QStringLiteral("v2"), key.comment},
         {QStringLiteral("v3"), key.terms.blocked ? 1 : 0},
         {QStringLiteral("v4"), key.terms.flag1()},
         {QStringLiteral("v10"), key.type == KeyType::System ? key.systemAction : 0},
         {QStringLiteral("v9"), key.terms.expt()},
         {QStringLiteral("v11"), key.terms.repeatPass ? 1 : 0},
         {QStringLiteral("v12"), qlonglong(key.type == KeyType::Guest ? key.schemes.front() : 0)},
         {QStringLiteral("v13"), key.type == KeyType::System ? 0 : key.extcode},
         {QStringLiteral("id"), qlonglong(key.id)}});
    // No row matched the id, so the key is gone. Returning here keeps a journal row from being
    // written for a change that did not happen.
    if (changed == 0) {
        result.refusal = KeyGoneText(decimal);
        return result;
    }
    if (key.type == KeyType::Guest) {
        // The scheme rows are rewritten on each save of a guest key, changed or not: deleting them
        // all first drops the unticked ones and avoids duplicates.
        DbExec(db, QStringLiteral("DELETE FROM fb_gkey_odo WHERE keyid=:v1"), {{QStringLiteral("v1"), qlonglong(key.id)}});
        writeGuestSchemes(db, key.id, key.schemes);
        const QSet<qint64> now(key.schemes.begin(), key.schemes.end());
        const QSet<qint64> loaded(key.loadedSchemes.begin(), key.loadedSchemes.end());
        // Sets leave the order out of the comparison: loaded 3,5 and saved 5,3 count as equal and
        // queue nothing. The extra code is compared as text, so a different spelling of the same
        // number does queue the key.
        if (now != loaded || key.extcodeText != key.loadedExtcodeText) {
            queueKey(db, key.id, devices::UpdAddedOrChanged, false);
            result.queued = true;
        }
    } else if (key.type == KeyType::Normal) {
        // Controllers are told only about keys that have a holder; a free normal key changes in
        // the database alone. System keys reach neither branch and are not queued.
        if (!DbQuery(db, QStringLiteral("SELECT * FROM fb_key WHERE id=:id AND guid>0"), {{QStringLiteral("id"), qlonglong(key.id)}})
                 .isEmpty()) {
            // A blocked key is sent as deleted: the controllers drop it until it is unblocked.
            queueKey(db, key.id, key.terms.blocked ? devices::UpdDeleted : devices::UpdAddedOrChanged, true);
            result.queued = true;
        }
    }
    session::WriteJournalRow(
        db, ChangedKeyText(decimal, key.terms.unlimited ? std::nullopt : std::optional<int>(key.terms.limit)), 1);
    tx.commit();
    return result;
}

std::optional<KeyHolder> ReadKeyHolder(Session& db, qint64 id)
{
    // The key 2^63 is looked up without the index, which misplaces it.
    const QString sql = QStringLiteral("SELECT a.guid,b.lname,b.fname FROM fb_key a LEFT JOIN fb_usr b ON (b.id=a.guid) WHERE ")
        + (id == std::numeric_limits<qint64>::min() ? QStringLiteral("a.id+0=:id") : QStringLiteral("a.id=:id"));
    // The LEFT JOIN still returns a key whose holder has no fb_usr row. An empty result therefore
    // means that the key itself is missing, not that it is free.
    const vessar::db::Result r = DbQuery(db, sql, {{QStringLiteral("id"), qlonglong(id)}});
    if (r.isEmpty())
        return std::nullopt;
    KeyHolder h;
    h.id = r.value(0, 0).toLongLong();
    const QString lname = db::NullableText(r.value(0, 1)), fname = db::NullableText(r.value(0, 2));
    // A NULL guid reads as 0, which means free, and the name stays empty. A holder with neither
    // name stored is shown by id, so the operator's message still names someone.
    if (h.id != 0)
        h.name = lname.isEmpty() && fname.isEmpty() ? QString::number(h.id) : lname + QLatin1Char(' ') + fname;
    return h;
}

QString KeyHolderChangedText(const QString& decimal, const KeyHolder& now)
{
    return QString::fromUtf8("Ключ \"") + decimal
        + (now.id != 0 ? QString::fromUtf8("\" за это время закреплен за пользователем: ") + now.name + QLatin1Char('.')
                       : QString::fromUtf8("\" за это время освобожден."))
        + QString::fromUtf8(" Ключ не удален.");
}

// The holder is compared twice: by a read before the first write and again by the condition of the
// DELETE. The history and scheme rows are written between the two, so they depend on the commit at
// the end, which is reached only when the key row was deleted.
KeyWriteResult DeleteKey(Session& db, qint64 id, qint64 confirmedHolder)
{
    KeyWriteResult result;
    const QString decimal = text::UidToText(id);
    const Params byId{{QStringLiteral("id"), qlonglong(id)}};
    Transaction tx(db);
    // The holder as stored now decides the history row, not what a table showed a while ago.
    const std::optional<KeyHolder> holder = ReadKeyHolder(db, id);
    if (!holder) {
        result.refusal = KeyGoneText(decimal);
        return result;
    }
    if (holder->id != confirmedHolder) {
        result.refusal = KeyHolderChangedText(decimal, *holder);
        result.holderNow = holder;
        return result;
    }
    // A free key has nobody to take it back from and gets no history row. The 'now' is turned into
    // the current time by the database, not by this workstation's clock.
    if (holder->id != 0)
        DbExec(db, QStringLiteral("INSERT INTO fb_key_h (id,att,usr,usr_fn) VALUES (:v1,'now',0,:v2)"),
               {{QStringLiteral("v1"), qlonglong(id)}, {QStringLiteral("v2"), QString()}});
    // The key's type is not asked: a key without scheme rows matches none here.
    DbExec(db, QStringLiteral("DELETE FROM FB_GKEY_ODO WHERE keyid=:id"), byId);
    // The holder is matched once more by the delete itself: an issue committed by another
    // workstation after the read above leaves the key in place.
    const long long deleted =
        DbExec(db, QStringLiteral("DELETE FROM fb_KEY WHERE id=:id AND COALESCE(guid,0)=:holder"),
               {{QStringLiteral("id"), qlonglong(id)}, {QStringLiteral("holder"), qlonglong(holder->id)}});
    // Either the key or its holder changed after the first read. COALESCE in the condition matches
    // that read, where NULL became 0; comparing NULL with 0 directly would match nothing, and a
    // free key with a NULL guid could not be deleted.
    if (deleted == 0) {
        // A second read tells the two cases apart, so the operator learns whether the key is gone
        // or who has it now.
        const std::optional<KeyHolder> now = ReadKeyHolder(db, id);
        if (!now) {
            result.refusal = KeyGoneText(decimal);
        } else {
            result.refusal = KeyHolderChangedText(decimal, *now);
            result.holderNow = now;
        }
        return result;
    }
    session::WriteJournalRow(db, DeletedKeyText(decimal), 0);
    // Queued whatever the key's type and whether or not it had a holder, unlike the saves, which
    // queue selectively.
    queueKey(db, id, devices::UpdDeleted, true);
    result.queued = true;
    tx.commit();
    return result;
}

// Leaves the repeat-passage flag, system action, schemes and extra code as stored, since the edit
// dialog does not offer them. The key's type plays no part.
KeyWriteResult SaveKeyTerms(Session& db, qint64 id, const KeyTerms& terms, const QString& comment)
{
    KeyWriteResult result;
    // The comment column holds 512 characters of code page 1251.
    result.refusal = vessar::text::StorableTextError(comment, QString::fromUtf8("Комментарий"), kKeyCommentLength);
    if (!result.refusal.isEmpty())
        return result;
    const QString decimal = text::UidToText(id);
    Transaction tx(db);
    const long long changed =
        DbExec(db, QStringLiteral("UPDATE fb_KEY SET expd=:v1,descr=:v2,fblock=:v3,flag1=:v4,expt=:v9 WHERE id=:uid"),
               {{QStringLiteral("v1"), terms.expd()},
                {QStringLiteral("v2"), comment},
                {QStringLiteral("v3"), terms.blocked ? 1 : 0},
                {QStringLiteral("v4"), terms.flag1()},
                {QStringLiteral("v9"), terms.expt()},
                {QStringLiteral("uid"), qlonglong(id)}});
    if (changed == 0) {
        result.refusal = KeyGoneText(decimal);
        return result;
    }
    // Having a holder is the only test for queueing here. A blocked key goes out as deleted, the
    // same rule as in SaveKey, so that both ways of saving leave the controllers in the same
    // state.
    if (!DbQuery(db, QStringLiteral("SELECT * FROM fb_key WHERE id=:uid AND guid>0"), {{QStringLiteral("uid"), qlonglong(id)}})
             .isEmpty()) {
        queueKey(db, id, terms.blocked ? devices::UpdDeleted : devices::UpdAddedOrChanged, true);
        result.queued = true;
    }
    session::WriteJournalRow(db, ChangedKeyText(decimal, terms.unlimited ? std::nullopt : std::optional<int>(terms.limit)), 1);
    tx.commit();
    return result;
}

} // namespace vessar::keys

namespace vessar::keys {

// Has to run after the write has returned, so after its commit. A DbError ends here and does not
// reach the caller, who would otherwise take a finished write for a failed one.
void RefreshPendingLoad(const KeyWriteResult& result)
{
    // Covers refusals as well as writes that concern the database only, such as a change to a free
    // normal key.
    if (!result.queued)
        return;
    try {
        devices::RefreshPendingLoadAfterQueue();
    } catch (const vessar::db::DbError& e) {
        // The change is committed and queued; only the bar may lag until the next check.
        qCWarning(lcKeys) << "pending-load state after a key change:" << e.message();
    }
}

} // namespace vessar::keys
