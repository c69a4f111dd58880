#pragma once
// Replacing a failed controller by a new one: the checks of the pair, the copy of the old
// controller's stored settings into the new one (the server task setdvs, then its fb_dvs row),
// the move of every reference to the old id over to the new id (one transaction), the full load
// of the new controller and the removal of the old one, each step reported in a log.
#include "devices/controllers.h"
#include "devices/devicetree.h"
#include "platform/db/db.h"
#include "session/taskrunner.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace vessar::devices {

// 10000 for a "3BF0" id (characters 5-8), else 500 for "3A" (characters 5-6), else 2000; halved
// for a point whose tpn is above 0.
int ReplacementCapacityClass(const QString& id, int tpn);

// ---- the copy of the settings ---------------------------------------------------------------------

// What copysetup asks of the property pages' setdvs encoder beyond the stored row: the fire code
// of both option blocks and the two key filter digits.
struct CopySetupCodes {
    QString fireCode;        // "00", "51", "52"
    QString keyFilterDigits; // two hexadecimal digits
};
// Builds param1..param7 of setdvs from stored values as the settings save lays them out (param1 =
// the target id). copysetup then sets param4 empty, param5 to the stored reader block, param6 to
// the pass-through block and param7 to the guard block of the stored row.
using CopySetupEncoder = std::function<QStringList(const DvsRow& stored, const QString& targetId, const CopySetupCodes& codes)>;
CopySetupEncoder& copySetupEncoder();
// The encoder copysetup uses unless replaced: the settings save's layout with the copy's codes.
QStringList DefaultCopySetupParams(const DvsRow& stored, const QString& targetId, const CopySetupCodes& codes);

// The 46 stored columns that copysetup reads and writes back, in query order.
QStringList CopySetupColumns();
CopySetupCodes CopySetupCodesOf(const DvsRow& stored);
// The pass-through block as copysetup sends it (always, 18 bytes).
QString CopySetupPassThroughBlock(const DvsRow& stored);
// The guard block of the stored asec for vtype 1, 2, 7 with tpn 0; empty otherwise.
QString CopySetupGuardBlock(const DvsRow& stored);

// Runs a setdvs JSON text as a task with a time-out in seconds (the task window in the program).
using ReplaceTaskRunner = std::function<vessar::session::TaskOutcome(const QString& json, int timeoutSeconds)>;

// copysetup: "OK" or "ERROR" + message. The target's row is written only when the task succeeded.
QString copysetup(vessar::db::Session& session, const QString& source, const QString& target, const ReplaceTaskRunner& runTask);

// ---- the move of the references -------------------------------------------------------------------

// The tables renamed, in order, with their statements.
struct RenameStep {
    QString table;
    QString sql;
};
QVector<RenameStep> RenameSteps();

// changedvsindb: every reference to the old id moves to the new id in one transaction (rolled back
// on the first error, which names its table); the controllers whose fire alarm now names the new id
// are queued there too. Returns "OK" or "ERROR" + message; plansChanged tells whether plan rows
// moved.
QString changedvsindb(vessar::db::Session& session, const QString& oldId, const QString& newId, bool* plansChanged = nullptr);

// ---- the procedure --------------------------------------------------------------------------------

// The id of a list item: characters 2-18 of its text without colons.
QString ReplaceItemId(const QString& text);

struct ReplaceContext {
    std::function<vessar::db::Session&()> database; // default: the main connection
    ReplaceTaskRunner runTask;
    std::function<void(const QString& line)> log;   // a line of ListBox4
    std::function<void(bool busy)> busy;            // page and menu off, hourglass
    std::function<QString()> timeText;              // the current time in the long format
    QWidget* window = nullptr;
};

// "Начать процедуру замены контроллера". sourceIndex / targetIndex: the lists' positions (-1: none
// chosen). Returns true when every step succeeded.
bool ReplaceController(const QVector<ReplaceListItem>& items, int sourceIndex, int targetIndex, const ReplaceContext& ctx);

} // namespace vessar::devices
