#pragma once
// The live pop-up of one Trassir camera: a window named "trwind_" + guid (at most one per camera),
// 640 x 480, on top, freed when closed, with the stream in its video area and the timer
// "closetimer" that closes it after the bound number of seconds. The stream starts with the window
// and stops when it closes.
#include <QUrl>
#include <QWidget>

class QTimer;

namespace vessar::media { class VideoPlayer; }

namespace vessar::video {

class TrassirLiveWindow : public QWidget {
    Q_OBJECT
public:
    TrassirLiveWindow(const QString& guid, const QString& caption, const QUrl& source, int closeSeconds,
                      QWidget* centreOn = nullptr);

    // The open window of the camera, or nullptr.
    static TrassirLiveWindow* find(const QString& guid);
    static QString windowName(const QString& guid) { return QStringLiteral("trwind_") + guid; }

    // A repeated request: with seconds above 0 the countdown starts again from them.
    void restartCloseTimer(int closeSeconds);

    QUrl source() const { return m_source; }
    QTimer* closeTimer() const { return m_closeTimer; }
    vessar::media::VideoPlayer* player() const { return m_player; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool m_started = false;
    QUrl m_source;
    QTimer* m_closeTimer;
    vessar::media::VideoPlayer* m_player;
};

} // namespace vessar::video
