#pragma once
// Starting the Linia client (observer.exe) with its arguments: the path from [linia] observer,
// else asked of the operator; the client runs on its own and is not watched.
#include <QDateTime>
#include <QStringList>

class QWidget;

namespace vessar::video {

enum class ObserverPathSave {
    WhenChanged,    // a path found anew is remembered whenever it differs
    WhenUnset,      // only when no path was remembered before
};

// Returns false when no client file was found (the operator was told). A found file that fails
// to start is reported too, but counts as found.
bool StartLiniaClient(QWidget* parent, const QStringList& arguments, ObserverPathSave save = ObserverPathSave::WhenChanged);
// The archive of a stored camera by its id; a camera not in linia_cams does nothing.
void ShowLiniaArchive(QWidget* parent, const QString& cameraId);
// The archive of a stored camera at an event's time; false when the camera is not in linia_cams
// (the caller tells the operator). A camera that cannot be read is reported here.
bool StartLiniaArchiveAt(QWidget* parent, const QString& cameraId, const QDateTime& when);

} // namespace vessar::video
