#pragma once
// The video monitor (TForm35, "Видеомонитор"): one camera of fb_cms at a time played inside the
// window. Made on first use and kept until the program ends; closing only hides it and stops the
// stream.
#include <QStringList>
#include <QWidget>

class QComboBox;
class QPushButton;
class QTimer;

namespace vessar::media { class VideoPlayer; }

namespace vessar::video {

class VideoMonitorWindow : public QWidget {
    Q_OBJECT
public:
    explicit VideoMonitorWindow(QWidget* parent = nullptr);

    // The camera list from fb_cms (once; "IP-камеры не назначены." when there is none).
    void loadCameras();
    // The window of the main window, made (and filled) on first use, then shown.
    static VideoMonitorWindow* open(QWidget* mainWindow);

    void onStartViewing();     // "Начать просмотр"
    void onOpened();
    void onStartTimeout();

    QComboBox* cameraList = nullptr;
    QPushButton* startButton = nullptr;
    vessar::media::VideoPlayer* player = nullptr;
    QTimer* startTimer = nullptr;
    QStringList addresses;     // beside the visible list, in its order
    int startedCamera = -1;    // the list position last started

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setChoosing(bool on);
};

} // namespace vessar::video
