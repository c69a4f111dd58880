/*
 * Shows a colour on a button as a swatch with its code. A click and selectColor both end in
 * setColor, but setColor alone emits nothing, so code can show a colour without setting off the
 * signal.
 */
#include "printing/ui/colorselector.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace vessar::printing {

ColorSelector::ColorSelector(QWidget* parent) : QToolButton(parent) {
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setMinimumWidth(140);
    connect(this, &QToolButton::clicked, this, &ColorSelector::onClicked);
    // Starts without a colour and gives the button its first icon and text.
    setColor({});
}

void ColorSelector::setColor(const QColor& color) {
    m_color = color;
    QPixmap swatch(24, 16);
    swatch.fill(color.isValid() ? color : QColor(Qt::white));
    if (!color.isValid()) {
        QPainter p(&swatch);
        p.setPen(Qt::red);
        // The diagonal sets "no colour" apart from a plain white swatch.
        p.drawLine(0, 15, 23, 0);
    }
    setIcon(QIcon(swatch));
    setText(color.isValid() ? color.name(QColor::HexRgb).toUpper() : QStringLiteral("Без цвета"));
}

void ColorSelector::selectColor(const QColor& color) {
    setColor(color);
    emit colorSelected(color);
}

void ColorSelector::onClicked() {
    const QColor c = QColorDialog::getColor(m_color.isValid() ? m_color : QColor(Qt::white), this, QStringLiteral("Цвет пропуска"));
    // A cancelled dialog returns an invalid colour; skipping it keeps the present one.
    if (c.isValid()) selectColor(c);
}

} // namespace vessar::printing
