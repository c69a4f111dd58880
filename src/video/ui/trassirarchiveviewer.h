#pragma once
// "Trassir просмотр архива" (TForm63): plays the ten-second archive clip around an event, keeps
// its frames, then lets the operator step through them and save one with the event's details.
// Created once and reused; shown modally (without a nested event loop).
#include "video/trassirarchive.h"

#include <QDialog>
#include <QUrl>

class QLabel;
class QProgressBar;
class QSlider;
class QTimer;
class QToolButton;
class QFrame;
class QStackedWidget;

namespace vessar::media { class VideoPlayer; }

namespace vessar::video {

class TrassirArchiveViewer : public QDialog {
    Q_OBJECT
public:
    explicit TrassirArchiveViewer(QWidget* parent = nullptr);

    // The information strip (filled by the journal before the clip is asked for).
    void setEventInfo(const FrameCaption& info);
    FrameCaption eventInfo() const { return m_info; }
    // Starts loading the clip from the address (the player's source) and shows the window.
    void openClip(const QUrl& address);
    QUrl source() const { return m_source; }

    // What the player reports while the clip loads (connected to the player).
    void onStreamOpened();
    void onStreamLost();
    void onFrame(const QImage& frame);

    // ---- handlers
    void onTick();                 // the 100 ms timer
    void onTrackChanged(int position);
    void onSaveFrame();            // "Сохранить кадр"

    bool loaded() const { return m_loaded; }
    int frameCount() const { return m_frames.size(); }
    bool stripHighlighted() const;

    // ---- widgets (documented names as objectName where there are any)
    QToolButton* saveButton;
    QStackedWidget* videoStack; // the player's area, then the picture view
    vessar::media::VideoPlayer* player;
    QLabel* pictureView;
    QProgressBar* progress;
    QSlider* trackBar;
    QFrame* infoStrip;
    QLabel* timeValue;
    QLabel* eventValue;
    QLabel* userValue;
    QLabel* controllerValue;
    QTimer* tickTimer;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void endLoading();
    void paintStrip(const QColor& colour);
    void showFrame(int position);

    QUrl m_source;
    FrameCaption m_info;
    QVector<QByteArray> m_frames;
    QImage m_shown;
    int m_ticks = 0;
    int m_remembered = -1; // -1: "none"
    bool m_loaded = false;
    bool m_loading = false;
};

} // namespace vessar::video
