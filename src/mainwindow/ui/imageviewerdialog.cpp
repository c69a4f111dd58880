/*
 * Shows a picture modally in one reused window with its size and zoom in a status bar. ShowPicture
 * assigns the picture and runs the dialog; the show event then resets the zoom and fills the
 * labels. Later zoom changes reach the zoom label through the view's zoomChanged signal.
 */
#include "mainwindow/ui/imageviewerdialog.h"

#include "mainwindow/ui/imagezoomview.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace vessar::mainwindow {

ImageViewerDialog::ImageViewerDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form28"));
    setWindowTitle(QStringLiteral("Просмотр   [ESC — закрыть]"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 700);
    imageView = new ImageZoomView(this);
    imageView->setObjectName(QStringLiteral("ImageEnView1"));
    infoBar = new QStatusBar(this);
    infoBar->setObjectName(QStringLiteral("StatusBar1"));
    infoBar->setSizeGripEnabled(false);
    sizeLabel = new QLabel(infoBar);
    sizeLabel->setFixedWidth(80);
    zoomLabel = new QLabel(infoBar);
    zoomLabel->setFixedWidth(50);
    infoBar->addWidget(sizeLabel);
    infoBar->addWidget(zoomLabel);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(imageView, 1);
    lay->addWidget(infoBar);
    connect(imageView, &ImageZoomView::zoomChanged, this, &ImageViewerDialog::updateZoomText);
}

ImageViewerDialog* ImageViewerDialog::instance(QWidget* owner)
{
    // Cleared by Qt if the dialog is destroyed with its owner, so a dangling pointer is not
    // reused; the owner counts only when the window is created.
    static QPointer<ImageViewerDialog> w;
    if (!w)
        w = new ImageViewerDialog(owner);
    return w;
}

bool ImageViewerDialog::ShowPicture(const QPixmap& picture, QWidget* owner)
{
    if (picture.isNull())
        return false;
    ImageViewerDialog* w = instance(owner);
    // Must come before exec(), because onShow reads the picture's size while the window is being
    // shown. exec() returns only once the viewer is closed.
    w->imageView->setPicture(picture);
    w->exec();
    return true;
}

void ImageViewerDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window; reacting to them would throw away the user's zoom.
    if (!e->spontaneous())
        onShow();
}

void ImageViewerDialog::onShow()
{
    // The window is reused, so the zoom left from the previous picture is reset here.
    imageView->setZoom(100.0);
    const QPixmap& p = imageView->picture();
    sizeLabel->setText(QStringLiteral("%1 x %2").arg(p.width()).arg(p.height()));
    updateZoomText(imageView->zoom());
}

void ImageViewerDialog::updateZoomText(double percent)
{
    // Rounded for display only: one step in from 125 gives 156.25, shown as "156 %".
    zoomLabel->setText(QStringLiteral("%1 %").arg(std::lround(percent)));
}

void ImageViewerDialog::keyPressEvent(QKeyEvent* e)
{
    // The window closes when Esc is released, not when it is pressed.
    if (e->key() == Qt::Key_Escape) {
        // Not passed on, since QDialog would reject the dialog on the press already.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void ImageViewerDialog::keyReleaseEvent(QKeyEvent* e)
{
    // A held key can produce auto-repeat releases; only the real one closes the window.
    if (e->key() == Qt::Key_Escape && !e->isAutoRepeat()) {
        close();
        return;
    }
    QDialog::keyReleaseEvent(e);
}

} // namespace vessar::mainwindow
