/*
 * Turns the text of one live event frame into data ready for the grid, or into nothing when the
 * frame is unreadable, unwanted or cannot be looked up. ReceiveEvent drives the rest:
 * ParseEventFrame converts the text, then the drop tests and the two look-ups run in turn, and
 * each can end the event. Tests that need just the frame come before the database is touched; the
 * direction test needs the controller's vor and the conditions need the holder's fields, so they
 * follow their look-up. The steps share the session state, the filter state and the event-side
 * connection, which is rebuilt after a database error.
 */
#include "monitoring/eventreception.h"

#include "monitoring/eventlookups.h"
#include "session/framemembers.h"
#include "monitoring/log.h"

#include "platform/db/db.h"
#include "platform/text/conversionerror.h"
#include "platform/text/keynumbers.h"
#include "platform/text/network.h"
#include "platform/text/numbers.h"
#include "platform/text/timetext.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace vessar::session;
using vessar::text::ConversionError;
using vessar::text::KeyToWiegandText;
using vessar::text::TextToUid;
using vessar::text::FormatMac;
using vessar::text::TextToInt64;
using vessar::text::ParseServerTime;
namespace vessar::monitoring {

namespace {

// Every member is read as text: strings as they are, numbers by their exact digits.
QString memberText(const FrameMembers& o, const char* name)
{
    // A missing member, null, an array or an object ends as an empty text. What that means is up
    // to the caller: an empty "ev1" is refused, an empty "key" becomes "0".
    const QJsonValue v = o.value(name);
    if (v.isString())
        return v.toString();
    // QJsonValue gives a number as a double, which is exact only up to 2^53, and key numbers may
    // be larger, so the digits come from the frame itself.
    if (v.isDouble())
        return o.numberText(name);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// A decimal event byte ("ev1", "ev2") as two upper-case hexadecimal digits.
QString eventByteText(const QString& decimal)
{
    // Empty text is refused here because the number conversion accepts it for "id", and a missing
    // event byte must not turn into code 00.
    if (decimal.trimmed().isEmpty())
        throw ConversionError(QStringLiteral("'' is not a valid integer value"));
    const qint64 v = TextToInt64(decimal.trimmed());
    if (v < 0)
        throw ConversionError(QStringLiteral("'%1' is not a valid event number").arg(decimal));
    // 3 gives "03" and 250 gives "FA". A value above 255 keeps its extra digit (256 gives "100"),
    // so the joined pair is then longer than four characters.
    return QString::number(v, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

bool isSensorPair(const QString& pair)
{
    return pair == QLatin1String("0303") || pair == QLatin1String("0302") || pair == QLatin1String("0402")
        || pair == QLatin1String("0403");
}

// The wildcard counts on the list side only; letter case is ignored on both sides.
bool charMatches(QChar listChar, QChar digit)
{
    return listChar == QLatin1Char('*') || listChar.toUpper() == digit.toUpper();
}

} // namespace

std::optional<EventFrame> ParseEventFrame(const QString& frameText)
{
    // Text that is not a JSON object ends here; members that cannot be converted end in the catch
    // below. Both give the caller the same empty result.
    const std::optional<FrameMembers> parsed = FrameMembers::parse(frameText);
    if (!parsed)
        return std::nullopt;
    const FrameMembers& o = *parsed;
    try {
        EventFrame f;
        f.time = ParseServerTime(memberText(o, "time"));
        f.dvs = memberText(o, "dvs");
        // Checked before any look-up, since an overlong id would make the query fail and cost a
        // rebuild of the connection. The log shows at most 40 characters of it.
        if (f.dvs.size() > kControllerIdLength) {
            qCWarning(lcMonitoring) << "event frame refused: controller id of" << f.dvs.size()
                                    << "characters:" << f.dvs.left(40);
            return std::nullopt;
        }
        f.qualifier = eventByteText(memberText(o, "ev1"));
        f.code = eventByteText(memberText(o, "ev2"));
        f.key = memberText(o, "key");
        // hasKey() compares with "0", so an empty key left as it is would count as a key and start
        // a holder look-up.
        if (f.key.isEmpty())
            f.key = QStringLiteral("0");
        f.id = TextToInt64(memberText(o, "id"));
        // Needs the converted hexadecimal pair, so it must stay after both event bytes are set.
        if (isSensorPair(f.qualifier + f.code)) {
            // The unsigned type keeps a value with the top bit set from being written with a minus
            // sign. Key 17105168 is 1050110 in hexadecimal and is padded to "0000000001050110",
            // four words of four digits.
            const quint64 words = quint64(TextToUid(f.key));
            f.sensorWords = QStringLiteral("%1").arg(words, 16, 16, QLatin1Char('0')).toUpper();
            f.key = QStringLiteral("0");
        }
        return f;
    } catch (const ConversionError& e) {
        qCWarning(lcMonitoring) << "event frame unreadable:" << e.what();
        return std::nullopt;
    }
}

// ---- drop steps -----------------------------------------------------------------------------

bool DroppedByRights(const QString& dvs, quint16 operatorType)
{
    if (!vessar::session::DeviceAllowed(dvs))
        return true;
    // Applies to operator type 3 when the observer lists are not empty; a denial by either entry 0
    // or entry 1 is enough to drop the event.
    if (operatorType == 3 && !vessar::session::state().workstation().ObserverDeviceLists.isEmpty())
        return vessar::session::ObserverDenied(0, dvs) || vessar::session::ObserverDenied(1, dvs);
    return false;
}

// In Show mode the list names what may be seen, so an empty list drops every event. In the other
// mode it names what is hidden, and an empty list drops nothing.
bool DroppedByCodeList(const QString& codeList, CodeListMode codeMode, const QString& qualifier, const QString& code)
{
    const QString pair = qualifier + code;
    bool found = false;
    if (pair.size() == 4) {
        // The window moves by one character, not by four: in the list "00030105" the pair "0301"
        // is found at position 2. An asterisk in the list stands for one digit of the pair.
        for (qsizetype i = 0; i + 4 <= codeList.size() && !found; ++i) {
            found = true;
            for (int k = 0; k < 4 && found; ++k)
                found = charMatches(codeList.at(i + k), pair.at(k));
        }
    }
    if (codeMode == CodeListMode::Show)
        return codeList.isEmpty() || !found;
    return !codeList.isEmpty() && found;
}

bool DroppedByDeviceSet(const QString& deviceSet, const QString& dvs)
{
    // "[none]" lets nothing through, while an empty set means no restriction, so the two must not
    // be mixed up.
    if (deviceSet == QLatin1String("[none]"))
        return true;
    if (deviceSet.isEmpty())
        return false;
    // The brackets force a whole-id match: a shorter id that is part of a listed one is not found.
    // An event without a controller id is dropped once a set is given.
    return dvs.isEmpty() || !deviceSet.contains(QLatin1Char('[') + dvs + QLatin1Char(']'), Qt::CaseInsensitive);
}

// Code 05 belongs to the second reader, so it is an exit with vor 1 and an entry with vor 2. With
// any other vor no code has a direction.
PassDirection EventDirection(const QString& code, int vor)
{
    static const QStringList reader1{QStringLiteral("03"), QStringLiteral("02"), QStringLiteral("34"), QStringLiteral("18")};
    static const QStringList reader2{QStringLiteral("05"), QStringLiteral("04"), QStringLiteral("36"), QStringLiteral("20")};
    if (vor != 1 && vor != 2)
        return PassDirection::None;
    if (reader1.contains(code))
        return vor == 1 ? PassDirection::Entry : PassDirection::Exit;
    if (reader2.contains(code))
        return vor == 1 ? PassDirection::Exit : PassDirection::Entry;
    return PassDirection::None;
}

bool DroppedByDirection(const MonitoringFilterState& filter, const QString& code, int vor)
{
    switch (EventDirection(code, vor)) {
    case PassDirection::Entry:
        return !filter.entryTicked;
    case PassDirection::Exit:
        return !filter.exitTicked;
    case PassDirection::None:
        break;
    }
    // An event without a direction stays, whatever the two ticks say.
    return false;
}

bool DroppedByConditions(const MonitoringFilterState& filter, const TUserCard& card)
{
    // The order must match the order of filter.conditions, because both are read with the same
    // index. The comparison is exact and case-sensitive, and one failed ticked condition drops the
    // event.
    const QString* fields[8] = {&card.tabnum, &card.lname, &card.fname, &card.sname,
                                &card.dop1,   &card.dop2,  &card.dop3,  &card.dop4};
    for (int i = 0; i < 8; ++i) {
        const FilterCondition& c = filter.conditions.at(size_t(i));
        if (c.ticked && c.text != *fields[i])
            return true;
    }
    return false;
}

// ---- look-ups -------------------------------------------------------------------------------

std::optional<ControllerRow> LookupController(vessar::db::Session& db, const QString& dvs)
{
    // Inside a running transaction the query joins it and leaves the commit to whoever opened it;
    // otherwise a transaction is opened for this one query.
    if (db.inTransaction())
        return EventLookups::instance().controller(db, dvs);
    vessar::db::Transaction t(db);
    std::optional<ControllerRow> c = EventLookups::instance().controller(db, dvs);
    t.commit();
    return c;
}

TUserCard LookupHolder(vessar::db::Session& db, const QString& key)
{
    // Converted before any transaction is opened, so a bad key leaves by ConversionError without
    // touching the database.
    const qint64 keyId = TextToUid(key);
    if (db.inTransaction())
        return EventLookups::instance().holder(db, keyId);
    vessar::db::Transaction t(db);
    TUserCard c = EventLookups::instance().holder(db, keyId);
    t.commit();
    return c;
}

// ---- the whole reception ----------------------------------------------------------------------

QString ControllerDisplayName(const QString& name, const QString& dvs)
{
    return name.isEmpty() ? QStringLiteral("[MAC=") + FormatMac(dvs) + QLatin1Char(']') : name;
}

QString HolderDisplayName(const QString& fio, const QString& key, bool wiegandView)
{
    if (!fio.isEmpty())
        return fio;
    return QStringLiteral("[ключ=") + (wiegandView ? KeyToWiegandText(key) : key) + QLatin1Char(']');
}

void RebuildEventDatabase()
{
    // The statements belong to the old connection, so they are freed while it still exists.
    EventLookups::instance().forget();
    CreateEventsDB();
}

namespace {

// The event-side connection, opened again when a failure left it empty.
vessar::db::Session* eventDb()
{
    // Opening may fail again; the callers then get null and drop the event.
    if (!EventDatabase())
        CreateEventsDB();
    return EventDatabase();
}

} // namespace

std::optional<ReceivedEvent> ReceiveEvent(const QString& frameText)
{
    std::optional<EventFrame> parsed = ParseEventFrame(frameText);
    if (!parsed)
        return std::nullopt;
    ReceivedEvent ev;
    ev.frame = std::move(*parsed);
    // From here the frame is read through ev.frame; parsed has been moved from.
    const EventFrame& f = ev.frame;
    // Switches the code list, device set, direction and condition steps together. The rights above
    // them apply with the filter off too.
    const bool filterOn = vessar::session::state().workstation().MonitoringFilterOn;
    const MonitoringFilterState& filter = MonitoringFilter();

    // 1, 2. The operator's rights.
    if (DroppedByRights(f.dvs, vessar::session::state().operatorType()))
        return std::nullopt;
    // 3, 4. Code list and device set.
    if (filterOn && DroppedByCodeList(filter.codeList, filter.codeMode, f.qualifier, f.code))
        return std::nullopt;
    if (filterOn && DroppedByDeviceSet(filter.FilterDeviceSet, f.dvs))
        return std::nullopt;
    // 5. The controller.
    QString name;
    // Without a controller id the look-up is skipped and vor stays 0, which also skips the
    // direction step.
    if (!f.dvs.isEmpty()) {
        vessar::db::Session* db = eventDb();
        if (!db)
            return std::nullopt;
        try {
            const std::optional<ControllerRow> c = BatchController(*db, f.dvs);
            if (!c)
                return std::nullopt; // a controller missing from fb_dvs is never shown
            name = c->name;
            ev.vor = c->vor;
        } catch (const vessar::db::DbError& e) {
            qCWarning(lcMonitoring) << "controller look-up failed, the event is dropped:" << e.message();
            // The event is not tried again on the new connection; db came from before the rebuild
            // and is not used after it.
            RebuildEventDatabase();
            return std::nullopt;
        }
    }
    // 6. Direction.
    if (filterOn && ev.vor > 0 && DroppedByDirection(filter, f.code, ev.vor))
        return std::nullopt;
    // 7. The holder.
    if (f.hasKey()) {
        // Asked for again because an event without a controller id has not passed through step 5.
        vessar::db::Session* db = eventDb();
        if (!db)
            return std::nullopt;
        try {
            ev.card = BatchHolder(*db, TextToUid(f.key));
        } catch (const vessar::db::DbError& e) {
            qCWarning(lcMonitoring) << "holder look-up failed, the event is dropped:" << e.message();
            RebuildEventDatabase();
            return std::nullopt;
        } catch (const ConversionError& e) {
            // A bad key says nothing about the connection, so it is not rebuilt here.
            qCWarning(lcMonitoring) << "event key unreadable, the event is dropped:" << e.what();
            return std::nullopt;
        }
    }
    // 8. Conditions.
    if (filterOn && DroppedByConditions(filter, ev.card))
        return std::nullopt;

    // The gaps.
    ev.controllerName = ControllerDisplayName(name, f.dvs);
    // The Wiegand form of the key is made only when the holder has no name, and that conversion
    // can fail by itself.
    try {
        ev.holderName = HolderDisplayName(ev.card.fio, f.key, vessar::session::state().workstation().WiegandKeyView);
    } catch (const ConversionError& e) {
        qCWarning(lcMonitoring) << "event key unreadable, the event is dropped:" << e.what();
        return std::nullopt;
    }
    return ev;
}

} // namespace vessar::monitoring
