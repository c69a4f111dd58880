/*
 * A tool button with a colour swatch as its icon; a click opens the dialog, and its choice goes
 * through setColor, which stores the colour, redraws the swatch and emits colorChanged.
 */
#include "platform/ui/colorselector.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace vessar::ui {

ColorSelector::ColorSelector(QWidget* parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setText(QStringLiteral("Цвет"));
    setIconSize(QSize(32, 14));
    connect(this, &QToolButton::clicked, this, &ColorSelector::choose);
    setColor(QColor(0xA6, 0xCA, 0xF0));
}

void ColorSelector::setColor(const QColor& color)
{
    m_color = color;
    QPixmap pm(iconSize());
    pm.fill(color.isValid() ? color : QColor(Qt::white));
    QPainter(&pm).drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    setIcon(QIcon(pm));
    emit colorChanged(color);
}

void ColorSelector::choose()
{
    const QColor c = QColorDialog::getColor(m_color, this, QStringLiteral("Цвет"));
    // A cancelled dialog returns an invalid colour: the old one stays and no signal is sent.
    if (c.isValid())
        setColor(c);
}

} // namespace vessar::ui
