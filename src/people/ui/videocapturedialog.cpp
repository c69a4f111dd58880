/*
 * Shows live video from a camera, lets the user move a fixed-size crop window over it with two
 * sliders, and hands the cropped still to a receiver registered for the dialog's target. Frames
 * arrive through the video sink into onFrame, which keeps the latest in m_frame; the preview and
 * the capture both cut from that frame through cropWindow, so the user gets what is shown.
 * Receivers have to be registered with SetCaptureReceiver before a capture can have an effect. The
 * camera is released on each way out of the dialog.
 */
#include "people/ui/videocapturedialog.h"

#include "people/log.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

namespace vessar::people {

namespace {
// Receivers by target, shared by all dialogs and created on first use.
QHash<int, CaptureReceiver>& captureReceivers()
{
    static QHash<int, CaptureReceiver> r;
    return r;
}
} // namespace

// One receiver per target: registering again replaces the previous one.
void SetCaptureReceiver(CaptureTarget target, CaptureReceiver receiver)
{
    captureReceivers().insert(int(target), std::move(receiver));
}

VideoCaptureDialog::VideoCaptureDialog(QWidget* parent)
    : QDialog(parent)
    , m_session(new QMediaCaptureSession(this))
    , m_sink(new QVideoSink(this))
{
    setObjectName(QStringLiteral("TForm11"));
    setWindowTitle(QStringLiteral("Видеозахват"));
    auto* v = new QVBoxLayout(this);
    auto* deviceRow = new QHBoxLayout;
    deviceRow->addWidget(new QLabel(QStringLiteral("Видеоустройство:"), this));
    devices = new QComboBox(this);
    devices->setObjectName(QStringLiteral("cboVideoDevices"));
    deviceRow->addWidget(devices, 1);
    v->addLayout(deviceRow);
    auto* g = new QGridLayout;
    preview = new QLabel(this);
    preview->setObjectName(QStringLiteral("VideoGrabber1"));
    // The same size as the crop window, so the crop is shown pixel for pixel without scaling.
    preview->setFixedSize(kCropWidth, kCropHeight);
    preview->setStyleSheet(QStringLiteral("background: black"));
    preview->setAlignment(Qt::AlignCenter);
    cropX = new QSlider(Qt::Horizontal, this);
    cropX->setObjectName(QStringLiteral("trkCroppingX"));
    cropY = new QSlider(Qt::Vertical, this);
    cropY->setObjectName(QStringLiteral("trkCroppingY"));
    // A vertical slider has its minimum at the bottom by default. Inverted, 0 is at the top, as in
    // image coordinates, so moving the handle down moves the crop down.
    cropY->setInvertedAppearance(true);
    g->addWidget(preview, 0, 0);
    g->addWidget(cropY, 0, 1);
    g->addWidget(cropX, 1, 0);
    v->addLayout(g);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromUtf8(name));
        buttons->addWidget(b);
        return b;
    };
    startButton = button("AdvGlowButton64", QStringLiteral("▶"));
    startButton->setToolTip(QStringLiteral("Начать просмотр"));
    stopButton = button("AdvGlowButton67", QStringLiteral("■"));
    stopButton->setToolTip(QStringLiteral("Остановить просмотр"));
    captureButton = button("AdvGlowButton69", QStringLiteral("захват"));
    buttons->addStretch(1);
    closeButton = button("AdvGlowButton1", QStringLiteral("закрыть"));
    v->addLayout(buttons);

    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &VideoCaptureDialog::onFrame);
    connect(devices, &QComboBox::currentIndexChanged, this, [this] { onDeviceChanged(); });
    connect(startButton, &QPushButton::clicked, this, [this] { startPreview(); });
    connect(stopButton, &QPushButton::clicked, this, [this] { stopPreview(); });
    connect(captureButton, &QPushButton::clicked, this, [this] { onCapture(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(cropX, &QSlider::valueChanged, this, [this] { showCrop(); });
    connect(cropY, &QSlider::valueChanged, this, [this] { showCrop(); });
    fillDevices();
}

// Covers a dialog destroyed without being closed; stopPreview does nothing if the camera is
// already released.
VideoCaptureDialog::~VideoCaptureDialog()
{
    stopPreview();
}

// Lists the cameras with the device id as item data, by which startPreview finds the device again.
// Signals are blocked so that refilling the list does not start a preview.
void VideoCaptureDialog::fillDevices()
{
    devices->blockSignals(true);
    devices->clear();
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        devices->addItem(d.description(), d.id());
    devices->blockSignals(false);
    m_simulated = 0;
    updateControls();
}

// The item carries no id, and that is how startPreview recognises it.
void VideoCaptureDialog::addSimulatedDevice(const QString& name)
{
    devices->addItem(name);
    ++m_simulated;
    if (devices->currentIndex() < 0)
        devices->setCurrentIndex(0);
    updateControls();
}

// With no device selected, viewing, capturing and cropping are disabled; the close button is left
// alone so the dialog can still be dismissed.
void VideoCaptureDialog::updateControls()
{
    const bool any = devices->currentIndex() >= 0;
    for (QWidget* w : {static_cast<QWidget*>(startButton), static_cast<QWidget*>(stopButton),
                       static_cast<QWidget*>(captureButton), static_cast<QWidget*>(cropX), static_cast<QWidget*>(cropY)})
        w->setEnabled(any);
}

// Starts with the first device. If changing the index already started a preview through
// onDeviceChanged, the second start replaces it.
void VideoCaptureDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (devices->count() > 0) {
        devices->setCurrentIndex(0);
        startPreview();
    }
    updateControls();
}

void VideoCaptureDialog::onDeviceChanged()
{
    stopPreview();
    updateControls();
    // The visibility check keeps the camera off while the list changes before the dialog is shown;
    // showEvent starts it then.
    if (devices->currentIndex() >= 0 && isVisible())
        startPreview();
}

// Stops the previous camera first, so there is at most one at a time. The devices are listed
// afresh, and if the chosen one has been unplugged nothing starts.
void VideoCaptureDialog::startPreview()
{
    stopPreview();
    const QByteArray id = devices->currentData().toByteArray();
    if (id.isEmpty())
        return; // a simulated device: its frames come through the sink
    for (const QCameraDevice& d : QMediaDevices::videoInputs()) {
        if (d.id() != id)
            continue;
        m_camera = new QCamera(d, this);
        // 640 x 480 where the device offers it.
        for (const QCameraFormat& f : d.videoFormats())
            if (f.resolution() == QSize(640, 480)) {
                m_camera->setCameraFormat(f);
                break;
            }
        connect(m_camera, &QCamera::errorOccurred, this, [](QCamera::Error, const QString& text) {
            qCWarning(lcPeople) << "video capture:" << text;
        });
        m_session->setCamera(m_camera);
        m_camera->start();
        return;
    }
}

// May be called repeatedly. The camera is detached from the session before it is deleted, and
// m_frame is kept, so the last picture can still be cropped and captured after stopping.
void VideoCaptureDialog::stopPreview()
{
    if (!m_camera)
        return;
    m_camera->stop();
    m_session->setCamera(nullptr);
    m_camera->deleteLater();
    m_camera = nullptr;
}

void VideoCaptureDialog::onFrame(const QVideoFrame& frame)
{
    const QImage img = frame.toImage();
    if (img.isNull())
        return;
    // Also true for the first frame, since an empty image has size 0 x 0.
    const bool resized = img.size() != m_frame.size();
    m_frame = img.convertToFormat(QImage::Format_RGB888);
    if (resized) {
        // The crop window stays inside the picture; the sliders reach its farthest place.
        cropX->blockSignals(true);
        cropY->blockSignals(true);
        // A frame 640 wide gives a range of 0 to 640 - kCropWidth; a frame narrower than the crop
        // gives 0 to 0. Signals are blocked so the preview is redrawn once, below, and not for
        // each range change.
        cropX->setRange(0, std::max(0, m_frame.width() - kCropWidth));
        cropY->setRange(0, std::max(0, m_frame.height() - kCropHeight));
        cropX->blockSignals(false);
        cropY->blockSignals(false);
    }
    showCrop();
}

// The part of the frame to show or capture. It shrinks to the frame when that is smaller than the
// crop, and the position is clamped, so the rectangle does not reach outside the picture.
QRect VideoCaptureDialog::cropWindow() const
{
    const int w = std::min(kCropWidth, m_frame.width());
    const int h = std::min(kCropHeight, m_frame.height());
    return QRect(std::clamp(cropX->value(), 0, std::max(0, m_frame.width() - w)),
                 std::clamp(cropY->value(), 0, std::max(0, m_frame.height() - h)), w, h);
}

void VideoCaptureDialog::showCrop()
{
    if (m_frame.isNull())
        return;
    preview->setPixmap(QPixmap::fromImage(m_frame.copy(cropWindow())));
}

// Cuts the still from the latest frame and passes it on; with no receiver for the target nothing
// happens.
void VideoCaptureDialog::onCapture()
{
    if (m_frame.isNull() || devices->currentIndex() < 0)
        return;
    const QImage shot = m_frame.copy(cropWindow());
    // For Card the second image is left null. Other targets get the crop stretched to exactly 480
    // x 640, without keeping its proportions.
    const QImage face = target == CaptureTarget::Card ? QImage() : shot.scaled(480, 640, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (const CaptureReceiver take = captureReceivers().value(int(target)))
        take(target, shot, face);
}

void VideoCaptureDialog::closeEvent(QCloseEvent* e)
{
    stopPreview();
    QDialog::closeEvent(e);
}

// Accepting and rejecting, including the close button, end here, so the camera is released before
// the dialog finishes.
void VideoCaptureDialog::done(int r)
{
    stopPreview();
    QDialog::done(r);
}

} // namespace vessar::people
