#pragma once
// Passage confirmation: a controller holds a person at a passage point until an operator allows
// or denies the passage. The server sends the request on the event link ("type":"confirm") to the
// observers that asked for confirmations; reciveconfirm (ConfirmDialog.h) answers "allow" at once
// by the operator's automatic rules, or opens a confirmation window. A request that is neither
// answered nor shown is left to the server's own wait.
//
// This file holds the rules without widgets: reading the request, the automatic answers (the
// person list of u_set3, the schedules of u_set mode 2-5), the controller name and filter check,
// the window's information line and the answer frame. Queries run on the session handed in (the
// event-side connection in the program) and throw DbError.
#include "monitoring/monitoringfilter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vessar::db { class Session; }

namespace vessar::monitoring {

// One confirmation request after steps 1-3 of its handling.
struct ConfirmRequest {
    QString dvs;          // controller id as received
    int waitSeconds = 0;  // "wait", or "oldwait" / 10 when "wait" is 0; never 0 here
    qint64 key = 0;       // "key" (signed 64-bit, empty = 0)
    int direction = 0;    // 1 entry, 0 exit (any other number counts as an exit)
    int reader = 0;       // never 0 here
    QString cid;          // confirmation id, returned in the answer
};

// Reads the request frame. Nothing (the request is ignored) when the text is not a JSON object,
// "time" is not a valid date, "key" is not a decimal number, "reader" is 0, "direction" is missing
// or not a number, or the waiting time comes out 0.
std::optional<ConfirmRequest> ParseConfirmFrame(const QString& text);

// {"command":"confirm","param1":<dvs>,"param2":"1" (allow) or "2" (deny),"param3":<cid>}, without
// blanks.
QString ConfirmAnswerFrame(const QString& dvs, bool allow, const QString& cid);

// ---- the operator's rules -------------------------------------------------------------------

// Character 2 of u_set (the window's mode, "0" .. "5"); '0' when u_set is shorter.
QChar ConfirmWindowMode(const QString& uSet);
// Characters 3-4 of u_set as a number (the information line's content, 0 .. 12); 0 when u_set is
// shorter than 4 characters or the two characters are not a number.
int ConfirmInfoItem(const QString& uSet);

// The person list of u_set3: "1" + ids = the listed persons are allowed automatically, "2" + ids =
// everybody not listed is. The ids are 13 characters each, written one after the other (a "|"
// after the first character is skipped); the holder's id is compared with each whole id, never as
// a piece of the text. False for any other text, or when guid is not a 13-character id.
bool PersonListAllows(const QString& uSet3, const QString& guid);

// Whether the minute of `now` is working time by a yearly schedule text (prost) and the fork of
// the day's time mode. The day code of `now` in prost; "00" means no working time that day.
// dayCode(prost, now): the 2 characters, or nothing when prost is too short or the code is not
// hexadecimal.
std::optional<QString> ScheduleDayCode(const QString& prost, const QDate& day);
// The bit of the minute in fork (384 hexadecimal digits): nothing when fork is too short or not
// hexadecimal there.
std::optional<bool> ForkMinuteBit(const QString& fork, const QTime& time);

// ---- the decision ---------------------------------------------------------------------------

enum class ConfirmOutcome {
    Ignore, // no window and no answer
    Allow,  // answered "allow" at once
    Window, // the window decides (step 7)
};

struct ConfirmDecision {
    ConfirmOutcome outcome = ConfirmOutcome::Ignore;
    QString guid;       // the key holder's id as text, "0" for a key without holder
    bool guest = false; // fb_key.flag3 = 1
};

// Steps 4-6 of the handling: the key, the person list, the schedules. uSet/uSet2/uSet3 are the
// operator's OperatorSet, OperatorSet2, OperatorSet3; `now` is the client's clock. Throws DbError.
ConfirmDecision DecideConfirm(vessar::db::Session& db, const ConfirmRequest& req, const QString& uSet,
                              const QString& uSet2, const QString& uSet3, const QDateTime& now);

// Step 7.1: the controller name for the window, or nothing when the filter hides the controller
// (its item unticked while filterOn). The first item whose last 17 characters, colons removed,
// (before the ")") equal dvs decides; no matching item gives an empty name.
std::optional<QString> ConfirmControllerName(const QList<FilterListItem>& items, bool filterOn, const QString& dvs);

// Step 7.2: the information line. Item 12 reads the time since the key's last entry (exit
// requests only). Throws DbError.
QString ConfirmInfoLine(vessar::db::Session& db, int item, const ConfirmRequest& req, const QDateTime& now);
// Minutes as the line shows them: days + "дн. " (when at least one), hours ":" minutes (2 digits).
QString ElapsedMinutesText(qint64 minutes);
// The newest entry passage of the key at the controller or its passage zone, or nothing.
std::optional<QDateTime> LastEntryTime(vessar::db::Session& db, const QString& dvs, qint64 key);

// ---- the window's data and the process hooks ------------------------------------------------

// The seconds the window shows at its start: the request's waiting time minus 1, less the whole
// seconds the request already waited since its frame arrived (a frame may wait in the link's queue
// behind another frame's handler). Below 1 the request's time is over and no window opens.
int ConfirmWindowSeconds(int waitSeconds, qint64 waitedMs);

struct ConfirmWindowData {
    QString caption;        // "вход" / "выход"
    QString dvs;
    QString cid;
    bool guest = false;
    QString info;
    QString controllerName;
    int seconds = 0;        // the waiting time minus 1
};

// What the confirmation handling needs from the rest of the program; each may be left empty.
struct ConfirmHooks {
    // Sends a text frame on the event link; false when it could not be sent.
    std::function<bool(const QString& frame)> send;
    // Plays a sound of the event sound family by its name ("confirmw").
    std::function<void(const QString& soundName)> playSound;
    // The items of the filter's controller list as they stand.
    std::function<QList<FilterListItem>()> filterList;
    // The event-side connection (EventDatabase) and its rebuild after an error (CreateEventsDB).
    std::function<vessar::db::Session*()> database;
    std::function<void()> rebuildDatabase;
    // The client's clock.
    std::function<QDateTime()> now;
};
ConfirmHooks& confirmHooks();

// Sends an answer frame through confirmHooks().send; false when there is no sender or the frame
// could not be sent (the request is then left to the server's own wait).
bool SendConfirmAnswer(const QString& frame);

inline constexpr char kConfirmSound[] = "confirmw";

} // namespace vessar::monitoring
