/*
 * Plays one chosen IP camera at a time in a window that is kept and reused. open() finds or makes
 * the window and fills the list; starting a camera locks the choice and starts a timer, and either
 * the player's opened signal or the timeout unlocks it. The list position is the key to
 * everything: it indexes addresses and is remembered in startedCamera. Closing stops the stream
 * and resets this state but keeps the window.
 */
#include "video/ui/videomonitorwindow.h"

#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/videoplayer.h"
#include "session/dbconnections.h"
#include "video/ipcameras.h"
#include "video/log.h"
#include "platform/db/operatorerror.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace vessar::video {

VideoMonitorWindow::VideoMonitorWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // open() finds the existing window by this object name; with a different name here it would
    // make another window on each call.
    setObjectName(QStringLiteral("TForm35"));
    setWindowTitle(QStringLiteral("Видеомонитор"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(4, 4, 4, 4);
    cameraList = new QComboBox(bar);
    cameraList->setMinimumWidth(120);
    startButton = new QPushButton(QStringLiteral("Начать просмотр"), bar);
    h->addWidget(cameraList);
    h->addWidget(startButton);
    h->addStretch(1);
    v->addWidget(bar);
    player = new vessar::media::VideoPlayer(this);
    player->setObjectName(QStringLiteral("VideoPlayer"));
    v->addWidget(player, 1);
    startTimer = new QTimer(this);
    // The timer repeats, but both handlers stop it, so one attempt gives at most one timeout after
    // 10 seconds.
    startTimer->setInterval(10000);
    startTimer->setSingleShot(false);
    connect(startButton, &QPushButton::clicked, this, &VideoMonitorWindow::onStartViewing);
    connect(player, &vessar::media::VideoPlayer::opened, this, &VideoMonitorWindow::onOpened);
    connect(startTimer, &QTimer::timeout, this, &VideoMonitorWindow::onStartTimeout);
    setMinimumSize(185, 231);
    // The size must be set before the move, which uses half of it: 397x321 has its centre at
    // (198,160), so on an available area of 1920x1040 at the origin the window goes to (761,359).
    resize(397, 321);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void VideoMonitorWindow::loadCameras()
{
    cameraList->clear();
    addresses.clear();
    QVector<MonitorCamera> cameras;
    try {
        cameras = LoadMonitorCameras(vessar::session::pFIBDatabase1());
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcVideo) << "fb_cms not read:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось прочитать список IP-камер")), this);
    }
    // Caption and address are added in pairs, so a list position is valid for both; sorting or
    // filtering only one would play the wrong camera.
    for (const MonitorCamera& c : cameras) {
        cameraList->addItem(c.caption);
        addresses << c.url;
    }
    if (cameras.isEmpty()) {
        vessar::ui::message(QStringLiteral("IP-камеры не назначены."), QString(), vessar::ui::Icon::Information);
        return;
    }
    cameraList->setCurrentIndex(0);
}

VideoMonitorWindow* VideoMonitorWindow::open(QWidget* mainWindow)
{
    // Without a main window there is nothing to search, so each such call makes a new window.
    auto* window = mainWindow ? mainWindow->findChild<VideoMonitorWindow*>(QStringLiteral("TForm35"),
                                                                             Qt::FindDirectChildrenOnly)
                              : nullptr;
    if (!window) {
        window = new VideoMonitorWindow(mainWindow);
        window->loadCameras();
    }
    window->show();
    window->raise();
    return window;
}

void VideoMonitorWindow::setChoosing(bool on)
{
    cameraList->setEnabled(on);
    startButton->setEnabled(on);
}

void VideoMonitorWindow::onStartViewing()
{
    const int at = cameraList->currentIndex();
    // Position -1 means an empty list; a camera without an address is skipped silently.
    if (at < 0 || at >= addresses.size() || addresses.at(at).isEmpty())
        return;
    // Pressing start again for the camera already playing must not restart its stream; another
    // camera, or the same one once stopped, goes on.
    if (player->isPlaying() && at == startedCamera)
        return;
    player->setSource(addresses.at(at));
    player->play();
    startedCamera = at;
    setChoosing(false);
    startTimer->start();
}

void VideoMonitorWindow::onOpened()
{
    startTimer->stop();
    setChoosing(true);
}

void VideoMonitorWindow::onStartTimeout()
{
    // Stopped before the message, so the repeating timer cannot fire again while it is shown.
    startTimer->stop();
    setChoosing(true);
    if (!player->isPlaying())
        vessar::ui::message(QStringLiteral("Не удается подключиться к IP-камере."), QString(),
                            vessar::ui::Icon::Information, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
}

void VideoMonitorWindow::closeEvent(QCloseEvent* event)
{
    player->stop();
    // A timer left running would report a failed connection for a window already hidden.
    startTimer->stop();
    setChoosing(true);
    // -1 matches no list position, so the next start sets the source again whatever camera is
    // chosen.
    startedCamera = -1;
    hide();
    event->ignore();
}

} // namespace vessar::video
