#pragma once
// Operator accounts (table fb_uzp): the record, the operator types, the rights fields and their
// codecs, and the rules every writer of an account obeys. No windows here: the accounts panel
// shows and edits what these routines read and write.
#include "platform/db/db.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace vessar::accounts {

// One row of fb_uzp.
struct OperatorAccount {
    QString u_login;
    QString u_pass;    // MD5 digest, 32 upper-case hexadecimal digits
    int u_type = 0;
    QString u_set;
    QString u_set2;
    QString u_set3;
    QString u_key;     // decimal digits, at most 19; empty = none
    QString u_dlist;
    QByteArray u_dvsr; // 8-byte records; empty when null
    QString u_fav;
};

// All accounts, "SELECT * FROM fb_uzp ORDER by u_login".
QVector<OperatorAccount> LoadOperatorAccounts(vessar::db::Session& session);
// The account whose login equals the given one without regard to letter case.
std::optional<OperatorAccount> FindOperatorAccount(vessar::db::Session& session, const QString& login);

// ---- Operator types -------------------------------------------------------------------------

enum OperatorTypeCode : int {
    OperatorAdministrator = 1,   // "Администратор"
    OperatorPersonnel = 2,       // "Кадровик"
    OperatorObserver = 3,        // "Наблюдатель"
    OperatorAnalyst = 4,         // "Аналитик"
    OperatorLibrarian = 5,       // "Библиотекарь"
    OperatorHeadTeacher = 6,     // "Завуч"
    OperatorRepeater = 50,       // "VessarRepeater"
};

// The name shown in the accounts grid; empty for an unknown type.
QString OperatorTypeName(int type);
// Types 1 to 4 may log in.
bool OperatorTypeMayLogIn(int type);
// The type chooser: item i is type i + 1, item 4 is type 50; -1 for any other item.
int OperatorTypeForChooserIndex(int index);
// The chooser item of a type; -1 for a type the chooser does not offer (5, 6, unknown).
int ChooserIndexForOperatorType(int type);
// The chooser's items in order.
QStringList OperatorTypeChooserItems();

// ---- Login text -----------------------------------------------------------------------------

// True when the text is empty or every character is a digit, a Latin letter, a Russian letter
// from "А" to "я" (without "Ё" and "ё"), or one of ! # $ ( ) ? @ ^ _ ~.
bool IsValidLoginText(const QString& text);

// ---- Personnel officer (type 2) and analyst (type 4) ----------------------------------------

inline constexpr int kMaxAccountDepartments = 15;

// u_set of type 2: "1" forbids loads into controllers, "0" (or anything else) allows them.
bool DecodeLoadsForbidden(const QString& uSet);
QString EncodeLoadsForbidden(bool forbidden);
// u_set2 of types 2 and 4: department ids joined with "," (empty = all departments).
QStringList DecodeDepartmentList(const QString& uSet2);
// Joins the ids with ","; empty ids and repeats are left out, no trailing comma.
QString EncodeDepartmentList(const QStringList& ids);
// u_set3 of type 2: 0 ask each time ("0" or empty), 1 always archive, 2 never. Other texts read 0.
int DecodeDeleteArchiveMode(const QString& uSet3);
QString EncodeDeleteArchiveMode(int mode);
// u_dlist of types 2 and 4: controller ids, each followed by "," (empty = all controllers).
QStringList DecodeDeviceList(const QString& uDlist);
QString EncodeDeviceList(const QStringList& ids);

// ---- Observer (type 3) ----------------------------------------------------------------------

// c2 of an observer's u_set: when the window asking to confirm an access is shown; also the item of
// the confirmation chooser.
enum class ConfirmMode : int {
    Always = 0,
    Never = 1,
    InScheduleWorkTime = 2,      // of the schedule chosen with the account (its id in u_set2)
    OutsideScheduleWorkTime = 3,
    InHolderWorkTime = 4,        // of the key holder's own schedule
    OutsideHolderWorkTime = 5,
};
// Modes 2 and 3 follow the schedule chosen with the account.
bool ConfirmModeUsesSchedule(int confirmMode);

// u_set of an observer: c1 c2 d3 d4.
struct ObserverSettings {
    QChar status = QLatin1Char('0'); // c1, kept unchanged through an edit
    int confirmMode = 0;             // c2, a ConfirmMode
    int extraItem = 0;               // d3 d4: 0 .. 12
    bool operator==(const ObserverSettings&) const = default;
};
// An empty u_set reads as "00"; a missing or unreadable part reads as 0.
ObserverSettings DecodeObserverSettings(const QString& uSet);
QString EncodeObserverSettings(const ObserverSettings& s);
// The confirmation mode the panel shows: modes 2 and 3 without a schedule id fall back to 0.
int EffectiveConfirmMode(int confirmMode, const QString& scheduleId);
// The texts of the confirmation modes and of the extra items, in chooser order.
QStringList ConfirmModeTexts();
QStringList ObserverExtraItemTexts();

