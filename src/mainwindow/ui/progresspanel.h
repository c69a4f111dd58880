#pragma once
// The wait panel with a progress bar (borderless, centred on the main window; one instance). The
// caller sets the maximum and position, shows it, steps the position and finally sets CanCloseNow
// and closes it; until then the panel refuses to close.
#include <QDialog>

class QLabel;
class QProgressBar;

namespace vessar::mainwindow {

class BusyAnimation;

class ProgressPanel : public QDialog {
    Q_OBJECT
public:
    explicit ProgressPanel(QWidget* parent = nullptr);
    static ProgressPanel* instance(QWidget* owner = nullptr);

    bool canCloseNow = true;
    QLabel* captionLabel;                  // "Выполнение"
    QProgressBar* progressBar;
    BusyAnimation* busyAnimation;

    // The caller's sequence in one place: maximum = steps, position 0, shown (not modal),
    // CanCloseNow false, the owner disabled, the animation and the hourglass started.
    void Begin(int steps, QWidget* ownerToDisable);
    // One step done (window messages are processed so the panel stays alive).
    void Step();
    // CanCloseNow true, the panel closed, the owner enabled again, the cursor normal.
    void Finish();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    QWidget* m_disabled = nullptr;
    bool m_cursorSet = false;
};

} // namespace vessar::mainwindow
