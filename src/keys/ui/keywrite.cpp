/*
 * Turns the two ways a key write can fail, a returned refusal or a thrown DbError, into one
 * message box and a false result.
 */
#include "keys/ui/keywrite.h"

#include "platform/dialogs/messages.h"
#include "platform/db/operatorerror.h"

namespace vessar::keys {

bool RunKeyWrite(const QString& whatFailed, const std::function<KeyWriteResult()>& write, QWidget* parent)
{
    QString error;
    try {
        const KeyWriteResult result = write();
        if (result.ok()) {
            // Only an accepted write gets here; a refusal goes on to the message box.
            RefreshPendingLoad(result);
            return true;
        }
        error = result.refusal;
    } catch (const db::DbError& e) {
        // Nothing of the write stands: it ran in one transaction.
        error = vessar::db::OperatorDbErrorText(e, whatFailed);
    }
    ui::message(error, QString::fromUtf8("Ошибка"), ui::Icon::Critical, {ui::Button::Ok}, ui::Button::Ok, parent);
    return false;
}

} // namespace vessar::keys
