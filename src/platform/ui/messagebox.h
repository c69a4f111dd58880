#pragma once
// The real boxes behind the message seam (platform/dialogs/messages.h): QMessageBox with the
// Russian button texts and the Qt file dialogs. The application installs them at start.
namespace vessar::ui {

void InstallMessageBoxes();

} // namespace vessar::ui
