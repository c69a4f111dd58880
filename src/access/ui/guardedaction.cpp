/*
 * Gives the access pages their message boxes and one wrapper that turns an action's exceptions
 * into an error box and a false result. Callers put database work in RunGuarded and go on only
 * when it returns true.
 */
#include "access/ui/guardedaction.h"

#include "access/accessrefusal.h"
#include "access/log.h"
#include "platform/db/db.h"
#include "platform/db/operatorerror.h"
#include "platform/dialogs/messages.h"
#include "platform/text/storabletext.h"

namespace vessar::access {

using ui::Button;
using ui::Icon;

QString PendingLoadNotRefreshedText()
{
    return QStringLiteral("Изменения сохранены, но состояние загрузки контроллеров не обновлено");
}

void ShowError(QWidget* parent, const QString& text)
{
    ui::message(text, QStringLiteral("Ошибка"), Icon::Critical, {Button::Ok}, Button::Ok, parent);
}

// No is the default button, so pressing Enter straight away does not confirm.
bool AskYesNo(QWidget* parent, const QString& text, const QString& caption, bool warningIcon)
{
    return ui::message(text, caption, warningIcon ? Icon::Warning : Icon::Question, {Button::Yes, Button::No},
                       Button::No, parent)
        == Button::Yes;
}

void ShowDone(QWidget* parent, const QString& text, const QString& caption)
{
    ui::message(text, caption, Icon::Information, {Button::Ok}, Button::Ok, parent);
}

bool RunGuarded(QWidget* parent, const QString& whatFailed, const std::function<void()>& action,
                const std::function<void()>& afterGone)
{
    // Handlers are tried in order, so the general std::exception one has to stay last.
    try {
        action();
        return true;
    } catch (const AccessRecordGone& e) {
        qCInfo(lcAccess) << "record gone:" << e.message();
        ShowError(parent, e.message());
        // This runs inside a handler, where the try above no longer catches, so a callback that
        // can throw needs its own guard.
        if (afterGone)
            afterGone();
    } catch (const AccessRefusal& e) {
        ShowError(parent, e.message());
    } catch (const text::UnstorableText& e) {
        ShowError(parent, e.message());
    } catch (const db::DbError& e) {
        qCWarning(lcAccess) << "database error:" << e.message();
        ShowError(parent, db::OperatorDbErrorText(e, whatFailed));
    } catch (const std::exception& e) {
        qCWarning(lcAccess) << "action failed:" << e.what();
        ShowError(parent, db::OperatorErrorText(e, whatFailed));
    }
    return false;
}

} // namespace vessar::access
