#pragma once
// The live controller state poll: the state and inputs of the controllers the operator looks at,
// read in one query per tick, and the decisions the views take from them (the property pages of
// the chosen controller, the pictures of the live plan icons).
#include "platform/db/db.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace vessar::devices {

struct PolledState {
    QString id;
    int stat = 0;
    int ctr = 0;
};

// "SELECT id,stat,ctr FROM fb_dvs WHERE id IN (...) ORDER by name" with every id bound. Nothing
// for an empty list. Throws DbError.
QVector<PolledState> PollControllers(vessar::db::Session& session, const QStringList& ids);
// The controllers of a live plan page that exist in fb_dvs (plan index bound). Throws DbError.
QVector<PolledState> PollPlanControllers(vessar::db::Session& session, int planIndex);

// What the property pages of the chosen controller do after a state change.
enum class PageAction {
    None,
    EnablePages,    // addresses and scheme membership enabled, Panel11 and Panel14 hidden
    DisablePages,   // the reverse; Panel11 and Panel14 shown
    CanOnline,      // CAN: "MAC адрес" labels enabled, Panel11 hidden, Panel14 shown
    CanOffline,     // CAN: labels disabled, Panel11 shown, Panel14 hidden
};
// One rule for the table and the tree: a CAN controller is online in state 5 ("включен"); any
// other controller has its pages enabled in states 0-2 (only when Panel11 covers them now) and
// disabled above 2 (only when Panel11 is hidden).
PageAction PageActionForState(const QString& id, int stat, bool panel11Shown);

// The picture of a live plan icon and its state word.
struct PlanIconChange {
    QString picture; // "Image_lib", "image_lib_sec", ... (the main window's picture names)
    QString word;    // "control", "controlsec", "open", ..., "active", or empty
};
// The change of one icon for a polled state, or nothing when it keeps its picture. The guarded
// pictures are given on every tick; the others only when the state word changes.
std::optional<PlanIconChange> PlanIconDecision(const QString& id, int stat, int ctr, const QString& currentWord);

// Rows of the table in view: from the top row to top + (client height - header height) / row
// height + 1, not beyond the last row. Returns first and last data row (last < first: none).
std::pair<int, int> RowsInView(int topRow, int clientHeight, int headerHeight, int rowHeight, int lastRow);

// How the live plans take the icon changes; the plan editor's module sets it. Given the ids on
// the shown plan page, it returns each icon's current state word (empty entries for missing
// icons are left out) and applies changes.
struct PlanIconHooks {
    std::function<int()> activePlanTag;                    // 0: the page is not polled
    std::function<int()> activePlanIndex;
    std::function<std::optional<QString>(const QString& id)> iconWord; // nothing: no icon
    std::function<void(const QString& id, const PlanIconChange& change)> applyIcon;
};
PlanIconHooks& planIconHooks();

// One tick of the monitoring view through the hooks: reads the active plan's controllers and
// applies the icon changes. False when the page is not polled. Throws DbError.
bool PollLivePlan(vessar::db::Session& session);

} // namespace vessar::devices
