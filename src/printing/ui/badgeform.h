#pragma once
// The five pass settings as controls, shared by the card page and the pass window: company,
// phone, extra line, colour and layout, each under its own documented name.
#include "printing/passvariables.h"

#include <QStringList>

#include <array>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;

namespace vessar::printing {

class ColorSelector;

struct BadgeForm {
    QLineEdit* company = nullptr;
    QLineEdit* phone = nullptr;
    QComboBox* extraLine = nullptr;
    ColorSelector* color = nullptr;
    QComboBox* layout = nullptr;

    // Object names in the order company, phone, extra line, colour, layout; `afterColor` (when
    // given) gets the row after the colour.
    static BadgeForm create(QWidget* owner, QFormLayout* form, const std::array<const char*, 5>& names,
                            QWidget* afterColor = nullptr);
    void fill(const BadgeSettings& settings, const QStringList& layoutNames, bool withColor = true);
    BadgeSettings settings() const;
    QStringList layoutNames() const;
    // Writes [badge]; a failure is told and logged, the print goes on.
    void store(QWidget* parent) const;
};

} // namespace vessar::printing
