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

ImageViewerDialog::ImageViewerDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form28"));
    setWindowTitle(QStringLiteral("Просмотр   [ESC — закрыть]"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 700);
    ImageEnView1 = new ImageZoomView(this);
    ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setFixedWidth(80);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setFixedWidth(50);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(ImageEnView1, 1);
    lay->addWidget(StatusBar1);
    connect(ImageEnView1, &ImageZoomView::zoomChanged, this, &ImageViewerDialog::updateZoomText);
}

ImageViewerDialog* ImageViewerDialog::instance(QWidget* owner)
{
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
    w->ImageEnView1->setPicture(picture);
    w->exec();
    return true;
}

void ImageViewerDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void ImageViewerDialog::FormShow()
{
    ImageEnView1->setZoom(100.0);
    const QPixmap& p = ImageEnView1->picture();
    StatusPanel0->setText(QStringLiteral("%1 x %2").arg(p.width()).arg(p.height()));
    updateZoomText(ImageEnView1->zoom());
}

void ImageViewerDialog::updateZoomText(double percent)
{
    StatusPanel1->setText(QStringLiteral("%1 %").arg(std::lround(percent)));
}

void ImageViewerDialog::keyPressEvent(QKeyEvent* e)
{
    // The window closes when Esc is released, not when it is pressed.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void ImageViewerDialog::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && !e->isAutoRepeat()) {
        close();
        return;
    }
    QDialog::keyReleaseEvent(e);
}
