#pragma once
// A button showing a colour; a click offers the colour dialog. "Без цвета" is the invalid colour.
#include <QColor>
#include <QToolButton>

namespace vessar::printing {

class ColorSelector : public QToolButton {
    Q_OBJECT
public:
    explicit ColorSelector(QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    // As if the operator picked the colour (emits colorSelected).
    void selectColor(const QColor& color);

signals:
    void colorSelected(const QColor& color);

private:
    void onClicked();
    QColor m_color;
};

} // namespace vessar::printing
