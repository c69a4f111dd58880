#pragma once
// Face and fingerprint terminals of four makes share one page, dialog and runner; a
// TerminalFamily holds what differs between the makes (the server's command word and failure
// word, the tables, ports, names of the windows and controls). Also here: the terminal command
// bodies the server takes, and the reading of its task answers (Base64 answers and parameters,
// progress counters).
#include "session/servercommands.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <optional>

namespace vessar::biometrics {

class TerminalRunnerBase;
struct TerminalFamily;
struct TerminalRow;
// Makes the family's task runner course (terminalrunnerbase.h).
using TerminalRunnerFactory = TerminalRunnerBase* (*)(const TerminalFamily& family, QObject* parent);

// Object names of the items of a family's terminal menu; an empty name: the family has no such
// item (capabilities, full synchronisation) or keeps it hidden (settings).
struct TerminalMenuNames {
    QString info, fullSync, clearAll, capabilities, getTime, setTime, restart;
    bool hiddenSettings = false; // a "Настройки" item that is never shown
    bool setTimeDisabled = false; // "Установить дату и время сервера" shown but never enabled (Tank)
    QString capabilitiesText; // the capabilities item's text (empty: "Узнать возможности терминала")
};

struct TerminalFamily {
    QString command;        // the server's command word: "hikvision"
    QString failureWord;    // a task answer containing it ends the task with failure: "lib_error"
    QString moduleName;     // the fb_min row of the module switch
    QString displayName;    // the make as the operator reads it: "Hikvision"
    QString terminalTable;  // main database: one row per terminal
    QString facesTable;     // image database: the face photo of a person
    QString fingersTable;   // image database: fingerprint templates (empty: the make has none)
    int defaultPort = 80;   // a stored port that is not a number
    int dialogPort = 8000;  // the edit dialog's port when the grid's port is not a number
    int dialogPortMin = 80; // the dialog's port field accepts dialogPortMin..65535
    QString newTerminalName; // add dialog's name, followed by the grid's row count
    QString runnerCaption;  // the task runner's window caption
    // Documented names of the family's windows and controls.
    QString runnerObjectName;   // "TForm78"
    QString dialogObjectName;   // "TForm77"
    QString gridObjectName;     // "AdvStringGrid31"
    QString switchObjectName;   // "CheckBox24"
    QString menuObjectName;     // "PopupMenu13"
    TerminalMenuNames menuItems;
    QString faceCaptureObjectName;   // "TForm80"
    QString fingerCaptureObjectName; // "TForm81"
    // The task runner: its course, and whether its window shows the elapsed-time clock
    // (Label1, driven by Timer2).
    TerminalRunnerFactory makeRunner = nullptr;
    // The person card keeps fingerprints of this family (its fingers table is read and written).
    bool fingersWritten = true;
    // "Информация об устройстве" ends with the line "Возможности распознавания: ".
    bool recognitionInfo = true;
    bool runnerClock = false;
    // Terminals addressed by IP alone (Uface): no request but getdvsstatus carries the port, the
    // dialog refuses the same IP whatever the port, its login is disabled (empty for a new
    // terminal, never asked for), an edit keeps a terminal whose serial changed; the family's own
    // identity request (nullptr: the common one).
    bool portInRequests = true;
    bool loginUsed = true;
    bool serialChecked = true;
    QString (*statusRequest)(const QString& ip, const QString& port, const QString& login, const QString& password,
                             const QString& accessKey) = nullptr;
    QString (*infoText)(const QStringList& row) = nullptr; // "Информация об устройстве" (nullptr: the common text)
    // Tank: the login may be empty and travels as "user"; "Информация об устройстве" has no line
    // about recognition (recognitionInfo); an edited terminal's serial number is not compared (serialChecked).
    QString loginKey = QStringLiteral("login"); // getdvsstatus key of the login
    bool loginRequired = true;
    QString newTerminalLogin = QStringLiteral("admin"); // the add dialog's login

    static const TerminalFamily& hikvision();
    // No fingerprints are ever written and no capture window exists: the capture names are empty.
    static const TerminalFamily& dahua();
    // Addressed by IP alone; a password without a login; faces, no fingerprints, no capture.
    static const TerminalFamily& uface();
    // Faces only (no fingerprint table); the login may be empty and travels as "user".
    static const TerminalFamily& tank();
};

// Recognition kind of a terminal (FLAG1).
enum class TerminalKind { FaceAndFinger = 0, FingerOnly = 1, FaceOnly = 2 };
inline bool KindHasFaces(int kind) { return kind != int(TerminalKind::FingerOnly); }
inline bool KindHasFingers(int kind) { return kind != int(TerminalKind::FaceOnly); }

// ---- command bodies -------------------------------------------------------------------------

// A terminal command: "command", "param1" (the operation), "param2" and "param3" where given
// (std::nullopt leaves the key out; an empty text is sent as empty), "ip" and "port" unless both
// are null, "accesskey". Every value is a string.
QString TerminalCommandBody(const TerminalFamily& family, const QString& operation,
                            const std::optional<QString>& param2, const std::optional<QString>& param3,
                            const std::optional<QString>& ip, const std::optional<QString>& port,
                            const QString& accessKey);
// The common forms: an operation on one terminal with up to two parameters.
QString TerminalCommandText(const TerminalFamily& family, const QString& operation, const QString& ip,
                            const QString& port, const QString& accessKey,
                            const std::optional<QString>& param2 = std::nullopt,
                            const std::optional<QString>& param3 = std::nullopt);
// {"command":"gettask","param1":taskId,"accesskey":...}
QString GetTaskText(const QString& taskId, const QString& accessKey);

// ---- task answers ---------------------------------------------------------------------------

// Base64 text of the server -> the text it carries (UTF-8; the server's texts are ASCII).
QString DecodeTaskText(const QString& base64);

struct TerminalTaskAnswer {
    enum class Kind {
        Ok,       // the task ended well; `params` holds its result
        Process,  // still running; `params` holds progress counters
        Failure,  // the decoded answer contains the family's failure word; `answer` is the error
        Pending,  // anything else (an empty answer, a reply with an error): keep waiting
    };
    Kind kind = Kind::Pending;
    QString answer; // decoded answer
    QString params; // decoded params
};
TerminalTaskAnswer DecodeTaskAnswer(const TerminalFamily& family, const session::jsonansw& reply);

// One load stage's counters: total, loaded well, failed.
struct LoadCounters {
    int total = 0;
    int loaded = 0;
    int failed = 0;
    bool operator==(const LoadCounters&) const = default;
};
// A text of at most 8 hexadecimal digits -> its value; longer, empty or not hexadecimal -> 0.
int HexToInt(const QString& text);
// 12, 24 or 36 hexadecimal digits -> one LoadCounters per 12 (keys, faces, fingerprints);
// any other length -> std::nullopt.
std::optional<QList<LoadCounters>> ParseLoadCounters(const QString& text);
// " (Всего: t, Успешно: l, Неудачно: f)"
QString CountersText(const LoadCounters& c);

// The decimal text between "<maxCardNum>" and "</maxCardNum>" (0 when it is not a number);
// std::nullopt when either tag is missing.
std::optional<int> MaxCardNumber(const QString& capabilityXml);
// The decimal text between the first `open` and the `close` after it (0 when it is not a
// number); std::nullopt when either is missing. Each tag is matched as exactly its characters.
std::optional<int> NumberBetweenTags(const QString& xml, const QString& open, const QString& close);

} // namespace vessar::biometrics
