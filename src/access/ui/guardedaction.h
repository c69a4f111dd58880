#pragma once
// Runs an operator's action of the access section so that nothing escapes into Qt: a refusal
// shows its text, a database error what failed in words and the server's text, both as errors.
#include <QString>

#include <functional>

class QWidget;

namespace vessar::access {

// True when the action ran to its end. whatFailed is the sentence of what the action did not do
// ("Режим не сохранен", "Список зон не прочитан"): a database error reads it before its cause.
// When the action's record was deleted on another workstation meanwhile, `afterGone` runs once the
// refusal is shown (the page reads its list again).
bool RunGuarded(QWidget* parent, const QString& whatFailed, const std::function<void()>& action,
                const std::function<void()>& afterGone = {});
// What a failed refresh of the controllers' pending-load state after a stored change says: the
// change itself is in the database.
QString PendingLoadNotRefreshedText();
// An error box (caption "Ошибка").
void ShowError(QWidget* parent, const QString& text);
// A Yes/No question with its caption and icon; true for Yes.
bool AskYesNo(QWidget* parent, const QString& text, const QString& caption, bool warningIcon);
// An information box with its caption.
void ShowDone(QWidget* parent, const QString& text, const QString& caption);

} // namespace vessar::access
