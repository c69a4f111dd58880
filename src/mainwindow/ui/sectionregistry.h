#pragma once
// The section registry of the main window. The main window is a frame: the left menu chooses one
// of 26 sections, each shown on its own main panel in the middle of the window. The subsystem that
// owns a section registers how its panel is made and what runs each time the section is opened;
// the frame never names a subsystem. A section nobody registered shows its title only.
//
// A subsystem registers its sections before the main window is created (the program's entry
// calls each subsystem's registration routine), e.g.:
//
//   sections::RegisterSection(7, {
//       .createPanel = [](QWidget* parent) { return new PeoplePanel(parent); },
//       .load = [](QWidget* panel) { static_cast<PeoplePanel*>(panel)->OpenSection(); },
//   });
//   sections::RegisterWindowHook(sections::WindowHook::Created, [](QWidget* mainWindow) { ... });
//
// The frame gives every panel its documented objectName ("panel1_1", ...), whatever the factory
// set. The window hooks reach the frame's widgets through MainWindow's accessors (MainWindow::of
// the hook's argument), e.g. the pending-load button or the hot key Ctrl+Alt+F.
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class QWidget;

namespace sections {

inline constexpr int kSectionCount = 26;

// The documented objectName of the main panel of section 1..26 ("panel1_1", "Panel5_2", ...);
// empty for other numbers.
QString MainPanelName(int section);
// The section's title: the caption of its menu item ("Устройства", ...).
QString SectionTitle(int section);

struct Section {
    // Makes the section's main panel as a child of `parent` (the frame's mainpanel). Called once,
    // while the main window is created, after the window's state (mainwindow_state.h) is filled.
    std::function<QWidget*(QWidget* parent)> createPanel;
    // The section loader: runs each time the section is opened from the menu (the panel is
    // already visible). Errors it throws are shown to the operator by the frame.
    std::function<void(QWidget* panel)> load;
    // Runs before the operator leaves this section by the menu while its panel is visible (for
    // example to ask about unsaved changes). Navigation continues afterwards.
    std::function<void(QWidget* panel)> beforeLeave;
};

// Registers (or replaces) the section. Numbers outside 1..26 are ignored.
void RegisterSection(int section, Section def);
bool IsSectionRegistered(int section);
// The registration, or nullptr.
const Section* RegisteredSection(int section);
// Forgets every section and hook (tests).
void ClearRegistry();

// Moments of the main window's life at which subsystems do their part.
enum class WindowHook {
    Created, // every panel exists, the window is not shown yet (fills widgets of several sections)
    Shown,   // after the start section was opened, before the timers start (saved layouts, plans)
    Closing, // the operator confirmed the close: links, windows and threads of the subsystem end
};
// Hooks of one kind run in registration order with the main window as argument. An exception of
// a Created or Shown hook reaches the caller (the frame reports it); Closing hooks all run, their
// errors are ignored.
void RegisterWindowHook(WindowHook when, std::function<void(QWidget* mainWindow)> hook);
void RunWindowHooks(WindowHook when, QWidget* mainWindow);

// ---- The left menu and the rules of navigation ----------------------------------------------

struct MenuItemDef {
    QString caption;
    int section = 0;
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
int GroupFirstSection(int group);
int GroupOpenItem(int group);

// What an operator sees: groups and items, the sections whose panel is switched off (marked "*"),
// and the start (group opened, section shown; blocked: the block panel is shown instead).
struct MenuPlan {
    QVector<bool> groupVisible;
    QVector<QVector<bool>> itemVisible;
    QSet<int> blockedSections;
    int startGroup = 0;
    int startSection = 1;
    bool startBlocked = false;
};
// operatorType 1..4; moduleUnitronik: the fire-panel journal item is shown; schemesForType2:
// [dops] dalmarsk2 is "1"; disableSection: [setup] disable_section (ignored for type 1).
MenuPlan PlanMenu(int operatorType, bool moduleUnitronik, bool schemesForType2, const QString& disableSection);

// The section whose panel [setup] disable_section marks for group g (1..6): 1, 7, 4, 13, 17, 6;
// 0 for other numbers.
int DisabledGroupSection(int g);

// The left menu's auto-hide: the new width of the menu panel for the cursor position (x, y) in
// the window's client area, or nothing when it stays. Collapsed (width 1): opens to 180 when
// 0 <= x <= 9 and 90 <= y <= clientHeight - 20. Open (2 or more): collapses to 1 when the cursor is
// outside 0 <= x <= 180, 90 <= y <= clientHeight - 20.
std::optional<int> MenuAutoHideWidth(int width, int x, int y, int clientHeight);

} // namespace sections
