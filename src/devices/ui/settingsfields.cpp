/*
 * Stateless helpers: each works only on the widget or parent passed in, and a made widget belongs
 * to that parent, which deletes it.
 */
#include "devices/ui/settingsfields.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>

namespace vessar::devices::settingsfields {

QComboBox* makeCombo(QWidget* parent, std::initializer_list<const char*> items, const char* name)
{
    auto* c = new QComboBox(parent);
    for (const char* s : items)
        c->addItem(QString::fromUtf8(s));
    if (name)
        c->setObjectName(QLatin1String(name));
    return c;
}

QSpinBox* makeSpin(QWidget* parent, int lo, int hi, const char* name)
{
    auto* s = new QSpinBox(parent);
    s->setRange(lo, hi);
    if (name)
        s->setObjectName(QLatin1String(name));
    return s;
}

// With three entries, index 3 or -1 selects entry 0; an empty list stays without a selection.
void setIndex(QComboBox* c, int index) { c->setCurrentIndex(index >= 0 && index < c->count() ? index : 0); }

void enableWithLabel(QWidget* w, bool on)
{
    w->setEnabled(on);
    // Only the parent's own top layout is looked at: if that is no form layout, or there is no
    // parent, the control is switched without a caption.
    if (auto* form = qobject_cast<QFormLayout*>(w->parentWidget() ? w->parentWidget()->layout() : nullptr))
        if (QWidget* label = form->labelForField(w))
            label->setEnabled(on);
}

QString shownText(const QWidget* w)
{
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (auto* s = qobject_cast<const QSpinBox*>(w))
        return s->text();
    if (auto* d = qobject_cast<const QDoubleSpinBox*>(w))
        return d->text();
    return {};
}

} // namespace vessar::devices::settingsfields
