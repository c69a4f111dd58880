#pragma once
// Runs an operator's change of a people-register window so that no database error escapes into
// Qt: the error is logged and shown (what failed in words and the server's text, caption "Ошибка").
#include <QString>

#include <functional>

class QWidget;

namespace vessar::people {

// True when the change ran through. A text the database cannot store is refused with its own
// message; otherwise whatFailed is the sentence of what did not happen ("Должность
// не добавлена", "Список транспортных средств не прочитан"), shown before the error's cause.
bool GuardedChange(QWidget* parent, const QString& whatFailed, const std::function<void()>& change);
// An error box with the caption "Ошибка".
void ShowRefusal(QWidget* parent, const QString& text);

} // namespace vessar::people
