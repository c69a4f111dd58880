#pragma once
// The section registry of the main window. The main window is a frame: the left menu chooses one
// of 26 sections, each shown on its own main panel in the middle of the window. The subsystem that
// owns a section registers how its panel is made and what runs each time the section is opened;
// the frame never names a subsystem. A section nobody registered shows its title only.
//
// A subsystem registers its sections before the main window is created (the program's entry
// calls each subsystem's registration routine), e.g.:
//
//   RegisterSection(Section::People, {
//       .createPanel = [](QWidget* parent) { return new PeoplePanel(parent); },
//       .load = [](QWidget* panel) { static_cast<PeoplePanel*>(panel)->OpenSection(); },
//   });
//   RegisterWindowHook(WindowHook::Created, [](QWidget* mainWindow) { ... });
//
// The frame gives every panel its documented objectName ("panel1_1", ...), whatever the factory
// set. The window hooks reach the frame's widgets through MainWindow's accessors (MainWindow::of
// the hook's argument), e.g. the pending-load button or the hot key Ctrl+Alt+F.
#include "mainwindow/section.h"

#include <functional>

class QWidget;

namespace vessar::mainwindow {

// What a subsystem supplies for its section.
struct SectionHandlers {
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

// Registers (or replaces) the section.
void RegisterSection(Section section, SectionHandlers handlers);
bool IsSectionRegistered(Section section);
// The registration, or nullptr.
const SectionHandlers* RegisteredSection(Section section);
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

} // namespace vessar::mainwindow
