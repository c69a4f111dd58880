#include "accounts/ui/selectallonfocus.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace vessar::accounts {

bool SelectAllOnFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease) {
        // After the event: a click would otherwise place the cursor and drop the selection.
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    return false;
}

} // namespace vessar::accounts