// u_set3 of an observer: whose confirmation the window asks for.
enum class ObserverScopeKind { Everybody = 0, AllExceptListed = 1, OnlyListed = 2 };
struct ObserverScope {
    ObserverScopeKind kind = ObserverScopeKind::Everybody;
    QStringList persons; // 13-character fb_usr ids
    bool operator==(const ObserverScope&) const = default;
};
inline constexpr int kPersonIdLength = 13;
// Whether a scope (an ObserverScopeKind, also the item of the scope chooser) names persons.
bool ObserverScopeNamesPersons(int scope);
// "1|" or "2|" followed by the ids without separator; empty = everybody.
ObserverScope DecodeObserverScope(const QString& uSet3);
// Empty for Everybody or an empty list; ids must be 13 characters each.
QString EncodeObserverScope(const ObserverScope& scope);
// (length - 2) / 13 for a scope text, 0 for an empty one.
int ObserverScopePersonCount(const QString& uSet3);
QStringList ObserverScopeTexts();

// u_dvsr: per-controller rights of an observer.
enum DeviceRightBit : quint16 {
    RightVisible = 0x01,   // "Видимый"
    RightMonitoring = 0x02, // "Мониторинг"
    RightChangeMode = 0x04, // "Изменить режим"
    RightGuard = 0x08,     // "Охрана"
    RightButton = 0x10,    // "Нажать кнопку"
    RightReport = 0x20,    // "Отчет"
};
inline constexpr quint16 kAllDeviceRights = 0x3F;
QStringList DeviceRightTexts(); // bit 0 first

struct DeviceRights {
    QString id;        // 12 upper-case hexadecimal digits
    quint16 rights = kAllDeviceRights;
    bool operator==(const DeviceRights&) const = default;
};
// Blob <-> rights text: two upper-case hexadecimal digits per byte (16 per record).
QString DeviceRightsBlobToText(const QByteArray& blob);
// Text -> blob; a text that is not hexadecimal digits of even length gives an empty blob.
QByteArray DeviceRightsTextToBlob(const QString& text);
// The records of a blob (a trailing part shorter than 8 bytes is ignored).
QVector<DeviceRights> DecodeDeviceRights(const QByteArray& blob);
// The blob of the records; a controller with all six rights, or an id that is not 12 hexadecimal
// digits, gets no record; bits 6 to 15 are written as 0.
QByteArray EncodeDeviceRights(const QVector<DeviceRights>& rights);
// The rights of a controller: its record's word, or all six rights without a record.
quint16 DeviceRightsOf(const QVector<DeviceRights>& rights, const QString& id);

// ---- Account rules --------------------------------------------------------------------------

enum class AccountRuleError {
    None,
    EmptyLogin,
    LoginTaken,
    InvalidLogin,
    KeyTooShort,
    KeyTaken,
    PasswordMismatch,
    InvalidPassword,
    NoAdministratorLeft,
    TooManyDepartments,
};

// A new or changed account as the writer is about to store it.
struct AccountDraft {
    QString oldLogin;        // empty for a new account
    QString login;
    bool passwordChanged = true; // always true for a new account
    QString password;
    QString confirmation;
    QString key;
    int type = OperatorAdministrator;
    QString u_set2;
};

// Another account (not oldLogin) has this login without regard to letter case.
bool AccountLoginTaken(const QVector<OperatorAccount>& accounts, const QString& login, const QString& oldLogin = {});
// A non-empty key shorter than 5 characters.
bool AccountKeyTooShort(const QString& key);
// Another account has this non-empty key without regard to letter case.
bool AccountKeyTaken(const QVector<OperatorAccount>& accounts, const QString& key, const QString& oldLogin = {});
// Giving the account `login` the type newType (0 = deleting it) would leave no account of type 1.
bool LeavesNoAdministrator(const QVector<OperatorAccount>& accounts, const QString& login, int newType);
// The first rule the draft breaks, in this order: empty login, login taken, invalid login, key
// too short, key taken, passwords differ, invalid password, no administrator left, more than 15
// departments (types 2 and 4).
AccountRuleError CheckAccountRules(const AccountDraft& draft, const QVector<OperatorAccount>& accounts);

} // namespace vessar::accounts
