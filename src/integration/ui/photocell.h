#pragma once
// One cell of the photo monitor: the panel with its caption while no photo is shown, the photo
// (stretched or in proportion) and the two semi-transparent caption bands over it. It paints
// itself in one pass (double-buffered by the toolkit).
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

class QTimer;

namespace vessar::integration {

class PhotoCell : public QWidget {
    Q_OBJECT
public:
    explicit PhotoCell(int index, QWidget* parent = nullptr);

    int index() const { return m_index; }
    // ---- binding: the panel
    QString boundId() const { return m_boundId; }       // the panel's hint; empty while unbound
    QString caption() const { return m_caption; }
    QColor panelColour() const { return m_panelColour; }
    void bind(const QString& id, const QString& caption);
    void unbind();

    // ---- the photo view
    bool photoShown() const { return m_photoShown; }
    QString shownPerson() const { return m_shownPerson; } // the view's hint: a person id or "none"
    const QImage& photo() const { return m_photo; }
    void showPhoto(const QImage& photo, const QString& person);
    void hidePhoto(); // hides the view, forgets the person and empties the bands
    void setKeepProportions(bool on);
    // The rectangle the photo is painted in.
    QRect photoRect() const;

    // ---- the bands
    QString bottomText() const { return m_bottomText; }
    QString topText() const { return m_topText; }
    bool refusalBand() const { return m_refusal; }
    void setBands(const QString& bottom, const QString& top, bool refusal);
    void setTopText(const QString& top);
    int bottomBandHeight() const { return m_bottomHeight; }
    int topBandHeight() const { return m_topHeight; }
    void setBandHeights(int bottom, int top);
    void setBandFont(const QFont& font, const QColor& colour);
    QFont bandFont() const { return m_font; }

    // The clearing timer (photomontime).
    QTimer* timer() const { return m_timer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_index;
    QString m_boundId;
    QString m_caption;
    QColor m_panelColour;
    bool m_photoShown = false;
    QString m_shownPerson = QStringLiteral("none");
    QImage m_photo;
    bool m_keepProportions = false;
    QString m_bottomText;
    QString m_topText;
    bool m_refusal = false;
    int m_bottomHeight = 35;
    int m_topHeight = 20;
    QFont m_font;
    QColor m_fontColour = Qt::black;
    QTimer* m_timer;
};

// Colours of the cell panel.
inline const QColor kUnboundColour(0x22, 0x59, 0xD7);
inline const QColor kBoundColour(0x9F, 0xB9, 0xFF);

} // namespace vessar::integration
