/*
 * Joins a digits-only edit with a button that opens the bit dialog, and keeps the text within
 * range after each change. The edit's text is the only stored value; value() converts it on each
 * call.
 */
#include "keys/ui/extcodefield.h"

#include "keys/extcodebits.h"
#include "keys/keymodel.h"
#include "keys/ui/extcodedialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace vessar::keys {

ExtCodeField::ExtCodeField(const QString& objectName, QWidget* parent) : QWidget(parent)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    m_edit = new QLineEdit(QStringLiteral("0"), this);
    m_edit->setObjectName(objectName);
    m_edit->setMaxLength(5);
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_edit));
    m_edit->setFixedWidth(70);
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("..."));
    lay->addWidget(m_edit);
    lay->addWidget(m_button);
    lay->addStretch();
    runDialog = [this](const QString& text) {
        ExtCodeDialog dialog(window());
        dialog.setValueText(text);
        // The result of exec is not used: answer() also tells a close without a choice.
        dialog.exec();
        return dialog.answer();
    };
    connect(m_edit, &QLineEdit::textChanged, this, &ExtCodeField::onEdited);
    connect(m_button, &QToolButton::clicked, this, &ExtCodeField::onButton);
}

QString ExtCodeField::text() const { return m_edit->text(); }
void ExtCodeField::setText(const QString& text) { m_edit->setText(text); }
int ExtCodeField::value() const { return ExtCodeValue(m_edit->text()); }

void ExtCodeField::onEdited()
{
    const QString clamped = ClampExtCodeText(m_edit->text());
    // setText emits textChanged and enters here again. The test ends that: 70000 becomes 65535,
    // which is then left as it is.
    if (clamped != m_edit->text())
        m_edit->setText(clamped);
}

void ExtCodeField::onButton()
{
    // runDialog can be replaced from outside, and calling an empty std::function would throw.
    if (runDialog)
        m_edit->setText(ExtCodeAfterDialog(runDialog(m_edit->text()), m_edit->text()));
}

} // namespace vessar::keys
