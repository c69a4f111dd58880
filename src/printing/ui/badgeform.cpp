/*
 * Makes the controls for the pass settings and moves values between them and BadgeSettings. create
 * builds the controls, fill puts in the settings and the layout names, and store saves what
 * settings reads back. Call fill before settings or store: until then the layout list is empty and
 * reads as layout 0.
 */
#include "printing/ui/badgeform.h"

#include "platform/dialogs/messages.h"
#include "platform/text/iniwriteerror.h"
#include "printing/log.h"
#include "printing/passreport.h"
#include "printing/ui/colorselector.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace vessar::printing {

BadgeForm BadgeForm::create(QWidget* owner, QFormLayout* form, const std::array<const char*, 5>& names, QWidget* afterColor) {
    BadgeForm f;
    // The controls belong to owner as their Qt parent. The struct holds plain pointers, so it can
    // be copied but must not be used once owner is gone.
    f.company = new QLineEdit(owner);
    f.phone = new QLineEdit(owner);
    f.extraLine = new QComboBox(owner);
    f.color = new ColorSelector(owner);
    f.layout = new QComboBox(owner);
    // This order must match the order of names.
    QWidget* widgets[] = {f.company, f.phone, f.extraLine, f.color, f.layout};
    for (int i = 0; i < 5; ++i) widgets[i]->setObjectName(QString::fromLatin1(names[i]));
    form->addRow(QStringLiteral("Название фирмы:"), f.company);
    form->addRow(QStringLiteral("Телефон возврата:"), f.phone);
    form->addRow(QStringLiteral("Доп. печатать:"), f.extraLine);
    form->addRow(QStringLiteral("Цвет пропуска:"), f.color);
    if (afterColor) form->addRow(QString(), afterColor);
    form->addRow(QStringLiteral("Тип пропуска:"), f.layout);
    f.extraLine->addItems(ExtraLineNames());
    return f;
}

void BadgeForm::fill(const BadgeSettings& s, const QStringList& layoutNames, bool withColor) {
    company->setText(s.company);
    phone->setText(s.phone);
    // Without withColor the button keeps the colour it shows.
    if (withColor) color->setColor(s.color);
    // Clearing lets fill run again without doubling the list. The index is set after the names are
    // in, because an empty combo box has nothing to select.
    layout->clear();
    layout->addItems(layoutNames);
    extraLine->setCurrentIndex(s.extraLine);
    layout->setCurrentIndex(s.layout);
}

// A combo box with no selection reports -1, which becomes 0 here.
BadgeSettings BadgeForm::settings() const {
    return {company->text(), phone->text(), color->color(), std::max(0, extraLine->currentIndex()),
            std::max(0, layout->currentIndex())};
}

QStringList BadgeForm::layoutNames() const {
    QStringList names;
    for (int i = 0; i < layout->count(); ++i) names << layout->itemText(i);
    return names;
}

void BadgeForm::store(QWidget* parent) const {
    // Only a failed settings write is handled here; any other exception reaches the caller.
    try {
        SaveBadgeSettings(settings());
    } catch (const vessar::text::IniWriteError& e) {
        qCWarning(lcPrinting) << "badge settings not stored:" << e.what();
        ui::error(QStringLiteral("Не удалось сохранить настройки пропуска: ") + QString::fromUtf8(e.what()), parent);
    }
}

} // namespace vessar::printing
