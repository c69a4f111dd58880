#pragma once
// The program's entry sequence: settings folder, the move of an old settings file, the
// single-instance lock.
#include "session/applicationtitle.h"

#include <QString>

namespace vessar::app {

// The lock name with every backslash replaced by an underscore.
QString MakeMutexName(const QString& text);

// Takes the process-wide single-instance lock of that name. The lock is an advisory lock on a
// file in the runtime folder: it is held until the process ends (however it ends). Returns false
// when another process holds it, or when the lock cannot be made.
bool CreateInstanceMutex(const QString& name);

// The start-up's single-instance step: takes the lock of that name unless this process holds it
// already (a start-up run again in the same process, as the tests of the whole program do, is the
// same copy). False when another process holds it.
bool HoldInstanceLock(const QString& name);

// The per-user application-data folder of this system.
QString GetShellFolderPath();

// Step 4 of start-up: make (appData + "/Vessar/Client"), move programDir/settings.ini into it
// (reporting through the message seam) and return the folder that becomes SettingsDir (the
// program folder when the settings folder cannot be made).
QString PrepareSettingsFolder(const QString& programDir, const QString& appDataDir);

inline constexpr char kInstanceMutexName[] = "Vessar_access_control_program";
using vessar::session::kApplicationTitle;

} // namespace vessar::app
