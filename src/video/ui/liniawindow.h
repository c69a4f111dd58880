#pragma once
// The pop-up windows of Linia cameras ("lwind_" + camera id): at most one per camera, playing the
// camera's MJPEG stream, closed by the operator or after a number of seconds. The camera bindings
// of live events use ShowLiniaCamera with the binding's close time.
#include <QString>

class QWidget;

namespace vessar::video {

// Opens the pop-up for a stream, or, when the camera's window is open already, only restarts its
// close timer (closeSeconds above 0). closeSeconds 0 leaves the window open until closed.
// mainWindow centres the window and owns it (may be null). Returns the window.
QWidget* ShowLiniaWindow(QWidget* mainWindow, const QString& address, const QString& login, const QString& password,
                         const QString& caption, const QString& cameraId, int closeSeconds);
// The live pop-up of a stored camera by its id; a camera not in linia_cams does nothing (null).
// Database errors are shown to the operator.
QWidget* ShowLiniaCamera(QWidget* mainWindow, const QString& cameraId, int closeSeconds = 0);
// The open pop-up of a camera, or null.
QWidget* FindLiniaWindow(QWidget* mainWindow, const QString& cameraId);

} // namespace vessar::video
