#pragma once
// A Yes/No question whose caption counts down and that goes away by itself at 0.
#include "platform/dialogs/messages.h"

#include <QString>

class QWidget;

namespace vessar::session {

// A Yes/No warning box whose caption counts down "ВНИМАНИЕ! (n)" from `seconds`: the first step
// after firstTickMs, then one every tickMs; at 0 the box is dismissed without an answer
// (Button::None). Goes through the message seam: under a test script the scripted answer is
// taken at once.
vessar::ui::Button AskWithCountdown(const QString& text, int seconds, int firstTickMs, int tickMs,
                                    QWidget* parent = nullptr);

} // namespace vessar::session
