#pragma once
// The nine stream buttons of the monitoring toolbar ("открыть видеопоток", Tags 1 to 9) that
// start the VLC media player for a row of fb_ipc, and the video monitor button's handler.
#include <QObject>

class QToolButton;
class QWidget;

namespace vessar::monitoring { class MonitoringPanel; }

namespace vessar::video {

class IpCameraButtons : public QObject {
    Q_OBJECT
public:
    // Adds the buttons to the monitoring panel's toolbar (all disabled).
    explicit IpCameraButtons(vessar::monitoring::MonitoringPanel* panel);
    static IpCameraButtons* of(QWidget* monitoringPanel);

    // On each opening of monitoring: the buttons whose Tag has a row in fb_ipc are enabled.
    void enableByTable();
    // AdvToolBarButton50Click: the stream of the button's row in the VLC media player.
    void onStreamButton(int tag);

    QToolButton* buttons[9] = {};
};

// The stream buttons and the video monitor joined to the main window and the monitoring toolbar.
void RegisterIpCameras();

// The VLC media player started for a stream; false (and the operator told) when it did not start.
bool StartVlc(const QString& url, QWidget* parent);

} // namespace vessar::video
