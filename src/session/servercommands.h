#pragma once
// The command channel to the installation's server: one JSON object per HTTP POST, answered by a
// JSON object. `jsonrequest` sends a prepared JSON text; `ExecServerCommand` sends a command of the
// text form command|p1|p2|..., renews a lost access key once and, for a command that changes a
// controller, waits until the server reports the controller has taken it.
#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QObject;

namespace vessar::db { class Session; }

namespace vessar::session {

// The reply of one request. All empty is the initial state; `error` empty means success.
struct jsonansw {
    QString error;  // the server's error text or one of the client-side texts below
    QString answer; // the server's "answer" (in raw mode the whole reply text)
    QString params; // the elements of "params", each as text and trimmed, joined with "|"
};

// Client-side error texts.
inline constexpr char kNoExchangeError[] = "Connection error";    // no reply (refused, time-out)
inline constexpr char kExchangeFailedError[] = "connection error"; // the exchange broke off
inline constexpr char kNotJsonError[] = "JSON error #6001";
inline constexpr char kNotObjectError[] = "JSON error #6002";
inline constexpr char kBadSuccessError[] = "JSON error #6003";
// Followed by the status code: the reply's HTTP status was not 200.
inline constexpr char kHttpStatusError[] = "HTTP error #";
// A failure reply that carries no error text of its own.
inline constexpr char kUnnamedServerError[] = "Сервер сообщил об ошибке без описания";

// ---- JSON request texts ---------------------------------------------------------------------

using JsonMembers = QList<std::pair<QString, QString>>;
// One JSON object of string members in the given order; quotes, backslashes and control
// characters escaped, every non-ASCII character written as \uXXXX (the text is pure ASCII).
QString MakeJsonObjectText(const JsonMembers& members);

// ---- jsonrequest ----------------------------------------------------------------------------

// POSTs the JSON text to "http://" + host + ":" + port and fills the record (cleared first).
// Blocking for at most the request time-out; usable from any thread (a new HTTP client per call,
// no shared state). raw: on success `answer` takes the whole trimmed reply text.
void jsonrequest(const QString& host, quint16 port, const QString& json, jsonansw& answ, bool raw = false);

// Time-out of one request in milliseconds (default 5000). Tests shorten it.
int JsonRequestTimeoutMs();
void SetJsonRequestTimeoutMs(int ms);

// jsonrequest for a caller on the user-interface thread that needs the answer before it goes on:
// the exchange runs on a worker while the caller waits in a loop that keeps painting and handling
// timers and the event link's frames (the operator's input waits until it returns). Elsewhere the
// same as jsonrequest.
void jsonrequestWaiting(const QString& host, quint16 port, const QString& json, jsonansw& answ, bool raw = false);

// Runs jsonrequest on a worker thread and hands the record to `done` on the thread of `context`
// (normally the UI thread). Nothing is delivered when `context` is gone by then.
void jsonrequestAsync(QObject* context, const QString& host, quint16 port, const QString& json, bool raw,
                      std::function<void(const jsonansw&)> done);

// Reads a reply body (already trimmed) into the record, as jsonrequest does after the exchange.
void ParseJsonReply(const QString& text, jsonansw& answ, bool raw);

// ---- ExecServerCommand ----------------------------------------------------------------------

// What became of an ExecServerCommand call.
enum class ExecResult {
    Sent,       // the server was asked; the record holds the outcome
    Busy,       // another call runs: nothing sent, record untouched
    Offline,    // ServerOffline is set: nothing sent, record untouched
    NoCommand,  // empty command text: nothing sent, record untouched
    DbFailed,   // the pending-command row could not be written: nothing sent, `error` says why
};

// Splits command|p1|p2|... at "|" into the command word and at most 255 parameters (a "|" at the
// very end adds no empty last field; line breaks stay inside their parameter) and builds the
// request object "command", "param1".."paramN" (without the access key).
JsonMembers SplitServerCommand(const QString& command);

// Sends a command of the text form command|p1|p2|... with the session's access key. UI thread
// only. When the server has forgotten the key it logs in again once and resends. With `wait`, a
// non-empty controller id and a command code other than 0 it first writes a pending row into
// fb_wtt and, when the server accepted the command, waits (the controller waiter below) until the
// server marks the row done: `answer` becomes "01" (done) or "00" (not done in time, row removed).
// A reply with an error removes the pending row and is reported at once. A broken exchange
// ("connection error") sets ServerOffline and is reported in `error`; refusals (Busy, Offline,
// NoCommand) leave the record as the caller set it.
ExecResult ExecServerCommand(const QString& command, bool wait, const QString& deviceId, jsonansw& answ,
                             int commandCode);

// True while an ExecServerCommand call runs (UI thread).
bool CommandBusy();

// The main database connection through which pending-command rows are written and watched (the
// main window's connection). Without one a waited command is refused with DbFailed.
void SetCommandDatabase(std::function<vessar::db::Session*()> provider);
vessar::db::Session* CommandDatabase();

// Timing of the controller-update wait: `rounds` database checks, `pollMs` apart
// (default 40 x 500 ms). Tests shorten it.
struct ControllerWaitTiming {
    int pollMs = 500;
    int rounds = 40;
};
ControllerWaitTiming controllerWaitTiming();
void SetControllerWaitTiming(const ControllerWaitTiming& timing);

// Who waits for the server to mark a pending row done; true when it did. Without one the wait runs
// without a window (PendingCommandWait::waitFor); the program installs the "Обновление контроллера"
// window (ControllerUpdateDialog::installAsWaiter). UI thread only.
void SetControllerWaiter(std::function<bool(qint64 pendingId)> waiter);

} // namespace vessar::session
