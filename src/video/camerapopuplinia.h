#pragma once
// What the camera pop-ups and the journal's archive button need of the Linia video system, which
// its own part of this module supplies: the live pop-up of a stored camera and the Linia client on
// a camera's archive at a moment. Empty hooks open nothing (and say so in the log).
#include <QDateTime>
#include <QString>

#include <functional>

namespace vessar::video {

struct CameraPopupLinia {
    // The live pop-up of a stored camera (linia_cams id) closing after closeSeconds (0: stays
    // open); a camera without a server opens nothing.
    std::function<void(const QString& cameraId, int closeSeconds)> showLiniaCamera;
    // Starts the Linia client on the camera's archive at `when`; false when the camera is not in
    // linia_cams (the caller tells the operator).
    std::function<bool(const QString& cameraId, const QDateTime& when)> startLiniaArchiveAt;
};
CameraPopupLinia& cameraPopupLinia();

} // namespace vessar::video
