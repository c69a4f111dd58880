#pragma once
// The timed wait panel (borderless, stays on top, hourglass cursor; one instance): shown modally,
// it closes itself after CloseAfterTicks ticks of one second.
#include <QDialog>

class QLabel;
class QTimer;
class BusyAnimation;

class TimedWaitPanel : public QDialog {
    Q_OBJECT
public:
    explicit TimedWaitPanel(QWidget* parent = nullptr);
    static TimedWaitPanel* instance(QWidget* owner = nullptr);

    int CloseAfterTicks = 0;
    int TickCount = 0;
    QLabel* Label1;              // "Выполнение"
    BusyAnimation* RxGIFAnimator1;
    QTimer* Timer1;              // 1000 ms

    // Shows the panel modally for that many ticks (at least one).
    static void Wait(int ticks, QWidget* owner = nullptr);

    void FormShow();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void reject() override;

private:
    bool m_cursorSet = false;
};
