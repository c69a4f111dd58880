/*
 * Builds a small fixed-size splash window with a text-free bar, which the caller advances through
 * the public progressBar pointer.
 */
#include "app/ui/startupprogresswindow.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace vessar::app {

StartupProgressWindow::StartupProgressWindow(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TForm36"));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("ProgressBar"));
    // The five steps are the main window and the four print forms, as numbered in StartupWindow.
    progressBar->setRange(0, 5);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(progressBar);
    setFixedSize(360, 28);
    // Without a primary screen the window keeps its default position.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

} // namespace vessar::app
