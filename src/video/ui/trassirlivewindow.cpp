/*
 * Plays one Trassir stream in a self-closing window. The constructor prepares the player and
 * starts the countdown, the first showEvent starts playback, and closeEvent stops both, whether
 * the operator or the timer closed the window. A caller that wants one window per camera must ask
 * find() first and call restartCloseTimer on a hit, because the constructor does not look for an
 * existing window.
 */
#include "video/ui/trassirlivewindow.h"

#include "platform/ui/videoplayer.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace vessar::video {

TrassirLiveWindow::TrassirLiveWindow(const QString& guid, const QString& caption, const QUrl& source, int closeSeconds,
                                     QWidget* centreOn)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), m_source(source)
{
    setObjectName(windowName(guid));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(243, 245, 249));
    setPalette(pal);
    setAutoFillBackground(true);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_player = new vessar::media::VideoPlayer(this);
    m_player->setKeepAspect(true);
    m_player->setSource(source.toString());
    lay->addWidget(m_player);
    resize(640, 480);
    // The centre of the 640 x 480 rectangle is (319, 239), so resize() has to come before this.
    if (centreOn)
        move(centreOn->geometry().center() - rect().center());
    m_closeTimer = new QTimer(this);
    m_closeTimer->setObjectName(QStringLiteral("closetimer"));
    m_closeTimer->setSingleShot(true);
    m_closeTimer->setInterval(closeSeconds * 1000);
    connect(m_closeTimer, &QTimer::timeout, this, [this] {
        m_closeTimer->stop();
        close();
    });
    if (closeSeconds > 0)
        m_closeTimer->start();
}

// A show event can come more than once, for example after the window was minimised; m_started
// keeps the stream from being started again.
void TrassirLiveWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_started) {
        m_started = true;
        m_player->play();
    }
}

void TrassirLiveWindow::closeEvent(QCloseEvent* e)
{
    m_closeTimer->stop();
    m_player->stop();
    QWidget::closeEvent(e);
}

// A closed window is hidden at once but deleted a little later, so hidden ones are passed over.
// That also holds for a window not shown yet.
TrassirLiveWindow* TrassirLiveWindow::find(const QString& guid)
{
    const QString name = windowName(guid);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* live = qobject_cast<TrassirLiveWindow*>(w); live && live->objectName() == name && !live->isHidden())
            return live;
    return nullptr;
}

void TrassirLiveWindow::restartCloseTimer(int closeSeconds)
{
    if (closeSeconds <= 0)
        return;
    m_closeTimer->stop();
    m_closeTimer->setInterval(closeSeconds * 1000);
    m_closeTimer->start();
}

} // namespace vessar::video
