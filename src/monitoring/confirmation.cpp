/*
 * Turns a confirmation request into a decision and builds what the operator's window and the
 * server need. ParseConfirmFrame yields the request, and DecideConfirm looks up its key, then
 * tries the person list and after it a yearly schedule, which evaluateSchedule resolves to a day
 * code and then to one minute bit. The decision starts as Ignore, so a path that returns early
 * without setting an outcome produces neither window nor answer. The remaining functions supply
 * the window's name, information line and seconds, and SendConfirmAnswer passes the finished frame
 * to the sender held in the shared hooks.
 */
#include "monitoring/confirmation.h"

#include "session/framemembers.h"
#include "monitoring/log.h"
#include "platform/db/db.h"
#include "platform/text/conversionerror.h"
#include "platform/text/network.h"
#include "platform/text/numbers.h"
#include "platform/text/timetext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

using vessar::session::FrameMembers;
using vessar::text::ConversionError;
using vessar::text::RemoveColons;
using vessar::text::HexToBinText;
using vessar::text::HexToInt64;
using vessar::text::TextToInt64;
using vessar::text::ParseServerTime;
namespace vessar::monitoring {

namespace {

// A member of the frame as text: strings as they are, numbers by their exact digits, anything
// else (missing, null, objects) as the empty text.
QString member(const FrameMembers& o, const char* name)
{
    const QJsonValue v = o.value(name);
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return o.numberText(name);
    // A boolean becomes "1" or "0", so the number readers below accept it like a digit.
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

// Base 10 is fixed, so "010" is 10 and "0x10" is rejected; a value outside the int range also
// gives nothing.
std::optional<int> toInt(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

// Missing, malformed and zero values all come out as 0, which suits fields where 0 means "not
// given".
int toIntOr0(const QString& text) { return toInt(text).value_or(0); }

// Accepts ASCII digits only and rejects the empty text, so the hexadecimal conversions below never
// receive either kind of bad input.
bool isHex(const QString& text)
{
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    return !text.isEmpty();
}

// Reads the first row, so callers check for an empty result beforehand. A null column becomes an
// empty text, which they test with isEmpty().
QString rowText(const vessar::db::Result& r, const char* column)
{
    const QVariant v = r.value(0, QString::fromLatin1(column));
    return v.isNull() ? QString() : v.toString();
}

// Allow and Window map to the outcomes of the same name; Stop means the schedule gave no usable
// verdict and leaves the decision at Ignore.
enum class Evaluation { Allow, Window, Stop };

// The schedule's verdict for the mode ('2' .. '5') at `now`.
Evaluation evaluateSchedule(vessar::db::Session& db, const QString& prost, QChar mode, const QDateTime& now)
{
    // Modes 3 and 5 allow during working time, modes 2 and 4 outside it; the rest of the function
    // depends on this one flag.
    const bool allowInWorkingTime = mode == u'3' || mode == u'5';
    const std::optional<QString> code = ScheduleDayCode(prost, now.date());
    if (!code)
        return Evaluation::Stop; // a schedule that cannot be read
    // A day without working time needs no fork: modes 3 and 5 get the window, modes 2 and 4 allow
    // at once.
    if (*code == QLatin1String("00"))
        return allowInWorkingTime ? Evaluation::Window : Evaluation::Allow;
    const vessar::db::Result r = db.query(QStringLiteral("SELECT fork FROM fb_trg_r WHERE id2=:id"),
                                          {{"id", HexToInt64(*code)}});
    if (r.isEmpty())
        return Evaluation::Stop;
    const QString fork = rowText(r, "FORK");
    if (fork.isEmpty())
        return Evaluation::Stop;
    const std::optional<bool> bit = ForkMinuteBit(fork, now.time());
    if (!bit)
        return Evaluation::Stop;
    // With the minute's bit at 1, mode 3 compares true with true and allows, while mode 2 compares
    // true with false and opens the window; with the bit at 0 the two swap.
    if (*bit == allowInWorkingTime)
        return Evaluation::Allow;
    return Evaluation::Window;
}

} // namespace

std::optional<ConfirmRequest> ParseConfirmFrame(const QString& text)
{
    const std::optional<FrameMembers> parsed = FrameMembers::parse(text);
    if (!parsed)
        return std::nullopt;
    const FrameMembers& o = *parsed;
    ConfirmRequest req;
    std::optional<int> direction;
    int wait = 0;
    try {
        // The result is dropped on purpose: the call is here for the exception an invalid time
        // raises, which discards the request.
        ParseServerTime(member(o, "time"));
        req.key = TextToInt64(member(o, "key"));
        req.dvs = member(o, "dvs");
        req.reader = toIntOr0(member(o, "reader"));
        // Kept optional because 0 is a valid direction and must stay distinct from a missing one;
        // for the reader 0 itself means missing.
        direction = toInt(member(o, "direction"));
        req.cid = member(o, "cid");
        if (req.reader == 0 || !direction)
            return std::nullopt;
        wait = toIntOr0(member(o, "wait"));
        // The division drops the remainder: an "oldwait" of 95 gives 9 seconds, and one below 10
        // gives 0, so the request is ignored further down.
        if (wait == 0)
            wait = toIntOr0(member(o, "oldwait")) / 10;
    } catch (const ConversionError& e) {
        qCWarning(lcMonitoring) << "confirmation request ignored:" << e.what();
        return std::nullopt;
    }
    req.direction = *direction;
    if (wait == 0)
        return std::nullopt;
    req.waitSeconds = wait;
    return req;
}

QString ConfirmAnswerFrame(const QString& dvs, bool allow, const QString& cid)
{
    // Written by hand to keep the members in this order.
    auto str = [](const QString& s) {
        // QJsonDocument supplies the quotes and escapes, but it holds only an object or array,
        // hence the wrapper. Its text has 5 characters before the value and 1 after: for "ab" the
        // 10 characters of {"v":"ab"} are cut to the 4 from position 5.
        QJsonObject o{{QStringLiteral("v"), s}};
        const QString compact = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        // {"v":"..."} -> "..."
        return compact.mid(5, compact.size() - 6);
    };
    return QStringLiteral("{\"command\":\"confirm\",\"param1\":") + str(dvs) + QStringLiteral(",\"param2\":\"")
        + (allow ? QStringLiteral("1") : QStringLiteral("2")) + QStringLiteral("\",\"param3\":") + str(cid)
        + QStringLiteral("}");
}

// The fallback '0' is not a schedule mode, so DecideConfirm ends in its window branch for a
// setting that is too short.
QChar ConfirmWindowMode(const QString& uSet) { return uSet.size() >= 2 ? uSet.at(1) : QChar(u'0'); }

int ConfirmInfoItem(const QString& uSet)
{
    if (uSet.size() < 4)
        return 0;
    const QString two = uSet.mid(2, 2);
    // Both characters are tested because toInt alone would also take a sign or a blank, such as
    // "+5". For "1207" the pair is "07" and the item 7.
    if (!two.at(0).isDigit() || !two.at(1).isDigit())
        return 0;
    return two.toInt();
}

bool PersonListAllows(const QString& uSet3, const QString& guid)
{
    if (uSet3.isEmpty() || guid.size() != 13)
        return false;
    const QChar kind = uSet3.at(0);
    if (kind != u'1' && kind != u'2')
        return false;
    QString ids = uSet3.mid(1);
    if (ids.startsWith(u'|'))
        ids.remove(0, 1);
    bool listed = false;
    // Stepping by 13 compares at id boundaries, so a match spanning two neighbouring ids is not
    // found. A tail shorter than 13 characters is skipped.
    for (qsizetype i = 0; i + 13 <= ids.size(); i += 13) {
        if (QStringView(ids).mid(i, 13) == guid) {
            listed = true;
            break;
        }
    }
    // With no ids after it, "1" allows nobody and "2" allows every 13-character guid.
    return kind == u'1' ? listed : !listed;
}

std::optional<QString> ScheduleDayCode(const QString& prost, const QDate& day)
{
    if (!day.isValid())
        return std::nullopt;
    // Each month takes 31 slots of 2 characters whatever its real length, so a full year is 744
    // characters. 1 March starts at 2 * 62 + 0 = 124.
    const qsizetype pos = (day.month() - 1) * 62 + (day.day() - 1) * 2;
    if (pos + 2 > prost.size())
        return std::nullopt;
    const QString code = prost.mid(pos, 2).toUpper();
    if (!isHex(code))
        return std::nullopt;
    return code;
}

std::optional<bool> ForkMinuteBit(const QString& fork, const QTime& time)
{
    if (!time.isValid())
        return std::nullopt;
    // An hour takes 16 digits, that is 64 bits, of which the first 60 stand for its minutes. At
    // 08:05 the block starts at 128 and character 5 of its binary text is read.
    const qsizetype pos = qsizetype(time.hour()) * 16;
    if (pos + 16 > fork.size())
        return std::nullopt;
    const QString digits = fork.mid(pos, 16);
    if (!isHex(digits))
        return std::nullopt;
    // Indexing by minute relies on four binary characters per digit, leading zeros included; a
    // shortened text would shift the minutes.
    const QString bits = HexToBinText(digits);
    return bits.at(time.minute()) == u'1';
}

ConfirmDecision DecideConfirm(vessar::db::Session& db, const ConfirmRequest& req, const QString& uSet,
                              const QString& uSet2, const QString& uSet3, const QDateTime& now)
{
    ConfirmDecision d;
    const vessar::db::Result key = db.query(QStringLiteral("SELECT guid,flag3 FROM fb_key WHERE id=:key"),
                                            {{"key", req.key}});
    if (key.isEmpty())
        return d; // a key that is not registered: neither window nor answer
    const QVariant guid = key.value(0, QStringLiteral("GUID"));
    // "0" fails the 13-character tests below, so a key without holder skips the person list and,
    // in modes 4 and 5, gets the window.
    d.guid = guid.isNull() ? QStringLiteral("0") : QString::number(guid.toLongLong());
    d.guest = key.value(0, QStringLiteral("FLAG3")).toInt() == 1;

    // The list is tried before the mode is looked at, so a person it allows passes even when the
    // schedule would have asked for the window.
    if (!uSet3.isEmpty() && d.guid.size() == 13 && PersonListAllows(uSet3, d.guid)) {
        d.outcome = ConfirmOutcome::Allow;
        return d;
    }

    const QChar mode = ConfirmWindowMode(uSet);
    QString prost;
    if (mode == u'4' || mode == u'5') {
        if (d.guid.size() != 13) {
            d.outcome = ConfirmOutcome::Window;
            return d;
        }
        // Modes 4 and 5 use the holder's own schedule, assigned per year through graph1; modes 2
        // and 3 use the one schedule the operator set in uSet2. No row for the current year ends
        // as Ignore.
        const vessar::db::Result r = db.query(
            QStringLiteral("SELECT c.prost FROM fb_tdg_r a LEFT JOIN fb_gra_r c ON (c.id=a.graph1) WHERE "
                           "a.userid=:uid and a.gyear1=:year"),
            {{"uid", d.guid.toLongLong()}, {"year", now.date().year()}});
        if (r.isEmpty())
            return d;
        prost = rowText(r, "PROST");
    } else if (mode == u'2' || mode == u'3') {
        bool ok = false;
        const qint64 scheduleId = uSet2.trimmed().toLongLong(&ok);
        if (uSet2.trimmed().isEmpty() || !ok)
            return d;
        const vessar::db::Result r = db.query(QStringLiteral("SELECT prost FROM fb_gra_r WHERE id=:id and vyear=:year"),
                                              {{"id", scheduleId}, {"year", now.date().year()}});
        if (r.isEmpty())
            return d;
        prost = rowText(r, "PROST");
    } else {
        // Every other mode character leaves the choice to the operator.
        d.outcome = ConfirmOutcome::Window;
        return d;
    }
    // The LEFT JOIN can return a row whose prost is null, so a found row does not yet mean there
    // is a schedule.
    if (prost.isEmpty())
        return d;
    switch (evaluateSchedule(db, prost, mode, now)) {
    case Evaluation::Allow:
        d.outcome = ConfirmOutcome::Allow;
        break;
    case Evaluation::Window:
        d.outcome = ConfirmOutcome::Window;
        break;
    case Evaluation::Stop:
        break;
    }
    return d;
}

std::optional<QString> ConfirmControllerName(const QList<FilterListItem>& items, bool filterOn, const QString& dvs)
{
    for (const FilterListItem& item : items) {
        if (FilterItemDeviceId(item.text) != dvs)
            continue;
        if (!item.ticked && filterOn)
            return std::nullopt;
        const qsizetype paren = item.text.indexOf(QLatin1String(" ("));
        // The blank before the bracket stays: for "Gate (001122)" the match is at 4 and left(5)
        // gives "Gate ".
        return paren < 0 ? item.text : item.text.left(paren + 1);
    }
    // An empty name differs from nothing: a controller absent from the list is not hidden, its
    // window just has no name.
    return QString();
}

QString ElapsedMinutesText(qint64 minutes)
{
    // A last entry later than the client's clock gives a negative span, shown as 0:00. As a normal
    // case, 1505 minutes are 1 day and 65 minutes, shown as "1дн. 1:05".
    if (minutes < 0)
        minutes = 0;
    QString out;
    if (minutes / 1440 >= 1)
        out = QString::number(minutes / 1440) + QStringLiteral("дн. ");
    return out + QString::number((minutes % 1440) / 60) + QLatin1Char(':')
        + QStringLiteral("%1").arg(minutes % 60, 2, 10, QChar(u'0'));
}

std::optional<QDateTime> LastEntryTime(vessar::db::Session& db, const QString& dvs, qint64 key)
{
    QStringList controllers;
    const vessar::db::Result zone = db.query(QStringLiteral("SELECT ob FROM fb_gzn2 WHERE kont=:dvs"), {{"dvs", dvs}});
    // Without a zone row, or with a null ob, the search falls back to the requesting controller
    // alone.
    if (!zone.isEmpty() && !zone.value(0, 0).isNull()) {
        const vessar::db::Result all = db.query(QStringLiteral("SELECT kont FROM fb_gzn2 WHERE ob=:ob"),
                                                {{"ob", zone.value(0, 0).toLongLong()}});
        for (const vessar::db::Row& row : all.rows)
            if (!row.value(0).isNull() && !controllers.contains(row.value(0).toString()))
                controllers << row.value(0).toString();
    }
    if (controllers.isEmpty())
        controllers << dvs;
    vessar::db::Params params;
    params.set(QStringLiteral("key"), key);
    QStringList names;
    // The IN list gets one named parameter per controller, :d0, :d1 and so on, so the ids are
    // bound as values. The list is never empty here, which keeps the SQL valid.
    for (int i = 0; i < controllers.size(); ++i) {
        const QString n = QStringLiteral("d%1").arg(i);
        names << QLatin1Char(':') + n;
        params.set(n, controllers.at(i));
    }
    // The event code of an entry depends on the controller's vor: 1 when vor is 0, 3 when vor is
    // 1. The join to fb_dvs is needed for that.
    const vessar::db::Result r = db.query(
        QStringLiteral("SELECT FIRST 1 e.dt FROM fb_evn e JOIN fb_dvs d ON (d.id=e.dvs) WHERE e.ekey=:key AND "
                       "e.evnh=0 AND e.evn=2*d.vor+1 AND e.dvs IN (")
            + names.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY e.dt DESC"),
        params);
    if (r.isEmpty() || r.value(0, 0).isNull())
        return std::nullopt;
    return r.value(0, 0).toDateTime();
}

QString ConfirmInfoLine(vessar::db::Session& db, int item, const ConfirmRequest& req, const QDateTime& now)
{
    if (item >= 1 && item <= 11) {
        const vessar::db::Result r = db.query(
            QStringLiteral("SELECT a.fname,a.lname,a.sname,a.tabnum,a.dop1,a.dop2,a.dop3,a.dop4,a.balance,a.dist_des,"
                           "a.dist_dat,c.name as dolj, d.name as podr FROM fb_usr a LEFT JOIN fb_key b ON "
                           "(a.id=b.guid) LEFT JOIN fb_dol c ON (a.dolz=c.id) LEFT JOIN fb_pod d ON (a.podr=d.id) "
                           "WHERE b.id=:id"),
            {{"id", req.key}});
        if (r.isEmpty())
            return {};
        switch (item) {
        case 1: return rowText(r, "TABNUM");
        case 2: return rowText(r, "LNAME") + QLatin1Char(' ') + rowText(r, "FNAME") + QLatin1Char(' ') + rowText(r, "SNAME");
        case 3: return rowText(r, "DOLJ");
        case 4: return rowText(r, "PODR");
        case 5: return rowText(r, "DOP1");
        case 6: return rowText(r, "DOP2");
        case 7: return rowText(r, "DOP3");
        case 8: return rowText(r, "DOP4");
        case 9: {
            const QVariant v = r.value(0, QStringLiteral("BALANCE"));
            // The balance is shown in whole units, so 12.6 becomes 13, and a null one reads 0
            // rather than blank.
            return QString::number(v.isNull() ? 0 : qRound64(v.toDouble()));
        }
        case 10: return rowText(r, "DIST_DES");
        case 11: {
            const QVariant v = r.value(0, QStringLiteral("DIST_DAT"));
            return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        }
        }
        return {};
    }
    if (item == 12 && req.direction == 0) {
        const std::optional<QDateTime> last = LastEntryTime(db, req.dvs, req.key);
        if (!last)
            return QStringLiteral("-");
        // Whole minutes, rounded down: 3599 seconds count as 59.
        return ElapsedMinutesText(last->secsTo(now) / 60);
    }
    return {};
}

ConfirmHooks& confirmHooks()
{
    // Built on the first call and shared by the whole process; its functions stay empty until
    // assigned, so users must test them before calling.
    static ConfirmHooks h;
    return h;
}

int ConfirmWindowSeconds(int waitSeconds, qint64 waitedMs)
{
    // A wait of 10 with 2500 ms gone gives 10 - 1 - 2 = 7. The clamp counts a negative elapsed
    // time as 0 and, by its one-day ceiling, keeps the cast to int in range.
    return waitSeconds - 1 - int(std::clamp<qint64>(waitedMs, 0, 24 * 3600 * 1000LL) / 1000);
}

bool SendConfirmAnswer(const QString& frame)
{
    const auto& send = confirmHooks().send;
    if (!send)
        return false;
    try {
        if (send(frame))
            return true;
        qCWarning(lcMonitoring) << "confirmation answer not sent: the event link is closed";
    } catch (const std::exception& e) {
        // Called from the windows' buttons and the request handler: nothing may escape into them.
        qCWarning(lcMonitoring) << "confirmation answer not sent:" << e.what();
    } catch (...) {
        // Likewise for anything else the sender throws.
        qCWarning(lcMonitoring) << "confirmation answer not sent after an unknown error";
    }
    return false;
}

} // namespace vessar::monitoring
