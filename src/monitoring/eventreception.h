#pragma once
// Reception of live events: the first half of reciveevent. An event frame of the event link is
// read and converted, the events the operator may not or does not want to see are dropped (in a
// fixed order: allowed devices, observer lists, code list, device set, controller look-up,
// direction, holder look-up, conditions), the controller and the key holder are looked up on the
// event-side connection, and the gaps of the grid's texts are filled. Nothing is written.
#include "monitoring/monitoringfilter.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace vessar::db { class Session; }

namespace vessar::monitoring {

// The key holder of an event; every field empty when there is no holder.
struct TUserCard {
    QString id;       // person id; empty = no holder found
    QString tabnum;
    QString lname;
    QString fname;
    QString sname;
    QString dop1, dop2, dop3, dop4;
    QString balance;
    QString dist_des;
    QString dolj;     // position name
    QString podr;     // department name
    QString fio;      // full name as stored
    bool pht = false; // the person has a photo
};

// The fields of an event frame after conversion.
struct EventFrame {
    QDateTime time;
    QString dvs;          // controller id as received
    QString qualifier;    // "ev1" as 2 upper-case hexadecimal digits
    QString code;         // "ev2" likewise
    QString key = QStringLiteral("0"); // key number; "0" = the event has no key
    qint64 id = 0;
    QString sensorWords;  // 16 hexadecimal digits for the temperature events, else empty

    bool hasKey() const { return key != QLatin1String("0"); }
};

// Reads the frame. Nothing when the text is not a JSON object, or when "ev1"/"ev2" are not
// decimal integers, "id" is not a decimal integer (empty is allowed) or "time" is not a valid
// date, or when "dvs" is longer than a controller id (12 characters): no controller has such an id,
// and looking it up would only break the event-side connection. The temperature pairs 0303, 0302,
// 0402 and 0403 carry sensor words in "key": they become sensorWords and the key becomes "0".
inline constexpr int kControllerIdLength = 12;
std::optional<EventFrame> ParseEventFrame(const QString& text);

// ---- drop steps without the database -------------------------------------------------------

// The operator's rights: AllowedDevices (not empty and without the controller), and for an
// observer (type 3) entries 0 and 1 of ObserverDeviceLists. Read from the main window's state.
bool DroppedByRights(const QString& dvs, quint16 operatorType);
// The code list of the filter ("*" matches any digit; a match may sit anywhere in the list).
bool DroppedByCodeList(const QString& codeList, CodeListMode codeMode, const QString& qualifier, const QString& code);
// The filter's device set.
bool DroppedByDeviceSet(const QString& deviceSet, const QString& dvs);

enum class PassDirection { None, Entry, Exit };
// By the code and the reader orientation (vor 1: 03 02 34 18 enter, 05 04 36 20 leave; vor 2 the
// other way round; anything else: no direction).
PassDirection EventDirection(const QString& code, int vor);
bool DroppedByDirection(const MonitoringFilterState& filter, const QString& code, int vor);
// The ticked conditions against the holder's fields (an event without a holder passes a ticked
// condition only when its text is empty).
bool DroppedByConditions(const MonitoringFilterState& filter, const TUserCard& card);

// ---- look-ups (throw DbError) ----------------------------------------------------------------

struct ControllerRow {
    QString name;
    int vor = 0;
};
// SELECT name,vor FROM fb_dvs WHERE id=:id; nothing when the controller is not there.
std::optional<ControllerRow> LookupController(vessar::db::Session& db, const QString& dvs);
// The holder of an issued key; an empty card when there is none. Throws ConversionError for a
// key that is not a decimal key number.
TUserCard LookupHolder(vessar::db::Session& db, const QString& key);

inline constexpr char kControllerLookupSql[] = "SELECT name,vor FROM fb_dvs WHERE id=:id";
inline constexpr char kHolderLookupSql[] =
    "SELECT a.fname,a.lname,a.tabnum,a.sname,a.dop1,a.dop2,a.dop3,a.dop4,a.id,a.balance,a.dist_des,"
    "c.name as dolj,d.name as podr,a.fio,a.pht FROM fb_key b left join fb_usr a  on (a.id=b.guid) "
    "LEFT JOIN fb_dol c ON (c.id=a.dolz) LEFT JOIN fb_pod d ON (d.id=a.podr) WHERE b.guid>0 AND b.id=:keyid";

// ---- the whole reception ----------------------------------------------------------------------

// An event that passed every drop, with the gaps filled for the grid.
struct ReceivedEvent {
    EventFrame frame;
    QString controllerName; // fb_dvs.name, or "[MAC=" + id with colons + "]"
    int vor = 0;
    TUserCard card;
    QString holderName;     // fio, or "[ключ=" + key (or its Wiegand form) + "]"
};

// "[MAC=" + FormatMac(id) + "]" for an empty name, else the name.
QString ControllerDisplayName(const QString& name, const QString& dvs);
// fio, or "[ключ=" + key + "]" (KeyToWiegandText(key) while wiegandView) for an empty fio.
QString HolderDisplayName(const QString& fio, const QString& key, bool wiegandView);

// Rebuilds the event-side connection after a failed query (CreateEventsDB), dropping the
// look-up statements prepared on it first. Handlers of the event link that rebuild the
// connection use this.
void RebuildEventDatabase();

// Reads and filters one frame with the rights, the filter state and the options as they stand,
// looking up on the event-side connection (EventDatabase()). A database error rebuilds that
// connection (CreateEventsDB) and drops the event. Nothing for a dropped or unreadable frame.
std::optional<ReceivedEvent> ReceiveEvent(const QString& frameText);

} // namespace vessar::monitoring
