#pragma once
// "Видеозахват": a person photo taken from a video capture device. The device's frames (640 x 480
// asked) arrive in a video sink; a 300 x 401 crop window, moved by two sliders, is what the
// preview shows and what "захват" takes. Without a device every capture control stays disabled.
#include <QDialog>
#include <QImage>
#include <QList>

#include <functional>

class QCamera;
class QComboBox;
class QLabel;
class QMediaCaptureSession;
class QPushButton;
class QSlider;
class QVideoFrame;
class QVideoSink;

namespace vessar::people {

// 0 the card, 1 Hikvision, 2 Dahua, 3 Uface, 4 Tank.
enum class CaptureTarget { Card = 0, Hikvision = 1, Dahua = 2, Uface = 3, Tank = 4 };
// For the card the captured crop at its own size (face: the crop and the 480 x 640 face made from
// it without a filter).
using CaptureReceiver = std::function<void(CaptureTarget target, const QImage& frame, const QImage& face)>;
void SetCaptureReceiver(CaptureTarget target, CaptureReceiver receiver);

class VideoCaptureDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCropWidth = 300;
    static constexpr int kCropHeight = 401;

    explicit VideoCaptureDialog(QWidget* parent = nullptr);
    ~VideoCaptureDialog() override;

    CaptureTarget target = CaptureTarget::Card;

    // The sink the device feeds; tests put their frames into it.
    QVideoSink* videoSink() const { return m_sink; }
    // A device without a camera behind it, whose frames come only through the sink.
    void addSimulatedDevice(const QString& name);

    void fillDevices();          // FormCreate
    void onDeviceChanged();      // cboVideoDevicesChange
    void startPreview();         // AdvGlowButton64Click
    void stopPreview();          // AdvGlowButton67Click
    void onCapture();            // AdvGlowButton69Click
    QRect cropWindow() const;
    const QImage& lastFrame() const { return m_frame; }

    QComboBox* devices;       // cboVideoDevices
    QLabel* preview;          // VideoGrabber1
    QSlider* cropX;           // trkCroppingX
    QSlider* cropY;           // trkCroppingY
    QPushButton* startButton; // AdvGlowButton64
    QPushButton* stopButton;  // AdvGlowButton67
    QPushButton* captureButton; // AdvGlowButton69 "захват"
    QPushButton* closeButton;   // AdvGlowButton1 "закрыть"

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    void onFrame(const QVideoFrame& frame);
    void updateControls();
    void showCrop();
    QMediaCaptureSession* m_session;
    QCamera* m_camera = nullptr;
    QVideoSink* m_sink;
    QImage m_frame;
    int m_simulated = 0; // devices at the end of the list with no camera
};

} // namespace vessar::people
