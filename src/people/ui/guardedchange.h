#pragma once
// Runs an operator's change of a people-register window so that no database error escapes into
// Qt: the error is logged and shown (what failed in words and the server's text, caption "Ошибка").
#include <QString>

#include <functional>

class QWidget;

namespace vessar::people {

// True when the change ran through.
bool GuardedChange(QWidget* parent, const std::function<void()>& change);
// An error box with the caption "Ошибка".
void ShowRefusal(QWidget* parent, const QString& text);

} // namespace vessar::people
