#pragma once
// The section tree of the devices section: the sections of FB_DVS_TREE, the controllers filed in
// them (fb_dvs.group_id), the section commands (create, delete, rename) and the move of a
// controller, each as one unit of work; the path of a controller through its sections; the plan
// editor's cascading menu of sections and controllers; the replacement page's controller lists.
#include "platform/db/db.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace vessar::devices {

// One node of the tree.
struct TVSTDvsRecord {
    QString name;
    QString dvsId;        // controller id; empty for a section and the top node
    qint64 sectionId = 0; // 0 for a controller and the top node
    qint64 parentId = 0;
    bool hasDvs = false;
    bool hasDir = false;
    bool loaded = false;
    quint8 vtype = 0;

    bool isController() const { return !dvsId.isEmpty(); }
    bool isTop() const { return dvsId.isEmpty() && sectionId == 0; }
    // A section shows an expand button before it is loaded when either flag is set.
    bool mayHaveChildren() const { return !isController() && (hasDvs || hasDir); }
};

inline constexpr char kTreeTopName[] = "ОРГАНИЗАЦИЯ";
inline constexpr int kSectionNameMax = 100;

// The top node "ОРГАНИЗАЦИЯ" (loaded).
TVSTDvsRecord TreeTopNode();

// The children of a section (0 = the top node): its subsections, then the visible controllers
// filed in it (group_id 0 or NULL for the top), in no order (SortedTreeNodes orders them).
// Throws DbError.
QVector<TVSTDvsRecord> LoadSectionChildren(vessar::db::Session& session, qint64 sectionId);

// Order of nodes under one parent: sections before controllers; within a kind by name, letter
// case ignored, in the locale's order.
bool TreeNodeLess(const TVSTDvsRecord& a, const TVSTDvsRecord& b);
// The nodes in that order, equal ones keeping theirs (each name's collation key made once).
QVector<TVSTDvsRecord> SortedTreeNodes(const QVector<TVSTDvsRecord>& nodes);

// Node pictures: 0 controller, 3 CAN controller, 2 open section, 1 closed section (and the top).
int TreeNodePicture(const TVSTDvsRecord& node, bool expanded);

// ---- Section commands (each in one transaction; DbError leaves the tables as they were) ------

// A new section named `name` (trimmed; at most 100 characters) under `parentId`; sets the
// parent's HASDIR when it is a real section. Returns the new id (MakeTimeId).
qint64 CreateSection(vessar::db::Session& session, const QString& name, qint64 parentId);

enum class SectionDeleteResult { Deleted, IsTop, NotEmpty };
// Deletes an empty section (no subsection, no controller, also none hidden from the operator)
// and clears its parent's HASDIR when that was its last subsection.
SectionDeleteResult DeleteSection(vessar::db::Session& session, qint64 sectionId, qint64 parentId);
// Renames a section (name trimmed, at most 100 characters).
void RenameSection(vessar::db::Session& session, qint64 sectionId, const QString& name);

// Files a controller under another section: sets the target's HASDVS and clears the old
// section's HASDVS when no controller is left there. Returns whether the target's flag was clear
// (its node must then be read again).
bool MoveControllerToSection(vessar::db::Session& session, const QString& dvsId, qint64 fromSection,
                             qint64 toSection);
// Whether a drop of a controller on a node is accepted: a section other than the top node and the
// controller's present section.
bool DropAccepted(const TVSTDvsRecord& dragged, const TVSTDvsRecord& target);

// The ids of the sections that lead to the controller, from its own section upwards (empty when
// it lies directly under the top node).
QVector<qint64> ControllerSectionPath(vessar::db::Session& session, const QString& dvsId);
// "{id}{section}{section}..." as the walk to a controller matches nodes against.
QString ControllerPathText(const QString& dvsId, const QVector<qint64>& sections);

// ---- The plan editor's menu of sections and controllers ---------------------------------------

// One item of the cascading menu. Sections have tag 2 and picture 1 (hint: their id when they
// hold something, so that they open as a submenu); controllers tag 1, picture 0, hint the id;
// the sub-devices of a control board ("D1".."D16") the number as tag and id + "_" + number as
// hint.
struct PlanMenuItem {
    QString caption;
    QString hint;
    int tag = 0;
    int picture = -1;
    bool enabled = true;
    bool submenu = false;              // a section that fills itself when opened
    bool placesController = false;     // the plan editor's placing handler
    bool placesSubDevice = false;      // the plan editor's sub-device placing handler
    QVector<PlanMenuItem> children;    // the sub-devices of a control board
};

// The items under the menu item whose hint is `hint` (empty: the top level; a hint whose length
// is not 13 gives nothing). `onPlans` is the list of controllers already on the plans
// ("[id]..."); `subIconExists` tells whether picture "plan_cpico" + id + "_" + n exists.
// Throws DbError.
QVector<PlanMenuItem> N71Click(vessar::db::Session& session, const QString& hint, const QString& onPlans,
                               const std::function<bool(const QString& id, int n)>& subIconExists);

// ---- The replacement page ---------------------------------------------------------------------

struct ReplaceListItem {
    QString text;  // "[" + display id + "] " + name
    QString id;
    int tpn = 0;
};
// Controllers with a 12-character id whose model code (characters 5-6) is "3B" or "3A", by name.
QVector<ReplaceListItem> FillReplaceControllerList(vessar::db::Session& session);

} // namespace vessar::devices
