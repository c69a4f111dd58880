#pragma once
// Long key runs off the user-interface thread: the work gets its own connection to the main
// database and reports its progress, which reaches the window by queued calls while the window
// keeps painting. The call returns when the work has ended.
#include "platform/db/db.h"

#include <QString>

#include <functional>

class QWidget;

namespace vessar::keys {

using KeyWork = std::function<void(vessar::db::Session& db, const std::function<void(int)>& progress)>;
// Runs the work and returns the text of an error that ended it before it could start (the
// connection failed), whatFailed first; errors inside the work are the work's to report.
QString RunKeyWork(const QString& whatFailed, const KeyWork& work, const std::function<void(int)>& onProgress, QWidget* context);

} // namespace vessar::keys
