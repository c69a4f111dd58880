#include "keys/ui/keyuitools.h"

#include "platform/dialogs/messages.h"
#include "session/sessionstate.h"

namespace vessar::keys {

bool WiegandView() { return session::state().workstation().WiegandKeyView; }

void ShowKeyError(const QString& text, QWidget* parent)
{
    ui::message(text, QString::fromUtf8("Ошибка"), ui::Icon::Critical, {ui::Button::Ok}, ui::Button::Ok, parent);
}

void ShowFirebirdError(const QString& text, QWidget* parent)
{
    ui::message(QString::fromUtf8("Ошибка Firebird: ") + text, QString(), ui::Icon::Critical, {ui::Button::Ok},
        ui::Button::Ok, parent);
}

} // namespace vessar::keys
