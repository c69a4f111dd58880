#pragma once
// The work behind the accounts section ("Учетные записи"): the checks of an added, changed or
// deleted account in the order the operator meets them, the rights texts composed from the
// settings boxes, the writes (each action in one transaction together with its journal row) and
// the reads that fill the pages' lists. No widgets here; the section's pages read their controls
// into these records and AccountsPanel shows what comes back.
#include "platform/db/db.h"
#include "accounts/operatoraccounts.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace vessar::accounts {

// The text both password fields of the edit page hold while the password is to stay unchanged.
inline constexpr char kOldPassPlaceholder[] = "[oldpass]";

// Why an action was refused: the message box's text and caption; information icon when
// `information` is set, else the error icon.
struct AccountRefusal {
    QString text;
    QString caption;
    bool information = false;
    bool operator==(const AccountRefusal&) const = default;
};

// The refusal texts.
namespace texts {
inline constexpr char kEmptyLogin[] = "Укажите, пожалуйста, логин.";
inline constexpr char kLoginTaken[] = "Учетная запись с таким логином уже существует.";
inline constexpr char kKeyTooShort[] = "Слишком короткий ключ для авторизации.";
inline constexpr char kKeyTaken[] = "Учетная запись с таким ключом уже существует.";
inline constexpr char kPasswordMismatch[] = "Пароль и Подтверждение пароля не совпадает.";
inline constexpr char kInvalidLogin[] = "В логине недопустимо использование специальных символов, кроме _~!@^()!?#$";
inline constexpr char kInvalidLoginOrPassword[] =
    "В логине и пароле недопустимо использование специальных символов, кроме _~!@^()!?#$";
inline constexpr char kEmptyPassword[] = "Укажите, пожалуйста, пароль.";
inline constexpr char kNoAdministratorLeft[] =
    "В программе должна оставаться минимум одна учетная запись с правами \"Администратор\"";
inline constexpr char kOwnTypeChange[] =
    "Нельзя изменить тип учетной записи, под которой выполнен вход в программу.";
inline constexpr char kOwnDelete[] = "Нельзя удалить учетную запись, под которой выполнен вход в программу.";
inline constexpr char kNothingSelected[] = "Выберите, пожалуйста, учетную запись в списке.";
inline constexpr char kNoPersonsChosen[] =
    "Выберите, пожалуйста, пользователей, для которых показывать окно подтверждения доступа.";
inline constexpr char kCaptionError[] = "Ошибка";
inline constexpr char kCaptionAttention[] = "Внимание";
} // namespace texts

// "Учетная запись \"<login>\" не найдена. Возможно, она была удалена с другого рабочего места."
QString AccountNotFoundText(const QString& login);

// ---- Rights texts from the settings boxes ----------------------------------------------------

// What the settings boxes of a page hold (only the box of the chosen type is read).
struct AccountRightsBoxes {
    // personnel officer (2) and analyst (4)
    int loadProhibition = 0;     // type 2: item of "Запретить загрузку данных в контроллеры:" (0 нет, 1 да)
    int deleteMode = 0;          // type 2, edit page: 0 спрашивать, 1 всегда "да", 2 всегда "нет"
    QStringList departmentIds;   // the hidden id list of the department list, in list order
    bool allDevices = true;      // the device list's "Все" box
    QString deviceIds;           // the id list kept with the device list ("id," ...)
    // observer (3)
    QChar status = QLatin1Char('0'); // c1, kept as read
    int confirmMode = 0;         // item of the confirmation chooser
    int extraItem = 0;           // item of the extra-item chooser
    QString scheduleId;          // id of the chosen schedule; empty when the chooser has no items
    int scope = 0;               // item of the scope chooser
    QString personIds;           // the people id text (13-character ids without separator)
};

struct AccountRightsTexts {
    QString u_set, u_set2, u_set3, u_dlist;
    bool operator==(const AccountRightsTexts&) const = default;
};

// The four rights texts of an account of the given type; all empty for types 1 and 50. On the add
// page a personnel officer's u_set3 stays empty (ask before archiving).
AccountRightsTexts ComposeAccountRights(int type, const AccountRightsBoxes& boxes, bool editPage);
// u_dlist of a device list: empty while "Все" is ticked, else the kept ids, each followed by ",".
QString ComposeDeviceList(bool allDevices, const QString& keptIds);
// u_set3 of an observer: "1|" or "2|" followed by the ids for scopes 1 and 2 with ids; else empty.
QString ComposeObserverScope(int scope, const QString& personIds);
// Whether an observer's boxes ask for the window "только для выбранных" without anybody chosen.
// Stored, that would read as "для всех пользователей", the opposite of what the operator chose;
// with the mode "не показывать" the scope plays no part.
bool ObserverScopeLacksPersons(const AccountRightsBoxes& boxes);

// ---- Checks ----------------------------------------------------------------------------------

