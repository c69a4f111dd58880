#pragma once
// The per-user settings file settings.ini in the settings folder.
#include "platform/text/inifile.h"

#include <QString>

QString SettingsFilePath();
// The stored text, or the default when the file, section or key is missing.
QString ReadSettingString(const QString& section, const QString& key, const QString& def);
// Stores the text, creating file and section when missing; throws vessar::text::IniWriteError.
void WriteSettingString(const QString& section, const QString& key, const QString& value);
// "1" (as a number: "01" too) is on; anything else is off.
bool SettingIsOn(const QString& value);

// The [server] ip list after a successful login to host: that host first, then the other stored
// hosts in their order, without the host just used (compared exactly).
QString ServerListAfterLogin(const QString& storedList, const QString& host);
