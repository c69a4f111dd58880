#pragma once
// The framing of a person photo: a picture shown at a zoom and scroll offset in a 400 x 534
// frame that it always covers, turned and mirrored, and rendered n times larger for the card or
// at the frame's own size for the terminal faces. The window only feeds it the operator's
// gestures.
#include <QImage>
#include <QPointF>
#include <QSize>

namespace vessar::people {

class PhotoFraming {
public:
    static constexpr int kFrameWidth = 400;
    static constexpr int kFrameHeight = 534;

    enum class Mode { Crop, Fill }; // "Обрезать", "Заполнить"

    explicit PhotoFraming(const QImage& picture = {}, int sizeFactor = 1);

    const QImage& picture() const { return m_picture; }
    int sizeFactor() const { return m_n; }
    Mode mode = Mode::Crop;

    // Zoom in percent and the frame's top-left corner in zoomed picture pixels.
    double zoom() const { return m_zoom; }
    QPointF offset() const { return m_offset; }
    void setZoom(double percent);
    // Zooms about a point of the frame (the mouse position), keeping that point of the picture in place.
    void zoomAt(double percent, QPointF framePoint);
    void scrollBy(QPointF delta);
    void setOffset(QPointF offset);

    // The opener's fit for a picture smaller than the output.
    void fitForOpening();
    // What showing the window does: zoom 150 - 50 n percent, then the cover rule.
    void startShowing();
    // The picture fills the frame: zoomed up to its width, then to its height; offsets kept inside.
    void cover();

    void turn();   // a quarter turn clockwise
    void mirror(); // left to right

    // The framed part of the picture at w x h (the crop) or the whole picture stretched (the fill).
    QImage render(QSize size) const;
    // The card's full-size copy: n x 400 by n x 534.
    QImage renderCard() const;
    // A terminal face: the framing at 400 x 534 resampled to 480 x 640 (the fill: the whole
    // picture straight to 480 x 640), both with a smooth filter.
    QImage renderFace() const;

private:
    void clampOffset();
    QImage m_picture;
    int m_n = 1;
    double m_zoom = 100.0;
    QPointF m_offset;
};

} // namespace vessar::people
