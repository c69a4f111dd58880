#pragma once
// Access schemes (fb_odo) and their controllers (fb_odo2): the list, the controller lists of a
// scheme, the checks before a controller joins a scheme, adding, saving and deleting a scheme,
// the key counts of a scheme and of a controller, and the other side of the membership: the
// schemes of one controller. Every write runs in one transaction with its journal row, so a
// failure leaves the old rows. Database errors (vessar::db::DbError) and refusals
// (AccessRefusal) reach the caller.
#include "platform/db/db.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace vessar::access {

struct SchemeRow {
    qint64 id = 0;
    QString name;
    int controllerCount = 0;   // every fb_odo2 row of the scheme
    bool forEmployees = false; // flag1
    bool forGuests = false;    // flag2
};

// A controller as the scheme lists show it: its key capacity travels with it.
struct SchemeController {
    QString id;
    QString name;
    int capacity = 0;
    bool operator==(const SchemeController&) const = default;
};

// Every scheme ordered by name.
QVector<SchemeRow> LoadSchemes(db::Session& session);
// The scheme's controllers by name, and the controllers not in it by name; virtual device kinds
// (vtype 9 and 11) are in neither.
QVector<SchemeController> LoadSchemeControllers(db::Session& session, qint64 schemeId);
QVector<SchemeController> LoadFreeControllers(db::Session& session, qint64 schemeId);

// The checks before `picked` joins the scheme whose working list is `attached`, in the order the
// operator meets them: a person of the scheme reaching the controller through another scheme, CAN
// and ordinary controllers mixed, a capacity unlike the attached ones (the question; false when
// the operator declines), no room on the controller. A refusal throws AccessRefusal.
bool CheckAttach(db::Session& session, qint64 schemeId, const SchemeController& picked,
                 const QVector<SchemeController>& attached, const std::function<bool(const QString&)>& askCapacity);

// "Добавить": refuses a blank name and a name already in `existingNames` (case and outer spaces
// ignored). A virtual scheme (virtualNumber 1..16) carries flag3 = 1 and its number. Returns the id.
qint64 AddScheme(db::Session& session, const QString& name, const QStringList& existingNames,
                 std::optional<int> virtualNumber);

// "Изменить схему": name and default flags (a set flag leaves every other scheme), the controller
// rows rewritten in list order, rel = 1 on each controller that joined or left (unless the scheme
// is virtual and virtual schemes are enabled) and the journal row, in one transaction.
void SaveScheme(db::Session& session, qint64 schemeId, const QString& name, bool forEmployees, bool forGuests,
                const QStringList& controllerIds, const QString& oldName, bool virtualSchemesEnabled);

// The refusal text when people or guest keys still hold the scheme; empty when it may go.
QString SchemeDeleteRefusal(db::Session& session, qint64 schemeId);
// "Удалить схему": refuses as above, else removes the scheme and its rows and journals it.
void DeleteScheme(db::Session& session, qint64 schemeId, const QString& name);

struct SchemeKeyCounts {
    qint64 normal = 0;
    qint64 guest = 0;
    qint64 system = 0;
};
SchemeKeyCounts CountSchemeKeys(db::Session& session, qint64 schemeId);
QString SchemeKeyCountsText(const SchemeKeyCounts& counts);

struct ControllerKeyCounts {
    qint64 normal = 0;
    qint64 activeNormal = 0;
    qint64 guest = 0;
    qint64 system = 0;
};
// Over every scheme holding the controller; a key reached through two schemes counts twice. A key
// is active while unblocked and valid at `now` (valid through the minute expt of its day expd).
ControllerKeyCounts CountControllerKeys(db::Session& session, const QString& controllerId, const QDateTime& now);
QString ControllerKeyCountsQuestion(const ControllerKeyCounts& counts);
// "key;code;" lines of the controller's active keys, sorted as texts; key numbers unsigned.
QStringList ControllerKeyExportLines(db::Session& session, const QString& controllerId, const QDateTime& now);
// The export code of a system key's action (flag2); empty for none.
QString SystemKeyCode(int action);

// ---- The schemes of one controller ----------------------------------------------------------

struct ControllerScheme {
    qint64 id = 0;
    QString name;
    bool member = false;
};
// Every scheme by name, with a tick where the controller belongs.
QVector<ControllerScheme> LoadControllerSchemes(db::Session& session, const QString& controllerId);
// "Изменить" of the controller tab: its rows rewritten in list order, rel = 1, the journal row, in
// one transaction. Refused (nothing written) when a ticked scheme was deleted on another workstation
// (named by schemeNames, parallel to schemeIds) or a person would hold two ticked schemes on the
// controller.
void SaveControllerSchemes(db::Session& session, const QString& controllerId, const QString& controllerLabel,
                           const QVector<qint64>& schemeIds, const QStringList& schemeNames = {});

// "Схема доступа с таким названием уже есть в списке."
QString DuplicateSchemeText();
// "Данное действие вызовет пересечение схем доступа у существующих пользователей."
QString SchemeIntersectionText();

} // namespace vessar::access
