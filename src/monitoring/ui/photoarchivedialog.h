#pragma once
// The photo-archive viewer: fetches the archive file of a journal event from the video server
// (on a thread of its own, the window stays alive), shows its one picture, or plays its series of
// frames one by one from memory, steps through them and saves the shown frame. Closing is
// refused while a series plays.
#include "monitoring/videoserverclient.h"

#include <QDialog>
#include <QList>

class QLabel;
class QFrame;
class QStatusBar;
class QTimer;
class QToolButton;

namespace vessar::monitoring {

class PhotoArchiveDialog : public QDialog {
    Q_OBJECT
public:
    explicit PhotoArchiveDialog(QWidget* parent = nullptr);

    // What the next show fetches.
    void setArchive(const VideoServerAddress& address, const QString& path);
    QString archivePath() const { return m_path; }

    // ---- handlers
    void onStart();        // Timer1: fetch and first display
    void onPlay();         // AdvToolBarButton1
    void onPlayTick();     // the next frame of a full play
    void onPrevious();     // AdvToolBarButton2
    void onNext();         // AdvToolBarButton3
    void onSave();         // AdvToolBarButton4

    int frameCurrent() const { return m_current; }
    int frameTotal() const { return m_total; }
    bool playing() const { return m_playing; }
    QString frameText() const;
    bool hasPicture() const;

    // ---- widgets (documented names as objectName)
    QLabel* picture;                // Image1
    QWidget* toolBar;               // AdvToolBar1
    QToolButton* playButton;        // AdvToolBarButton1
    QToolButton* previousButton;    // AdvToolBarButton2
    QToolButton* nextButton;        // AdvToolBarButton3
    QToolButton* saveButton;        // AdvToolBarButton4
    QFrame* separator1;             // AdvToolBarSeparator1
    QFrame* separator2;             // AdvToolBarSeparator2
    QStatusBar* statusBar;          // AdvOfficeStatusBar1
    QLabel* frameLabel;             // its panel 0
    QTimer* startTimer;             // Timer1, 100 ms
    QTimer* autoplayTimer;          // Autoplay, 500 ms
    QTimer* playTimer;              // 200 ms between the frames of a full play

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void showFrame(int number);       // 1-based; the frame text follows
    void setPlayButtonsVisible(bool on);
    void setBusy(bool busy);
    void finishPlay();
    void fitPicture();

    VideoServerAddress m_address;
    QString m_path;
    QList<QByteArray> m_frames;       // the archive file's pictures, in memory
    QByteArray m_shownBytes;          // the picture now shown, as fetched
    QPixmap m_shown;
    int m_current = 0;
    int m_total = 0;
    int m_playIndex = 0;
    bool m_playing = false;
    bool m_busy = false;
};

} // namespace vessar::monitoring
