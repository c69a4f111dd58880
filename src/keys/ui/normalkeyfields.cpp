/*
 * Builds the form for a normal key's expiry, pass limit, flags and comment, and reads its state
 * back as KeyTerms. Values come in through showExpiry and showLimit, which set the widgets and
 * then bring their enabled state into line; operator clicks run the same two handlers. The blocked
 * and repeat boxes, the comment and the EXT-code have no setter here and are reached through the
 * public fields. The comment and the EXT-code are also not part of terms().
 */
#include "keys/ui/normalkeyfields.h"
#include "keys/ui/keyuitools.h"

#include "keys/ui/extcodefield.h"
#include "platform/ui/timespins.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace vessar::keys {

namespace {

QSpinBox* spin(const char* name, int hi, int value, QWidget* parent)
{
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(0, hi);
    s->setValue(value);
    return s;
}

QWidget* row(const QList<QWidget*>& widgets, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget* x : widgets)
        l->addWidget(x);
    // Takes up the spare width so the widgets stay packed at the left.
    l->addStretch();
    return w;
}

} // namespace

NormalKeyFields::NormalKeyFields(const Names& names, QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(names.panel));
    auto* f = new QFormLayout(this);
    date = named(new QDateEdit(QDate::currentDate(), this), names.date);
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    auto* expiry = new QWidget(this);
    auto* expiryRow = new QHBoxLayout(expiry);
    expiryRow->setContentsMargins(0, 0, 0, 0);
    expiryRow->addWidget(date);
    const ui::TimeSpins spins = ui::AddTimeSpins(expiryRow, QString::fromLatin1(names.hour), QString::fromLatin1(names.minute), expiry);
    hour = spins.hour;
    hour->setValue(23);
    minute = spins.minute;
    minute->setValue(59);
    expiryRow->addStretch();
    f->addRow(QString::fromUtf8("Действителен до (включительно):"), expiry);
    noExpiryBox = named(new QCheckBox(QString::fromUtf8("Бессрочный ключ"), this), names.noExpiry);
    f->addRow(QString(), noExpiryBox);
    limitSpin = spin(names.limit, 250, 1, this);
    unlimitedBox = named(new QCheckBox(QString::fromUtf8("Безлимитный ключ"), this), names.unlimited);
    QList<QWidget*> limitRow{limitSpin, unlimitedBox};
    // Without this name the button pointer stays null, so code using it must check first; the same
    // goes for extcode.
    if (names.limitHistory) {
        limitHistoryButton = named(new QPushButton(QString::fromUtf8("История лимита"), this), names.limitHistory);
        limitRow << limitHistoryButton;
    }
    f->addRow(QString::fromUtf8("Лимит проходов (250 макс.):"), row(limitRow, this));
    blockedBox = named(new QCheckBox(QString::fromUtf8("Ключ заблокирован"), this), names.blocked);
    repeatBox = named(new QCheckBox(QString::fromUtf8("Всегда разрешать повторный проход"), this), names.repeat);
    f->addRow(QString(), row({blockedBox, repeatBox}, this));
    comment = named(new QLineEdit(this), names.comment);
    f->addRow(QString::fromUtf8("Комментарий:"), comment);
    if (names.extcode) {
        extcode = new ExtCodeField(QString::fromLatin1(names.extcode), this);
        f->addRow(QStringLiteral("EXT-code:"), extcode);
    }

    // clicked fires for the operator but not for setChecked(), which is why showExpiry and
    // showLimit call the handlers themselves.
    connect(noExpiryBox, &QCheckBox::clicked, this, &NormalKeyFields::onNoExpiryClicked);
    connect(unlimitedBox, &QCheckBox::clicked, this, &NormalKeyFields::onUnlimitedClicked);
    showExpiry(true, {}, 23, 59);
    showLimit(true, 1);
}

// Disabled fields are read too: with noExpiry set, date and time still hold whatever the widgets
// show, so the flags decide whether those values count.
KeyTerms NormalKeyFields::terms() const
{
    KeyTerms t;
    t.noExpiry = noExpiryBox->isChecked();
    t.date = date->date();
    t.hour = hour->value();
    t.minute = minute->value();
    t.unlimited = unlimitedBox->isChecked();
    t.limit = limitSpin->value();
    t.blocked = blockedBox->isChecked();
    t.repeatPass = repeatBox->isChecked();
    return t;
}

void NormalKeyFields::showExpiry(bool noExpiry, const QDate& d, int h, int m)
{
    noExpiryBox->setChecked(noExpiry);
    // An invalid date without noExpiry also falls back to today but keeps the given time: (false,
    // {}, 10, 30) shows today 10:30, editable.
    date->setDate(noExpiry || !d.isValid() ? QDate::currentDate() : d);
    hour->setValue(noExpiry ? 23 : h);
    minute->setValue(noExpiry ? 59 : m);
    onNoExpiryClicked();
}

void NormalKeyFields::showLimit(bool unlimited, int limit)
{
    unlimitedBox->setChecked(unlimited);
    // The spin box clamps to 0-250, so a limit of 300 shows, and is read back, as 250.
    limitSpin->setValue(unlimited ? 1 : limit);
    onUnlimitedClicked();
}

// Only the enabled state changes, so unticking the box brings back the date and time shown before.
void NormalKeyFields::onNoExpiryClicked()
{
    const bool on = !noExpiryBox->isChecked();
    date->setEnabled(on);
    hour->setEnabled(on);
    minute->setEnabled(on);
}

void NormalKeyFields::onUnlimitedClicked() { limitSpin->setEnabled(!unlimitedBox->isChecked()); }

} // namespace vessar::keys
