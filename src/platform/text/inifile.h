#pragma once
// A small INI file reader/writer: sections in brackets, key=value lines, section and key names
// compared without regard to case. Every call opens the file, does its work and closes it again;
// nothing is cached. Files are UTF-8 on disk.
#include "platform/text/iniwriteerror.h"

#include <QString>

namespace vessar::text {

// The stored value, or the default when the file, the section or the key is missing.
QString iniRead(const QString& path, const QString& section, const QString& key, const QString& def);
// Stores the value, creating the file and the section when missing. Throws IniWriteError.
// ownerOnly: the file is (re)written with permissions for its owner only.
void iniWrite(const QString& path, const QString& section, const QString& key, const QString& value,
              bool ownerOnly = false);

} // namespace vessar::text
