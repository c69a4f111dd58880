#pragma once
// The left menu of the main window and the rules of navigation: the designed groups and items,
// what each operator type sees, the start section and the menu's auto-hide.
#include "mainwindow/section.h"

#include <QString>
#include <QVector>

#include <optional>
#include <set>

namespace vessar::mainwindow {

struct MenuItemDef {
    QString caption;
    Section section = Section::Devices;
    bool visibleAsDesigned = true;
};
struct MenuGroupDef {
    QString caption;
    bool visibleAsDesigned = true;
    QVector<MenuItemDef> items;
};
// The six groups of the left menu InspectorBar1 with their items, as designed.
const QVector<MenuGroupDef>& MenuLayout();

// The section a group opens when the operator opens it (group 0 -> 1, 1 -> 7, 2 -> 4, 3 -> 13,
// 4 -> 16, 5 -> 6) and the item selected afterwards (0; 1 for group 5).
std::optional<Section> GroupFirstSection(int group);
int GroupOpenItem(int group);

// What an operator sees: groups and items, the sections whose panel is switched off (marked "*"),
// and the start (group opened, section shown; blocked: the block panel is shown instead).
struct MenuPlan {
    QVector<bool> groupVisible;
    QVector<QVector<bool>> itemVisible;
    std::set<Section> blockedSections;
    int startGroup = 0;
    Section startSection = Section::Devices;
    bool startBlocked = false;
};
// operatorType 1..4; moduleUnitronik: the fire-panel journal item is shown; schemesForType2:
// [dops] dalmarsk2 is "1"; disableSection: [setup] disable_section (ignored for type 1).
MenuPlan PlanMenu(int operatorType, bool moduleUnitronik, bool schemesForType2, const QString& disableSection);

// The section whose panel [setup] disable_section marks for group g (1..6): 1, 7, 4, 13, 17, 6;
// nothing for other numbers.
std::optional<Section> DisabledGroupSection(int g);

// The left menu's auto-hide: the new width of the menu panel for the cursor position (x, y) in
// the window's client area, or nothing when it stays. Collapsed (width 1): opens to openWidth
// when 0 <= x <= 9 and 90 <= y <= clientHeight - 20. Open (2 or more): collapses to 1 when the
// cursor is outside 0 <= x <= openWidth, 90 <= y <= clientHeight - 20. openWidth is the menu's
// width: 180, or more where the captions need it at the current font.
constexpr int kMenuWidth = 180;
std::optional<int> MenuAutoHideWidth(int width, int x, int y, int clientHeight, int openWidth = kMenuWidth);

} // namespace vessar::mainwindow
