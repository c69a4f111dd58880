/*
 * Reads a person's keys, schemes and schedules into accesses, and converts between stored ids and
 * the text shown for them. LoadPersonAccesses joins keys and scheme rows by access number, with
 * the keys read first, and replaces the schemes of guest keys by those stored for the key itself.
 * Schemes travel as one text line each, so FormatSchemeLine and ParseSchemeLine have to agree on
 * the layout. The remaining functions supply schedule choices, a default scheme and the keys that
 * each controller receives.
 */
#include "access/personaccess.h"

#include "platform/text/conversionerror.h"
#include "platform/text/keynumbers.h"
#include "platform/text/network.h"
#include "platform/db/russianorder.h"

#include <QRegularExpression>

namespace vessar::access {

using db::Params;

namespace {

QString choicesSql()
{
    return QStringLiteral("SELECT vyear,name,id FROM fb_gra WHERE (vyear=:vy OR vyear=:vy2) ORDER BY %1").arg(db::RussianOrder(QStringLiteral("name")));
}
QString personKeysSql()
{
    // Among keys with the same dn the larger id comes later, and LoadPersonAccesses gives the
    // access number to the later key.
    return QStringLiteral("select dn,id,cid,flag3,flag2 from fb_key where guid=:user order by dn DESC, id");
}
QString personSchemesSql()
{
    return QStringLiteral("select a.flag1,a.td,b.name,a.gyear1,a.graph1,a.gyear2,a.graph2 from fb_tdg a left join fb_odo b "
                          "ON (b.id=a.td) where a.userid=:user order by a.flag1 desc, %1")
        .arg(db::RussianOrder(QStringLiteral("b.name")));
}
QString guestKeySchemesSql()
{
    // The outer distinct lists a scheme once even when both tables name it for the key; the left
    // join keeps a scheme id that has no name row.
    return QStringLiteral("select distinct(odo),b.name from (select odo from FB_GKEY_ODO where keyid=:keyid union all "
                          "select odo from FB_KEY where id=:keyid2) left join fb_odo b on (b.id=odo)");
}
QString keysPerControllerSql()
{
    // Null and 0 count as access number 1 on both sides of the join, in line with accessNumberOf.
    // The order by controller is required, because ReadKeysPerController opens a new group at each
    // change.
    return QStringLiteral("SELECT a.td, c.kont, a.flag1, b.id, h.name FROM fb_tdg a LEFT JOIN fb_key b ON (b.guid=a.userid "
                          "and COALESCE(NULLIF(b.dn,0),1)=COALESCE(NULLIF(a.flag1,0),1)) LEFT JOIN fb_odo2 c ON (c.ob=a.td) LEFT JOIN fb_dvs h ON (h.id=c.kont) WHERE "
                          "a.userid=:user and b.id is not null ORDER BY c.kont, b.id");
}

QString idText(qint64 id)
{
    return id == 0 ? QString() : QString::number(id);
}

int accessNumberOf(const QVariant& v)
{
    // Null, 0 and negative numbers all become 1, so the result minus one is a valid index.
    const int n = v.toInt();
    return n <= 0 ? 1 : n;
}

} // namespace

QString ScheduleChoices::captionOf(int list, const QString& id) const
{
    const QStringList& ids = list == 1 ? ids1 : ids2;
    const QStringList& captions = list == 1 ? captions1 : captions2;
    // Ids and captions are parallel lists, so a position found in one is used in the other. An
    // empty id means no schedule and is not looked up.
    const int at = id.isEmpty() ? -1 : ids.indexOf(id);
    return at < 0 ? QString() : captions.value(at);
}

QString ScheduleChoices::idOf(int list, const QString& caption) const
{
    const QStringList& ids = list == 1 ? ids1 : ids2;
    const QStringList& captions = list == 1 ? captions1 : captions2;
    const int at = caption.isEmpty() ? -1 : captions.indexOf(caption);
    return at < 0 ? QString() : ids.value(at);
}

ScheduleChoices LoadScheduleChoices(db::Session& session, int currentYear)
{
    ScheduleChoices c;
    c.year1 = currentYear;
    c.year2 = currentYear + 1;
    const db::Result r = session.query(choicesSql(), Params{{QStringLiteral("vy"), currentYear}, {QStringLiteral("vy2"), currentYear + 1}});
    for (int i = 0; i < r.size(); ++i) {
        const int year = r.value(i, 0).toInt();
        const QString caption = QStringLiteral("[%1] %2").arg(year).arg(r.value(i, 1).toString());
        // The query returns just the two years, so a row that is not of the current year belongs
        // to the next.
        if (year == currentYear) {
            c.captions1 << caption;
            c.ids1 << r.value(i, 2).toString();
        } else {
            c.captions2 << caption;
            c.ids2 << r.value(i, 2).toString();
        }
    }
    // "Always" is offered for the current year only, since a row holding it has no next-year
    // schedule (SchedulesOfStoredRow).
    c.captions1 << kAlwaysCaption;
    c.ids1 << kAlwaysId;
    return c;
}

QString FormatSchemeLine(const SchemeLine& line)
{
    // Name "Office", schedule 12, no second schedule and scheme 7 give "Office;12 ; ;7". The
    // spaces before the separators are trimmed again by ParseSchemeLine.
    return line.name + QLatin1Char(';') + line.schedule1 + QStringLiteral(" ;") + line.schedule2 + QStringLiteral(" ;")
           + line.schemeId;
}

SchemeLine ParseSchemeLine(const QString& text)
{
    // A scheme name may itself hold ";": the three fields after it are taken from the right.
    const QStringList parts = text.split(QLatin1Char(';'));
    // With fewer than four fields the text is read from the left, and the absent fields come out
    // empty.
    if (parts.size() < 4)
        return {parts.value(0).trimmed(), parts.value(1).trimmed(), parts.value(2).trimmed(), parts.value(3).trimmed()};
    const int n = parts.size();
    // "A;B;12 ; ;7" splits into five parts: the last three are the schedules and the id, and the
    // first two are joined back into the name "A;B".
    return {parts.mid(0, n - 3).join(QLatin1Char(';')).trimmed(), parts[n - 3].trimmed(), parts[n - 2].trimmed(),
            parts[n - 1].trimmed()};
}

QStringList SplitSchemeLines(const QString& cell)
{
    QStringList out;
    // Blank lines are dropped, which also removes the empty piece after the final break that
    // JoinSchemeLines writes. Kept lines are not trimmed here.
    for (const QString& l : cell.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        if (!l.trimmed().isEmpty())
            out << l;
    return out;
}

QString JoinSchemeLines(const QStringList& lines)
{
    QString out;
    for (const QString& l : lines)
        out += l + QLatin1Char('\n');
    return out;
}

std::pair<QString, QString> SchedulesOfStoredRow(int gyear1, qint64 graph1, int gyear2, qint64 graph2, int current)
{
    // This test comes before the years are compared, so "always" holds whatever year the row
    // carries.
    if (graph1 == kAlwaysId.toLongLong())
        return {kAlwaysId, QString()};
    // Slots are matched by year and not by position, so last year's second slot serves as this
    // year's schedule: with current 2031, a row of 2030 with 5 and 2031 with 9 gives "9" and an
    // empty next year.
    const qint64 thisYear = gyear1 == current ? graph1 : gyear2 == current ? graph2 : 0;
    const qint64 nextYear = gyear1 == current + 1 ? graph1 : gyear2 == current + 1 ? graph2 : 0;
    return {idText(thisYear), idText(nextYear)};
}

QString ShownKey(qint64 number, bool wiegandView)
{
    if (number == 0)
        return QString();
    const QString decimal = text::UidToText(number);
    if (!wiegandView)
        return decimal;
    const QString w = text::KeyToWiegandText(decimal);
    // A number without a Wiegand form is shown in decimal, so a key is never displayed as blank or
    // as an error mark.
    return w.isEmpty() || w == QLatin1String("*error*") ? decimal : w;
}

QString KeyNumberOfShown(const QString& shown, bool wiegandView)
{
    const QString t = shown.trimmed();
    if (t.isEmpty())
        return QString();
    // Nine characters with a non-digit in fourth place are taken as the Wiegand form; nine plain
    // digits go on to the decimal reading below.
    if (wiegandView && t.size() == 9 && !t.at(3).isDigit())
        return text::WiegandTextToNumber(t);
    try {
        const qint64 n = text::TextToUid(text::SignedTextToUid(t));
        // Zero gives the same empty result as blank or unreadable text, so callers cannot tell
        // these cases apart.
        return n == 0 ? QString() : text::UidToText(n);
    } catch (const text::ConversionError&) {
        return QString();
    }
}

QVector<PersonAccess> LoadPersonAccesses(db::Session& session, const QString& personId, int currentYear, bool wiegandView)
{
    // Access number n sits at index n - 1. Keys numbered 3 and 1 make three slots, and the middle
    // one stays empty unless a scheme row fills it.
    QVector<PersonAccess> byNumber;
    QVector<PersonAccess> extra; // keys that found their access number taken
    const Params user{{QStringLiteral("user"), personId}};
    const db::Result keys = session.query(personKeysSql(), user);
    for (int i = 0; i < keys.size(); ++i) {
        const int dn = accessNumberOf(keys.value(i, 0));
        if (byNumber.size() < dn)
            byNumber.resize(dn);
        PersonAccess a;
        const qint64 key = keys.value(i, 1).toLongLong();
        const qint64 control = keys.value(i, 2).toLongLong();
        a.key = ShownKey(key, wiegandView);
        a.keyNumber = key == 0 ? QString() : text::UidToText(key);
        a.control = ShownKey(control, wiegandView);
        a.controlNumber = control == 0 ? QString() : text::UidToText(control);
        a.guest = keys.value(i, 3).toInt() == 1;
        a.system = keys.value(i, 4).toInt() >= 1;
        PersonAccess& slot = byNumber[dn - 1];
        if (!slot.keyNumber.isEmpty())
            extra.push_back(slot); // the later key takes the number; the earlier one keeps an access of its own
        slot = a;
    }
    // Schemes are added after the keys because storing a key overwrites its whole slot, lines
    // included. Their lines go to the key that holds the number, not to those moved to extra.
    const db::Result schemes = session.query(personSchemesSql(), user);
    for (int i = 0; i < schemes.size(); ++i) {
        const int n = accessNumberOf(schemes.value(i, 0));
        if (byNumber.size() < n)
            byNumber.resize(n);
        const auto [s1, s2] = SchedulesOfStoredRow(schemes.value(i, 3).toInt(), schemes.value(i, 4).toLongLong(),
                                                   schemes.value(i, 5).toInt(), schemes.value(i, 6).toLongLong(), currentYear);
        byNumber[n - 1].lines << FormatSchemeLine({schemes.value(i, 2).toString(), s1, s2, schemes.value(i, 1).toString()});
    }
    QVector<PersonAccess> out;
    // The loop edits a temporary joined list. Empty slots are skipped, so a position in the result
    // is not an access number.
    for (PersonAccess& a : byNumber + extra) {
        if (a.keyNumber.isEmpty() && a.controlNumber.isEmpty() && a.lines.isEmpty())
            continue;
        // A guest key's own schemes replace the lines collected from the person's access rows.
        if (a.guest && !a.keyNumber.isEmpty())
            a.lines = GuestKeySchemeLines(session, a.keyNumber);
        // The guest and system flags describe a key, so an access without one does not keep them.
        if (a.keyNumber.isEmpty())
            a.guest = a.system = false;
        out.push_back(a);
    }
    return out;
}

QStringList GuestKeySchemeLines(db::Session& session, const QString& keyNumber)
{
    qint64 key = 0;
    try {
        key = text::TextToUid(keyNumber);
    } catch (const text::ConversionError&) {
        return {};
    }
    QStringList lines;
    const db::Result r = session.query(guestKeySchemesSql(), Params{{QStringLiteral("keyid"), key}, {QStringLiteral("keyid2"), key}});
    for (int i = 0; i < r.size(); ++i) {
        if (r.value(i, 0).isNull() || r.value(i, 0).toLongLong() == 0)
            continue; // a guest key without a scheme of its own
        // Guest key schemes carry no schedule of their own and are presented as "always".
        lines << FormatSchemeLine({r.value(i, 1).toString(), kAlwaysId, QString(), r.value(i, 0).toString()});
    }
    return lines;
}

std::optional<SchemeLine> DefaultSchemeLine(db::Session& session, bool guest, int currentYear)
{
    const QString flag = guest ? QStringLiteral("flag2") : QStringLiteral("flag1");
    const db::Result scheme = session.query(QStringLiteral("select id,name FROM fb_odo WHERE %1=1").arg(flag));
    if (scheme.isEmpty())
        return std::nullopt;
    // The line starts with "always", which remains when no schedule of the current year has the
    // same flag set.
    SchemeLine line{scheme.value(0, 1).toString(), kAlwaysId, QString(), scheme.value(0, 0).toString()};
    const db::Result schedule = session.query(QStringLiteral("select id FROM fb_gra WHERE %1=1 AND vyear=:vy").arg(flag),
                                              Params{{QStringLiteral("vy"), currentYear}});
    if (!schedule.isEmpty())
        line.schedule1 = schedule.value(0, 0).toString();
    return line;
}

QVector<ControllerKeys> ReadKeysPerController(db::Session& session, const QString& personId)
{
    QVector<ControllerKeys> out;
    QString previous;
    bool first = true;
    const db::Result r = session.query(keysPerControllerSql(), Params{{QStringLiteral("user"), personId}});
    for (int i = 0; i < r.size(); ++i) {
        const QString kont = r.value(i, 1).toString();
        if (kont.isEmpty())
            continue; // a scheme without controllers reaches none
        // Rows arrive sorted by controller, so comparing with the previous id is enough to group
        // them.
        if (first || kont != previous) {
            out.push_back({r.value(i, 4).toString() + QStringLiteral(" (") + text::FormatMac(kont) + QLatin1Char(')'), {}});
            previous = kont;
            first = false;
        }
        out.back().keys << text::UidToText(r.value(i, 3).toLongLong());
    }
    return out;
}

} // namespace vessar::access
