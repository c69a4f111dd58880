/*
 * Turns the access grid of the person card into key, history, access and queue rows. Both entry
 * points first pass the grid through decode, which numbers the rows in use 1, 2, 3 and so on; that
 * number goes into fb_key.dn and FB_TDG.FLAG1 and so ties a key to its access lines. For an edited
 * person the keys held before are read first, each grid row is then matched against them, and
 * those left unmatched are released last. A new person has no earlier keys, so rows are only
 * issued, written and queued. Nothing here commits: a thrown error leaves the rollback to the
 * caller.
 */
#include "people/personaccesses.h"

#include "devices/changequeue.h"
#include "platform/crypto/digests.h"
#include "platform/text/conversionerror.h"
#include "platform/text/keynumbers.h"

#include <QDate>

namespace vessar::people {

using vessar::db::Params;
using vessar::db::Session;

QString AccessGridDigest(const AccessGrid& grid)
{
    QString all;
    // The separators keep cell borders in the digest: key "12" with control "3" differs from key
    // "1" with control "23". Only these three shown texts count, so a change in keyNumber alone
    // goes unnoticed.
    for (const AccessRow& r : grid.rows)
        all += r.key + QLatin1Char('\x1f') + r.control + QLatin1Char('\x1f') + r.schemes + QLatin1Char('\x1e');
    return vessar::crypto::Md5DigestToHex(vessar::crypto::Md5OfBuffer(all.toUtf8()));
}

namespace {

// A row as the step uses it: numbers as signed 64-bit values, the access number k.
struct DecodedRow {
    // Points into the caller's grid, which must outlive the decoded rows.
    const AccessRow* row = nullptr;
    // Tells a row without a key apart; key is then left at 0 and must not be used.
    bool hasKey = false;
    qint64 key = 0;
    qint64 control = 0;
    int k = 0;
};

QString keyText(const QString& text, bool wiegand)
{
    const QString t = text.trimmed();
    if (!wiegand || t.isEmpty())
        return t;
    // A key without a facility-card text is shown in decimal; any other text the view cannot read
    // back must not pass for "no key": the save would release the key.
    const bool facilityCard = t.size() == 9 && !t.at(3).isDigit();
    // "012-34567" has nine characters and a non-digit at index 3, so it is converted; "123456789"
    // has a digit there and is returned as decimal.
    if (!facilityCard)
        return t;
    const QString number = vessar::text::WiegandTextToNumber(t);
    if (number.isEmpty())
        throw vessar::db::DbError(QStringLiteral("Неверный номер ключа: ") + t);
    return number;
}

qint64 uidOf(const QString& text)
{
    // The save catches DbError but not ConversionError, so the error changes type here to reach
    // the operator as a refusal.
    try {
        return vessar::text::TextToUid(text);
    } catch (const vessar::text::ConversionError&) {
        throw vessar::db::DbError(QStringLiteral("Неверный номер ключа: ") + text);
    }
}

QVector<DecodedRow> decode(const AccessGrid& grid)
{
    QVector<DecodedRow> out;
    int k = 0;
    for (const AccessRow& r : grid.rows) {
        // A blank cell means no key even if keyNumber still holds one; otherwise the stored number
        // wins over the shown text, which is parsed only as a last resort.
        const QString key = r.key.trimmed().isEmpty() ? QString()
                            : !r.keyNumber.isEmpty() ? r.keyNumber : keyText(r.key, grid.wiegandView);
        QString control = r.control.trimmed().isEmpty() ? QString()
                          : !r.controlNumber.isEmpty() ? r.controlNumber : keyText(r.control, grid.wiegandView);
        if (control.isEmpty())
            control = QStringLiteral("0");
        // A skipped row uses up no number: key A, an empty row with "0" schemes, then key B get k
        // 1 and 2. A row without a key but with schemes stays and is numbered.
        if (key.isEmpty() && r.schemeCount.trimmed() == QLatin1String("0"))
            continue;
        DecodedRow d;
        d.row = &r;
        d.k = ++k;
        d.control = uidOf(control);
        d.hasKey = !key.isEmpty();
        if (d.hasKey)
            d.key = uidOf(key);
        out.push_back(d);
    }
    return out;
}

// A guest key's schemes live with the key (fb_gkey_odo); an edit leaves them there, while a new
// person's first save stores them as his own access rows too.
enum class GuestLines { Skip, Write };

void writeAccessRows(Session& main, const QString& personId, const AccessGrid& grid, const DecodedRow& d,
                     GuestLines guestLines)
{
    if (d.row->schemes.isEmpty() || (d.row->guestKey && guestLines == GuestLines::Skip))
        return;
    for (const QString& line : d.row->schemes.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(';'));
        // A missing or blank schedule becomes "0". The line "name;5;;12" gives TD 12, GRAPH1 5 and
        // GRAPH2 0; the name is not stored.
        auto field = [&](int i) {
            const QString v = f.value(i).trimmed();
            return v.isEmpty() ? QStringLiteral("0") : v;
        };
        main.exec(QStringLiteral("INSERT INTO FB_TDG (USERID,TD,GYEAR1,GRAPH1,GYEAR2,GRAPH2,FLAG1) VALUES "
                                 "(:user,:td,:y1,:g1,:y2,:g2,:fl)"),
                  Params{{QStringLiteral("user"), personId},
                         {QStringLiteral("td"), f.value(3).trimmed()},
                         {QStringLiteral("y1"), grid.year1},
                         {QStringLiteral("g1"), field(1)},
                         {QStringLiteral("y2"), grid.year2},
                         {QStringLiteral("g2"), field(2)},
                         {QStringLiteral("fl"), d.k}});
    }
}

void queueKey(Session& main, qint64 key, int flag)
{
    vessar::devices::QueueServerChangeOn(main, vessar::devices::UpdKey, QString::number(key), flag, true);
}

// Issues a key that is free or already this person's; another holder's key stops the save.
void issueKey(Session& main, const QString& personId, const QString& holderName, const QDateTime& now, const DecodedRow& d)
{
    // The left join still returns the key when its holder has no fb_usr row; the name in the
    // message is then blank.
    const auto holder = main.query(QStringLiteral("SELECT a.guid, b.fio FROM fb_key a LEFT JOIN fb_usr b ON (b.id=a.guid) WHERE a.id=:key"),
                                   Params{{QStringLiteral("key"), d.key}});
    if (!holder.isEmpty()) {
        // guid 0 marks a free key, the value a release writes. The comparison is made as text, so
        // personId must be a plain decimal number.
        const qlonglong guid = holder.value(0, 0).toLongLong();
        if (guid != 0 && QString::number(guid) != personId)
            throw KeyHeldByOther(QStringLiteral("Ключ %1 выдан пользователю %2. Сначала заберите его у этого пользователя.")
                                     .arg(d.row->key.trimmed(), holder.value(0, 1).toString().trimmed()));
    }
    main.exec(QStringLiteral("UPDATE fb_key SET gdate=:gdate, guid=:user, cid=:cid, dn=:dn WHERE id=:key"),
              Params{{QStringLiteral("gdate"), now.date()},
                     {QStringLiteral("user"), personId},
                     {QStringLiteral("cid"), d.control},
                     {QStringLiteral("dn"), d.k},
                     {QStringLiteral("key"), d.key}});
    main.exec(QStringLiteral("INSERT INTO fb_key_h (id,att,usr,usr_fn) VALUES (:key,:dt,:v3,:v4)"),
              Params{{QStringLiteral("key"), d.key}, {QStringLiteral("dt"), now}, {QStringLiteral("v3"), personId},
                     {QStringLiteral("v4"), holderName}});
}

} // namespace

