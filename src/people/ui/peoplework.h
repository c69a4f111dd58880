#pragma once
// Long people runs (export, import, photo import and export) off the user-interface thread: the
// work gets its own pair of connections and counts its progress; the window shows the count
// every few milliseconds and keeps painting while the caller waits for the end.
#include "platform/db/db.h"

#include <QString>

#include <atomic>
#include <functional>

class QWidget;

namespace vessar::ui {
class FileJob;
class JobControl;
} // namespace vessar::ui

namespace vessar::people {

using PeopleWork = std::function<void(vessar::db::Session& main, vessar::db::Session& image, std::atomic<int>& progress)>;

// Runs the work; returns the text of an error that ended it (a failed connection, a database
// error that escaped the work) after whatFailed, empty when it ran to its end. showProgress gets
// the count.
QString RunPeopleWork(const QString& whatFailed, const PeopleWork& work, const std::function<void(int)>& showProgress = {});

// A people run that writes a file, as a job of the owner's window (vessar::ui::FileJob): the work
// runs on a worker with its own pair of connections under the progress panel while the window and
// every other goes on, and returns the text of its failure (empty when it ran to its end). A
// database or other error that escapes it ends it with its text after whatFailed; the work stops
// early, leaving no file, by throwing PeopleJobStopped once the control says so. `done` runs on
// the window's thread unless the owner went first. Null when a job of the owner is still running.
struct PeopleJobStopped {};
using PeopleJobWork = std::function<QString(vessar::db::Session& main, vessar::db::Session& image, vessar::ui::JobControl& control)>;
vessar::ui::FileJob* StartPeopleJob(QWidget* owner, const QString& what, const QString& whatFailed, PeopleJobWork work,
                                    std::function<void(const QString& error, bool stopped)> done);

} // namespace vessar::people
