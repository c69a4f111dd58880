#pragma once
// Group operations on controllers: switching all controllers (or those of a tree section and its
// subsections) to one mode, or requesting a full load for all of them, with one result line per
// controller.
#include "platform/db/db.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

namespace vessar::devices {

enum class GroupOperation : int { FullLoad = 1, ModeControl = 2, ModeOpen = 3, ModeClosed = 4 };

// The label of the window: "Полная загрузка", "Режим "Контроль"", ...
QString GroupOperationTitle(GroupOperation op);
// The mode value sent and stored for a mode operation (operation - 2).
int GroupOperationMode(GroupOperation op);

// "setstat|" + id + "|" + mode as two hexadecimal digits; sent with the command code 27 so that
// the controller-update wait follows it.
QString SetStatCommandText(const QString& id, int mode);
inline constexpr int kSetStatCommandCode = 27;

// One controller of the work list.
struct dvsforload {
    QString id;
    QString name;
    int rel = 0;
    int kcap = 0;
    int tpn = 0;
};

// The controllers in a state below 3, all of them (section 0, by id) or those of the section and
// every section below it (the section id bound), less those the operator may not act on: an
// observer (type 3) loses those of its first and third observer lists, any other operator with
// AllowedDevices keeps only those. Throws DbError.
QVector<dvsforload> LoadGroupWorkList(vessar::db::Session& session, qint64 sectionId);

// The message shown when the work list is empty, with its caption.
std::pair<QString, QString> EmptyWorkListMessage(GroupOperation op);

// The key count of every controller that holds keys (id -> count), counted as
// ControllerKeyCount does, in two grouped statements. Throws DbError.
QHash<QString, qint64> ControllerKeyCounts(vessar::db::Session& session);

// Reporting of a group run: a result line, and the progress after each controller.
struct GroupRunSink {
    std::function<void(const QString& line)> line;
    std::function<void(int done)> progress;
    std::function<QString()> timeText; // the current time as the lines show it
};

// The time of a result line: the current time in the long time format.
QString GroupLineTime();

// The mode change of every controller in turn: "setstat|id|MM" with command code 27, waiting for
// each controller; "01" stores the new stat.
void RunGroupModeChange(vessar::db::Session& session, GroupOperation op, const QVector<dvsforload>& list,
                        const GroupRunSink& sink);
// The full-load requests: a controller already loading is left as it is, one whose keys do not
// fit (capacity without the CAN step) is refused, the others get rel 2. Returns how many were
// requested. Throws DbError.
int RunGroupFullLoad(vessar::db::Session& session, const QVector<dvsforload>& list, const GroupRunSink& sink);

} // namespace vessar::devices
