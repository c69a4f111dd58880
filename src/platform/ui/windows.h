#pragma once
// Questions about the program's top-level windows.
#include <QString>

namespace vessar::ui {

// True when a top-level window with exactly that objectName exists (shown or not).
bool isformopen(const QString& name);

} // namespace vessar::ui
