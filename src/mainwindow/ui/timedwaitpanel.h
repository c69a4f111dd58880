#pragma once
// The timed wait panel (borderless, stays on top, hourglass cursor; one instance): shown modally,
// it closes itself after CloseAfterTicks ticks of one second.
#include <QDialog>

class QLabel;
class QTimer;

namespace vessar::mainwindow {

class BusyAnimation;

class TimedWaitPanel : public QDialog {
    Q_OBJECT
public:
    explicit TimedWaitPanel(QWidget* parent = nullptr);
    static TimedWaitPanel* instance(QWidget* owner = nullptr);

    int closeAfterTicks = 0;
    int tickCount = 0;
    QLabel* captionLabel;              // "Выполнение"
    BusyAnimation* busyAnimation;
    QTimer* tickTimer;              // 1000 ms

    // Shows the panel modally for that many ticks (at least one).
    static void Wait(int ticks, QWidget* owner = nullptr);

    void onShow();
    void onTick();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void reject() override;

private:
    bool m_cursorSet = false;
};

} // namespace vessar::mainwindow
