#pragma once
// What the accounts section's picker windows share: one window per kind, made on first use, and a
// show that fills the window and closes it with the reason when the database fails.
#include "accounts/log.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"

#include <QDialog>
#include <QPointer>
#include <QShowEvent>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace vessar::accounts {

// The one window of kind W, made on first use with owner as its parent (made again if it was
// destroyed with its owner).
template <class W>
W* SinglePickerWindow(QWidget* owner)
{
    static QPointer<W> w;
    if (!w)
        w = new W(owner);
    return w;
}

// Called from W::showEvent after QDialog::showEvent: runs W::fill on a show asked for by the
// program. When the window cannot show its list the operator is told why and it closes without a
// change.
template <class W>
void FillPickerOnShow(W* w, QShowEvent* e)
{
    if (e->spontaneous())
        return;
    try {
        w->fill();
    } catch (const vessar::db::DbError& err) {
        qCWarning(lcAccounts) << "picker" << w->objectName() << "could not be filled:" << err.message();
        vessar::ui::message(err.message(), QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, w);
        QTimer::singleShot(0, w, &QDialog::reject);
    }
}

} // namespace vessar::accounts
