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

// The base of the picker window W, which reads what it shows in W::fill().
template <class W>
class PickerDialog : public QDialog {
public:
    using QDialog::QDialog;

    // The one window of kind W, made on first use with owner as its parent (made again if it was
    // destroyed with its owner).
    static W* instance(QWidget* owner = nullptr)
    {
        static QPointer<W> window;
        if (!window)
            window = new W(owner);
        return window;
    }

protected:
    // A show asked for by the program fills the window. When the window cannot show its list the
    // operator is told why and it closes without a change.
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        if (e->spontaneous())
            return;
        try {
            static_cast<W*>(this)->fill();
        } catch (const vessar::db::DbError& err) {
            qCWarning(lcAccounts) << "picker" << objectName() << "could not be filled:" << err.message();
            vessar::ui::message(err.message(), QStringLiteral("Ошибка"), vessar::ui::Icon::Critical,
                                {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
            QTimer::singleShot(0, this, &QDialog::reject);
        }
    }
};

} // namespace vessar::accounts
