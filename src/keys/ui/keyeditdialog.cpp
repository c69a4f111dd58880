/*
 * Fills a form with one key's stored terms and writes the edited terms back. The caller runs load
 * first: it turns the shown key text into a number, reads the row and sets the widgets, and a
 * false result means there is nothing to edit. The number stays in m_signedKey, which ties the two
 * halves together: onSave writes under it and does nothing while it is empty. The check box
 * handlers only enable or disable inputs, so values in disabled inputs are still passed on next to
 * their flags.
 */
#include "keys/ui/keyeditdialog.h"

#include "platform/db/operatorerror.h"
#include "keys/keycardreads.h"
#include "keys/keychanges.h"
#include "keys/keymodel.h"
#include "keys/log.h"
#include "keys/ui/keywrite.h"
#include "platform/dialogs/messages.h"
#include "platform/text/conversionerror.h"
#include "platform/text/keynumbers.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "platform/ui/timespins.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace vessar::keys {

KeyEditDialog::KeyEditDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm23"));
    setWindowTitle(QString::fromUtf8("Редактирование ключа"));
    auto* lay = new QGridLayout(this);
    lay->addWidget(new QLabel(QString::fromUtf8("UID ключа:"), this), 0, 0);
    keyLabel = new QLabel(this);
    keyLabel->setObjectName(QStringLiteral("Label82"));
    lay->addWidget(keyLabel, 0, 1);
    lay->addWidget(new QLabel(QString::fromUtf8("Действителен до (включительно):"), this), 1, 0);
    auto* expiry = new QHBoxLayout;
    datePicker = new QDateEdit(this);
    datePicker->setObjectName(QStringLiteral("PlannerDatePicker2"));
    datePicker->setCalendarPopup(true);
    datePicker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    expiry->addWidget(datePicker);
    const ui::TimeSpins spins = ui::AddTimeSpins(expiry, QStringLiteral("AdvSpinEdit3"), QStringLiteral("AdvSpinEdit4"), this);
    hourSpin = spins.hour;
    minuteSpin = spins.minute;
    lay->addLayout(expiry, 1, 1);
    noExpiryBox = new QCheckBox(QString::fromUtf8("Бессрочный ключ"), this);
    noExpiryBox->setObjectName(QStringLiteral("CheckBox4"));
    lay->addWidget(noExpiryBox, 2, 1);
    lay->addWidget(new QLabel(QString::fromUtf8("Лимит проходов (250 макс.):"), this), 3, 0);
    auto* limit = new QHBoxLayout;
    limitSpin = new QSpinBox(this);
    limitSpin->setObjectName(QStringLiteral("SpinEdit6"));
    // load reads a stored 255 as "no limit", so the range ends below it and a typed limit cannot
    // come back as an unlimited key.
    limitSpin->setRange(0, 250);
    unlimitedBox = new QCheckBox(QString::fromUtf8("Безлимитный ключ"), this);
    unlimitedBox->setObjectName(QStringLiteral("CheckBox15"));
    limit->addWidget(limitSpin);
    limit->addWidget(unlimitedBox);
    lay->addLayout(limit, 3, 1);
    lay->addWidget(new QLabel(QString::fromUtf8("Комментарий:"), this), 4, 0);
    commentEdit = new QLineEdit(this);
    commentEdit->setObjectName(QStringLiteral("Edit32"));
    lay->addWidget(commentEdit, 4, 1);
    blockedBox = new QCheckBox(QString::fromUtf8("Заблокирован"), this);
    blockedBox->setObjectName(QStringLiteral("CheckBox2"));
    lay->addWidget(blockedBox, 5, 1);
    auto* buttons = new QHBoxLayout;
    saveButton = new QPushButton(QString::fromUtf8("Сохранить изменения"), this);
    saveButton->setObjectName(QStringLiteral("AdvGlowButton48"));
    cancelButton = new QPushButton(QString::fromUtf8("Отменить"), this);
    cancelButton->setObjectName(QStringLiteral("AdvGlowButton1"));
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    lay->addLayout(buttons, 6, 0, 1, 2);

    connect(saveButton, &QPushButton::clicked, this, &KeyEditDialog::onSave);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // setChecked does not emit clicked, so these handlers run on the operator's clicks only, and
    // load has to call both itself after it sets the boxes.
    connect(noExpiryBox, &QCheckBox::clicked, this, &KeyEditDialog::onNoExpiryClicked);
    connect(unlimitedBox, &QCheckBox::clicked, this, &KeyEditDialog::onUnlimitedClicked);
}

