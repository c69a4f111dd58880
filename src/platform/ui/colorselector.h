#pragma once
// A colour choice (time modes, departments): a button painted in the chosen colour that opens the colour
// dialog.
#include <QColor>
#include <QToolButton>

namespace vessar::ui {

class ColorSelector : public QToolButton {
    Q_OBJECT
public:
    explicit ColorSelector(QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

signals:
    void colorChanged(const QColor& color);

private:
    void choose();
    QColor m_color;
};

} // namespace vessar::ui
