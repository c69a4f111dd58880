/*
 * Keeps the state of one monitor cell and paints it: a caption panel until a photo view is shown,
 * then the photo under two text bands. The setters store values and call update(), so painting
 * happens later in paintEvent, which works from the fields alone. Binding, photo and bands are
 * separate state, and the owner of the cell starts and stops its timer.
 */
#include "integration/ui/photocell.h"

#include <QPainter>
#include <QTimer>

namespace vessar::integration {

PhotoCell::PhotoCell(int index, QWidget* parent)
    : QWidget(parent), m_index(index), m_caption(QStringLiteral("Не выбран")), m_panelColour(kUnboundColour),
      m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("photocell%1").arg(index));
    m_timer->setSingleShot(false);
    m_font = font();
    m_font.setPointSize(10);
}

void PhotoCell::bind(const QString& id, const QString& caption)
{
    m_boundId = id;
    m_caption = caption;
    m_panelColour = kBoundColour;
    setToolTip(id);
    m_photo = QImage();
    // With no person on show, the next passage in this cell counts as a new person, so its photo
    // is requested.
    m_shownPerson = QStringLiteral("none");
    m_photoShown = true; // the view is shown, still empty
    update();
}

void PhotoCell::unbind()
{
    m_boundId.clear();
    m_caption = QStringLiteral("Не выбран");
    m_panelColour = kUnboundColour;
    setToolTip(QString());
    m_photoShown = false;
    m_bottomText.clear();
    m_topText.clear();
    update();
}

void PhotoCell::showPhoto(const QImage& photo, const QString& person)
{
    m_photo = photo;
    m_shownPerson = person;
    m_photoShown = true;
    update();
}

void PhotoCell::hidePhoto()
{
    // The binding stays, so the cell falls back to its caption on the bound colour.
    m_photoShown = false;
    m_photo = QImage();
    m_shownPerson = QStringLiteral("none");
    m_bottomText.clear();
    m_topText.clear();
    update();
}

void PhotoCell::setKeepProportions(bool on)
{
    m_keepProportions = on;
    update();
}

QRect PhotoCell::photoRect() const
{
    if (m_photo.isNull() || !m_keepProportions)
        return rect();
    QSize s = m_photo.size();
    // A 300x400 photo in a 320x240 cell scales to 180x240 and is then centred, with its left edge
    // at 70 and its top at 0.
    s.scale(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
}

void PhotoCell::setBands(const QString& bottom, const QString& top, bool refusal)
{
    m_bottomText = bottom;
    m_topText = top;
    m_refusal = refusal;
    update();
}

void PhotoCell::setTopText(const QString& top)
{
    m_topText = top;
    update();
}

void PhotoCell::setBandHeights(int bottom, int top)
{
    m_bottomHeight = bottom;
    m_topHeight = top;
    update();
}

void PhotoCell::setBandFont(const QFont& font, const QColor& colour)
{
    m_font = font;
    m_fontColour = colour;
    update();
}

void PhotoCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_panelColour);
    if (!m_photoShown) {
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_caption);
        return;
    }
    // Covers the panel colour again, so a missing photo or the margins beside a proportional one
    // show the bound colour.
    p.fillRect(rect(), kBoundColour);
    if (!m_photo.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(photoRect(), m_photo);
    }
    p.setFont(m_font);
    const QRect bottom(0, height() - m_bottomHeight, width(), m_bottomHeight);
    const QRect top(0, 0, width(), m_topHeight);
    // White at 80 of 255, red at 95 of 255 for a refused passage.
    p.fillRect(bottom, m_refusal ? QColor(255, 0, 0, 95) : QColor(255, 255, 255, 80));
    p.fillRect(top, QColor(255, 255, 255, 80));
    p.setPen(m_fontColour);
    p.drawText(bottom, Qt::AlignCenter, m_bottomText);
    p.drawText(top, Qt::AlignCenter, m_topText);
}

} // namespace vessar::integration
