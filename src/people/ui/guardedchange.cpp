/*
 * Runs a change handed in as a callable and turns its outcome into a bool, showing an error box on
 * failure. Database and other standard exceptions are logged as well.
 */
#include "people/ui/guardedchange.h"
#include "platform/db/operatorerror.h"

#include "people/log.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/text/storabletext.h"

namespace vessar::people {

void ShowRefusal(QWidget* parent, const QString& text)
{
    vessar::ui::message(text, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                        vessar::ui::Button::Ok, parent);
}

bool GuardedChange(QWidget* parent, const QString& whatFailed, const std::function<void()>& change)
{
    // Handlers are tried top to bottom, so the general std::exception one has to stay last. An
    // exception not derived from any of the three types still passes through to the caller.
    try {
        change();
        return true;
    } catch (const vessar::text::UnstorableText& e) {
        // The refusal names the field and what to do: it stands alone.
        ShowRefusal(parent, e.message());
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "register change failed:" << e.message();
        ShowRefusal(parent, vessar::db::OperatorDbErrorText(e, whatFailed));
    } catch (const std::exception& e) {
        qCWarning(lcPeople) << "register change failed:" << e.what();
        ShowRefusal(parent, vessar::db::OperatorErrorText(e, whatFailed));
    }
    return false;
}

} // namespace vessar::people