bool KeyEditDialog::load(const QString& keyCell)
{
    // Cleared before anything can fail: after a false return onSave has no key to write, even if
    // an earlier load succeeded.
    m_signedKey.clear();
    if (keyCell.isEmpty())
        return false;
    // The cell text is converted by the workstation's current view setting, so that setting must
    // match the form in which the grid showed the key.
    const bool wiegand = session::state().workstation().WiegandKeyView;
    qint64 id = 0;
    try {
        id = text::TextToUid(ShownKeyToNumber(keyCell, wiegand));
    } catch (const text::ConversionError& e) {
        qCWarning(lcKeys) << "key edit dialog: the access grid shows no key number:" << e.text();
        return false;
    }
    std::optional<KeyTermsRow> row;
    try {
        row = ReadKeyTerms(session::pFIBDatabase1(), id);
    } catch (const db::DbError& e) {
        ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Сроки ключа не прочитаны")), QString::fromUtf8("Ошибка"), ui::Icon::Critical, {ui::Button::Ok}, ui::Button::Ok, this);
        return false;
    }
    // A missing row gives a plain false with no message, unlike the database error above, which
    // the operator sees.
    if (!row)
        return false;
    keyLabel->setText(keyCell);
    m_signedKey = QString::number(id);
    commentEdit->setText(row->descr);
    // An invalid date and the NoDate() marker both count as no expiry. The picker then gets
    // today's date, so unticking the box starts from a real day.
    const bool expires = row->expd.isValid() && row->expd != NoDate();
    noExpiryBox->setChecked(!expires);
    datePicker->setDate(expires ? row->expd : QDate::currentDate());
    bool ok = false;
    // The time is kept as minutes since midnight: 1050 gives 1050 / 60 = 17 and 1050 % 60 = 30, so
    // 17:30. Text that is not a number, -1, and a key without expiry all give 23:59, the last
    // minute of the day.
    const int expt = row->expt.toInt(&ok);
    if (expires && ok && expt != -1) {
        hourSpin->setValue(expt / 60);
        minuteSpin->setValue(expt % 60);
    } else {
        hourSpin->setValue(23);
        minuteSpin->setValue(59);
    }
    onNoExpiryClicked();
    // Empty text and "255" both mean unlimited, and the disabled spin box then holds 1 as the
    // starting value. "0" is a real limit and is shown as 0.
    const bool limited = !row->flag1.isEmpty() && row->flag1 != QLatin1String("255");
    unlimitedBox->setChecked(!limited);
    limitSpin->setValue(limited ? row->flag1.toInt() : 1);
    onUnlimitedClicked();
    blockedBox->setChecked(row->fblock == 1);
    return true;
}

void KeyEditDialog::onNoExpiryClicked()
{
    const bool on = !noExpiryBox->isChecked();
    datePicker->setEnabled(on);
    hourSpin->setEnabled(on);
    minuteSpin->setEnabled(on);
}

void KeyEditDialog::onUnlimitedClicked() { limitSpin->setEnabled(!unlimitedBox->isChecked()); }

void KeyEditDialog::onSave()
{
    if (m_signedKey.isEmpty())
        return;
    KeyTerms terms;
    terms.noExpiry = noExpiryBox->isChecked();
    terms.date = datePicker->date();
    terms.hour = hourSpin->value();
    terms.minute = minuteSpin->value();
    terms.unlimited = unlimitedBox->isChecked();
    terms.limit = limitSpin->value();
    terms.blocked = blockedBox->isChecked();
    const QString caption = QString::fromUtf8("Редактирование ключа");
    // A false result leaves the dialog open with the entries intact, so accept is reached only
    // after a successful write. m_signedKey was made from a qint64 in load, so toLongLong gives
    // the same number back, sign included.
    if (!RunKeyWrite(QString::fromUtf8("Ключ не сохранен"), [&] { return SaveKeyTerms(session::pFIBDatabase1(), m_signedKey.toLongLong(), terms, commentEdit->text()); },
                     this))
        return;
    ui::message(QString::fromUtf8("Ключ успешно изменен!"), caption, ui::Icon::Information, {ui::Button::Ok}, ui::Button::Ok,
                this);
    accept();
}

} // namespace vessar::keys