// An account as a page holds it when the operator adds or saves it.
struct AccountEdit {
    QString oldLogin;        // save: the login of the selected row; add: empty
    QString login;
    QString password;        // add: the password; save: the new password or kOldPassPlaceholder
    QString confirmation;
    QString key;             // carried unchanged
    // The type to store. Save only: 0 keeps the stored type together with its stored rights texts
    // (an account of a type the type chooser does not offer).
    int type = OperatorAdministrator;
    AccountRightsTexts rights;
    bool rightsEdited = false; // observer: the per-controller rights were applied in the rights window
    QString rightsText;        // their text: 16 hexadecimal digits per controller; empty = all rights
    bool scopeLacksPersons = false; // observer: ObserverScopeLacksPersons of the page's boxes
};

// Add: empty login, login taken (any letter case), key too short, key taken, password and
// confirmation differ, invalid login, invalid password, empty password, observer scope without
// people.
std::optional<AccountRefusal> CheckNewAccount(const AccountEdit& edit, const QVector<OperatorAccount>& accounts);
// Save: no row selected (oldLogin empty), empty login, login taken by another account, key too
// short, key taken by another account, passwords differ, invalid login or changed password, empty
// changed password, no administrator left, type of the account in use (currentOperator) changed,
// observer scope without people.
std::optional<AccountRefusal> CheckChangedAccount(const AccountEdit& edit, const QVector<OperatorAccount>& accounts,
                                                  const QString& currentOperator);
// Delete (after the confirmation question): no row selected, the account in use, no
// administrator left.
std::optional<AccountRefusal> CheckDeletedAccount(const QString& login, const QVector<OperatorAccount>& accounts,
                                                  const QString& currentOperator);

// Whether a login names the account the operator is logged in with (any letter case).
bool IsAccountInUse(const QString& login, const QString& currentOperator);

// ---- Writes ----------------------------------------------------------------------------------

struct AccountWriteResult {
    std::optional<AccountRefusal> refusal; // set: nothing was written
    bool operatorRenamed = false;          // save: OperatorLogin now holds the new login
    bool ok() const { return !refusal.has_value(); }
};

// Journal texts (sync 1).
QString AccountAddedJournalText(const QString& login);
QString AccountChangedJournalText(const QString& newLogin, const QString& oldLogin);
QString AccountDeletedJournalText(const QString& login);

// Each action reads the accounts afresh, checks, and writes in one transaction together with its
// journal row; a refusal writes nothing, a database error (DbError) rolls everything back and
// reaches the caller.
//
// Add: INSERT with the MD5 digest of the password; an observer's non-empty applied rights text is
// stored into u_dvsr.
AccountWriteResult AddOperatorAccount(vessar::db::Session& session, const AccountEdit& edit);
// Save: an observer's applied rights go into u_dvsr first (null for an empty text), under the old
// login; then the row (u_pass only for a new password). A row that no longer exists is refused.
// After the commit, a save of the account in use carries its new login and, with a new password,
// the password's digest into the session state (operatorLogin(), operatorPassHash()).
AccountWriteResult SaveOperatorAccount(vessar::db::Session& session, const AccountEdit& edit);
// Delete the account; a row that no longer exists is refused.
AccountWriteResult DeleteOperatorAccount(vessar::db::Session& session, const QString& login);

// ---- Reads for the panel's lists ---------------------------------------------------------------

struct ControllerItem {
    QString id;   // 12 hexadecimal digits
    QString name;
    QString text; // "[" + colon form of the id + "] " + name
};
// "[" + FormatMac(id) + "] " + name.
QString DeviceItemText(const QString& id, const QString& name);
// Every controller, "SELECT id,name FROM fb_dvs ORDER BY name".
QVector<ControllerItem> LoadControllerItems(vessar::db::Session& session);
// The controllers (of `all`, in its order) whose id is in the device list text.
QVector<ControllerItem> DeviceListItems(const QVector<ControllerItem>& all, const QString& uDlist);
// The account's u_dlist as stored now; empty for a missing account.
QString LoadAccountDeviceList(vessar::db::Session& session, const QString& login);
// The account's per-controller rights records as stored now (u_dvsr); none for a missing account
// or a null blob.
QVector<DeviceRights> LoadAccountDeviceRights(vessar::db::Session& session, const QString& login);

struct DepartmentItem {
    QString id;
    QString name;
    bool operator==(const DepartmentItem&) const = default;
};
// The departments of a u_set2 list that exist with a non-empty name, in list order; ids that are
// not 13 digits are left out.
QVector<DepartmentItem> LoadAccountDepartments(vessar::db::Session& session, const QString& uSet2);

struct ScheduleItem {
    QString id;
    QString text; // "[" + year + "] " + name
};
// A department of the organisation's tree with the departments under it.
struct DepartmentNode {
    QString id;
    QString name;
    QVector<DepartmentNode> children;
};
// The departments under the organisation (id "1001") from fb_pod, depth first; the children of a
// department in the order the server returns them. A department is placed once even if the parent
// links loop.
QVector<DepartmentNode> LoadDepartmentTree(vessar::db::Session& session);

// "SELECT id,name,vyear FROM FB_GRA_R ORDER BY vyear desc, name".
QVector<ScheduleItem> LoadReportSchedules(vessar::db::Session& session);

// The number of "," in a text (the hidden observer status list's count).
int CountCommas(const QString& text);

} // namespace vessar::accounts
