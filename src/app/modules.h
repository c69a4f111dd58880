#pragma once
// Every part of the program registers itself here: the sections of the main window, the services
// the modules lend one another, the window hooks and the start-up windows. The program calls it
// once before the login window; the tests that build the whole program call it too, so that what
// they build is what the operator gets.
namespace vessar::app {

// Registers every module. Runs once per process: later calls do nothing (the hooks of the main
// window would otherwise run twice).
void RegisterModules();

} // namespace vessar::app
