/*
 * Edits a dotted address as four short digit fields, moving the focus on as each fills up. The
 * fields are the only storage; texts go in and out unchanged.
 */
#include "devices/ui/ipoctetedit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace vessar::devices {

IpOctetEdit::IpOctetEdit(const QStringList& names, const QStringList& initial, QWidget* parent) : QWidget(parent)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    // Limits the characters and the length, not the value: both 300 and an empty field are
    // accepted.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    for (int i = 0; i < 4; ++i) {
        auto* e = new QLineEdit(initial.value(i), this);
        e->setObjectName(names.value(i));
        e->setMaxLength(3);
        e->setValidator(digits);
        e->setFixedWidth(44);
        e->setAlignment(Qt::AlignCenter);
        edits[i] = e;
        l->addWidget(e);
        if (i < 3)
            l->addWidget(new QLabel(QStringLiteral("."), this));
    }
    for (int i = 0; i < 3; ++i)
        connect(edits[i], &QLineEdit::textEdited, this, [this, i](const QString& t) {
            if (t.size() == 3)
                focusOctet(i + 1);
        });
    l->addStretch(1);
}

QStringList IpOctetEdit::octets() const
{
    QStringList o;
    for (QLineEdit* e : edits)
        o << e->text();
    return o;
}

void IpOctetEdit::setOctets(const QStringList& octets)
{
    // Missing entries become empty fields, and those past the fourth are ignored.
    for (int i = 0; i < 4; ++i)
        edits[i]->setText(octets.value(i));
}

// Empty fields keep their dots: 10, 0, empty and 5 give "10.0..5".
QString IpOctetEdit::text() const { return octets().join(QLatin1Char('.')); }

void IpOctetEdit::focusOctet(int index)
{
    if (index < 0 || index > 3)
        return;
    edits[index]->setFocus();
    edits[index]->selectAll();
}

} // namespace vessar::devices
