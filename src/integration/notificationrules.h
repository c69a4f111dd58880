#pragma once
// Notification rules (fb_ntf): what the server is told to send by SMS and e-mail on which
// controller events. The kinds and placeholders the rule window offers, the checks of a save, the
// statements on fb_ntf, and the test message's request (testsms).
#include "integration/choice.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace vessar::db { class Session; }

namespace vessar::integration {

// ---- kinds ---------------------------------------------------------------------------------

struct EventKind {
    QString text;
    int code = 0;
};
// The 42 kinds in the order of the list "Уведомлять о событии:".
const QVector<EventKind>& EventKinds();
// The kind's text; empty for a code not in the table.
QString EventKindText(int code);
// Position in EventKinds() of the code, -1 when none.
int EventKindPosition(int code);
// Codes 0..7 carry a key holder and a direction.
inline bool KindHasHolder(int code) { return code >= 0 && code < 8; }

// ---- templates ------------------------------------------------------------------------------

struct Placeholder {
    QString tag;     // five characters, "<%tn>"
    QString caption; // the menu entry
};
// The 19 placeholders, the four property entries with the given captions.
QVector<Placeholder> Placeholders(const QStringList& propCaptions);
inline constexpr char kStandardTemplate[] = "<%te>, <%ln> <%fn>, <%ev>, <%dv>";

struct TextEdit {
    QString text;
    int caret = 0;
};
// The placeholder put in place of the selection (or at the caret when nothing is selected), the
// caret right after it.
TextEdit InsertPlaceholder(const QString& text, int selectionStart, int selectionLength, const QString& tag);

// ---- the rule -------------------------------------------------------------------------------

struct NotificationRule {
    QString id;
    QString dvs;
    int evn = 0;
    bool entry = false; // "Вход"
    bool exit = false;  // "Выход"
    int frm = 0;        // 0 "не отправлять", 1..4 property, 5 "Адрес рассылки"
    QString mst;
    QString smstxt;
    QString emltxt;
    int dly = 0;
    bool ozp = false;
    int rgm = 1;
    QString grf;        // schedule id for modes 2 and 3
};

inline constexpr int kRecipientsMax = 250;
inline constexpr int kTemplateMax = 500;
inline constexpr int kDelayMax = 3600;

// `dir` as stored: 3 both, 1 entry only, otherwise 2.
int RuleDirection(bool entry, bool exit);
// The rule's values as fb_ntf stores them: frm 0 and no direction for kinds without a holder,
// ozp only with a delay, no schedule in modes 0 and 1.
struct StoredRule {
    int dir = 2;
    int frm = 0;
    int ozp = 0;
    QString grf;
};
StoredRule StoredValues(const NotificationRule& rule);

// The first failing check of a save, in the window's order; empty when the rule may be saved.
// Texts longer than their columns, and characters the database's code page has no place for,
// are refused here too instead of failing in the database.
QString CheckRule(const NotificationRule& rule);

// True when every character of the text has a cp1251 form.
bool Cp1251Encodable(const QString& text);

// ---- fb_ntf ---------------------------------------------------------------------------------

// The stored rule, nothing when no row has the id. Throws DbError.
std::optional<NotificationRule> LoadRule(vessar::db::Session& db, const QString& id);
// Writes the rule and commits it; returns the id written (a new one for an insert). An update
// leaves the mail server columns as they are, since other tools may have set them. Throws DbError.
QString SaveRule(vessar::db::Session& db, const NotificationRule& rule, bool update);
void DeleteRule(vessar::db::Session& db, const QString& id);

struct RuleListRow {
    QString id;
    QString controller; // empty when the controller no longer exists
    QString kind;       // empty for a code not in the table
};
QVector<RuleListRow> ListRules(vessar::db::Session& db);

// Controllers a rule may name: by name, without CAN controllers and those outside AllowedDevices.
QVector<Choice> RuleControllers(vessar::db::Session& db, const QString& allowedDevices);
// Report schedules: "[" + year + "] " + name, newest year first.
QVector<Choice> RuleSchedules(vessar::db::Session& db);

// ---- test message ---------------------------------------------------------------------------

// Standard Base64 of the text's cp1251 bytes.
QString Base64EncodeText(const QString& text);
inline constexpr char kDefaultTestText[] = "Пробное уведомление";
// {"command":"testsms","param1":<recipients>,"param2":<text>,"accesskey":...}, both Base64.
QString TestSmsRequest(const QString& recipients, const QString& text, const QString& accessKey);

} // namespace vessar::integration
