#pragma once
// Runs an operator's action of the access section so that nothing escapes into Qt: a refusal
// shows its text, a database error "Ошибка Firebird: " and the server's text, both as errors.
#include <QString>

#include <functional>

class QWidget;

namespace vessar::access {

// True when the action ran to its end.
bool RunGuarded(QWidget* parent, const std::function<void()>& action);
// An error box (caption "Ошибка").
void ShowError(QWidget* parent, const QString& text);
// A Yes/No question with its caption and icon; true for Yes.
bool AskYesNo(QWidget* parent, const QString& text, const QString& caption, bool warningIcon);
// An information box with its caption.
void ShowDone(QWidget* parent, const QString& text, const QString& caption);

} // namespace vessar::access
