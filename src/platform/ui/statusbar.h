#pragma once
// The status bar: a row of panels, each of fixed width or stretching, holding rich text (HTML) or
// a picture; a click on a panel is reported with its 0-based index.
#include <QPixmap>
#include <QStatusBar>

#include <vector>

class QLabel;

namespace vessar::ui {

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // width > 0: fixed width in pixels; width <= 0: the panel takes the free space.
    int AddPanel(int width = 0);
    int PanelCount() const { return int(m_panels.size()); }
    void SetPanelWidth(int index, int width);

    // The text is rich text: plain text from outside (a login, a name) must be escaped with
    // QString::toHtmlEscaped() first. Setting a text removes the panel's picture.
    void SetPanelText(int index, const QString& html);
    QString PanelText(int index) const;
    // A null pixmap removes the picture.
    void SetPanelPixmap(int index, const QPixmap& pixmap);
    bool HasPanelPixmap(int index) const;

    QLabel* Panel(int index) const;

signals:
    void panelClicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QLabel*> m_panels;
};

} // namespace vessar::ui
