/*
 * Shows a blocking Yes/No box while a local timer, served by the box's own event loop, counts down
 * in its caption. With 3 seconds, a first tick of 500 ms and then 1000 ms, the caption shows 3,
 * then 2 at 500 ms and 1 at 1500 ms, and the box closes at 2500 ms.
 */
#include "session/ui/countdownquestion.h"

#include "session/loginprocess.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace vessar::session {

vessar::ui::Button AskWithCountdown(const QString& text, int seconds, int firstTickMs, int tickMs, QWidget* parent)
{
    int left = seconds;
    bool dismissed = false;
    QTimer timer;
    timer.setInterval(firstTickMs);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        timer.setInterval(tickMs);
        --left;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Another message box may be the active one; the text tells whether it is this question.
        if (box && box->text() != text)
            box = nullptr;
        if (box)
            box->setWindowTitle(CountdownCaption(left));
        if (left <= 0) {
            timer.stop();
            dismissed = true;
            if (box)
                box->done(0);
        }
    });
    // Must start before the message call, which returns once the box is closed.
    timer.start();
    const vessar::ui::Button b = vessar::ui::message(text, CountdownCaption(seconds), vessar::ui::Icon::Warning,
                                                     {vessar::ui::Button::Yes, vessar::ui::Button::No},
                                                     vessar::ui::Button::Yes, parent);
    timer.stop();
    // The flag outranks the button returned by a box that the timer closed.
    return dismissed ? vessar::ui::Button::None : b;
}

} // namespace vessar::session
