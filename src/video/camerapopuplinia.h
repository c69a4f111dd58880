#pragma once
// What the camera pop-ups and the journal's archive button need of the Linia video system, which
// its own part of this module supplies: the live window of a camera and the start of the Linia
// client on the archive. Empty hooks open nothing.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace vessar::video {

struct CameraPopupLinia {
    // makeliniawindow: stream address, login, password, caption, camera id, close seconds.
    std::function<void(const QString& address, const QString& login, const QString& pass, const QString& caption,
                        const QString& cameraId, int closeSeconds)>
        makeLiniaWindow;
    // The camera's stream address from its server, port2 and videouri.
    std::function<QString(const QString& server, const QString& port2, const QString& videouri)> liniaStreamAddress;
    // Starts the Linia client with the argument list (a failure is reported by the starter).
    std::function<void(const QStringList& arguments)> startLiniaClient;
};
CameraPopupLinia& cameraPopupLinia();

// The Linia client's arguments for a camera's archive at a moment: -s server -l login [--pwd
// password] -c idx -t "yyyy-MM-dd hh:mm:ss" -a, each value its own argument.
QStringList LiniaArchiveArguments(const QString& server, const QString& login, const QString& pass, const QString& idx,
                                  const QDateTime& when);

} // namespace vessar::video
