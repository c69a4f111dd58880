/*
 * Asks for the lower and upper key number of a range and keeps the outcome as a keyword for the
 * caller's filter. The caller runs prepare, shows the dialog and then asks keyword(), which
 * returns the new keyword only if one of the two buttons set m_decided. Both buttons also store
 * the bounds in m_lower and m_upper, from which prepare fills the fields next time.
 */
#include "keys/ui/keyrangedialog.h"

#include "keys/keyrange.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace vessar::keys {

namespace {
// Digits only, and no "0" while the field is empty.
QValidator* digitsNoLeadingZero(QObject* parent)
{
    // The group is optional so that an empty field is acceptable too: "" and "10" pass, "0" and
    // "07" do not. For unacceptable input QLineEdit may hold back editingFinished, and an emptied
    // field would then miss its correction in onLowerLeft or onUpperLeft.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([1-9][0-9]*)?")), parent);
}
} // namespace

KeyRangeDialog::KeyRangeDialog(QWidget* parent)
    : QDialog(parent), m_lower(QString::fromLatin1(kRangeLowerDefault)), m_upper(QString::fromLatin1(kRangeUpperDefault))
{
    setObjectName(QStringLiteral("TForm70"));
    setWindowTitle(QString::fromUtf8("Укажите интервал значений UID"));
    auto* lay = new QGridLayout(this);
    lay->addWidget(new QLabel(QString::fromUtf8("Отображать ключи в интервале"), this), 0, 0, 1, 4);
    lay->addWidget(new QLabel(QString::fromUtf8("c"), this), 1, 0);
    lowerEdit = new QLineEdit(this);
    lowerEdit->setObjectName(QStringLiteral("Edit1"));
    lowerEdit->setMaxLength(19);
    lowerEdit->setValidator(digitsNoLeadingZero(lowerEdit));
    lay->addWidget(lowerEdit, 1, 1);
    lay->addWidget(new QLabel(QString::fromUtf8("по"), this), 1, 2);
    upperEdit = new QLineEdit(this);
    upperEdit->setObjectName(QStringLiteral("Edit2"));
    upperEdit->setMaxLength(20);
    upperEdit->setValidator(digitsNoLeadingZero(upperEdit));
    upperEdit->setMinimumWidth(170);
    lay->addWidget(upperEdit, 1, 3);
    lay->addWidget(new QLabel(QString::fromUtf8("включительно."), this), 1, 4);
    applyButton = new QPushButton(QString::fromUtf8("Применить"), this);
    resetButton = new QPushButton(QString::fromUtf8("Сбросить значения"), this);
    lay->addWidget(applyButton, 2, 1);
    lay->addWidget(resetButton, 2, 3);

    connect(lowerEdit, &QLineEdit::editingFinished, this, &KeyRangeDialog::onLowerLeft);
    connect(upperEdit, &QLineEdit::editingFinished, this, &KeyRangeDialog::onUpperLeft);
    connect(applyButton, &QPushButton::clicked, this, &KeyRangeDialog::onApply);
    connect(resetButton, &QPushButton::clicked, this, &KeyRangeDialog::onReset);
}

// Drops what was typed in an earlier showing that ended without a button. m_decided must go back
// to false here, or closing the window would count as the previous decision.
void KeyRangeDialog::prepare()
{
    lowerEdit->setText(m_lower);
    upperEdit->setText(m_upper);
    m_decided = false;
}

// Corrects the text when the field is left or Enter is pressed. setText does not emit
// editingFinished, so the handler does not call itself.
void KeyRangeDialog::onLowerLeft() { lowerEdit->setText(RangeLowerOnLeave(lowerEdit->text())); }
void KeyRangeDialog::onUpperLeft() { upperEdit->setText(RangeUpperOnLeave(upperEdit->text())); }

void KeyRangeDialog::onApply()
{
    // ApplyRange may return bounds other than those typed. Its result, not the raw text, goes to
    // the fields and the stored values, so that they agree with the keyword.
    const AppliedRange r = ApplyRange(lowerEdit->text(), upperEdit->text());
    lowerEdit->setText(r.lower);
    upperEdit->setText(r.upper);
    m_lower = r.lower;
    m_upper = r.upper;
    m_keyword = r.keyword;
    m_decided = true;
    accept();
}

void KeyRangeDialog::onReset()
{
    m_lower = QString::fromLatin1(kRangeLowerDefault);
    m_upper = QString::fromLatin1(kRangeUpperDefault);
    lowerEdit->setText(m_lower);
    upperEdit->setText(m_upper);
    // An empty keyword means no range. m_decided is still set, because otherwise keyword() would
    // hand the caller its old range back.
    m_keyword.clear();
    m_decided = true;
    accept();
}

} // namespace vessar::keys
