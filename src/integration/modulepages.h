#pragma once
// The pages of "Модули и интеграция": which outside system each page serves, the fb_min switch
// behind its check box, and what each page's table shows (FillModulesSection's reading). The
// switch rows are written here too, for every page's save.
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace vessar::db { class Session; }
namespace vessar::session { struct WorkstationState; }

namespace vessar::integration {

// Pager order of AdvOfficePager19.
enum class ModulePage { Linia = 0, Smartec, Abbyy, Trassir, PassVis, Unitronik, Hikvision, Dahua, Uface, Tank };
inline constexpr int kModulePageCount = 10;

struct ModulePageInfo {
    QString caption;   // the page's tab text
    QString key;       // fb_min.name
    QString checkBox;  // objectName of the switch box
    QString checkText; // its caption
    QString grid;      // objectName of the page's table (empty: the Unitronik tree page)
};
const ModulePageInfo& PageInfo(ModulePage page);

bool ModuleSwitch(const vessar::session::WorkstationState& ws, ModulePage page);
void SetModuleSwitch(vessar::session::WorkstationState& ws, ModulePage page, bool on);

bool IsTerminalPage(ModulePage page);

// The table layout of a page: every column's title (empty for hidden ones) and the hidden columns.
struct PageColumns {
    QStringList titles;
    QVector<int> hidden;
};
PageColumns PageLayout(ModulePage page);

// The rows a page's table shows, in the order of its query, each with all its columns (hidden
// ones too). A terminal page whose table does not exist yet has none. Throws DbError.
QVector<QStringList> ReadPageRows(vessar::db::Session& db, ModulePage page);

// The Unitronik objects as the page keeps them: id&&parent&&name&&tip|| per row of `unitronik`.
QString ReadUnitronikText(vessar::db::Session& db);

// One page's save of its switch: the row of `key` replaced by one with act 1/0 (and dop1 when
// given), in one transaction, so that a failed write leaves the switch as it was. Throws DbError.
void SaveModuleSwitch(vessar::db::Session& db, const QString& key, bool on, std::optional<QString> dop1 = {});
// The same two statements inside the caller's transaction (a page that saves its rows with it).
void SaveModuleSwitchRows(vessar::db::Session& db, const QString& key, bool on, std::optional<QString> dop1 = {});

// ---- the Unitronik object tree -------------------------------------------------------------

struct UnitronikRecord {
    int id = 0;
    int parent = 0;
    QString name;
    int tip = 0;
};
// The records of an object list text: "||" between records, "&&" between the four fields; a
// record without exactly four fields is left out, a field that is not a number counts as 0.
QVector<UnitronikRecord> ParseUnitronikText(const QString& text);

struct UnitronikNode {
    UnitronikRecord record;
    int parentNode = -1; // index in the node list, -1 for a top node
    int picture = -1;    // top node 76; type 2 -> 46, 25 -> 0, 26 -> 1, other types none
};
struct UnitronikTree {
    bool complete = false;         // every record found its place
    QVector<UnitronikNode> nodes;  // in the order they were placed (a parent before its children)
};
// Places the records as the tree is built: repeatedly the first pending record that is a top
// node or whose parent is already placed (under the first node of that id); a placed record's slot
// takes the last pending record. Records whose parent never appears leave the tree incomplete.
UnitronikTree BuildUnitronikTree(const QString& text);

} // namespace vessar::integration
