/*
 * Shows a Linia camera in a pop-up window of its own. ShowLiniaCamera reads the stream's address
 * and credentials from the database and hands them to ShowLiniaWindow, which reuses the camera's
 * open window or builds a new one with a player and a close timer. No list of windows is kept: a
 * window is found again by the object name made from its camera id, so creation and lookup must
 * share WindowName.
 */
#include "video/ui/liniawindow.h"

#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/videoplayer.h"
#include "platform/ui/windows.h"
#include "session/dbconnections.h"
#include "video/liniacameras.h"
#include "video/log.h"
#include "platform/db/operatorerror.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace vessar::video {

namespace {

QString WindowName(const QString& cameraId)
{
    return QStringLiteral("lwind_") + cameraId;
}

// At 0 or below nothing changes, so a countdown already running goes on. Above 0 it begins anew: a
// window opened for 30 seconds and requested again after 25 with a value of 10 closes 10 seconds
// after the second request.
void RestartCloseTimer(QWidget* window, int closeSeconds)
{
    if (closeSeconds <= 0)
        return;
    if (auto* timer = window->findChild<QTimer*>(QStringLiteral("closetimer"))) {
        timer->stop();
        timer->setInterval(closeSeconds * 1000);
        timer->start();
    }
}

} // namespace

// With a main window only its direct children are searched, which is where ShowLiniaWindow puts a
// pop-up that has an owner. Without one the search covers the application's top-level windows.
QWidget* FindLiniaWindow(QWidget* mainWindow, const QString& cameraId)
{
    const QString name = WindowName(cameraId);
    if (mainWindow)
        return mainWindow->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name)
            return w;
    }
    return nullptr;
}

QWidget* ShowLiniaWindow(QWidget* mainWindow, const QString& address, const QString& login, const QString& password,
                         const QString& caption, const QString& cameraId, int closeSeconds)
{
    if (QWidget* open = FindLiniaWindow(mainWindow, cameraId)) {
        RestartCloseTimer(open, closeSeconds);
        return open;
    }
    auto* window = new QWidget(mainWindow, Qt::Window | Qt::WindowStaysOnTopHint);
    window->setObjectName(WindowName(cameraId));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, QColor(243, 245, 249));
    window->setPalette(pal);
    window->setAutoFillBackground(true);
    auto* lay = new QVBoxLayout(window);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* player = new vessar::media::VideoPlayer(window);
    player->setObjectName(QStringLiteral("VideoPlayer"));
    player->setKeepAspect(true);
    player->setSource(address);
    player->setCredentials(login, password);
    lay->addWidget(player);
    QObject::connect(player, &vessar::media::VideoPlayer::lost, window,
                     [cameraId](const QString& why) { qCInfo(lcVideo) << "Linia camera" << cameraId << why; });
    auto* timer = new QTimer(window);
    timer->setObjectName(QStringLiteral("closetimer"));
    timer->setInterval(closeSeconds * 1000);
    // A QTimer repeats unless told otherwise, so it is stopped before the close. The close also
    // frees the window, and the timer goes with it as its child.
    QObject::connect(timer, &QTimer::timeout, window, [window, timer] {
        timer->stop();
        window->close();
    });
    window->resize(640, 480);
    const QRect around = mainWindow ? mainWindow->frameGeometry()
                                    : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                        : QRect(0, 0, 640, 480));
    // Takes half of the 640 x 480 size from the centre: a main window covering 1920 x 1080 from
    // (0, 0) has its centre at (959, 539), so the pop-up goes to (639, 299).
    window->move(around.center() - QPoint(320, 240));
    vessar::ui::ShowWithoutTakingFocus(window);
    player->play();
    if (closeSeconds > 0)
        timer->start();
    return window;
}

QWidget* ShowLiniaCamera(QWidget* mainWindow, const QString& cameraId, int closeSeconds)
{
    std::optional<LiniaCameraStream> camera;
    try {
        camera = LoadLiniaCameraStream(vessar::session::pFIBDatabase1(), cameraId);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcVideo) << "Linia camera" << cameraId << "not read:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось прочитать камеру СВН Линия")), mainWindow);
        return nullptr;
    }
    if (!camera)
        return nullptr;
    return ShowLiniaWindow(mainWindow, camera->address, camera->login, camera->password, camera->name, cameraId,
                           closeSeconds);
}

} // namespace vessar::video
