#pragma once
// Runs one write of the key directory for a window: a refusal or a database error is shown as the
// operator's error message, a queued change refreshes the pending-load state. True when the write
// was done.
#include "keys/keychanges.h"

#include <functional>

class QWidget;

namespace vessar::keys {

// whatFailed ("Ключ не сохранен") comes before a database error's cause.
bool RunKeyWrite(const QString& whatFailed, const std::function<KeyWriteResult()>& write, QWidget* parent);

} // namespace vessar::keys
