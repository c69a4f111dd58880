/*
 * Runs SELECT statements on the caller's session and copies their rows into plain values; nothing
 * here writes. The lookups stand alone, except that LimitHistory chains three of them and gives up
 * at the first that rules a limit out. Database errors are not caught here, so they are the
 * caller's to handle.
 */
#include "keys/keycardreads.h"

#include "platform/db/russianorder.h"
#include "platform/text/keynumbers.h"
#include "session/dbconnections.h"

namespace vessar::keys {

using vessar::db::Result;
using vessar::db::Session;
using vessar::session::DbQuery;

namespace {
} // namespace

QVector<KeyHistoryRow> ReadKeyHistory(Session& db, qint64 id)
{
    // The LEFT JOIN keeps an issue whose person has no fb_usr row any more: the name stored with
    // the issue still shows, and the id comes back NULL.
    const Result r = DbQuery(db,
                             QStringLiteral("SELECT a.att,a.usr_fn,b.id FROM fb_key_h a LEFT JOIN fb_usr b ON (b.id=a.usr) "
                                            "WHERE a.id=:v1 ORDER by a.att DESC "),
                             {{QStringLiteral("v1"), qlonglong(id)}});
    QVector<KeyHistoryRow> rows;
    for (const auto& v : r.rows)
        rows.push_back({v.value(0).toDateTime(), db::NullableText(v.value(1)), db::NullableText(v.value(2))});
    return rows;
}

QVector<SchemeItem> ReadSchemes(Session& db, const QString& restricted)
{
    const Result r = DbQuery(db, QStringLiteral("SELECT id,name,flag2 FROM fb_odo ORDER BY %1").arg(vessar::db::RussianOrder(QStringLiteral("name"))));
    // Entries are compared as plain decimal text, so the list carries no spaces: "3,,12" hides
    // schemes 3 and 12, and an empty text hides none.
    const QStringList hidden = restricted.split(u',', Qt::SkipEmptyParts);
    QVector<SchemeItem> out;
    for (const auto& v : r.rows) {
        SchemeItem s;
        s.id = v.value(0).toLongLong();
        // Membership in the list, not a substring of its text: a short id would match inside a
        // longer one.
        if (hidden.contains(QString::number(s.id)))
            continue;
        s.name = db::NullableText(v.value(1));
        // A NULL flag2 converts to 0, so such a scheme is not a default.
        s.guestDefault = v.value(2).toInt() == 1;
        out << s;
    }
    return out;
}

QList<qint64> ReadGuestKeySchemes(Session& db, qint64 id)
{
    const Result r = DbQuery(db, QStringLiteral("SELECT odo FROM fb_gkey_odo WHERE keyid=:v1 ORDER BY odo"),
                             {{QStringLiteral("v1"), qlonglong(id)}});
    QList<qint64> out;
    for (const auto& v : r.rows)
        out << v.value(0).toLongLong();
    return out;
}

QStringList SchemeControllers(Session& db, qint64 scheme)
{
    const Result r =
        DbQuery(db, QStringLiteral("SELECT kont FROM fb_odo2 WHERE ob=:v1"), {{QStringLiteral("v1"), qlonglong(scheme)}});
    QStringList out;
    for (const auto& v : r.rows)
        out << db::NullableText(v.value(0));
    return out;
}

std::optional<LimitFromPass> LimitHistory(Session& db, qint64 id)
{
    const vessar::db::Params key{{QStringLiteral("v1"), qlonglong(id)}};
    // The range takes limits 0 to 250; NULL and the unlimited value 255 both fail it, and the
    // later queries are spared.
    if (DbQuery(db, QStringLiteral("select flag1 from fb_key where flag1>=0 and flag1<251 and id=:v1"), key).isEmpty())
        return std::nullopt;
    // Only the newest matching passage is fetched. Its evn column is what becomes the limit below,
    // and its time is the starting point for the search for later changes.
    const Result pass = DbQuery(
        db, QStringLiteral("select evn,dt from fb_evn where (evnh=119 or evnh=102) and ekey=:v1 order by dt DESC ROWS 1"), key);
    if (pass.isEmpty())
        return std::nullopt;
    LimitFromPass found;
    found.limit = pass.value(0, 0).toInt();
    found.passTime = pass.value(0, 1).toDateTime();
    // The journal text begins with the change text of the key; the key is bound as a prefix, so
    // no character of it can act as a pattern.
    const QString prefix = QString::fromUtf8("Изменен ключ \"") + text::UidToText(id) + QLatin1Char('"');
    // The prefix runs up to the closing quote, so key 12 does not match the text of key 123. Its
    // wording has to stay the same as the start of ChangedKeyText, or operator changes go
    // unnoticed. The comparison is strict: a change stamped with the passage's own time does not
    // count as later.
    const Result change = DbQuery(db, QStringLiteral("select ev_t from fb_syl where evnt starting with :v1 and ev_t>:v2"),
                                  {{QStringLiteral("v1"), prefix}, {QStringLiteral("v2"), found.passTime}});
    if (!change.isEmpty())
        return std::nullopt;
    return found;
}

QString LimitHistoryText(const QDateTime& passTime)
{
    return QString::fromUtf8("Дата и время прохода повлекшего изменение лимита: ")
        + passTime.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

std::optional<KeyTermsRow> ReadKeyTerms(Session& db, qint64 id)
{
    const Result r = DbQuery(db, QStringLiteral("SELECT expd,descr,gdate,fblock,flag1,expt FROM fb_key WHERE id=:v1"),
                             {{QStringLiteral("v1"), qlonglong(id)}});
    if (r.isEmpty())
        return std::nullopt;
    KeyTermsRow row;
    row.expd = r.value(0, 0).toDate();
    row.descr = db::NullableText(r.value(0, 1));
    row.fblock = r.value(0, 3).toInt();
    // Kept as text so that NULL stays apart from a stored 0; a conversion to int would turn both
    // into 0.
    row.flag1 = db::NullableText(r.value(0, 4));
    row.expt = db::NullableText(r.value(0, 5));
    return row;
}

} // namespace vessar::keys