void WriteAccessesOfEditedPerson(Session& main, const QString& personId, const QString& holderName, const QDateTime& now,
                                 const AccessGrid& grid)
{
    struct Held {
        qint64 key = 0;
        qint64 control = 0;
        bool stillHeld = false;
        bool guest = false;
    };
    QVector<Held> held;
    // Read before any change, because both the choice between keeping and issuing a key and the
    // release at the end rest on this earlier state.
    for (const auto& row : main.query(QStringLiteral("select dn,id,cid,flag3 from fb_key where guid=:user order by dn"),
                                      Params{{QStringLiteral("user"), personId}})
                               .rows)
        held.push_back({row.value(1).toLongLong(), row.value(2).toLongLong(), false, row.value(3).toInt() == 1});

    // Decoding comes before the first write, so an unreadable key number throws while the person's
    // rows are still untouched.
    const QVector<DecodedRow> rows = decode(grid);
    // All access rows go and are written anew, since a removed grid row shifts the numbers of
    // those after it.
    main.exec(QStringLiteral("DELETE FROM fb_tdg WHERE userid=:user"), Params{{QStringLiteral("user"), personId}});
    for (const DecodedRow& d : rows) {
        QVector<std::pair<qint64, int>> queued;
        if (d.hasKey) {
            // Matched by key number, not by position, so a key moved to another row counts as kept
            // and gets only its new access number, without a new issue date or history entry.
            auto it = std::find_if(held.begin(), held.end(), [&](const Held& h) { return h.key == d.key; });
            if (it != held.end()) {
                const bool controlChanged = it->control != d.control;
                it->control = d.control;
                main.exec(QStringLiteral("UPDATE fb_key SET cid=:cid, dn=:dn WHERE id=:key AND guid=:user"),
                          Params{{QStringLiteral("cid"), d.control}, {QStringLiteral("dn"), d.k}, {QStringLiteral("key"), d.key},
                                 {QStringLiteral("user"), personId}});
                if (!d.row->guestKey) {
                    // Changed schemes queue flag 1, or 2 when the count has dropped to "0"; with
                    // equal schemes only a new control key queues flag 1. A key that merely moved
                    // queues nothing.
                    if (d.row->schemes != d.row->schemesAtLoad)
                        queued.push_back({d.key, d.row->schemeCount.trimmed() != QLatin1String("0") ? 1 : 2});
                    else if (controlChanged)
                        queued.push_back({d.key, 1});
                }
                it->stillHeld = true;
            } else {
                issueKey(main, personId, holderName, now, d);
                // A newly issued key without schemes is not queued here, unlike in
                // WriteAccessesOfNewPerson.
                if (!d.row->guestKey && d.row->schemeCount.trimmed() != QLatin1String("0"))
                    queued.push_back({d.key, 1});
            }
        }
        writeAccessRows(main, personId, grid, d, GuestLines::Skip);
        for (const auto& [key, flag] : queued)
            queueKey(main, key, flag);
    }
    for (const Held& h : held) {
        if (h.stillHeld)
            continue;
        // guid 0 makes the key free again for issueKey; the access number and control key return
        // to 1 and 0.
        main.exec(QStringLiteral("UPDATE fb_key SET guid=0, gdate=:v2, dn=1, cid=:cid WHERE id=:key"),
                  Params{{QStringLiteral("v2"), QDate(1900, 1, 1)}, {QStringLiteral("cid"), 0}, {QStringLiteral("key"), h.key}});
        // A return is recorded as a history row with user 0 and an empty name.
        main.exec(QStringLiteral("INSERT INTO fb_key_h (id,att,usr,usr_fn) VALUES (:key,:dt,0,:v2)"),
                  Params{{QStringLiteral("key"), h.key}, {QStringLiteral("dt"), now}, {QStringLiteral("v2"), QString()}});
        // The guest mark comes from flag3 as read at the start, because a released key may no
        // longer have a grid row to ask.
        if (!h.guest)
            queueKey(main, h.key, vessar::devices::UpdDeleted);
    }
}

void WriteAccessesOfNewPerson(Session& main, const QString& personId, const QString& holderName, const QDateTime& now,
                              const AccessGrid& grid)
{
    for (const DecodedRow& d : decode(grid)) {
        if (d.hasKey)
            issueKey(main, personId, holderName, now, d);
        writeAccessRows(main, personId, grid, d, GuestLines::Write);
        if (d.hasKey && !d.row->guestKey)
            queueKey(main, d.key, vessar::devices::UpdAddedOrChanged);
    }
}

} // namespace vessar::people
