#pragma once
// Long people runs (export, import, photo import and export) off the user-interface thread: the
// work gets its own pair of connections and counts its progress; the window shows the count
// every few milliseconds and keeps painting while the caller waits for the end.
#include "platform/db/db.h"

#include <QString>

#include <atomic>
#include <functional>

namespace vessar::people {

using PeopleWork = std::function<void(vessar::db::Session& main, vessar::db::Session& image, std::atomic<int>& progress)>;

// Runs the work; returns the text of an error that ended it (a failed connection, a database
// error that escaped the work) after whatFailed, empty when it ran to its end. showProgress gets
// the count.
QString RunPeopleWork(const QString& whatFailed, const PeopleWork& work, const std::function<void(int)>& showProgress = {});

} // namespace vessar::people
