#pragma once
// The " СВН Trassir" page of "Модули и интеграция": the camera register's buttons (add, edit,
// delete, view), the row states and their colours, and the save of switch and register in one
// transaction.
#include "integration/modulepages.h"

namespace vessar::integration { class ModulesSectionPanel; }

namespace vessar::video {

class TrassirCameraWindow;

// Registers the page's extension (from the module's register routine).
void RegisterTrassirPage();

// The page's handlers, reachable for tests through the panel.
void onAddTrassirCamera(vessar::integration::ModulesSectionPanel& panel);
void onEditTrassirCamera(vessar::integration::ModulesSectionPanel& panel);
void onDeleteTrassirCamera(vessar::integration::ModulesSectionPanel& panel);
void onViewTrassirCamera(vessar::integration::ModulesSectionPanel& panel);
void saveTrassirRegister(vessar::integration::ModulesSectionPanel& panel);
// The register window of the panel (made on first use).
TrassirCameraWindow* trassirCameraWindow(vessar::integration::ModulesSectionPanel& panel);

} // namespace vessar::video
