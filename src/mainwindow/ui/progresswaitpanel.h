#pragma once
// The progress wait panel TForm19 (borderless, 359 x 63, centred on its owner): a turning picture,
// a caption and a progress bar for long runs (report builds, key group processing). While a run
// holds it, it refuses to close (AllowClose off) and takes the activation back whenever it loses
// it, so the operator always sees what the program is doing.
#include <QDialog>

class QLabel;
class QProgressBar;

namespace vessar::mainwindow {

class BusyAnimation;

class ProgressWaitPanel : public QDialog {
    Q_OBJECT
public:
    explicit ProgressWaitPanel(QWidget* owner = nullptr);

    // Shows the panel (not modal: the owner is disabled by the run) with the text and maximum,
    // AllowClose off and the animation running.
    void start(const QString& text, int maximum);
    void setPosition(int position);
    // Stops the animation, sets AllowClose and hides the panel.
    void finish();

    bool allowClose() const { return m_allowClose; }

    QLabel* textLabel;           // Label1
    QProgressBar* progressBar;   // AdvProgressBar1
    BusyAnimation* animation;    // RxGIFAnimator1

protected:
    void reject() override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool m_allowClose = true;
};

} // namespace vessar::mainwindow
